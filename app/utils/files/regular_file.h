#pragma once

#include <QFile>
#include <QIODevice>
#include <QString>

// Files the program reads and rewrites in place (the index boxes) must be ordinary files of
// their own: a symbolic link would have the program overwrite whatever it points at, and a FIFO
// or a device would block the reader or feed it without end.
namespace dusar::files {

enum class EntryKind {
    Missing,
    // An ordinary file, not reached through a link.
    RegularFile,
    // Anything else: a symbolic link (dangling or not), a folder, a FIFO, a device, a socket.
    Other,
};

// What is at path itself (a link is not followed).
EntryKind entryKind(const QString &path);

// Opens path into file (with mode; WriteOnly or ReadWrite create a missing file) when it is an
// ordinary file, never following a link and never waiting on a FIFO. False with error set when
// path is something else or cannot be opened; notRegular, when given, then says whether it was
// refused for being something other than an ordinary file.
bool openRegularFile(QFile &file, const QString &path, QIODevice::OpenMode mode,
                     QString *error = nullptr, bool *notRegular = nullptr);

} // namespace dusar::files
