/*
 * Carries out window requests on whichever top-level window holds the anchor widget at that
 * moment. Every method resolves it afresh through window(), so moving the anchor into another
 * window needs no notice here. Once the anchor is destroyed, queries return false or an invalid
 * size and commands do nothing.
 */
#include "engine/window_service.h"

#include <QTimer>
#include <QWidget>

namespace dusar::engine {

WindowService::WindowService(QWidget *anchor) : QObject(anchor), _anchor(anchor) {}

QWidget *WindowService::window() const {
    return _anchor ? _anchor->window() : nullptr;
}

void WindowService::waitUntilReadyToShow(std::function<void()> callback) {
    QPointer<WindowService> self(this);
    // Having this as context drops the timer when the service is destroyed first. If there is no
    // window when it fires, the callback is skipped, not retried.
    QTimer::singleShot(0, this, [self, callback = std::move(callback)] {
        if (self && self->window())
            callback();
    });
}

bool WindowService::isFullScreen() const {
    return window() && window()->isFullScreen();
}

void WindowService::setFullScreen(bool fullScreen) {
    // Without a change there is no signal, so a listener that calls back with the same value does
    // not loop.
    if (!window() || fullScreen == window()->isFullScreen())
        return;
    if (fullScreen)
        window()->setWindowState(window()->windowState() | Qt::WindowFullScreen);
    else
        window()->setWindowState(window()->windowState() & ~Qt::WindowFullScreen);
    Q_EMIT fullScreenChanged(fullScreen);
}

bool WindowService::isMaximized() const {
    return window() && window()->isMaximized();
}

void WindowService::unmaximize() {
    if (window())
        window()->setWindowState(window()->windowState() & ~Qt::WindowMaximized);
}

bool WindowService::isMinimized() const {
    return window() && window()->isMinimized();
}

void WindowService::restore() {
    if (window())
        window()->setWindowState(window()->windowState() & ~Qt::WindowMinimized);
}

void WindowService::setMinimumSize(QSize size, double devicePixelRatio) {
    Q_UNUSED(devicePixelRatio); // Qt sizes windows in logical pixels already.
    if (window())
        window()->setMinimumSize(size);
}

QSize WindowService::minimumSize() const {
    return window() ? window()->minimumSize() : QSize();
}

void WindowService::show() {
    if (!window())
        return;
    // Comes before the visibility test because Qt counts a minimised window as visible: show()
    // alone would be skipped and the window would stay minimised.
    if (window()->isMinimized())
        restore();
    if (!window()->isVisible())
        window()->show();
    window()->activateWindow();
}

void WindowService::focus() {
    if (!window())
        return;
    window()->raise();
    window()->activateWindow();
    window()->setFocus(Qt::ActiveWindowFocusReason);
}

} // namespace dusar::engine
