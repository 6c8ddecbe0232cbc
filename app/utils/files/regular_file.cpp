/*
 * Tells what sits at a path and opens it only if it is an ordinary file. Outside Windows,
 * openRegularFile opens the path first, examines the descriptor and then hands it to the QFile; on
 * Windows it asks entryKind first and then opens by name. Both report the outcome through the same
 * optional outputs, cleared at the start of each call.
 */
#include "utils/files/regular_file.h"

#include <QFileInfo>

#if !defined(_WIN32)
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace dusar::files {

namespace {
void report(QString *error, bool *notRegular, const QString &message, bool other) {
    if (error)
        *error = message;
    if (notRegular)
        *notRegular = other;
}

QString notRegularMessage(const QString &path) {
    return QStringLiteral("%1 is not a regular file.").arg(path);
}
} // namespace

#if !defined(_WIN32)

EntryKind entryKind(const QString &path) {
    struct stat status {};
    // Only ENOENT means that nothing is there. Another failure, such as a folder that may not be
    // searched, gives Other, so the path is not taken for a free one.
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return errno == ENOENT ? EntryKind::Missing : EntryKind::Other;
    return S_ISREG(status.st_mode) ? EntryKind::RegularFile : EntryKind::Other;
}

bool openRegularFile(QFile &file, const QString &path, QIODevice::OpenMode mode, QString *error,
                     bool *notRegular) {
    report(error, notRegular, QString(), false);
    // O_NOFOLLOW refuses a link in the last part of the path only; links among the folders above
    // are followed. O_NONBLOCK keeps the open from waiting for the other end of a FIFO.
    int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    // ReadWrite is ReadOnly and WriteOnly together (3 = 1 + 2), so it is tested first; the
    // WriteOnly test would match it too and leave the file unreadable.
    if (mode.testFlag(QIODevice::ReadWrite))
        flags |= O_RDWR | O_CREAT;
    else if (mode.testFlag(QIODevice::WriteOnly))
        flags |= O_WRONLY | O_CREAT;
    else
        flags |= O_RDONLY;
    if (mode.testFlag(QIODevice::Truncate))
        flags |= O_TRUNC;
    if (mode.testFlag(QIODevice::Append))
        flags |= O_APPEND;
    // The file is opened first and then looked at, so that what is looked at is what was opened.
    const int fd = ::open(QFile::encodeName(path).constData(), flags, 0600);
    if (fd < 0) {
        // Kept at once, because building the message may change errno.
        const int why = errno;
        // ELOOP comes from a link, ENXIO from a FIFO opened for writing without a reader, EISDIR
        // from a folder opened for writing. A folder opened for reading gets past here and is
        // refused by the fstat check.
        if (why == ELOOP || why == ENXIO || why == EISDIR) {
            report(error, notRegular, notRegularMessage(path), true);
        } else {
            report(error, notRegular,
                   QStringLiteral("Could not open %1: %2")
                       .arg(path, QString::fromLocal8Bit(std::strerror(why))),
                   false);
        }
        return false;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        report(error, notRegular, notRegularMessage(path), true);
        return false;
    }
    // An ordinary file: reads and writes may block as usual.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    file.setFileName(path);
    // On success file owns fd and closes it; on failure it is still ours to close.
    if (!file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        report(error, notRegular,
               QStringLiteral("Could not open %1: %2").arg(path, file.errorString()), false);
        return false;
    }
    return true;
}

#else

EntryKind entryKind(const QString &path) {
    const QFileInfo info(path);
    // Tested before exists(), which follows links and would call a dangling one missing.
    if (info.isSymbolicLink() || info.isJunction() || info.isShortcut())
        return EntryKind::Other;
    if (!info.exists())
        return EntryKind::Missing;
    return info.isFile() ? EntryKind::RegularFile : EntryKind::Other;
}

bool openRegularFile(QFile &file, const QString &path, QIODevice::OpenMode mode, QString *error,
                     bool *notRegular) {
    report(error, notRegular, QString(), false);
    const EntryKind kind = entryKind(path);
    // A missing file passes only if the mode includes writing; ReadWrite contains the WriteOnly
    // bit and passes as well.
    if (kind == EntryKind::Other ||
        (kind == EntryKind::Missing && !mode.testFlag(QIODevice::WriteOnly))) {
        report(error, notRegular,
               kind == EntryKind::Other
                   ? notRegularMessage(path)
                   : QStringLiteral("Could not open %1: it does not exist.").arg(path),
               kind == EntryKind::Other);
        return false;
    }
    file.setFileName(path);
    if (!file.open(mode)) {
        report(error, notRegular,
               QStringLiteral("Could not open %1: %2").arg(path, file.errorString()), false);
        return false;
    }
    return true;
}

#endif

} // namespace dusar::files
