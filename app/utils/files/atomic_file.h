#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <functional>

// The one way the program replaces a file it owns: write a temporary file beside it, flush it to
// the disk, then rename it over the file in one step (and make the rename itself durable). A
// reader of the path sees the old file or the new one, never a part of either, also after a
// crash or a power cut.
namespace dusar::files {

// Flushes what has been written through file (open, unbuffered or flushed) all the way to the
// disk. False with error set when the system refuses. name: the file's path, for a file opened
// from a handle (which knows none); by default its own name.
bool syncToDisk(QFileDevice &file, QString *error = nullptr, const QString &name = QString());

// Puts from in the place of to in one step, replacing to if it exists, and makes the new name
// durable (the folder is synced; on Windows the move is written through).
bool replaceFile(const QString &from, const QString &to, QString *error = nullptr);

// Moves path out of the way under aside (replacing an earlier file of that name).
bool setAside(const QString &path, const QString &aside, QString *error = nullptr);

// A file written whole and then put in place of its target.
class AtomicFile {
public:
    // temporary: where the bytes go until commit(); by default the target's name followed by
    // ".part", in the target's folder (a rename never crosses file systems).
    explicit AtomicFile(QString target, QString temporary = QString());
    // Discards the temporary file unless commit() succeeded.
    ~AtomicFile();
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    // Creates the temporary file for writing, readable and writable by its owner alone (so is
    // the target once committed); one left there before is replaced.
    bool open();
    QFile &device() { return _file; }
    // Flushes the temporary file to the disk, closes it and renames it over the target. On
    // failure the target is untouched and the temporary file removed.
    bool commit();
    void discard();

    const QString &target() const { return _target; }
    const QString &temporary() const { return _temporary; }
    QString errorString() const { return _error; }

private:
    QString _target;
    QString _temporary;
    QFile _file;
    QString _error;
    bool _committed = false;
};

// Writes bytes to path through an AtomicFile.
bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *error = nullptr);

// Called with the path of every file (or folder) after it was synced to the disk; for tests
// that check what reaches the disk before it counts. Empty: nobody is told.
using SyncObserver = std::function<void(const QString &path)>;
void setSyncObserver(SyncObserver observer);

} // namespace dusar::files
