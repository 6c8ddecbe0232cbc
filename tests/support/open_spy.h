#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sys/inotify.h>
#include <unistd.h>

// Tells whether anything in the process (or outside it) opened or read a file since the spy was
// made or last asked. The kernel records each open as it happens, so after a synchronous step
// (a layout, a paint, a grab) the answer is complete: no waiting is involved.
class OpenSpy {
public:
    // Watches path, which must exist.
    explicit OpenSpy(const QString &path) {
        _fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (_fd >= 0)
            _watch =
                inotify_add_watch(_fd, QFile::encodeName(path).constData(), IN_OPEN | IN_ACCESS);
    }
    ~OpenSpy() {
        if (_fd >= 0)
            ::close(_fd);
    }
    OpenSpy(const OpenSpy &) = delete;
    OpenSpy &operator=(const OpenSpy &) = delete;

    bool isValid() const { return _fd >= 0 && _watch >= 0; }

    // Whether the file was opened or read since the last call; forgets what it reported.
    bool opened() {
        bool any = false;
        alignas(inotify_event) char buffer[4096];
        while (_fd >= 0) {
            const ssize_t got = ::read(_fd, buffer, sizeof buffer);
            if (got <= 0)
                break;
            any = true;
        }
        return any;
    }

private:
    int _fd = -1;
    int _watch = -1;
};
