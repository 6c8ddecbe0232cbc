#pragma once

#include <QString>

#include <stdexcept>

// A failure of the box store: a box that is not open, a locked box, a value that cannot be
// written or read, a failed file operation.
class HiveError : public std::runtime_error {
public:
    explicit HiveError(const QString &message);
    QString message() const;
};

// The store was asked for a box that has not been opened (or has been closed).
class BoxNotOpenError : public HiveError {
public:
    explicit BoxNotOpenError(const QString &boxName);
};

// Another opener holds the box's lock file.
class BoxLockedError : public HiveError {
public:
    explicit BoxLockedError(const QString &lockPath);
};
