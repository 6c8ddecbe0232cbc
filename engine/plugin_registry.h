#pragma once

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
inline constexpr const char *kScreenInfoPlugin = "screen_retriever";
inline constexpr const char *kSqlitePlugin = "sqlite3_library";
inline constexpr const char *kLinkOpenerPlugin = "url_launcher";
inline constexpr const char *kWindowManagerPlugin = "window_manager";

// Registers the Qt-backed native halves of all four services for window; used by the hosts.
DUSAR_ENGINE_API void registerDefaultPlugins(PluginRegistry &registry, QWidget *window);

} // namespace dusar::engine
