#pragma once

// The engine as the host programs see it: plain C++, no toolkit types, so that a host can be
// written against the platform's own window system. The real engine implements it on Qt
// (engine/embedder_qt.cpp); the Windows host's tests run against a stand-in engine of their own
// with the same header.

#include "engine/engine_export.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace dusar::embedder {

// A native window: HWND on Windows. On Linux, where the engine and the host share the toolkit,
// the engine's view is the toolkit widget itself (a QWidget *).
using NativeWindow = void *;

// Where the engine finds the application. Relative paths are resolved against the folder of
// the host program.
struct ProjectLayout {
    std::string assetsPath;     // data/<assets folder>
    std::string icuDataPath;    // data/icudtl.dat
    std::string appLibraryPath; // data/app.so (data/libapp.so on Linux)
    // Handed to the application library's entry routine, UTF-8 encoded.
    std::vector<std::string> entrypointArguments;
};

// The layout of an installation, in paths relative to the host program's folder: the data
// folder beside the program, with the assets folder named as this engine was built.
DUSAR_ENGINE_API ProjectLayout defaultProjectLayout(std::vector<std::string> arguments);

// The native half of a platform package registers itself through the registrar of its name.
class PluginRegistrar {
public:
    virtual ~PluginRegistrar() = default;
    virtual const std::string &name() const = 0;
};

// A running engine.
class Engine {
public:
    virtual ~Engine() = default;

    // The registrar for the package called name; owned by the engine.
    virtual PluginRegistrar *registrarForPlugin(const std::string &name) = 0;
    // callback runs once, when the engine has produced its next frame.
    virtual void setNextFrameCallback(std::function<void()> callback) = 0;
    // Produces a frame even if the application has drawn nothing yet.
    virtual void forceRedraw() = 0;
    // Offers a message of the host's top-level window to the engine. A result means the
    // engine handled it and the host must return that result at once.
    virtual std::optional<std::intptr_t> handleTopLevelWindowMessage(NativeWindow window,
                                                                     unsigned message,
                                                                     std::uintptr_t wparam,
                                                                     std::intptr_t lparam) = 0;
    // The system's fonts changed.
    virtual void reloadSystemFonts() = 0;
};

// An engine with one view of a given size. Destroying the controller shuts the engine down.
class ViewController {
public:
    virtual ~ViewController() = default;
    virtual Engine *engine() = 0;
    // The view's own window, which the host places inside its top-level window.
    virtual NativeWindow viewWindow() = 0;
};

// Starts an engine for layout with a view of width x height pixels of the host's window system
// (physical pixels on Windows, the toolkit's logical pixels on Linux). Gives nullptr when
// the engine cannot start; a controller whose engine() or viewWindow() is null is also a
// failure.
DUSAR_ENGINE_API std::unique_ptr<ViewController> createViewController(int width, int height,
                                                                      const ProjectLayout &layout);

// The host re-opened standard output and standard error: the engine re-attaches its streams.
DUSAR_ENGINE_API void resyncOutputStreams();

// The DPI of a monitor (an HMONITOR on Windows; on Linux a QScreen *, null for the primary
// screen). 96 is 100 %.
DUSAR_ENGINE_API unsigned dpiForMonitor(void *monitor);

// The packages' names, and the registration of their native halves.
inline constexpr const char *kScreenInfoPlugin = "screen_retriever";
inline constexpr const char *kSqlitePlugin = "sqlite3_library";
inline constexpr const char *kLinkOpenerPlugin = "url_launcher";
inline constexpr const char *kWindowManagerPlugin = "window_manager";

DUSAR_ENGINE_API void registerScreenInfoPlugin(PluginRegistrar *registrar);
DUSAR_ENGINE_API void registerSqlitePlugin(PluginRegistrar *registrar);
DUSAR_ENGINE_API void registerLinkOpenerPlugin(PluginRegistrar *registrar);
DUSAR_ENGINE_API void registerWindowManagerPlugin(PluginRegistrar *registrar);

} // namespace dusar::embedder
