/*
 * Makes the folder, then the file, and only then lets SQLite open it, since a database file that
 * SQLite creates itself would get SQLite's default mode instead of the owner-only one.
 */
#include "utils/files/private_database.h"

#include "utils/files/local_files.h"

#include <QFile>
#include <QFileInfo>

#include <SQLiteCpp/Database.h>

#include <stdexcept>

namespace dusar::files {

std::unique_ptr<SQLite::Database> openPrivateDatabase(const QString &path) {
    QString error;
    if (!makePrivateFolder(QFileInfo(path).absolutePath(), &error) ||
        !createPrivateFile(path, &error))
        throw std::runtime_error(error.toStdString());
    return std::make_unique<SQLite::Database>(QFile::encodeName(path).toStdString(),
                                              SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
}

} // namespace dusar::files
