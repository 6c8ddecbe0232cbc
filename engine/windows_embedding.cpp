/*
 * Lets a Qt widget live inside a window that plain Win32 code owns. ensureApplication() has to run
 * before a widget is made; prepareView() then gives the view a native handle, which the host must
 * place in its window before the message loop first turns, when adopt() tells Qt about the new
 * parent. Separately, setMinimumClientSize() stores a limit that handleTopLevelMessage() applies
 * when it is passed the window's messages.
 */
#include "engine/windows_embedding.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <windows.h>

#include <string>
#include <vector>

namespace dusar::engine::windows {

namespace {

// In physical pixels, one for the whole process. A default QSize counts as empty, which means no
// limit.
QSize g_minimumClient;

// A string of the host program's version block, or empty.
QString versionString(const wchar_t *name) {
    wchar_t program[MAX_PATH];
    const DWORD length = ::GetModuleFileNameW(nullptr, program, MAX_PATH);
    if (length == 0 || length == MAX_PATH)
        return {};
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(program, &ignored);
    if (size == 0)
        return {};
    std::vector<unsigned char> block(size);
    if (!::GetFileVersionInfoW(program, 0, size, block.data()))
        return {};
    struct Translation {
        WORD language;
        WORD codePage;
    };
    Translation *translations = nullptr;
    UINT bytes = 0;
    if (!::VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                          reinterpret_cast<void **>(&translations), &bytes) ||
        bytes < sizeof(Translation))
        return {};
    // Strings are filed under a language and code page pair, and the first pair is used: 0x0409
    // and 0x04b0 give \StringFileInfo\040904b0\CompanyName.
    wchar_t path[128];
    ::swprintf(path, 128, L"\\StringFileInfo\\%04x%04x\\%ls", translations[0].language,
               translations[0].codePage, name);
    wchar_t *value = nullptr;
    UINT characters = 0;
    if (!::VerQueryValueW(block.data(), path, reinterpret_cast<void **>(&value), &characters) ||
        characters == 0)
        return {};
    return QString::fromWCharArray(value).trimmed();
}

// winId() would create a native window where none exists, so the created flag is tested first and
// a mere query has no side effect.
HWND viewHandle(const QWidget *view) {
    return view && view->testAttribute(Qt::WA_WState_Created)
               ? reinterpret_cast<HWND>(view->winId())
               : nullptr;
}

// The host placed the view inside its window: Qt is told, so that it treats the view as a
// child (geometry relative to the host's client area, focus and activation through it).
void adopt(QWidget *view) {
    const HWND handle = viewHandle(view);
    // (GetParent would name the owner: the view was created as a top-level window.)
    const HWND parent = handle ? ::GetAncestor(handle, GA_PARENT) : nullptr;
    // The desktop as parent means that the host has not placed the view; it then stays a top-level
    // window, as prepareView() schedules only one attempt.
    if (!parent || parent == ::GetDesktopWindow() || !view->windowHandle())
        return;
    QWindow *host = QWindow::fromWinId(reinterpret_cast<WId>(parent));
    QObject::connect(view, &QObject::destroyed, host, &QObject::deleteLater);
    view->windowHandle()->setParent(host);
    RECT client{};
    ::GetClientRect(parent, &client);
    // Qt takes logical pixels here: a 1500 x 900 client at a ratio of 1.5 gives 1000 x 600.
    view->windowHandle()->setGeometry(
        0, 0, int((client.right - client.left) / view->devicePixelRatioF()),
        int((client.bottom - client.top) / view->devicePixelRatioF()));
    view->show();
    ::SetFocus(handle);
}

} // namespace

void ensureApplication() {
    if (QCoreApplication::instance())
        return;
    // Qt reads the program's real command line itself; the entry routine gets its arguments
    // from the project layout.
    static int argc = 1;
    // QApplication keeps using argc and argv for its whole life, so they must outlast this call.
    static char name[] = "windows_dusarkalvora";
    static char *argv[] = {name, nullptr};
    auto *application = new QApplication(argc, argv);
    // Qt builds the per-user data folder from the organization and application names, so changing
    // them in the version block moves where settings are looked for.
    const QString company = versionString(L"CompanyName");
    const QString product = versionString(L"ProductName");
    const QString version = versionString(L"ProductVersion");
    if (!company.isEmpty())
        application->setOrganizationName(company);
    if (!product.isEmpty())
        application->setApplicationName(product);
    if (!version.isEmpty())
        application->setApplicationVersion(version);
    // The host's window, not the view, decides when the program ends.
    application->setQuitOnLastWindowClosed(false);
}

void prepareView(QWidget *view) {
    view->setWindowFlags(Qt::FramelessWindowHint);
    view->setAttribute(Qt::WA_NativeWindow);
    // Creates the handle now, after the flags are set, so that the host has something to place.
    view->winId();
    QPointer<QWidget> guarded(view);
    QTimer::singleShot(0, view, [guarded] {
        if (guarded)
            adopt(guarded);
    });
}

// Until the view is placed, the root is the view's own handle.
void *hostWindow(const QWidget *view) {
    const HWND handle = viewHandle(view);
    return handle ? ::GetAncestor(handle, GA_ROOT) : nullptr;
}

void setMinimumClientSize(QSize physical) {
    g_minimumClient = physical;
}

std::optional<std::intptr_t> handleTopLevelMessage(void *window, unsigned message, std::uintptr_t,
                                                   std::intptr_t lparam) {
    if (message == WM_GETMINMAXINFO && !g_minimumClient.isEmpty()) {
        const HWND handle = static_cast<HWND>(window);
        // Turns the client limit into an outer size: if 600 x 450 gives a frame from -8, -31 to
        // 608, 458, the minimum is 616 x 489.
        RECT frame{0, 0, g_minimumClient.width(), g_minimumClient.height()};
        ::AdjustWindowRectEx(&frame, DWORD(::GetWindowLongPtrW(handle, GWL_STYLE)), FALSE,
                             DWORD(::GetWindowLongPtrW(handle, GWL_EXSTYLE)));
        auto *info = reinterpret_cast<MINMAXINFO *>(lparam);
        info->ptMinTrackSize.x = frame.right - frame.left;
        info->ptMinTrackSize.y = frame.bottom - frame.top;
        return 0;
    }
    // An empty result tells the caller that the message was not handled here, unlike the 0 above.
    return std::nullopt;
}

} // namespace dusar::engine::windows
