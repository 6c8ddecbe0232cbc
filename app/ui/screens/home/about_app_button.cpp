/*
 * Opens the About dialog from a menu entry and switches the entry's colours as the pointer enters
 * and leaves. A tap reaches open(), which defers the work to the event loop.
 */
#include "ui/screens/home/about_app_button.h"

#include "ui/screens/home/about_app_dialog.h"
#include "utils/constants/theme/themes.h"
#include "utils/navigation/my_navigator.h"
#include "utils/navigation/navigator.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

QString packageVersion() {
    return QCoreApplication::applicationVersion();
}

AboutAppButton::AboutAppButton(QWidget *parent)
    : MenuEntry(QStringLiteral("assets/svg/info-circle.svg"), QStringLiteral("Dastur haqida"), 4,
                parent) {
    setColours(QColor(0x77, 0x77, 0x77), QColor(Qt::transparent));
    connect(this, &MenuEntry::tapped, this, &AboutAppButton::open);
}

void AboutAppButton::open() {
    // The package information is read asynchronously; the entry may be gone by then.
    QPointer<AboutAppButton> self(this);
    QTimer::singleShot(0, this, [self] {
        // By the time this runs, the user may have left the screen, and a dialog would then appear
        // over another page.
        if (!self || !self->isVisible())
            return;
        const QString version = packageVersion();
        // Without a navigator the tap has no effect.
        if (Navigator *navigator = navigationService().navigationKey)
            navigator->showDialog(new AboutAppDialog(version));
    });
}

void AboutAppButton::enterEvent(QEnterEvent *event) {
    // The base class handles the event first, so the colours set here are the last ones applied.
    MenuEntry::enterEvent(event);
    setColours(QColor(Qt::white), kAccentOrange);
}

void AboutAppButton::leaveEvent(QEvent *event) {
    MenuEntry::leaveEvent(event);
    setColours(QColor(0x77, 0x77, 0x77), QColor(Qt::transparent));
}
