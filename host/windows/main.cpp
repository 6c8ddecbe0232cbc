// The reader's program on Windows: one window per logon with the interface engine inside.
#include "engine_window.h"
#include "utils.h"

#include "engine/embedder.h"

#include <windows.h>

#include <objbase.h>

#include <cstdlib>
#include <memory>

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t *, int) {
    // Started from a console: write to it. Started under a debugger: open a console of its own.
    if (!::AttachConsole(ATTACH_PARENT_PROCESS) && ::IsDebuggerPresent())
        CreateAndAttachConsole();

    // COM for the platform packages that use it, as a single-threaded apartment.
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    const dusar::embedder::ProjectLayout project =
        dusar::embedder::defaultProjectLayout(GetCommandLineArguments());

    auto window = std::make_unique<EngineWindow>(project);
    if (!window->Create(L"Dusar kalvora", Win32Window::Point{10, 10},
                        Win32Window::Size{1280, 720})) {
        window.reset();
        ::CoUninitialize();
        return EXIT_FAILURE;
    }
    window->SetQuitOnClose(true);

    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }

    ::CoUninitialize();
    window.reset();
    return EXIT_SUCCESS;
}
