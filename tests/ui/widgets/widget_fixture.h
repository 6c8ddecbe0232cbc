#pragma once

#include "app_root.h"
#include "core/bloc_registry.h"
#include "ui/widgets/app_fonts.h"
#include "utils/navigation/my_navigator.h"
#include "utils/navigation/navigator.h"
#include "utils/scale/screen_util.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>
#include <QPointer>
#include <QWidget>

#include <memory>

// A window at the design size holding the app's navigator with one plain page, as the
// application frame would: dialogs are shown on it through navigationService().
struct NavigatorHost {
    NavigatorHost() {
        ScreenUtil::instance().setSize(QSizeF(1440, 900));
        window.resize(1440, 900);
        navigator = new Navigator({}, &window);
        navigator->setGeometry(window.rect());
        page = new QWidget;
        page->setAutoFillBackground(true);
        navigator->push(page);
        navigationService().navigationKey = navigator;
    }
    ~NavigatorHost() { navigationService().navigationKey = nullptr; }

    void show() {
        window.show();
        window.activateWindow();
    }

    QWidget window;
    Navigator *navigator = nullptr;
    QWidget *page = nullptr;
};

// The long-lived state machines, current for t() and the script switch.
struct BlocScope {
    BlocScope() {
        provideLongLivedBlocs(registry);
        registry.makeCurrent();
    }
    BlocRegistry registry;
};

// Deletes what deleteLater() scheduled.
inline void flushDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The font files of the assets, registered as the program does, so that texts are measured with
// the real faces.
inline void registerAssetFonts() {
    fonts::registerAssetFonts();
}
