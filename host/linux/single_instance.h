#pragma once

#include <QString>

// One instance per user login: an exclusive lock on a file in the login's runtime folder.
// The lock is released by the system when the process ends, however it ends.
class SingleInstance {
public:
    explicit SingleInstance(const QString &name);
    ~SingleInstance();
    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;

    // True when no other instance holds the lock; the lock is then held until destruction.
    bool acquire();

private:
    QString _path;
    int _fd = -1;
};
