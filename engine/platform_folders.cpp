/*
 * Looks up the application's folders; the two writable ones are created when asked for.
 */
#include "engine/platform_folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace dusar::engine {

static QString ensured(const QString &path) {
    QDir().mkpath(path);
    return path;
}

QString PlatformFolders::documents() {
    return ensured(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

QString PlatformFolders::applicationSupport() {
    // This location contains the organization and application names, so they must be set before
    // the first call.
    return ensured(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

QString PlatformFolders::installation() {
    return QCoreApplication::applicationDirPath();
}

} // namespace dusar::engine
