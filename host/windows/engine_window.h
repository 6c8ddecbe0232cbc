/*
 * Declares the window that creates the engine's controller in OnCreate, offers messages to the
 * engine before the base class while the controller exists, and releases it in OnDestroy.
 */
#pragma once

#include "win32_window.h"

#include "engine/embedder.h"

#include <memory>

// The host's window with the engine's view as its content.
class EngineWindow : public Win32Window {
public:
    explicit EngineWindow(const dusar::embedder::ProjectLayout &project);
    ~EngineWindow() override;

protected:
    bool OnCreate() override;
    void OnDestroy() override;
    LRESULT MessageHandler(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;

private:
    dusar::embedder::ProjectLayout project_;
    std::unique_ptr<dusar::embedder::ViewController> controller_;
};
