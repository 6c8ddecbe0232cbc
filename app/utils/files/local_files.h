#pragma once

#include <QObject>
#include <QString>

// The reader's own files hold the reader's login and names: they are made for the reader alone
// (files 0600, folders 0700 where the system has such modes). And a file the reader cannot have
// (a read-only folder, something else in its place) never stops the program: it is reported
// once and the program does without it.
namespace dusar::files {

// Makes path and every missing folder above it, each open to its owner alone. Folders that are
// there already are left as they are. False with error set when one cannot be made.
bool makePrivateFolder(const QString &path, QString *error = nullptr);
// Makes an empty file at path that only its owner may read or write, unless something is there
// already (then nothing changes). For a SQLite database before its first open: SQLite gives the
// journal and write-ahead log the mode of their database file.
bool createPrivateFile(const QString &path, QString *error = nullptr);

// Raised once per run, at the first report: whoever tells the reader listens or takes the
// notice.
class UnwritableNotices : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    void firstReported();
};
UnwritableNotices &unwritableNotices();

// path (a file or folder of the program's) could not be made or written for why; the program
// goes on without it. One line in the debug log per path and run.
void reportUnwritable(const QString &path, const QString &why);
// True exactly once per run, after the first report: the reader is told once.
bool takeUnwritableNotice();

} // namespace dusar::files
