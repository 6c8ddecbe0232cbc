/*
 * Decides which process is the running instance by a lock on a file, not by the file's existence.
 * A file left over from an earlier run therefore does no harm.
 */
#include "single_instance.h"

#include <QDir>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

static QString runtimeFolder() {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(QString::fromLocal8Bit(runtime)).exists())
        return QString::fromLocal8Bit(runtime);
    // The user id separates users sharing the temporary folder: user 1000 gets
    // "dusarkalvora-1000".
    return QDir::tempPath() + QStringLiteral("/dusarkalvora-") + QString::number(getuid());
}

SingleInstance::SingleInstance(const QString &name) {
    const QString folder = runtimeFolder();
    QDir().mkpath(folder);
    _path = folder + QLatin1Char('/') + name + QStringLiteral(".lock");
}

SingleInstance::~SingleInstance() {
    if (_fd >= 0)
        ::close(_fd);
}

bool SingleInstance::acquire() {
    // O_CLOEXEC keeps programs started from here from inheriting the descriptor, which would hold
    // the lock beyond this process.
    _fd = ::open(QFile::encodeName(_path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (_fd < 0)
        return false;
    if (::flock(_fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(_fd);
        _fd = -1;
        return false;
    }
    return true;
}
