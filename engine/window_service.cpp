/*
 * Reads and changes the state of the top-level window around an anchor widget. The window is
 * looked up through window() at the time of a call, so a service made before the view is placed
 * reaches the right window later, and a missing window means no action or an empty answer. On
 * Windows the work is done on the native root window, with full-screen state in a table shared by
 * all services; elsewhere it goes through Qt's window state.
 */
#include "engine/window_service.h"

#include <QHash>
#include <QTimer>
#include <QWidget>

#if defined(_WIN32)
#include "engine/windows_embedding.h"

#include <windows.h>
#endif

namespace dusar::engine {

#if defined(_WIN32)
// In a Win32 host the view is a child of the host's top-level window, which is the window
// served here; Qt knows the view only.
namespace {
HWND hostOf(const QWidget *view) {
    return static_cast<HWND>(windows::hostWindow(view));
}
// The window's place and style before it went full screen.
struct Windowed {
    WINDOWPLACEMENT placement{};
    LONG_PTR style = 0;
};
// An entry exists just while setFullScreen() has its window full screen, so the table is both the
// saved state and the answer of isFullScreen().
QHash<HWND, Windowed> &windowed() {
    static QHash<HWND, Windowed> places;
    return places;
}
} // namespace
#endif

WindowService::WindowService(QWidget *anchor) : QObject(anchor), _anchor(anchor) {}

QWidget *WindowService::window() const {
    return _anchor ? _anchor->window() : nullptr;
}

// The callback is dropped, not retried, if the service or its anchor is gone when the timer fires.
void WindowService::waitUntilReadyToShow(std::function<void()> callback) {
    QPointer<WindowService> self(this);
    QTimer::singleShot(0, this, [self, callback = std::move(callback)] {
        if (self && self->window())
            callback();
    });
}

#if defined(_WIN32)
bool WindowService::isFullScreen() const {
    const HWND host = hostOf(window());
    return host && windowed().contains(host);
}

void WindowService::setFullScreen(bool fullScreen) {
    const HWND host = hostOf(window());
    if (!host || fullScreen == isFullScreen())
        return;
    if (fullScreen) {
        Windowed before;
        // GetWindowPlacement wants length filled in first. Placement and style must be read before
        // the style changes below, since leaving full screen puts these back.
        before.placement.length = sizeof(WINDOWPLACEMENT);
        ::GetWindowPlacement(host, &before.placement);
        before.style = ::GetWindowLongPtrW(host, GWL_STYLE);
        windowed().insert(host, before);
        MONITORINFO monitor{};
        monitor.cbSize = sizeof(MONITORINFO);
        ::GetMonitorInfoW(::MonitorFromWindow(host, MONITOR_DEFAULTTONEAREST), &monitor);
        ::SetWindowLongPtrW(host, GWL_STYLE, (before.style & ~WS_OVERLAPPEDWINDOW) | WS_POPUP);
        // rcMonitor is the whole monitor, taskbar area included. A second monitor with left 1920
        // and right 3840 gives a window at x 1920, 1920 wide. SWP_FRAMECHANGED makes the new style
        // take effect on the frame.
        const RECT &area = monitor.rcMonitor;
        ::SetWindowPos(host, HWND_TOP, area.left, area.top, area.right - area.left,
                       area.bottom - area.top, SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
    } else {
        // The check at the top ensures there is an entry to take, and taking it makes
        // isFullScreen() false. The style goes back before the placement, which also maximizes the
        // window again if it was maximized before.
        const Windowed before = windowed().take(host);
        ::SetWindowLongPtrW(host, GWL_STYLE, before.style);
        ::SetWindowPlacement(host, &before.placement);
        ::SetWindowPos(host, nullptr, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER |
                           SWP_FRAMECHANGED);
    }
    Q_EMIT fullScreenChanged(fullScreen);
}

bool WindowService::isMaximized() const {
    const HWND host = hostOf(window());
    return host && ::IsZoomed(host);
}

void WindowService::unmaximize() {
    if (const HWND host = hostOf(window()); host && ::IsZoomed(host))
        ::ShowWindow(host, SW_RESTORE);
}

bool WindowService::isMinimized() const {
    const HWND host = hostOf(window());
    return host && ::IsIconic(host);
}

// SW_RESTORE would also shrink a maximized window, so only a minimized one gets it.
void WindowService::restore() {
    if (const HWND host = hostOf(window()); host && ::IsIconic(host))
        ::ShowWindow(host, SW_RESTORE);
}

void WindowService::setMinimumSize(QSize size, double devicePixelRatio) {
    Q_UNUSED(devicePixelRatio); // Qt's logical pixels are scaled by the view's own ratio.
    // Kept even without a host, so that minimumSize() can still answer.
    _minimumSize = size;
    const HWND host = hostOf(window());
    if (!host)
        return;
    const double ratio = window()->devicePixelRatioF();
    // At a ratio of 1.5, 400 x 300 becomes 600 x 450 device pixels, the unit of the native calls.
    const QSize physical(int(size.width() * ratio), int(size.height() * ratio));
    windows::setMinimumClientSize(physical);
    RECT client{};
    ::GetClientRect(host, &client);
    // The stored limit acts on WM_GETMINMAXINFO, so a window that is already too small is grown
    // here. A 500 x 700 client against 600 x 450 becomes 600 x 700: the side that is large enough
    // stays. AdjustWindowRectEx then adds the frame.
    if (client.right - client.left < physical.width() ||
        client.bottom - client.top < physical.height()) {
        RECT frame{0, 0, qMax(int(client.right - client.left), physical.width()),
                   qMax(int(client.bottom - client.top), physical.height())};
        ::AdjustWindowRectEx(&frame, DWORD(::GetWindowLongPtrW(host, GWL_STYLE)), FALSE,
                             DWORD(::GetWindowLongPtrW(host, GWL_EXSTYLE)));
        ::SetWindowPos(host, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

QSize WindowService::minimumSize() const {
    return _minimumSize;
}

void WindowService::show() {
    const HWND host = hostOf(window());
    if (!host)
        return;
    // A minimized window still counts as visible, so the visibility test below would not bring it
    // back.
    if (::IsIconic(host))
        ::ShowWindow(host, SW_RESTORE);
    if (!::IsWindowVisible(host))
        ::ShowWindow(host, SW_SHOW);
    ::SetForegroundWindow(host);
}

void WindowService::focus() {
    const HWND host = hostOf(window());
    if (!host)
        return;
    ::BringWindowToTop(host);
    ::SetForegroundWindow(host);
    ::SetFocus(reinterpret_cast<HWND>(window()->winId()));
}
#else
bool WindowService::isFullScreen() const {
    return window() && window()->isFullScreen();
}

void WindowService::setFullScreen(bool fullScreen) {
    if (!window() || fullScreen == window()->isFullScreen())
        return;
    // Only the full-screen bit changes, so a window that was maximized before is maximized again
    // afterwards.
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

#endif

} // namespace dusar::engine
