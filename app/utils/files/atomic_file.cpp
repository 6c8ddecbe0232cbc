/*
 * Replaces files by writing a temporary one, syncing it and renaming it over the target. An
 * AtomicFile goes through open(), writes to device() and commit() in that order; commit() uses
 * syncToDisk and then replaceFile, which outside Windows ends by syncing the target's folder.
 * writeFileAtomically runs the whole sequence for one byte array. Error texts travel through
 * optional QString pointers or errorString(), and one observer shared by the process is given the
 * path after each successful flush to the disk.
 */
#include "utils/files/atomic_file.h"

#include <QDir>
#include <QFileInfo>

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace dusar::files {

namespace {
SyncObserver &observer() {
    static SyncObserver current;
    return current;
}

void synced(const QString &path) {
    if (observer())
        observer()(path);
}

void setError(QString *error, const QString &message) {
    if (error)
        *error = message;
}

#if !defined(_WIN32)
// Reads errno, so it has to run before another system call can change it; syncFolderOf builds its
// message before ::close.
QString systemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// A rename lives in its folder: syncing the folder makes it survive a power cut.
bool syncFolderOf(const QString &path, QString *error) {
    const QString folder = QFileInfo(path).absolutePath();
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) {
        setError(error,
                 QStringLiteral("Could not open the folder %1: %2").arg(folder, systemError()));
        return false;
    }
    const bool ok = ::fsync(fd) == 0;
    if (!ok)
        setError(error,
                 QStringLiteral("Could not sync the folder %1: %2").arg(folder, systemError()));
    ::close(fd);
    if (ok)
        synced(folder);
    return ok;
}
#endif
} // namespace

void setSyncObserver(SyncObserver newObserver) {
    observer() = std::move(newObserver);
}

bool syncToDisk(QFileDevice &file, QString *error, const QString &name) {
    const QString path = name.isEmpty() ? file.fileName() : name;
    // flush() hands Qt's own buffer to the system first. The sync below reaches only what the
    // system already holds, so bytes still in that buffer would miss the disk.
    if (!file.flush()) {
        setError(error, file.errorString());
        return false;
    }
    const int fd = file.handle();
    if (fd < 0) {
        setError(error, QStringLiteral("%1 is not open.").arg(path));
        return false;
    }
#if defined(_WIN32)
    const bool ok = FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(fd))) != 0;
    if (!ok)
        setError(error,
                 QStringLiteral("Could not flush %1 (error %2).").arg(path).arg(GetLastError()));
#else
    const bool ok = ::fsync(fd) == 0;
    if (!ok)
        setError(error, QStringLiteral("Could not flush %1: %2").arg(path, systemError()));
#endif
    if (ok)
        synced(path);
    return ok;
}

bool replaceFile(const QString &from, const QString &to, QString *error) {
#if defined(_WIN32)
    if (!MoveFileExW(reinterpret_cast<const wchar_t *>(from.utf16()),
                     reinterpret_cast<const wchar_t *>(to.utf16()),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        setError(error, QStringLiteral("Could not rename %1 to %2 (error %3).")
                            .arg(from, to)
                            .arg(GetLastError()));
        return false;
    }
    return true;
#else
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        setError(error,
                 QStringLiteral("Could not rename %1 to %2: %3").arg(from, to, systemError()));
        return false;
    }
    // False from here means that the rename is done and only its durability is unconfirmed: to
    // already holds the new content and from is gone.
    return syncFolderOf(to, error);
#endif
}

bool setAside(const QString &path, const QString &aside, QString *error) {
    return replaceFile(path, aside, error);
}

// _temporary is built from _target, which works because _target is declared first in the class.
// With no second argument, "a.txt" gives "a.txt.part".
AtomicFile::AtomicFile(QString target, QString temporary)
    : _target(std::move(target)),
      _temporary(temporary.isEmpty() ? _target + QStringLiteral(".part") : std::move(temporary)) {
    _file.setFileName(_temporary);
}

// Also covers a failed write, after which commit() is never reached. Where a failed commit() has
// removed the temporary file already, the second removal finds nothing.
AtomicFile::~AtomicFile() {
    if (!_committed)
        discard();
}

bool AtomicFile::open() {
    // Made anew for the owner alone (the target takes its mode with the rename): a temporary
    // file left by an earlier run keeps whatever mode it was made with.
    QFile::remove(_temporary);
    if (!_file.open(QIODevice::WriteOnly | QIODevice::Truncate,
                    QFile::ReadOwner | QFile::WriteOwner)) {
        _error = QStringLiteral("Could not write %1: %2").arg(_temporary, _file.errorString());
        return false;
    }
    return true;
}

bool AtomicFile::commit() {
    // Catches a commit() without a successful open(), and a second commit(), since the first one
    // closes the file.
    if (!_file.isOpen()) {
        _error = QStringLiteral("%1 is not open.").arg(_temporary);
        return false;
    }
    QString why;
    if (!syncToDisk(_file, &why)) {
        _error = why;
        discard();
        return false;
    }
    _file.close();
    // close() returns nothing, so a failure while closing shows only in error(). It is checked
    // before the rename, while the target is still the old file.
    if (_file.error() != QFileDevice::NoError) {
        _error = _file.errorString();
        discard();
        return false;
    }
    if (!replaceFile(_temporary, _target, &why)) {
        _error = why;
        // The rename may have happened and only the folder's sync failed.
        if (QFileInfo::exists(_temporary))
            discard();
        return false;
    }
    _committed = true;
    return true;
}

// Closes before removing, because Windows does not normally delete a file that is open.
void AtomicFile::discard() {
    if (_file.isOpen())
        _file.close();
    QFile::remove(_temporary);
}

bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *error) {
    AtomicFile file(path);
    // The steps stop at the first failure. A write that took fewer bytes than given counts as one,
    // so a shortened file never reaches commit(); the destructor then removes the temporary file.
    if (!file.open() || file.device().write(bytes) != bytes.size() || !file.commit()) {
        // open() and commit() fill errorString(), but a failed write leaves it empty; the reason
        // is then held by the device.
        setError(error,
                 file.errorString().isEmpty() ? file.device().errorString() : file.errorString());
        return false;
    }
    return true;
}

} // namespace dusar::files
