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

#if defined(_WIN32)
#include "engine/windows_embedding.h"

#include <windows.h>

#include <shellscalingapi.h>
#endif

#include <cmath>
#include <cstdio>
#include <map>

namespace dusar::embedder {

namespace {

// A registrar that also carries the engine behind it. The engine() accessor is not part of
// PluginRegistrar, so the registration code casts back to this type to reach it.
class QtRegistrar final : public PluginRegistrar {
public:
    QtRegistrar(std::string name, engine::Engine *engine)
        : _name(std::move(name)), _engine(engine) {}
    const std::string &name() const override { return _name; }
    engine::Engine *engine() const { return _engine; }

private:
    std::string _name;
    // Borrowed: the engine belongs to the view controller, and this pointer is never deleted here.
    engine::Engine *_engine;
};

// Adapts the Qt engine to the host's interface. Most calls are forwarded; the one thing it keeps
// itself is the registrars it has handed out.
class QtEngine final : public Engine {
public:
    explicit QtEngine(engine::Engine *engine) : _engine(engine) {}

    PluginRegistrar *registrarForPlugin(const std::string &name) override {
        // operator[] adds an empty slot for a new name, and the reference lets the code below fill
        // that slot in place. Asking twice for the same name therefore gives the same registrar.
        auto &registrar = _registrars[name];
        if (!registrar)
            registrar = std::make_unique<QtRegistrar>(name, _engine);
        // The host gets a plain pointer that stays valid as more names are added, until this
        // QtEngine is destroyed.
        return registrar.get();
    }
    void setNextFrameCallback(std::function<void()> callback) override {
        _engine->setNextFrameCallback(std::move(callback));
    }
    void forceRedraw() override { _engine->forceRedraw(); }
    // Qt receives the window system's events for its own windows. Of the host's, on Windows
    // the engine answers the size limits the window service set.
    std::optional<std::intptr_t> handleTopLevelWindowMessage(NativeWindow window, unsigned message,
                                                             std::uintptr_t wparam,
                                                             std::intptr_t lparam) override {
#if defined(_WIN32)
        return engine::windows::handleTopLevelMessage(window, message, wparam, lparam);
#else
        Q_UNUSED(window);
        Q_UNUSED(message);
        Q_UNUSED(wparam);
        Q_UNUSED(lparam);
        // No result tells the host to go on handling the message itself.
        return std::nullopt;
#endif
    }
    void reloadSystemFonts() override {
        _engine->reloadSystemFonts();
    }

private:
    engine::Engine *_engine;
    std::map<std::string, std::unique_ptr<QtRegistrar>> _registrars;
};

class QtViewController final : public ViewController {
public:
    QtViewController(int width, int height, const engine::ProjectLayout &layout)
        : _controller(width, height, layout) {
        // Without an underlying engine _engine stays null, so engine() returns null and
        // createViewController can report the failure.
        if (_controller.engine())
            _engine = std::make_unique<QtEngine>(_controller.engine());
    }
    Engine *engine() override { return _engine.get(); }
    NativeWindow viewWindow() override {
        QWidget *view = _controller.view();
#if defined(_WIN32)
        // The host places the view's native window inside its own.
        return view ? reinterpret_cast<NativeWindow>(view->winId()) : nullptr;
#else
        return view;
#endif
    }

private:
    // Declared after _controller, so it goes first: the registrars do not outlive the engine.
    engine::ViewController _controller;
    std::unique_ptr<QtEngine> _engine;
};

// Makes a layout path absolute against the program's folder, not the working directory: with the
// program in /opt/app, "data/icudtl.dat" becomes /opt/app/data/icudtl.dat. A path that is already
// absolute is kept.
QString resolved(const std::string &path) {
    return QDir(QCoreApplication::applicationDirPath())
        .absoluteFilePath(QString::fromStdString(path));
}

// The engine and its view behind a registrar made by QtEngine.
std::pair<engine::Engine *, QWidget *> target(PluginRegistrar *registrar) {
    // The cast gives null both for a null registrar and for one of another class, so either ends
    // in the empty pair.
    auto *own = dynamic_cast<QtRegistrar *>(registrar);
    if (!own || !own->engine())
        return {nullptr, nullptr};
    return {own->engine(), own->engine()->view()};
}

// Shared body of the four register functions. Service must be constructible from the view pointer.
// Without an engine nothing is created and the caller is not told.
template <typename Service> void registerService(PluginRegistrar *registrar) {
    const auto [engine, view] = target(registrar);
    if (!engine)
        return;
    // The services live as long as the view, which the host's window owns.
    engine->registry().registerService(QString::fromStdString(registrar->name()),
                                       new Service(view));
}

} // namespace

// The paths are left relative here; createViewController resolves them.
ProjectLayout defaultProjectLayout(std::vector<std::string> arguments) {
    ProjectLayout layout;
    layout.assetsPath = "data/" + engine::assetsFolderName().toStdString();
    layout.icuDataPath = "data/icudtl.dat";
#if defined(_WIN32)
    layout.appLibraryPath = "data/app.so";
#else
    layout.appLibraryPath = "data/libapp.so";
#endif
    layout.entrypointArguments = std::move(arguments);
    return layout;
}

std::unique_ptr<ViewController> createViewController(int width, int height,
                                                     const ProjectLayout &layout) {
#if defined(_WIN32)
    // The host is a Win32 program: the application object is the engine's own.
    engine::windows::ensureApplication();
#endif
    // Resolving paths asks Qt for the program's folder, which needs an application object, so on
    // Windows this must stay after ensureApplication().
    engine::ProjectLayout absolute;
    absolute.assetsPath = resolved(layout.assetsPath);
    absolute.icuDataPath = resolved(layout.icuDataPath);
    absolute.appLibraryPath = resolved(layout.appLibraryPath);
    for (const std::string &argument : layout.entrypointArguments)
        absolute.entrypointArguments << QString::fromStdString(argument);
#if defined(_WIN32)
    // The host's sizes are physical pixels; Qt's view is sized in its logical ones.
    const double ratio = double(dpiForMonitor(nullptr)) / 96.0;
    // At 144 DPI the ratio is 1.5, so 1280 physical pixels become 853 logical ones, the fraction
    // being dropped. The primary monitor's DPI is used.
    width = int(width / ratio);
    height = int(height / ratio);
#endif
    auto controller = std::make_unique<QtViewController>(width, height, absolute);
    // Returning early destroys the controller, and with it whatever it had started.
    if (!controller->engine())
        return nullptr;
#if defined(_WIN32)
    // Done before the first viewWindow() call, because winId() there creates the native window if
    // the view has none yet.
    if (engine::EngineView *view = engine::Engine::instance()->view())
        engine::windows::prepareView(view);
#endif
    if (!controller->viewWindow())
        return nullptr;
    return controller;
}

void resyncOutputStreams() {
    std::fflush(stdout);
    std::fflush(stderr);
}

unsigned dpiForMonitor(void *monitor) {
#if defined(_WIN32)
    // An HMONITOR; null asks for the primary monitor.
    if (!monitor)
        monitor = ::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    UINT x = 96;
    UINT y = 96;
    if (::GetDpiForMonitor(static_cast<HMONITOR>(monitor), MDT_EFFECTIVE_DPI, &x, &y) != S_OK)
        return 96;
    return x;
#endif
    const QScreen *screen =
        monitor ? static_cast<QScreen *>(monitor) : QGuiApplication::primaryScreen();
    if (!screen)
        return 96;
    // Rounded, not cut off: a ratio of 1.1 gives 105.6 and so 106, while 1.25 gives exactly 120.
    return static_cast<unsigned>(std::lround(96.0 * screen->devicePixelRatio()));
}

// The service is stored under the registrar's own name, so the name the host passed to
// registrarForPlugin decides where it is found.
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
