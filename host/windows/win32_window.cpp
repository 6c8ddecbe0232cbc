/*
 * Runs a top-level window from creation to destruction and routes its messages to a C++ object.
 * Create claims the instance event, obtains the window class, creates the window at the monitor's
 * scale and ends with OnCreate, where a subclass adds its content. WndProc ties the object to the
 * window handle, and later messages reach MessageHandler through that tie. Destruction may begin
 * in Destroy or with WM_DESTROY, and each path enters the other, so state is cleared before it is
 * acted on. The count of open windows decides when the class is released.
 */
#include "win32_window.h"

#include "resource.h"

#include "engine/embedder.h"

#include <dwmapi.h>

namespace {

// The attribute that asks DWM for a dark title bar (Windows 10 20H1 and later).
constexpr DWORD kImmersiveDarkModeAttribute = 20;

constexpr const wchar_t kWindowClassName[] = L"DUSAR_KALVORA_WINDOW";
constexpr const wchar_t kInstanceEventName[] = L"windows_dusarkalvora";
constexpr const wchar_t kPersonalizeKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr const wchar_t kLightThemeValue[] = L"AppsUseLightTheme";

// Windows open in this process; the class is unregistered when the last one goes.
int g_open_windows = 0;
bool g_class_registered = false;

int Scale(int source, double scale_factor) {
    // Drops the fraction: 10 at 1.25 gives 12.
    return static_cast<int>(source * scale_factor);
}

// Non-client areas follow the DPI on Windows 10 1607 and later; older systems lack the function,
// so it is looked up at run time.
void EnableNonClientDpiScalingIfAvailable(HWND window) {
    HMODULE user32 = ::LoadLibraryW(L"User32.dll");
    if (!user32)
        return;
    using EnableNonClientDpiScalingProc = BOOL(WINAPI *)(HWND);
    auto enable = reinterpret_cast<EnableNonClientDpiScalingProc>(
        reinterpret_cast<void *>(::GetProcAddress(user32, "EnableNonClientDpiScaling")));
    if (enable)
        enable(window);
    ::FreeLibrary(user32);
}

} // namespace

// Registers the window class on first use and unregisters it with the last window.
class WindowClassRegistrar {
public:
    static const wchar_t *Acquire() {
        if (!g_class_registered) {
            WNDCLASSW window_class{};
            window_class.style = CS_HREDRAW | CS_VREDRAW;
            window_class.lpfnWndProc = Win32Window::WndProc;
            window_class.hInstance = ::GetModuleHandleW(nullptr);
            window_class.hIcon =
                ::LoadIconW(window_class.hInstance, MAKEINTRESOURCEW(IDI_APP_ICON));
            window_class.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
            window_class.lpszClassName = kWindowClassName;
            // After a failure the flag stays false: CreateWindowW then fails for want of the
            // class, and the next Acquire tries again.
            g_class_registered = ::RegisterClassW(&window_class) != 0;
        }
        return kWindowClassName;
    }

    static void Release() {
        if (g_class_registered) {
            ::UnregisterClassW(kWindowClassName, ::GetModuleHandleW(nullptr));
            g_class_registered = false;
        }
    }
};

Win32Window::Win32Window() = default;

Win32Window::~Win32Window() {
    // Subclass parts are gone by now, so the virtual OnDestroy called from here is this class's
    // empty one.
    Destroy();
}

bool Win32Window::Create(const std::wstring &title, const Point &origin, const Size &size) {
    // One instance per logon: the event is named in the session's namespace and stays open
    // for the life of the process.
    HANDLE instance_event = ::CreateEventW(nullptr, FALSE, FALSE, kInstanceEventName);
    if (!instance_event)
        return false;
    // CreateEventW returns a valid handle for an existing event too. Just the last error tells the
    // cases apart, so it must be read before any other system call.
    if (::GetLastError() == ERROR_ALREADY_EXISTS) {
        ::CloseHandle(instance_event);
        return false;
    }

    Destroy();

    const wchar_t *window_class = WindowClassRegistrar::Acquire();
    const POINT target_point = {static_cast<LONG>(origin.x), static_cast<LONG>(origin.y)};
    HMONITOR monitor = ::MonitorFromPoint(target_point, MONITOR_DEFAULTTONEAREST);
    // 96 DPI is scale 1.0. At 144 DPI the factor is 1.5, and 1280 by 720 becomes 1920 by 1080.
    const double scale_factor = dusar::embedder::dpiForMonitor(monitor) / 96.0;

    // Messages arrive before this call returns, so the object travels along as the last argument
    // for WndProc to pick up.
    HWND window = ::CreateWindowW(window_class, title.c_str(), WS_OVERLAPPEDWINDOW,
                                  Scale(origin.x, scale_factor), Scale(origin.y, scale_factor),
                                  Scale(size.width, scale_factor), Scale(size.height, scale_factor),
                                  nullptr, nullptr, ::GetModuleHandleW(nullptr), this);
    if (!window) {
        // counted_ is still false here, so Destroy would not release the class for this window.
        if (g_open_windows == 0)
            WindowClassRegistrar::Release();
        return false;
    }
    ++g_open_windows;
    counted_ = true;

    UpdateTheme(window);
    // When OnCreate fails, the window still exists and is counted; Destroy or the destructor
    // removes it.
    return OnCreate();
}

bool Win32Window::Show() {
    return ::ShowWindow(window_handle_, SW_SHOWMAXIMIZED) != 0;
}

LRESULT CALLBACK Win32Window::WndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // Some messages, such as WM_GETMINMAXINFO, can come before WM_NCCREATE. No object is stored
    // then, and they get the default handling.
    if (message == WM_NCCREATE) {
        auto *create_struct = reinterpret_cast<CREATESTRUCTW *>(lparam);
        auto *that = static_cast<Win32Window *>(create_struct->lpCreateParams);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(that));
        EnableNonClientDpiScalingIfAvailable(window);
        that->window_handle_ = window;
    } else if (Win32Window *that = GetThisFromHandle(window)) {
        return that->MessageHandler(window, message, wparam, lparam);
    }
    return ::DefWindowProcW(window, message, wparam, lparam);
}

LRESULT Win32Window::MessageHandler(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_DESTROY:
        // The system is already destroying the window; with the handle cleared, Destroy does not
        // call DestroyWindow a second time.
        window_handle_ = nullptr;
        Destroy();
        if (quit_on_close_)
            ::PostQuitMessage(0);
        return 0;

    case WM_DPICHANGED: {
        // Windows proposes a rectangle suited to the new DPI. Taking it over changes the size, and
        // the WM_SIZE that follows refits the content.
        const auto *suggested = reinterpret_cast<const RECT *>(lparam);
        ::SetWindowPos(window, nullptr, suggested->left, suggested->top,
                       suggested->right - suggested->left, suggested->bottom - suggested->top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }

    case WM_SIZE:
        // Sizes are also reported during creation, before there is any content.
        if (child_content_) {
            const RECT frame = GetClientArea();
            ::MoveWindow(child_content_, frame.left, frame.top, frame.right - frame.left,
                         frame.bottom - frame.top, TRUE);
        }
        return 0;

    case WM_ACTIVATE:
        if (child_content_)
            ::SetFocus(child_content_);
        return 0;

    case WM_DWMCOLORIZATIONCOLORCHANGED:
        UpdateTheme(window);
        return 0;
    }
    return ::DefWindowProcW(window, message, wparam, lparam);
}

void Win32Window::Destroy() {
    // Runs on every call, even without a window: Create calls Destroy first, and WM_DESTROY calls
    // it again from within DestroyWindow. Overrides must bear repeated calls.
    OnDestroy();
    if (window_handle_) {
        // DestroyWindow sends WM_DESTROY before it returns, so the member is cleared first and a
        // local copy is used.
        HWND window = window_handle_;
        window_handle_ = nullptr;
        ::DestroyWindow(window);
    }
    // The flag lets nested calls lower the count just once per window.
    if (counted_) {
        counted_ = false;
        if (--g_open_windows == 0)
            WindowClassRegistrar::Release();
    }
}

Win32Window *Win32Window::GetThisFromHandle(HWND window) {
    return reinterpret_cast<Win32Window *>(::GetWindowLongPtrW(window, GWLP_USERDATA));
}

void Win32Window::SetChildContent(HWND content) {
    child_content_ = content;
    ::SetParent(content, window_handle_);
    const RECT frame = GetClientArea();
    ::MoveWindow(content, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top,
                 TRUE);
    ::SetFocus(child_content_);
}

RECT Win32Window::GetClientArea() const {
    RECT frame{};
    ::GetClientRect(window_handle_, &frame);
    // Left and top are 0 in client coordinates, so right and bottom are the width and height.
    return frame;
}

bool Win32Window::OnCreate() {
    return true;
}

void Win32Window::OnDestroy() {}

void Win32Window::UpdateTheme(HWND window) {
    DWORD light_mode = 0;
    DWORD light_mode_size = sizeof(light_mode);
    const LSTATUS result = ::RegGetValueW(HKEY_CURRENT_USER, kPersonalizeKey, kLightThemeValue,
                                          RRF_RT_REG_DWORD, nullptr, &light_mode, &light_mode_size);
    // Without the value the title bar keeps its present look.
    if (result != ERROR_SUCCESS)
        return;
    // The value says whether apps use the light theme, so 0 means dark. Systems that do not know
    // the attribute reject the call, and its result is ignored.
    const BOOL dark_mode = light_mode == 0 ? TRUE : FALSE;
    ::DwmSetWindowAttribute(window, kImmersiveDarkModeAttribute, &dark_mode, sizeof(dark_mode));
}
