/*
 * Keeps services under their names without owning them, using the running engine's table or,
 * without an engine, one process-wide table.
 */
#include "engine/plugin_registry.h"

#include "engine/engine.h"

namespace dusar::engine {

void PluginRegistry::registerService(const QString &name, QObject *service) {
    _services.insert(name, service);
}

QObject *PluginRegistry::lookup(const QString &name) const {
    // Null for an unknown name and for a service destroyed since.
    return _services.value(name).data();
}

PluginRegistry &PluginRegistry::current() {
    if (Engine *engine = Engine::instance())
        return engine->registry();
    static PluginRegistry standalone;
    return standalone;
}

} // namespace dusar::engine
