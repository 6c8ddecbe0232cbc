/*
 * Starts SQLite before reading its version text, so a library that cannot start ends in an
 * exception, not a version.
 */
#include "engine/sqlite_library.h"

#include <sqlite3.h>

#include <stdexcept>

namespace dusar::engine {

QString SqliteLibrary::select() {
    if (sqlite3_initialize() != SQLITE_OK)
        throw std::runtime_error("the SQLite library could not be initialised");
    return QString::fromLatin1(sqlite3_libversion());
}

} // namespace dusar::engine
