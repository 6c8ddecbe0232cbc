#pragma once

#include <QString>

// The exclusive lock file that lies next to an open box. The lock is the operating system's
// (flock on POSIX, an unshared handle plus LockFileEx on Windows), so a process that dies
// leaves no lock behind, only a file that the next opener takes over.
class BoxLock {
public:
    // Creates the file if needed and takes the lock; throws BoxLockedError when another opener
    // (in this or another process) holds it, HiveError when the file cannot be created.
    explicit BoxLock(const QString &path);
    // Releases the lock and deletes the file.
    ~BoxLock();
    BoxLock(const BoxLock &) = delete;
    BoxLock &operator=(const BoxLock &) = delete;

    QString path() const { return _path; }

private:
    QString _path;
#if defined(_WIN32)
    void *_handle = nullptr;
#else
    int _fd = -1;
#endif
};
