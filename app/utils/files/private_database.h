#pragma once

#include <QString>

#include <memory>

namespace SQLite {
class Database;
}

namespace dusar::files {

// Opens the SQLite file at path for reading and writing, making it (and its folders) first for
// the reader alone where it is missing, so that its journal and write-ahead log are the reader's
// alone too. Throws std::exception when the folder, the file or the database cannot be had.
std::unique_ptr<SQLite::Database> openPrivateDatabase(const QString &path);

} // namespace dusar::files
