#include "engine/plugin_registry.h"

#include "engine/engine.h"
#include "engine/link_opener.h"
#include "engine/screen_info.h"
#include "engine/sqlite_library.h"
#include "engine/window_service.h"

#include <QWidget>

namespace dusar::engine {

void PluginRegistry::registerService(const QString &name, QObject *service) {
    _services.insert(name, service);
}

QObject *PluginRegistry::lookup(const QString &name) const {
    return _services.value(name).data();
}

PluginRegistry &PluginRegistry::current() {
    if (Engine *engine = Engine::instance())
        return engine->registry();
    static PluginRegistry standalone;
    return standalone;
}

void registerDefaultPlugins(PluginRegistry &registry, QWidget *window) {
    // Order as the host registers them: screen information, SQLite, links, window manager.
    registry.registerService(kScreenInfoPlugin, new ScreenInfo(window));
    registry.registerService(kSqlitePlugin, new SqliteLibrary(window));
    registry.registerService(kLinkOpenerPlugin, new LinkOpener(window));
    registry.registerService(kWindowManagerPlugin, new WindowService(window));
}

} // namespace dusar::engine
