#include "engine/platform_folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#if defined(Q_OS_UNIX)
#include <unistd.h>
#endif

namespace dusar::engine {

namespace {
constexpr QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                          QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;

// Makes every missing folder of path, each open to its owner alone (what the program keeps there
// is the reader's own); folders that are there already stay as they are.
QString ensured(const QString &path) {
    QStringList missing;
    for (QString folder = QDir::cleanPath(path); !folder.isEmpty() && !QFileInfo::exists(folder);) {
        missing.prepend(folder);
        const QString parent = QFileInfo(folder).absolutePath();
        if (parent == folder)
            break;
        folder = parent;
    }
    for (const QString &folder : missing)
        QDir().mkdir(folder, kOwnerOnly);
    return path;
}
} // namespace

QString PlatformFolders::documents() {
    return ensured(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

QString PlatformFolders::applicationSupport() {
    const QString path = ensured(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    // The program's own folder (settings, bookmarks, caches, reading places), made open to others
    // by earlier builds: closing it to others covers the files they left there too (what the
    // owner may do stays as it is). Once per run.
#if defined(Q_OS_UNIX)
    static const bool closed = [&path] {
        const QFileInfo folder(path);
        if (folder.isDir() && folder.ownerId() == ::geteuid() &&
            (folder.permissions() & ~kOwnerOnly) != 0)
            return QFile::setPermissions(path, folder.permissions() & kOwnerOnly);
        return true;
    }();
    Q_UNUSED(closed);
#endif
    return path;
}

QString PlatformFolders::installation() {
    return QCoreApplication::applicationDirPath();
}

} // namespace dusar::engine
