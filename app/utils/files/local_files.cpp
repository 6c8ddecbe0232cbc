/*
 * Makes folders and files with owner-only modes and keeps the record of paths that could not be
 * written. That record lasts as long as the process: a set of reported paths and two flags.
 * reportUnwritable fills the set and raises the signal at the first report, after which
 * takeUnwritableNotice succeeds once.
 */
#include "utils/files/local_files.h"

#include "core/logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#if !defined(_WIN32)
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace dusar::files {

namespace {
constexpr QFile::Permissions kOwnerFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                            QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;

bool g_reported = false;
bool g_noticeTaken = false;

QSet<QString> &reportedPaths() {
    static QSet<QString> paths;
    return paths;
}

void setError(QString *error, const QString &message) {
    if (error)
        *error = message;
}
} // namespace

bool makePrivateFolder(const QString &path, QString *error) {
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    if (QFileInfo(clean).isDir())
        return true;
    // The missing folders, from the top down.
    QStringList missing;
    // Walks up to the first path that exists. With only /a present, /a/b/c gives the list /a/b,
    // /a/b/c, so each mkdir below finds its parent made.
    for (QString folder = clean; !QFileInfo::exists(folder);) {
        missing.prepend(folder);
        const QString parent = QFileInfo(folder).absolutePath();
        // A root is its own parent; without this stop a missing drive would keep the loop running
        // forever.
        if (parent == folder)
            break;
        folder = parent;
    }
    for (const QString &folder : missing) {
        // mkdir also fails when another process made the folder in the meantime, which is as good
        // as success.
        if (!QDir().mkdir(folder, kOwnerFolder) && !QFileInfo(folder).isDir()) {
            setError(error, QStringLiteral("Could not make the folder %1").arg(folder));
            return false;
        }
    }
    // Reached with nothing made when a file sits at the path: it exists, so the list stays empty.
    if (!QFileInfo(clean).isDir()) {
        setError(error, QStringLiteral("%1 is not a folder").arg(clean));
        return false;
    }
    return true;
}

bool createPrivateFile(const QString &path, QString *error) {
#if defined(_WIN32)
    Q_UNUSED(path);
    Q_UNUSED(error);
    return true; // the per-user folders are the user's alone
#else
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    if (errno == EEXIST)
        return true;
    setError(error, QStringLiteral("Could not make %1: %2")
                        .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    return false;
#endif
}

UnwritableNotices &unwritableNotices() {
    static UnwritableNotices notices;
    return notices;
}

void reportUnwritable(const QString &path, const QString &why) {
    if (reportedPaths().contains(path))
        return;
    reportedPaths().insert(path);
    qCWarning(dusarLog).noquote()
        << QStringLiteral("%1 could not be written (%2); the program goes on without it.")
               .arg(path, why);
    if (!g_reported) {
        // Set before the signal, so that a listener called directly can already take the notice.
        g_reported = true;
        Q_EMIT unwritableNotices().firstReported();
    }
}

bool takeUnwritableNotice() {
    if (!g_reported || g_noticeTaken)
        return false;
    g_noticeTaken = true;
    return true;
}

} // namespace dusar::files
