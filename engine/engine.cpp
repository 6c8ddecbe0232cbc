/*
 * Loads the application library and ties it to the view and the message loop. ViewController
 * builds an Engine, hands it a view and calls run(), which resolves the entry routine and queues
 * it, so the application starts only after control has returned to the loop. Frames take a similar
 * path: forceRedraw() queues frameProduced(), which uses up the one stored callback.
 */
#include "engine/engine.h"

#include "engine/engine_view.h"
#include "engine/plugin_registry.h"
#include "engine/ui_state_probe.h"

#include <QLibrary>
#include <QTimer>

#include <cstdio>

namespace dusar::engine {

namespace {
Engine *g_engine = nullptr;
// The application library's one entry routine.
constexpr const char *kEntryRoutine = "dusar_app_main";
using EntryRoutine = void (*)();
} // namespace

QString assetsFolderName() {
    return QStringLiteral(DUSAR_ASSETS_FOLDER);
}

Engine::Engine(ProjectLayout layout)
    : _layout(std::move(layout)), _registry(std::make_unique<PluginRegistry>()) {
    g_engine = this;
}

// Only the engine that instance() returns clears the pointer: if B was made after A, destroying A
// leaves B in place.
Engine::~Engine() {
    if (g_engine == this)
        g_engine = nullptr;
}

Engine *Engine::instance() {
    return g_engine;
}

PluginRegistry &Engine::registry() {
    return *_registry;
}

bool Engine::run() {
    _appLibrary = std::make_unique<QLibrary>(_layout.appLibraryPath);
    if (!_appLibrary->load()) {
        std::fprintf(stderr, "engine: cannot load %s: %s\n", qPrintable(_layout.appLibraryPath),
                     qPrintable(_appLibrary->errorString()));
        return false;
    }
    auto entry = reinterpret_cast<EntryRoutine>(_appLibrary->resolve(kEntryRoutine));
    if (!entry) {
        std::fprintf(stderr, "engine: %s has no entry routine\n",
                     qPrintable(_layout.appLibraryPath));
        return false;
    }
    ui_state_probe::installIfAsked();
    // The entry routine runs on the first turn of the message loop, once the host has
    // registered its services and placed the view.
    QTimer::singleShot(0, this, [entry] { entry(); });
    return true;
}

void Engine::setNextFrameCallback(std::function<void()> callback) {
    _nextFrame = std::move(callback);
}

void Engine::forceRedraw() {
    if (_view)
        _view->update();
    if (_framePending)
        return;
    // Calls made before the timer fires share one frame: three calls in a row give one
    // frameProduced().
    _framePending = true;
    QTimer::singleShot(0, this, [this] { frameProduced(); });
}

void Engine::frameProduced() {
    _framePending = false;
    // The slot is emptied before the call, so the callback may set a follow-up, which then waits
    // for the next frame.
    if (auto callback = std::exchange(_nextFrame, nullptr))
        callback();
}

void Engine::reloadSystemFonts() {
    if (_view)
        _view->update();
}

void Engine::resyncOutputStreams() {
    std::fflush(stdout);
    std::fflush(stderr);
}

ViewController::ViewController(int width, int height, const ProjectLayout &layout)
    : _engine(std::make_unique<Engine>(layout)) {
    _view = new EngineView();
    _view->resize(width, height);
    _engine->setView(_view);
    // After a failed start both engine() and view() return nullptr, so callers must check before
    // using them.
    if (!_engine->run()) {
        delete _view;
        _view = nullptr;
        _engine.reset();
    }
}

ViewController::~ViewController() {
    // The view belongs to the window it was placed in; the engine goes with the controller.
    _engine.reset();
}

} // namespace dusar::engine
