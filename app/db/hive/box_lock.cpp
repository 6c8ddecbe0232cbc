#include "db/hive/box_lock.h"

#include "db/hive/hive_error.h"

#include <QFile>

#if defined(_WIN32)
#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#if defined(_WIN32)

BoxLock::BoxLock(const QString &path) : _path(path) {
    // No sharing: a second opener fails to open the file at all; the file goes with the handle.
    HANDLE handle = CreateFileW(reinterpret_cast<const wchar_t *>(path.utf16()),
                                GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
            error == ERROR_ACCESS_DENIED)
            throw BoxLockedError(path);
        throw HiveError(
            QStringLiteral("Could not create the lock file %1 (error %2).").arg(path).arg(error));
    }
    OVERLAPPED overlapped{};
    if (!LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                    &overlapped)) {
        CloseHandle(handle);
        throw BoxLockedError(path);
    }
    _handle = handle;
}

BoxLock::~BoxLock() {
    if (_handle) {
        OVERLAPPED overlapped{};
        UnlockFileEx(static_cast<HANDLE>(_handle), 0, 1, 0, &overlapped);
        CloseHandle(static_cast<HANDLE>(_handle));
    }
}

#else

BoxLock::BoxLock(const QString &path) : _path(path) {
    const QByteArray native = QFile::encodeName(path);
    // The file may be deleted by its previous holder between our open and our flock; the lock
    // then sits on a file that no longer has this name, so try again on the new file.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            throw HiveError(QStringLiteral("Could not create the lock file %1: %2")
                                .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK)
                throw BoxLockedError(path);
            throw HiveError(QStringLiteral("Could not lock %1: %2")
                                .arg(path, QString::fromLocal8Bit(std::strerror(error))));
        }
        struct stat held {};
        struct stat named {};
        if (::fstat(fd, &held) == 0 && ::stat(native.constData(), &named) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
            _fd = fd;
            return;
        }
        ::close(fd);
    }
    throw BoxLockedError(path);
}

BoxLock::~BoxLock() {
    if (_fd >= 0) {
        // Unlink while still holding the lock, so that nobody can take over the old file.
        ::unlink(QFile::encodeName(_path).constData());
        ::close(_fd);
    }
}

#endif
