/*
 * Keeps the notes in one SQLite table whose primary key is the pair of collection and hadith. The
 * reads and writes all get their connection from _open(), which makes it on first use and holds it
 * in _db for later calls. Once opening has failed, _failed keeps this object from trying again.
 * Database exceptions are caught here, logged and turned into an empty result or false. _db and
 * _failed change without a lock, so calls on one object must not overlap.
 */
#include "data/repositories/hadith_note_store.h"

#include "core/logging.h"
#include "engine/platform_folders.h"
#include "utils/files/local_files.h"
#include "utils/files/private_database.h"

#include <QDir>
#include <QFileInfo>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <stdexcept>
#include <string>

namespace {
// what completes "could not be", so it is a participle such as "opened". The single arg() call
// fills all places in one pass, so a "%2" within the path stays as it is.
void warn(const QString &path, const char *what, const std::exception &error) {
    qCWarning(dusarLog).noquote() << QStringLiteral("The notes in %1 could not be %2: %3")
                                         .arg(path, QLatin1String(what),
                                              QString::fromUtf8(error.what()));
}
} // namespace

HadithNoteStore::HadithNoteStore(QString path) : _path(std::move(path)) {}

// Defined here because the header only declares SQLite::Database, and unique_ptr needs the
// complete type to delete it.
HadithNoteStore::~HadithNoteStore() = default;

QString HadithNoteStore::programPath() {
    return QDir(dusar::engine::PlatformFolders::applicationSupport())
        .filePath(QString::fromLatin1(kFileName));
}

SQLite::Database *HadithNoteStore::_open() {
    if (_db)
        return _db.get();
    if (_failed)
        return nullptr;
    try {
        auto db = dusar::files::openPrivateDatabase(_path);
        const int version = db->execAndGet("PRAGMA user_version").getInt();
        // SQLite gives 0 for a new database, so 0 means "lay it out below". Another number, such
        // as 2, throws before the layout is touched.
        if (version != 0 && version != kLayoutVersion)
            throw std::runtime_error("its layout " + std::to_string(version) +
                                     " is not one this program knows");
        // Must come before the transaction: SQLite cannot switch to WAL inside one.
        db->exec("PRAGMA journal_mode = WAL");
        if (version == 0) {
            // Table and version number are committed together, so an interrupted first run leaves
            // version 0 and the next one starts over.
            SQLite::Transaction transaction(*db);
            db->exec("CREATE TABLE IF NOT EXISTS note (collection INTEGER NOT NULL, "
                     "hadith INTEGER NOT NULL, text TEXT NOT NULL, "
                     "PRIMARY KEY (collection, hadith))");
            db->exec("PRAGMA user_version = " + std::to_string(kLayoutVersion));
            transaction.commit();
        }
        // Set only after every step succeeded; on an exception the local db closes the connection.
        _db = std::move(db);
        return _db.get();
    } catch (const std::exception &error) {
        // Once per run: a file that cannot be had now is not tried at every keystroke.
        _failed = true;
        warn(_path, "opened", error);
        dusar::files::reportUnwritable(_path, QString::fromUtf8(error.what()));
        return nullptr;
    }
}

QString HadithNoteStore::note(std::int64_t collection, std::int64_t hadithId) {
    SQLite::Database *db = _open();
    if (!db)
        return {};
    try {
        SQLite::Statement query(*db, "SELECT text FROM note WHERE collection = ? AND hadith = ?");
        query.bind(1, collection);
        query.bind(2, hadithId);
        if (query.executeStep())
            return QString::fromStdString(query.getColumn(0).getString());
    } catch (const std::exception &error) {
        warn(_path, "read", error);
    }
    // Reached without a row and after a failed read alike; the caller cannot tell them apart.
    return {};
}

QHash<std::int64_t, QString> HadithNoteStore::notesOf(std::int64_t collection) {
    QHash<std::int64_t, QString> notes;
    SQLite::Database *db = _open();
    if (!db)
        return notes;
    try {
        SQLite::Statement query(*db, "SELECT hadith, text FROM note WHERE collection = ?");
        query.bind(1, collection);
        while (query.executeStep())
            notes.insert(query.getColumn(0).getInt64(),
                         QString::fromStdString(query.getColumn(1).getString()));
    } catch (const std::exception &error) {
        warn(_path, "read", error);
        // An error may come after some rows were read; a partial set is not passed on.
        notes.clear();
    }
    return notes;
}

bool HadithNoteStore::setNote(std::int64_t collection, std::int64_t hadithId, const QString &text) {
    SQLite::Database *db = _open();
    if (!db)
        return false;
    try {
        SQLite::Transaction transaction(*db);
        // Trimming serves only this test: " a " is stored with its spaces, while " \n" deletes.
        // Deleting an absent note still gives true.
        if (text.trimmed().isEmpty()) {
            SQLite::Statement remove(*db, "DELETE FROM note WHERE collection = ? AND hadith = ?");
            remove.bind(1, collection);
            remove.bind(2, hadithId);
            remove.exec();
        } else {
            SQLite::Statement keep(*db, "INSERT INTO note (collection, hadith, text) VALUES "
                                        "(?, ?, ?) ON CONFLICT (collection, hadith) DO UPDATE "
                                        "SET text = excluded.text");
            keep.bind(1, collection);
            keep.bind(2, hadithId);
            keep.bind(3, text.toStdString());
            keep.exec();
        }
        // An exception before this point makes the transaction's destructor roll back, so the
        // earlier note stays.
        transaction.commit();
        return true;
    } catch (const std::exception &error) {
        warn(_path, "written", error);
        dusar::files::reportUnwritable(_path, QString::fromUtf8(error.what()));
        return false;
    }
}

bool HadithNoteStore::removeAll() {
    SQLite::Database *db = _open();
    // With no file on disk there is nothing to remove, which counts as success; a file that exists
    // but cannot be opened gives false.
    if (!db)
        return !QFileInfo::exists(_path);
    try {
        SQLite::Transaction transaction(*db);
        // Only the rows go; table and version stay, so the open connection can take new notes.
        db->exec("DELETE FROM note");
        transaction.commit();
        return true;
    } catch (const std::exception &error) {
        warn(_path, "removed", error);
        return false;
    }
}
