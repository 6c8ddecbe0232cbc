#include "engine/window_service.h"

#include <QTimer>
#include <QWidget>

namespace dusar::engine {

WindowService::WindowService(QWidget *window) : QObject(window), _window(window) {}

void WindowService::waitUntilReadyToShow(std::function<void()> callback) {
    QPointer<WindowService> self(this);
    QTimer::singleShot(0, this, [self, callback = std::move(callback)] {
        if (self && self->_window)
            callback();
    });
}

bool WindowService::isFullScreen() const {
    return _window && _window->isFullScreen();
}

void WindowService::setFullScreen(bool fullScreen) {
    if (!_window || fullScreen == _window->isFullScreen())
        return;
    if (fullScreen)
        _window->setWindowState(_window->windowState() | Qt::WindowFullScreen);
    else
        _window->setWindowState(_window->windowState() & ~Qt::WindowFullScreen);
    Q_EMIT fullScreenChanged(fullScreen);
}

bool WindowService::isMaximized() const {
    return _window && _window->isMaximized();
}

void WindowService::unmaximize() {
    if (_window)
        _window->setWindowState(_window->windowState() & ~Qt::WindowMaximized);
}

bool WindowService::isMinimized() const {
    return _window && _window->isMinimized();
}

void WindowService::restore() {
    if (_window)
        _window->setWindowState(_window->windowState() & ~Qt::WindowMinimized);
}

void WindowService::setMinimumSize(QSize size, double devicePixelRatio) {
    Q_UNUSED(devicePixelRatio); // Qt sizes windows in logical pixels already.
    if (_window)
        _window->setMinimumSize(size);
}

QSize WindowService::minimumSize() const {
    return _window ? _window->minimumSize() : QSize();
}

void WindowService::show() {
    if (!_window)
        return;
    if (_window->isMinimized())
        restore();
    if (!_window->isVisible())
        _window->show();
    _window->activateWindow();
}

void WindowService::focus() {
    if (!_window)
        return;
    _window->raise();
    _window->activateWindow();
    _window->setFocus(Qt::ActiveWindowFocusReason);
}

} // namespace dusar::engine
