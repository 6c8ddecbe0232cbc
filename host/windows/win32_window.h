#pragma once

#include <windows.h>

#include <string>

// A top-level window of the host: one instance per Windows logon, scaled for the monitor's DPI,
// its title bar following the system's light or dark app mode. Subclasses add their content in
// OnCreate and react to messages in MessageHandler.
class Win32Window {
public:
    struct Point {
        int x;
        int y;
    };
    struct Size {
        int width;
        int height;
    };

    Win32Window();
    virtual ~Win32Window();
    Win32Window(const Win32Window &) = delete;
    Win32Window &operator=(const Win32Window &) = delete;

    // Creates the window, not yet visible, with origin and size in logical pixels (scaled by
    // the DPI of the monitor nearest to origin). Fails when another instance of the program
    // runs in this logon, when the window cannot be created, or when OnCreate fails.
    bool Create(const std::wstring &title, const Point &origin, const Size &size);
    // Shows the window maximised; returns whether it was visible before.
    bool Show();
    // Destroys the window, if any, and gives up its share of the window class.
    void Destroy();

    // Places content inside the window, filling the client area, with the keyboard focus.
    void SetChildContent(HWND content);
    HWND GetHandle() const { return window_handle_; }
    // Closing the window then ends the message loop.
    void SetQuitOnClose(bool quit_on_close) { quit_on_close_ = quit_on_close; }
    RECT GetClientArea() const;

protected:
    virtual LRESULT MessageHandler(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    virtual bool OnCreate();
    virtual void OnDestroy();

private:
    friend class WindowClassRegistrar;

    static LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    static Win32Window *GetThisFromHandle(HWND window);
    // Sets the title bar's dark mode from the user's "AppsUseLightTheme" value, when it exists.
    static void UpdateTheme(HWND window);

    bool quit_on_close_ = false;
    HWND window_handle_ = nullptr;
    HWND child_content_ = nullptr;
    // Whether this object holds one of the open windows the window class is kept for.
    bool counted_ = false;
};
