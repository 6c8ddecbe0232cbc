// The host-facing engine interface implemented on the Qt engine.
#include "engine/embedder.h"

#include "engine/engine.h"
#include "engine/engine_view.h"
#include "engine/link_opener.h"
#include "engine/plugin_registry.h"
#include "engine/screen_info.h"
#include "engine/sqlite_library.h"
#include "engine/window_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>
#include <cstdio>
#include <map>

namespace dusar::embedder {

namespace {

// Carries the engine pointer behind the toolkit-free interface, so that target() can get from a
// registrar the host hands back to the engine it belongs to. The pointer is borrowed.
class QtRegistrar final : public PluginRegistrar {
public:
    QtRegistrar(std::string name, engine::Engine *engine)
        : _name(std::move(name)), _engine(engine) {}
    const std::string &name() const override { return _name; }
    engine::Engine *engine() const { return _engine; }

private:
    std::string _name;
    engine::Engine *_engine;
};

// Forwards the host's calls to an engine that QtViewController's _controller owns, and owns the
// registrars it hands out.
class QtEngine final : public Engine {
public:
    explicit QtEngine(engine::Engine *engine) : _engine(engine) {}

    PluginRegistrar *registrarForPlugin(const std::string &name) override {
        // The first request for a name inserts an empty slot and fills it; later requests return
        // the same registrar. The host's pointer stays valid until this object is destroyed, since
        // map entries do not move.
        auto &registrar = _registrars[name];
        if (!registrar)
            registrar = std::make_unique<QtRegistrar>(name, _engine);
        return registrar.get();
    }
    void setNextFrameCallback(std::function<void()> callback) override {
        _engine->setNextFrameCallback(std::move(callback));
    }
    void forceRedraw() override { _engine->forceRedraw(); }
    // Qt receives the window system's events for its own windows; nothing is offered to it.
    std::optional<std::intptr_t> handleTopLevelWindowMessage(NativeWindow, unsigned, std::uintptr_t,
                                                             std::intptr_t) override {
        return std::nullopt;
    }
    void reloadSystemFonts() override { _engine->reloadSystemFonts(); }

private:
    engine::Engine *_engine;
    std::map<std::string, std::unique_ptr<QtRegistrar>> _registrars;
};

class QtViewController final : public ViewController {
public:
    QtViewController(int width, int height, const engine::ProjectLayout &layout)
        : _controller(width, height, layout) {
        // When the engine cannot run, engine::ViewController drops it in its constructor. _engine
        // then stays null, and createViewController() reads that as a failed start.
        if (_controller.engine())
            _engine = std::make_unique<QtEngine>(_controller.engine());
    }
    Engine *engine() override { return _engine.get(); }
    // The conversion to QWidget * has to come before the one to void *: the host casts the handle
    // back to QWidget *, and a void * no longer knows which type it came from.
    NativeWindow viewWindow() override { return static_cast<QWidget *>(_controller.view()); }

private:
    // Declared after _controller, so it goes first: the registrars do not outlive the engine.
    engine::ViewController _controller;
    std::unique_ptr<QtEngine> _engine;
};

// With the program in /opt/app, "data/icudtl.dat" becomes "/opt/app/data/icudtl.dat"; a path that
// is already absolute comes back unchanged.
QString resolved(const std::string &path) {
    return QDir(QCoreApplication::applicationDirPath())
        .absoluteFilePath(QString::fromStdString(path));
}

// The engine and its view behind a registrar made by QtEngine.
std::pair<engine::Engine *, QWidget *> target(PluginRegistrar *registrar) {
    // The cast gives null for a null registrar and for one of another class, so both end in the
    // pair of null pointers that registerService() checks for.
    auto *own = dynamic_cast<QtRegistrar *>(registrar);
    if (!own || !own->engine())
        return {nullptr, nullptr};
    return {own->engine(), own->engine()->view()};
}

// The service is filed under the registrar's name, not under its type, so the name the host gave
// to registrarForPlugin() decides where it is found. A registrar without an engine registers
// nothing.
template <typename Service> void registerService(PluginRegistrar *registrar) {
    const auto [engine, view] = target(registrar);
    if (!engine)
        return;
    // The services live as long as the view, which the host's window owns.
    engine->registry().registerService(QString::fromStdString(registrar->name()),
                                       new Service(view));
}

} // namespace

ProjectLayout defaultProjectLayout(std::vector<std::string> arguments) {
    ProjectLayout layout;
    layout.assetsPath = "data/" + engine::assetsFolderName().toStdString();
    layout.icuDataPath = "data/icudtl.dat";
    layout.appLibraryPath = "data/libapp.so";
    layout.entrypointArguments = std::move(arguments);
    return layout;
}

// Returns before the application's entry routine has run: Engine::run() only queues it with a zero
// timer. The host registers its plugins and places the view after this call and before it starts
// the event loop.
std::unique_ptr<ViewController> createViewController(int width, int height,
                                                     const ProjectLayout &layout) {
    engine::ProjectLayout absolute;
    absolute.assetsPath = resolved(layout.assetsPath);
    absolute.icuDataPath = resolved(layout.icuDataPath);
    absolute.appLibraryPath = resolved(layout.appLibraryPath);
    for (const std::string &argument : layout.entrypointArguments)
        absolute.entrypointArguments << QString::fromStdString(argument);
    auto controller = std::make_unique<QtViewController>(width, height, absolute);
    if (!controller->engine() || !controller->viewWindow())
        return nullptr;
    return controller;
}

void resyncOutputStreams() {
    std::fflush(stdout);
    std::fflush(stderr);
}

unsigned dpiForMonitor(void *monitor) {
    const QScreen *screen =
        monitor ? static_cast<QScreen *>(monitor) : QGuiApplication::primaryScreen();
    // Without a screen the answer is 96, the value for 100 % scaling.
    if (!screen)
        return 96;
    // A ratio of 1.25 gives 120. Rounding matters for uneven ratios: 1.1 gives 105.6 and so 106,
    // where a plain cast would cut it to 105.
    return static_cast<unsigned>(std::lround(96.0 * screen->devicePixelRatio()));
}

void registerScreenInfoPlugin(PluginRegistrar *registrar) {
    registerService<engine::ScreenInfo>(registrar);
}

void registerSqlitePlugin(PluginRegistrar *registrar) {
    registerService<engine::SqliteLibrary>(registrar);
}

void registerLinkOpenerPlugin(PluginRegistrar *registrar) {
    registerService<engine::LinkOpener>(registrar);
}

void registerWindowManagerPlugin(PluginRegistrar *registrar) {
    registerService<engine::WindowService>(registrar);
}

} // namespace dusar::embedder
