#pragma once

#include "engine/embedder.h"
#include "engine/engine_export.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

namespace dusar::engine {

// The native halves of the platform services, registered by the host under their names and
// looked up by the application library.
class DUSAR_ENGINE_API PluginRegistry {
public:
    // Registers service under name; the registry does not take ownership.
    void registerService(const QString &name, QObject *service);
    QObject *lookup(const QString &name) const;

    template <typename T> T *service(const QString &name) const {
        return qobject_cast<T *>(lookup(name));
    }

    // The registry of the running engine; a process-wide one when no engine runs (tools, tests).
    static PluginRegistry &current();

private:
    QHash<QString, QPointer<QObject>> _services;
};

// Service names, shared by the hosts and the application library.
using embedder::kLinkOpenerPlugin;
using embedder::kScreenInfoPlugin;
using embedder::kSqlitePlugin;
using embedder::kWindowManagerPlugin;

} // namespace dusar::engine
