#pragma once

#include "engine/engine_export.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QLibrary;
class QWidget;

namespace dusar::engine {

class EngineView;
class PluginRegistry;

// The engine on Qt, as the application library sees it. Hosts use engine/embedder.h.

// Where the engine finds the application, with absolute paths.
struct DUSAR_ENGINE_API ProjectLayout {
    QString assetsPath;     // data/<assets folder>
    QString icuDataPath;    // data/icudtl.dat (Qt brings its own ICU; kept for the Windows host)
    QString appLibraryPath; // data/libapp.so
    QStringList entrypointArguments;
};

// The name of the folder inside "data" that holds the application's assets.
DUSAR_ENGINE_API QString assetsFolderName();

// One running engine: it loads the application library and runs its entry routine on the
// first turn of the message loop, after the host has finished setting up.
class DUSAR_ENGINE_API Engine : public QObject {
    Q_OBJECT
public:
    explicit Engine(ProjectLayout layout);
    ~Engine() override;

    // The engine of this process, or nullptr before one was made.
    static Engine *instance();

    const ProjectLayout &layout() const { return _layout; }
    PluginRegistry &registry();

    // Loads the application library and schedules its entry routine.
    bool run();

    // The view the application draws into; the host re-parents it into its window.
    EngineView *view() const { return _view; }
    void setView(EngineView *view) { _view = view; }

    // The callback runs once, when the next frame has been produced.
    void setNextFrameCallback(std::function<void()> callback);
    // Produces a frame even if the application has drawn nothing yet.
    void forceRedraw();
    // Asks the toolkit to reload the system fonts.
    void reloadSystemFonts();
    // Re-synchronises the engine's output streams after the host re-opened stdout/stderr.
    void resyncOutputStreams();

private:
    void frameProduced();

    ProjectLayout _layout;
    std::unique_ptr<QLibrary> _appLibrary;
    std::unique_ptr<PluginRegistry> _registry;
    EngineView *_view = nullptr;
    std::function<void()> _nextFrame;
    bool _framePending = false;
};

// The view of an engine: a widget of a given size. Destroying the controller shuts the
// engine down.
class DUSAR_ENGINE_API ViewController {
public:
    ViewController(int width, int height, const ProjectLayout &layout);
    ~ViewController();

    Engine *engine() const { return _engine.get(); }
    EngineView *view() const { return _view; }

private:
    std::unique_ptr<Engine> _engine;
    EngineView *_view = nullptr;
};

} // namespace dusar::engine
