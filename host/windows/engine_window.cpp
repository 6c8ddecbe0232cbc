#include "engine_window.h"

namespace embedder = dusar::embedder;

EngineWindow::EngineWindow(const embedder::ProjectLayout &project) : project_(project) {}

EngineWindow::~EngineWindow() = default;

bool EngineWindow::OnCreate() {
    if (!Win32Window::OnCreate())
        return false;

    const RECT frame = GetClientArea();
    controller_ = embedder::createViewController(frame.right - frame.left, frame.bottom - frame.top,
                                                 project_);
    if (!controller_ || !controller_->engine() || !controller_->viewWindow()) {
        controller_ = nullptr;
        return false;
    }
    embedder::Engine *engine = controller_->engine();

    // The native halves of the platform packages, in the order the application expects them.
    embedder::registerScreenInfoPlugin(engine->registrarForPlugin(embedder::kScreenInfoPlugin));
    embedder::registerSqlitePlugin(engine->registrarForPlugin(embedder::kSqlitePlugin));
    embedder::registerLinkOpenerPlugin(engine->registrarForPlugin(embedder::kLinkOpenerPlugin));
    embedder::registerWindowManagerPlugin(
        engine->registrarForPlugin(embedder::kWindowManagerPlugin));

    SetChildContent(static_cast<HWND>(controller_->viewWindow()));

    // Shown with its first frame, so the reader never sees an empty window.
    engine->setNextFrameCallback([this] { Show(); });
    // A first frame even when the application has not drawn anything yet.
    engine->forceRedraw();
    return true;
}

void EngineWindow::OnDestroy() {
    // Releasing the controller shuts the engine down.
    controller_ = nullptr;
    Win32Window::OnDestroy();
}

LRESULT EngineWindow::MessageHandler(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (controller_) {
        const auto handled =
            controller_->engine()->handleTopLevelWindowMessage(window, message, wparam, lparam);
        if (handled)
            return *handled;
    }
    if (message == WM_FONTCHANGE && controller_)
        controller_->engine()->reloadSystemFonts();
    return Win32Window::MessageHandler(window, message, wparam, lparam);
}
