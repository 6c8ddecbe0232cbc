// A stand-in for the interface engine, for the Windows host's tests. It implements the engine
// interface the host is built against, records in stand-in.log what the host asks of it and
// what the host's window looks like, and, after the first frame, plays the system's part in the
// order the DUSAR_STAND_IN variable lists (words separated by ';'):
//   no-engine | no-view       the engine or its view cannot be created
//   dpi-change:L,T,R,B        sends the DPI-change message suggesting that rectangle
//   theme:N                   sets "AppsUseLightTheme" to N and sends the colourisation message
//   font-change               sends the font-change message
//   handled-message           sends a message the engine handles itself (result 4242)
//   version                   records the host program's version block and icon
//   screenshot                saves the screen as screenshot.bmp beside this library
//   close                     closes the window
//   wait-quit                 closes the window once a file "quit" exists beside this library
#include "engine/embedder.h"

#include "stand_in_log.h"

#include <shellscalingapi.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <utility>
#include <vector>

namespace dusar::embedder {

namespace {

// Both messages are posted to the view window, whose procedure passes them to ViewMessage. Values
// from WM_APP upward are left to applications, so no system message can arrive under the same
// number.
constexpr UINT kFrameMessage = WM_APP + 1;
constexpr UINT kNextActionMessage = WM_APP + 2;
// Sent to the host's top-level window, not to the view, so the host has to pass it on to the
// engine before the answer can come back.
constexpr UINT kEngineHandledMessage = WM_APP + 0x77;
// An unusual number, so that a logged 4242 shows the engine's answer travelled back through the
// host; default handling would give 0.
constexpr LRESULT kEngineHandledResult = 4242;
constexpr UINT_PTR kQuitPollTimer = 1;
constexpr const wchar_t kViewClassName[] = L"DUSAR_STAND_IN_VIEW";
constexpr const wchar_t kPersonalizeKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// An unset variable leaves the zeroed buffer as it is and gives an empty list. Empty words are
// dropped: "theme:0;;close" gives "theme:0" and "close". The value has to fit in 1023 characters.
std::vector<std::string> Words() {
    wchar_t buffer[1024] = {};
    ::GetEnvironmentVariableW(L"DUSAR_STAND_IN", buffer, 1024);
    std::vector<std::string> words;
    std::stringstream stream(StandInUtf8(buffer));
    std::string word;
    while (std::getline(stream, word, ';'))
        if (!word.empty())
            words.push_back(word);
    return words;
}

// Compares whole words, argument included: "theme" does not match "theme:0". The variable is read
// again on each call.
bool HasWord(const std::string &wanted) {
    for (const std::string &word : Words())
        if (word == wanted)
            return true;
    return false;
}

// Left, top, right, bottom: the same order as the argument of dpi-change, so a logged rectangle
// can be compared with the suggested one directly.
std::string RectText(const RECT &rect) {
    return std::to_string(rect.left) + "," + std::to_string(rect.top) + "," +
           std::to_string(rect.right) + "," + std::to_string(rect.bottom);
}

// A title longer than 255 characters is cut to fit the buffer.
std::string WindowText(HWND window) {
    wchar_t title[256] = {};
    ::GetWindowTextW(window, title, 256);
    return StandInUtf8(title);
}

std::wstring ModuleFolder() {
    // The address of a function in this library finds the library's own module; a null module name
    // would give the host program instead. The reference count is left alone, so there is no
    // handle to free.
    HMODULE self = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                             GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCWSTR>(&Words), &self);
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(self, path, MAX_PATH);
    std::wstring folder(path);
    // Keeps the trailing separator, so callers append a bare file name: "C:\t\engine.dll" becomes
    // "C:\t\". Without a separator npos + 1 wraps to 0 and the folder is empty, which makes the
    // path relative.
    folder.resize(folder.find_last_of(L"\\/") + 1);
    return folder;
}

void LogVersionBlock() {
    // A null module means the running program, so this reads the host's resources and not those of
    // this library.
    wchar_t program[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, program, MAX_PATH);
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(program, &ignored);
    // The pointers VerQueryValueW returns below point into this block: they are valid as long as
    // it lives and must not be freed.
    std::vector<char> block(size);
    if (size == 0 || !::GetFileVersionInfoW(program, 0, size, block.data())) {
        StandInLog("version none");
        return;
    }
    // Each 32-bit half packs two version numbers, the high word first. MS 0x00010002 with LS
    // 0x00030000 is logged as 1.2.3; the fourth number is left out.
    VS_FIXEDFILEINFO *fixed = nullptr;
    UINT length = 0;
    if (::VerQueryValueW(block.data(), L"\\", reinterpret_cast<void **>(&fixed), &length))
        StandInLog("version fixed " + std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." +
                   std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
                   std::to_string(HIWORD(fixed->dwFileVersionLS)) + " product " +
                   std::to_string(HIWORD(fixed->dwProductVersionMS)) + "." +
                   std::to_string(LOWORD(fixed->dwProductVersionMS)) + "." +
                   std::to_string(HIWORD(fixed->dwProductVersionLS)));
    // The entry is an array of language and code page pairs. Only the first pair is logged, and
    // the length is checked so that both words are really there.
    WORD *translation = nullptr;
    if (::VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                         reinterpret_cast<void **>(&translation), &length) &&
        length >= 2 * sizeof(WORD))
        StandInLog("version translation " + std::to_string(translation[0]) + " " +
                   std::to_string(translation[1]));
    for (const wchar_t *key : {L"CompanyName", L"FileDescription", L"FileVersion", L"InternalName",
                               L"OriginalFilename", L"ProductName", L"ProductVersion"}) {
        // The block name is the language and code page in hexadecimal, while the translation line
        // above is decimal: 040904e4 corresponds to "1033 1252". Strings stored under another pair
        // are not found.
        const std::wstring path = std::wstring(L"\\StringFileInfo\\040904e4\\") + key;
        wchar_t *value = nullptr;
        // A missing string gives no line at all, so a test must look for the absence of the line,
        // not for an empty value.
        if (::VerQueryValueW(block.data(), path.c_str(), reinterpret_cast<void **>(&value),
                             &length))
            StandInLog("version " + StandInUtf8(key) + " " + StandInUtf8(value));
    }
}

// The whole screen as a 24-bit bottom-up BMP file, for looking at the window under Wine.
void SaveScreenshot(const std::wstring &path) {
    const int width = ::GetSystemMetrics(SM_CXSCREEN);
    const int height = ::GetSystemMetrics(SM_CYSCREEN);
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, width, height);
    // The bitmap has to be out of the device context again before GetDIBits reads it and before
    // DeleteObject frees it, so the previous object is kept and selected back after the copy.
    HGDIOBJ previous = ::SelectObject(memory, bitmap);
    ::BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
    ::SelectObject(memory, previous);
    // With 24 bits per pixel and BI_RGB there is no colour table, so this header alone can stand
    // for a BITMAPINFO in the GetDIBits call. The positive height makes the rows run from the
    // bottom up.
    BITMAPINFOHEADER info{};
    info.biSize = sizeof(info);
    info.biWidth = width;
    info.biHeight = height;
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    // BMP rows are padded to a multiple of 4 bytes. A width of 1366 needs 4098 bytes, and (4098 +
    // 3) / 4 * 4 gives 4100.
    const DWORD stride = ((static_cast<DWORD>(width) * 3 + 3) / 4) * 4;
    std::vector<char> pixels(stride * static_cast<DWORD>(height));
    ::GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), pixels.data(),
                reinterpret_cast<BITMAPINFO *>(&info), DIB_RGB_COLORS);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
    BITMAPFILEHEADER file{};
    // The letters "BM" as they lie in the file, low byte first.
    file.bfType = 0x4D42;
    // The pixels follow the two headers directly: 14 + 40 = 54 bytes.
    file.bfOffBits = sizeof(file) + sizeof(info);
    file.bfSize = file.bfOffBits + static_cast<DWORD>(pixels.size());
    // An earlier screenshot is replaced. If the file cannot be created, the function returns
    // without its log line.
    HANDLE out = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    ::WriteFile(out, &file, sizeof(file), &written, nullptr);
    ::WriteFile(out, &info, sizeof(info), &written, nullptr);
    ::WriteFile(out, pixels.data(), static_cast<DWORD>(pixels.size()), &written, nullptr);
    ::CloseHandle(out);
    StandInLog("screenshot " + std::to_string(width) + "x" + std::to_string(height));
}

// Carries nothing but the plugin's name, which the register functions at the end write to the log.
class StandInRegistrar final : public PluginRegistrar {
public:
    explicit StandInRegistrar(std::string name) : _name(std::move(name)) {}
    const std::string &name() const override { return _name; }

private:
    std::string _name;
};

// Plays the engine for one view. The host stores a callback and asks for a redraw; the posted
// frame message runs the callback, and after that the listed actions run one by one, each from its
// own posted message. All of it is driven by the message loop of the thread that created the view.
class StandInEngine final : public Engine {
public:
    explicit StandInEngine(HWND view) : _view(view) {}

    PluginRegistrar *registrarForPlugin(const std::string &name) override {
        // One registrar for each name: asking again gives the same object. The map owns it, so the
        // returned pointer is valid until the engine is destroyed.
        auto &registrar = _registrars[name];
        if (!registrar)
            registrar = std::make_unique<StandInRegistrar>(name);
        return registrar.get();
    }
    void setNextFrameCallback(std::function<void()> callback) override {
        StandInLog("next-frame-callback");
        // Holds one callback; a second call before the frame replaces the first.
        _nextFrame = std::move(callback);
    }
    void forceRedraw() override {
        // The message is posted, not sent, so the frame comes only once the host is back in its
        // message loop and never inside this call.
        StandInLog("force-redraw");
        ::PostMessageW(_view, kFrameMessage, 0, 0);
    }
    std::optional<std::intptr_t> handleTopLevelWindowMessage(NativeWindow, unsigned message,
                                                             std::uintptr_t,
                                                             std::intptr_t) override {
        // The "offered" lines show that the host asked the engine first. Those messages still end
        // in nullopt, which leaves their handling to the host; only kEngineHandledMessage gets a
        // result here.
        switch (message) {
        case WM_FONTCHANGE:
            StandInLog("offered font-change");
            break;
        case WM_DPICHANGED:
            StandInLog("offered dpi-change");
            break;
        case WM_DWMCOLORIZATIONCOLORCHANGED:
            StandInLog("offered colourisation-change");
            break;
        case kEngineHandledMessage:
            return kEngineHandledResult;
        }
        return std::nullopt;
    }
    void reloadSystemFonts() override { StandInLog("reload-fonts"); }

    // The view's window procedure hands its messages here.
    void ViewMessage(UINT message) {
        // A frame is logged even when no callback is waiting; in that case nothing else happens.
        if (message == kFrameMessage) {
            StandInLog("frame");
            // The member is emptied before the call, so each callback runs once and may itself set
            // the callback for a later frame.
            if (auto callback = std::exchange(_nextFrame, nullptr)) {
                // The host's window as it was created, before the callback shows it.
                HWND top = ::GetAncestor(_view, GA_ROOT);
                RECT rect{};
                ::GetWindowRect(top, &rect);
                StandInLog(std::string("before-show title ") + WindowText(top) + " rect " +
                           RectText(rect) + " visible " + (::IsWindowVisible(top) ? "1" : "0"));
                callback();
                // Logged after the callback returns, to be compared with the line before it:
                // whether the window is now visible or maximised, and whether the view has become
                // its direct child.
                StandInLog(std::string("shown visible ") + (::IsWindowVisible(top) ? "1" : "0") +
                           " maximised " + (::IsZoomed(top) ? "1" : "0") + " content-parent " +
                           (::GetParent(_view) == top ? "1" : "0"));
                // Words such as "no-view" are in this list too; RunAction has no branch for them
                // and passes over them. A later frame with a callback reloads the list but keeps
                // the position, so finished actions are not repeated.
                _actions = Words();
                ::PostMessageW(_view, kNextActionMessage, 0, 0);
            }
        } else if (message == kNextActionMessage) {
            // One action for each message, with the next one posted afterwards, so the host can
            // handle what an action has posted before the next begins. The position moves on
            // before the action runs.
            if (_nextAction < _actions.size())
                RunAction(_actions[_nextAction++]);
            if (_nextAction < _actions.size())
                ::PostMessageW(_view, kNextActionMessage, 0, 0);
        } else if (message == WM_TIMER) {
            // The quit-poll timer started by wait-quit brings this about every 100 ms until the
            // file is there. The timer is then stopped, so the window is asked to close only once.
            const std::wstring quit = ModuleFolder() + L"quit";
            if (::GetFileAttributesW(quit.c_str()) != INVALID_FILE_ATTRIBUTES) {
                ::KillTimer(_view, kQuitPollTimer);
                ::PostMessageW(::GetAncestor(_view, GA_ROOT), WM_CLOSE, 0, 0);
            }
        }
    }

private:
    // An unknown word does nothing and writes no line.
    void RunAction(const std::string &action) {
        HWND top = ::GetAncestor(_view, GA_ROOT);
        // Splits at the first colon: "dpi-change:10,20,810,620" gives the name "dpi-change" and
        // the argument "10,20,810,620". Without a colon the whole word is the name and the
        // argument is empty.
        const std::string name = action.substr(0, action.find(':'));
        const std::string argument =
            action.find(':') == std::string::npos ? "" : action.substr(action.find(':') + 1);
        if (name == "dpi-change") {
            // The host gets a pointer to this local rectangle, which works because SendMessageW
            // returns only after the message is handled. The DPI sent is 144, or 150% of 96.
            // Numbers absent from the argument stay 0.
            RECT suggested{};
            std::sscanf(argument.c_str(), "%ld,%ld,%ld,%ld", &suggested.left, &suggested.top,
                        &suggested.right, &suggested.bottom);
            ::SendMessageW(top, WM_DPICHANGED, MAKEWPARAM(144, 144),
                           reinterpret_cast<LPARAM>(&suggested));
            // Read after the host has handled the message, so it shows whether the suggested
            // rectangle was taken over.
            RECT rect{};
            ::GetWindowRect(top, &rect);
            StandInLog("rect-after-dpi-change " + RectText(rect));
        } else if (name == "theme") {
            // The registry value is written before the message is sent, so a host that reads it on
            // the message finds the new one. The argument must begin with a number, or std::stoul
            // throws.
            const DWORD light = static_cast<DWORD>(std::stoul(argument));
            ::RegSetKeyValueW(HKEY_CURRENT_USER, kPersonalizeKey, L"AppsUseLightTheme", REG_DWORD,
                              &light, sizeof(light));
            StandInLog("theme-set " + argument);
            ::SendMessageW(top, WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
        } else if (name == "font-change") {
            ::SendMessageW(top, WM_FONTCHANGE, 0, 0);
        } else if (name == "handled-message") {
            // Reaches handleTopLevelWindowMessage only through the host, so the logged result
            // tests that the host both offers the message and returns the engine's answer.
            const LRESULT result = ::SendMessageW(top, kEngineHandledMessage, 0, 0);
            StandInLog("handled-result " + std::to_string(result));
        } else if (name == "version") {
            LogVersionBlock();
            // The first flag tells whether the program holds an icon resource 101, the second
            // whether the window's class was registered with an icon. They are independent of each
            // other.
            HANDLE icon = ::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(101),
                                       IMAGE_ICON, 0, 0, LR_DEFAULTSIZE);
            StandInLog(std::string("icon 101 ") + (icon ? "1" : "0") + " class-icon " +
                       (::GetClassLongPtrW(top, GCLP_HICON) ? "1" : "0"));
        } else if (name == "screenshot") {
            ::RedrawWindow(top, nullptr, nullptr,
                           RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
            ::GdiFlush();
            ::Sleep(500);
            // The window has been repainted with its frame and children and given half a second,
            // because the picture is copied from the screen and not from the window itself.
            SaveScreenshot(ModuleFolder() + L"screenshot.bmp");
        } else if (name == "close") {
            ::PostMessageW(top, WM_CLOSE, 0, 0);
        } else if (name == "wait-quit") {
            ::SetTimer(_view, kQuitPollTimer, 100, nullptr);
        }
    }

    // Not owned: the controller creates and destroys the window. Null when the view is missing.
    HWND _view;
    std::map<std::string, std::unique_ptr<StandInRegistrar>> _registrars;
    std::function<void()> _nextFrame;
    std::vector<std::string> _actions;
    // Index of the next action to run; it only grows.
    size_t _nextAction = 0;
};

// The user data is 0 until the constructor has stored the engine and again once the destructor has
// cleared it. Messages in those periods, such as those sent during creation, get the default
// handling.
LRESULT CALLBACK ViewProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (auto *engine =
            reinterpret_cast<StandInEngine *>(::GetWindowLongPtrW(window, GWLP_USERDATA)))
        if (message == kFrameMessage || message == kNextActionMessage || message == WM_TIMER) {
            engine->ViewMessage(message);
            return 0;
        }
    return ::DefWindowProcW(window, message, wparam, lparam);
}

// Owns the view window and the engine. The two refer to each other, the window through its user
// data and the engine through its handle, so the order of creation and destruction matters.
class StandInViewController final : public ViewController {
public:
    StandInViewController(int width, int height, bool withView) {
        if (!withView) {
            // The engine exists but viewWindow() stays null, which lets the host's check for a
            // missing view be tested apart from a missing engine.
            _engine = std::make_unique<StandInEngine>(nullptr);
            return;
        }
        // For a second controller the registration fails because the class exists already; the
        // window can still be created from it, so the result is not checked.
        WNDCLASSW view_class{};
        view_class.lpfnWndProc = ViewProc;
        view_class.hInstance = ::GetModuleHandleW(nullptr);
        view_class.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        view_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        view_class.lpszClassName = kViewClassName;
        ::RegisterClassW(&view_class);
        // A child window; the host moves it into its own window.
        _view =
            ::CreateWindowExW(0, kViewClassName, L"", WS_CHILD | WS_VISIBLE, 0, 0, width, height,
                              ::GetDesktopWindow(), nullptr, ::GetModuleHandleW(nullptr), nullptr);
        // The engine needs the window handle, so it is made second and only then stored in the
        // window.
        _engine = std::make_unique<StandInEngine>(_view);
        ::SetWindowLongPtrW(_view, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(_engine.get()));
    }
    ~StandInViewController() override {
        StandInLog("shutdown");
        // The host's window destroys its children with it, so the view may be gone already. The
        // user data is cleared first, because DestroyWindow sends messages that must no longer
        // reach the engine.
        if (_view && ::IsWindow(_view)) {
            ::SetWindowLongPtrW(_view, GWLP_USERDATA, 0);
            ::DestroyWindow(_view);
        }
    }
    Engine *engine() override { return _engine.get(); }
    NativeWindow viewWindow() override { return _view; }

private:
    HWND _view = nullptr;
    std::unique_ptr<StandInEngine> _engine;
};

// A null registrar is logged as "none" instead of being dereferenced.
void LogRegistration(const char *package, PluginRegistrar *registrar) {
    StandInLog(std::string("register ") + package + " " + (registrar ? registrar->name() : "none"));
}

} // namespace

// These paths are relative and are not opened here. createViewController logs them from the layout
// it receives, so changes made by the host show up in the log.
ProjectLayout defaultProjectLayout(std::vector<std::string> arguments) {
    ProjectLayout layout;
    layout.assetsPath = "data/dusar_assets";
    layout.icuDataPath = "data/icudtl.dat";
    layout.appLibraryPath = "data/app.so";
    layout.entrypointArguments = std::move(arguments);
    return layout;
}

// The layout and size are logged before any failure is played, so they can be tested in those runs
// too. "no-engine" gives no controller at all, "no-view" a controller without a window.
std::unique_ptr<ViewController> createViewController(int width, int height,
                                                     const ProjectLayout &layout) {
    StandInLog("layout assets " + layout.assetsPath + " icu " + layout.icuDataPath + " app " +
               layout.appLibraryPath);
    for (const std::string &argument : layout.entrypointArguments)
        StandInLog("argument " + argument);
    StandInLog("create-view " + std::to_string(width) + "x" + std::to_string(height));
    if (HasWord("no-engine"))
        return nullptr;
    return std::make_unique<StandInViewController>(width, height, !HasWord("no-view"));
}

void resyncOutputStreams() {
    StandInLog("resync-output-streams");
}

unsigned dpiForMonitor(void *monitor) {
    UINT dpi_x = 96;
    UINT dpi_y = 96;
    // On failure the value is put back to 96, the DPI of 100% scaling, whatever the call left
    // there. Only the horizontal value is used.
    if (FAILED(
            ::GetDpiForMonitor(static_cast<HMONITOR>(monitor), MDT_EFFECTIVE_DPI, &dpi_x, &dpi_y)))
        dpi_x = 96;
    StandInLog("dpi-for-monitor " + std::to_string(dpi_x));
    return dpi_x;
}

// This and the following register functions install nothing: they log a fixed plugin name and the
// name under which the host asked for the registrar, so a mix-up of the two is visible.
void registerScreenInfoPlugin(PluginRegistrar *registrar) {
    LogRegistration("screen-info", registrar);
}

void registerSqlitePlugin(PluginRegistrar *registrar) {
    LogRegistration("sqlite", registrar);
}

void registerLinkOpenerPlugin(PluginRegistrar *registrar) {
    LogRegistration("link-opener", registrar);
}

void registerWindowManagerPlugin(PluginRegistrar *registrar) {
    LogRegistration("window-manager", registrar);
}

} // namespace dusar::embedder
