#pragma once

#include "core/wait_for.h"
#include "engine/window_service.h"
#include "startup.h"
#include "utils/navigation/my_navigator.h"
#include "utils/navigation/navigator.h"

#include <QAbstractAnimation>
#include <QString>
#include <QTest>
#include <QWidget>

#include <memory>

// Whether no finite animation under root runs (a page sliding in, a menu opening, a label
// floating): only then does a click through the X server land where the widget comes to rest.
inline bool animationsEnded(const QWidget *root) {
    for (const QAbstractAnimation *animation : root->findChildren<QAbstractAnimation *>())
        if (animation->state() == QAbstractAnimation::Running && animation->loopCount() >= 0)
            return false;
    return true;
}

// The program's window on the real X display, built the way the program starts: the services
// prepared, the root in a 1280 x 720 window titled "Dusar kalvora", shown and exposed, and the
// home screen on top. For the end-to-end tests.
class RealWindow {
public:
    QWidget window;

    // Call from the test function and return when it failed (QTest::currentTestFailed()).
    void open(int waitMs) {
        window.setWindowTitle("Dusar kalvora");
        window.resize(1280, 720);
        _service = std::make_unique<dusar::engine::WindowService>(&window);
        dusar::waitFor(Startup::prepareServices(_service.get()));
        _root.reset(Startup::buildRoot(_service.get()));
        _root->setParent(&window);
        _root->setGeometry(window.rect());
        _root->show();
        QTRY_VERIFY_WITH_TIMEOUT(window.isVisible(), waitMs);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE_WITH_TIMEOUT(navigationService().navigationKey->topName(), QString("/home"),
                                  waitMs);
    }

    // The root goes first, while the window and its service are still there.
    void close() { _root.reset(); }

private:
    std::unique_ptr<dusar::engine::WindowService> _service;
    std::unique_ptr<QWidget> _root;
};
