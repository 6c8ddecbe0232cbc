#pragma once

#include "ui/screens/hadith/hadith_view.h"
#include "ui/screens/hadith/hadith_view_overlay.h"
#include "utils/navigation/navigator.h"

#include <QWidget>

// The hadith view on top of the navigator, shown on its own or in its overlay; null when the top
// page is something else.
inline HadithView *shownHadithView(Navigator *navigator) {
    QWidget *top = navigator->top();
    if (auto *overlay = qobject_cast<HadithViewOverlay *>(top))
        return overlay->view();
    return qobject_cast<HadithView *>(top);
}
