/*
 * Keeps an ordered list of texts in SQLite tables, with a small state table beside it for facts
 * about the list as a whole. The operations get their connection from _open(), which prepares the
 * file on first use and keeps it in _db for later calls. SQLite exceptions end inside each
 * operation: _fail() logs them and the caller gets none, false or, for untaggedCount(), zero.
 * Writes that touch both tables use one transaction, which rolls back unless commit() is reached,
 * so the entries and the state rows change together.
 */
#include "utils/settings/text_list_store.h"

#include "core/logging.h"
#include "utils/files/local_files.h"
#include "utils/files/private_database.h"

#include <QDir>
#include <QSet>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <stdexcept>
#include <string>

namespace {
std::string utf8(const QString &text) {
    return text.toStdString();
}

QString fromColumn(const SQLite::Column &column) {
    return QString::fromStdString(column.getString());
}

// Row names in the state table: "stored" holds 0 or 1, "moved" holds the fingerprint bytes given
// to moveIn().
constexpr const char *kStoredState = "stored";
constexpr const char *kMovedState = "moved";
} // namespace

TextListStore::TextListStore(QString path) : _path(std::move(path)) {}

// Defined here because the header only forward-declares SQLite::Database, and the unique_ptr needs
// the complete type to delete it.
TextListStore::~TextListStore() = default;

// The constant false lets a writing operation return this call directly; reading operations ignore
// it and return their own empty answer. The word in what completes the log sentence: "opened",
// "read" or "written".
bool TextListStore::_fail(const char *what, const std::exception &error) {
    qCWarning(dusarLog).noquote() << QStringLiteral("The list in %1 could not be %2: %3")
                                         .arg(_path, QLatin1String(what),
                                              QString::fromUtf8(error.what()));
    return false;
}

// Returns a pointer that _db owns, or null. A failed attempt leaves _db empty, so the next
// operation tries the whole opening again.
SQLite::Database *TextListStore::_open() {
    if (_db)
        return _db.get();
    try {
        auto db = dusar::files::openPrivateDatabase(_path);
        // Reading the version reads the file's header: a file that is not a database fails here,
        // before anything is written to it.
        const int version = db->execAndGet("PRAGMA user_version").getInt();
        // SQLite reports 0 for a file whose version was never set, which here means tables still
        // to be made. With kLayoutVersion at 1, a file with 1 goes on and a file with 2 is turned
        // away before the first write.
        if (version != 0 && version != kLayoutVersion) {
            qCWarning(dusarLog).noquote()
                << QStringLiteral("The list in %1 has layout %2, this program knows %3; it is left "
                                  "as it is.")
                       .arg(_path)
                       .arg(version)
                       .arg(kLayoutVersion);
            return nullptr;
        }
        // A commit is one append to the write-ahead log: it survives the program ending at any
        // moment, and the log reaches the disk at its checkpoints, so a toggle does not wait
        // for the disk on the interface thread (a power cut may lose the last few toggles, never
        // the list).
        db->exec("PRAGMA journal_mode = WAL");
        db->exec("PRAGMA synchronous = NORMAL");
        if (version == 0) {
            SQLite::Transaction transaction(*db);
            db->exec("CREATE TABLE IF NOT EXISTS entry (position INTEGER PRIMARY KEY, "
                     "text TEXT NOT NULL, tag TEXT, tagged INTEGER NOT NULL)");
            // Lets removeTagged() find its rows by tag without scanning the list.
            db->exec("CREATE INDEX IF NOT EXISTS entry_by_tag ON entry (tag)");
            // A partial index: it holds just the rows with tagged = 0, so looking for untagged
            // entries stays cheap once a long list has been tagged.
            db->exec("CREATE INDEX IF NOT EXISTS entry_untagged ON entry (position) "
                     "WHERE tagged = 0");
            db->exec("CREATE TABLE IF NOT EXISTS state (name TEXT PRIMARY KEY, "
                     "value BLOB NOT NULL)");
            // The version number is part of the same transaction as the tables. A setup that is
            // cut short therefore leaves 0 behind, and the next opening does it again.
            db->exec("PRAGMA user_version = " + std::to_string(kLayoutVersion));
            transaction.commit();
        }
        // The digest column came later: a file an earlier build made gains it (its entries have
        // no digest), and such a build goes on writing the file, naming its columns.
        bool digested = false;
        // The CREATE TABLE above has no digest column, so a new file passes through this step too
        // and gains it at once. Column 1 of each table_info row is the column's name.
        SQLite::Statement columns(*db, "PRAGMA table_info(entry)");
        while (columns.executeStep())
            digested = digested || columns.getColumn(1).getString() == "digest";
        if (!digested)
            db->exec("ALTER TABLE entry ADD COLUMN digest BLOB");
        // Handed over last, so that _db never holds a connection whose tables are not ready.
        _db = std::move(db);
        return _db.get();
    } catch (const std::exception &error) {
        _fail("opened", error);
        dusar::files::reportUnwritable(_path, QString::fromUtf8(error.what()));
        return nullptr;
    }
}

std::optional<bool> TextListStore::isStored() {
    SQLite::Database *db = _open();
    if (!db)
        return std::nullopt;
    try {
        SQLite::Statement query(*db, "SELECT value FROM state WHERE name = ?");
        query.bind(1, kStoredState);
        // A file just set up has no "stored" row and answers false, the same as after clear() has
        // written 0.
        return query.executeStep() && query.getColumn(0).getInt() != 0;
    } catch (const std::exception &error) {
        _fail("read", error);
        return std::nullopt;
    }
}

std::optional<QList<QByteArray>> TextListStore::utf8Texts() {
    SQLite::Database *db = _open();
    if (!db)
        return std::nullopt;
    try {
        QList<QByteArray> texts;
        SQLite::Statement query(*db, "SELECT text FROM entry ORDER BY position");
        while (query.executeStep()) {
            const SQLite::Column column = query.getColumn(0);
            // SQLite's pointer is valid only until the next step, so the bytes are copied here.
            // The explicit length keeps a text with a zero byte inside whole.
            texts.append(
                QByteArray(static_cast<const char *>(column.getBlob()), column.getBytes()));
        }
        return texts;
    } catch (const std::exception &error) {
        _fail("read", error);
        return std::nullopt;
    }
}

// digestOf is called while the query is still running, once for each entry without a digest, so
// its cost returns on every call for those entries. An exception derived from std::exception that
// it throws turns the whole answer into none.
std::optional<QList<TextListStore::Digested>>
TextListStore::digests(const std::function<QByteArray(const QByteArray &)> &digestOf) {
    SQLite::Database *db = _open();
    if (!db)
        return std::nullopt;
    try {
        QList<Digested> out;
        // The CASE hands over the text only where the digest is NULL; for the other rows column 2
        // is NULL and must not be used.
        SQLite::Statement query(*db, "SELECT position, digest, CASE WHEN digest IS NULL THEN text "
                                     "END FROM entry ORDER BY position");
        while (query.executeStep()) {
            Digested entry;
            entry.position = query.getColumn(0).getInt64();
            const SQLite::Column digest = query.getColumn(1);
            if (digest.isNull()) {
                const SQLite::Column text = query.getColumn(2);
                entry.digest = digestOf(
                    QByteArray(static_cast<const char *>(text.getBlob()), text.getBytes()));
            } else {
                entry.digest =
                    QByteArray(static_cast<const char *>(digest.getBlob()), digest.getBytes());
            }
            out.append(std::move(entry));
        }
        return out;
    } catch (const std::exception &error) {
        _fail("read", error);
        return std::nullopt;
    }
}

std::optional<QByteArray> TextListStore::utf8TextAt(qint64 position) {
    SQLite::Database *db = _open();
    if (!db)
        return std::nullopt;
    try {
        SQLite::Statement query(*db, "SELECT text FROM entry WHERE position = ?");
        query.bind(1, static_cast<int64_t>(position));
        // A missing row gives none without a log line, whereas a failed read gives none and is
        // logged.
        if (!query.executeStep())
            return std::nullopt;
        const SQLite::Column column = query.getColumn(0);
        return QByteArray(static_cast<const char *>(column.getBlob()), column.getBytes());
    } catch (const std::exception &error) {
        _fail("read", error);
        return std::nullopt;
    }
}

std::optional<qsizetype> TextListStore::count() {
    SQLite::Database *db = _open();
    if (!db)
        return std::nullopt;
    try {
        return qsizetype(db->execAndGet("SELECT count(*) FROM entry").getInt64());
    } catch (const std::exception &error) {
        _fail("read", error);
        return std::nullopt;
    }
}

std::optional<QStringList> TextListStore::texts() {
    SQLite::Database *db = _open();
    if (!db)
        return std::nullopt;
    try {
        QStringList texts;
        SQLite::Statement query(*db, "SELECT text FROM entry ORDER BY position");
        while (query.executeStep())
            texts.append(fromColumn(query.getColumn(0)));
        return texts;
    } catch (const std::exception &error) {
        _fail("read", error);
        return std::nullopt;
    }
}

std::optional<QStringList> TextListStore::tags() {
    SQLite::Database *db = _open();
    if (!db)
        return std::nullopt;
    try {
        QStringList tags;
        // An entry is in one of three states: tagged = 0 (not looked at yet), tagged = 1 with a
        // tag, and tagged = 1 with NULL (looked at, has no tag). Only the second is listed here,
        // and a tag carried by two entries appears twice.
        SQLite::Statement query(
            *db, "SELECT tag FROM entry WHERE tagged = 1 AND tag IS NOT NULL ORDER BY position");
        while (query.executeStep())
            tags.append(fromColumn(query.getColumn(0)));
        return tags;
    } catch (const std::exception &error) {
        _fail("read", error);
        return std::nullopt;
    }
}

// Unlike count(), this answers 0 on failure as well, so 0 alone does not show that the list was
// read.
qsizetype TextListStore::untaggedCount() {
    SQLite::Database *db = _open();
    if (!db)
        return 0;
    try {
        return qsizetype(db->execAndGet("SELECT count(*) FROM entry WHERE tagged = 0").getInt64());
    } catch (const std::exception &error) {
        _fail("read", error);
        return 0;
    }
}

// Opens no transaction and catches nothing: the caller supplies both, and a failure arrives there
// as an exception, never as false. The name is the primary key, so the old row is replaced rather
// than joined by a second one.
bool TextListStore::_setStored(SQLite::Database &db, bool stored) {
    SQLite::Statement update(db, "INSERT OR REPLACE INTO state (name, value) VALUES (?, ?)");
    update.bind(1, kStoredState);
    update.bind(2, stored ? 1 : 0);
    update.exec();
    return true;
}

// Must run inside the caller's transaction, since a failure halfway throws and relies on the
// rollback to take back the rows already inserted. No position is given, so SQLite assigns one
// above the largest in the table, which puts new entries at the end. The position of a removed
// last entry can thus be given out again.
bool TextListStore::_insertAll(SQLite::Database &db,
                               const QList<std::pair<QString, std::optional<QString>>> &entries,
                               bool tagged, const QList<QByteArray> &digests) {
    SQLite::Statement insert(db,
                             "INSERT INTO entry (text, tag, tagged, digest) VALUES (?, ?, ?, ?)");
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const auto &[text, tag] = entries[i];
        insert.bind(1, utf8(text));
        // A missing or empty digest is stored as NULL, which makes digests() compute it later.
        // With three entries and one digest, entry 0 gets the digest and entries 1 and 2 get NULL.
        if (i < digests.size() && !digests[i].isEmpty())
            insert.bind(4, digests[i].constData(), int(digests[i].size()));
        else
            insert.bind(4);
        // Bindings survive reset(), so NULL is bound explicitly; otherwise an entry without a tag
        // would inherit the tag of the entry before it.
        if (tag)
            insert.bind(2, utf8(*tag));
        else
            insert.bind(2);
        insert.bind(3, tagged ? 1 : 0);
        insert.exec();
        // The statement has to be reset before it can be bound and run for the next entry.
        insert.reset();
    }
    return true;
}

bool TextListStore::append(const QString &text, const std::optional<QString> &tag,
                           const QByteArray &digest) {
    SQLite::Database *db = _open();
    if (!db)
        return false;
    try {
        SQLite::Transaction transaction(*db);
        // The entry counts as tagged even when tag is none, so tagUntagged() will not look at it
        // again.
        _insertAll(*db, {{text, tag}}, true, {digest});
        // The first append to a new or cleared file is what turns it into a stored list.
        _setStored(*db, true);
        transaction.commit();
        return true;
    } catch (const std::exception &error) {
        return _fail("written", error);
    }
}

bool TextListStore::removeTagged(const QString &tag) {
    SQLite::Database *db = _open();
    if (!db)
        return false;
    try {
        // One statement is atomic by itself, so no transaction is opened. Having no match is a
        // success too, and the "stored" flag stays as it was: removing the last entry leaves an
        // empty list, not an absent one.
        SQLite::Statement remove(*db, "DELETE FROM entry WHERE tag = ? AND tagged = 1");
        remove.bind(1, utf8(tag));
        remove.exec();
        return true;
    } catch (const std::exception &error) {
        return _fail("written", error);
    }
}

bool TextListStore::replace(const QStringList &texts) {
    QList<std::pair<QString, std::optional<QString>>> entries;
    entries.reserve(texts.size());
    for (const QString &text : texts)
        entries.append({text, std::nullopt});
    SQLite::Database *db = _open();
    if (!db)
        return false;
    try {
        SQLite::Transaction transaction(*db);
        // The deletion is undone with the rest if an insert fails, so the old list survives a
        // failed replacement. An empty texts list leaves a stored list with no entries.
        db->exec("DELETE FROM entry");
        _insertAll(*db, entries, false);
        _setStored(*db, true);
        transaction.commit();
        return true;
    } catch (const std::exception &error) {
        return _fail("written", error);
    }
}

bool TextListStore::replaceTagged(const QList<std::pair<QString, std::optional<QString>>> &entries,
                                  const QList<QByteArray> &digests) {
    SQLite::Database *db = _open();
    if (!db)
        return false;
    try {
        SQLite::Transaction transaction(*db);
        db->exec("DELETE FROM entry");
        // Entries whose tag is none are recorded as looked at, unlike those written by replace(),
        // which wait for tagUntagged().
        _insertAll(*db, entries, true, digests);
        _setStored(*db, true);
        transaction.commit();
        return true;
    } catch (const std::exception &error) {
        return _fail("written", error);
    }
}

bool TextListStore::clear() {
    SQLite::Database *db = _open();
    if (!db)
        return false;
    try {
        SQLite::Transaction transaction(*db);
        db->exec("DELETE FROM entry");
        // Only the "stored" row changes. The "moved" row remains, so movedFingerprint() still
        // answers for a list that was moved in before the clearing.
        _setStored(*db, false);
        transaction.commit();
        return true;
    } catch (const std::exception &error) {
        return _fail("written", error);
    }
}

bool TextListStore::tagUntagged(
    const std::function<std::optional<QString>(const QString &)> &tagOf) {
    SQLite::Database *db = _open();
    if (!db)
        return false;
    try {
        SQLite::Transaction transaction(*db);
        SQLite::Statement untagged(*db, "SELECT position, text FROM entry WHERE tagged = 0");
        SQLite::Statement update(*db, "UPDATE entry SET tag = ?, tagged = 1 WHERE position = ?");
        // The answers are collected before any row is updated, because an update sets tagged to 1
        // and would change the very set of rows the query is walking through.
        QList<std::pair<qint64, std::optional<QString>>> found;
        while (untagged.executeStep())
            found.append(
                {untagged.getColumn(0).getInt64(), tagOf(fromColumn(untagged.getColumn(1)))});
        for (const auto &[position, tag] : found) {
            if (tag)
                update.bind(1, utf8(*tag));
            else
                update.bind(1);
            // The row is updated even when tagOf gave none: tagged becomes 1 with a NULL tag, so
            // the entry is not offered to tagOf again.
            update.bind(2, static_cast<int64_t>(position));
            update.exec();
            update.reset();
        }
        transaction.commit();
        return true;
    } catch (const std::exception &error) {
        return _fail("written", error);
    }
}

bool TextListStore::moveIn(const QStringList &texts, const QByteArray &fingerprint,
                           const Identity &identityOf) {
    SQLite::Database *db = _open();
    if (!db)
        return false;
    try {
        // Reading the stored entries and appending the new ones share the transaction, so the
        // choice of what to append is made against the same list it joins.
        SQLite::Transaction transaction(*db);
        // What is stored already: identities where an entry has one, texts where it has none.
        QSet<QString> identities;
        QSet<QString> plainTexts;
        SQLite::Statement stored(*db, "SELECT text, tag, tagged FROM entry");
        while (stored.executeStep()) {
            const QString text = fromColumn(stored.getColumn(0));
            std::optional<QString> identity;
            // A tagged entry is known by its stored tag, without calling identityOf. If it was
            // found to have no tag, it is compared by its text.
            if (stored.getColumn(2).getInt() != 0) {
                if (!stored.getColumn(1).isNull())
                    identity = fromColumn(stored.getColumn(1));
            } else if (identityOf) {
                // The identity worked out for an untagged entry serves this comparison only; the
                // entry itself stays untagged.
                identity = identityOf(text);
            }
            if (identity)
                identities.insert(*identity);
            else
                plainTexts.insert(text);
        }
        QList<std::pair<QString, std::optional<QString>>> added;
        // Both sets grow during the loop, so repeats within texts are dropped as well. Say a
        // stored entry has identity 1 and the moved texts are B (1), C (2), D (2), E (none) and E
        // again: B matches the stored entry, D matches C and the second E matches the first, so C
        // and E are appended.
        for (const QString &text : texts) {
            const std::optional<QString> identity = identityOf ? identityOf(text) : std::nullopt;
            if (identity) {
                if (identities.contains(*identity))
                    continue;
                identities.insert(*identity);
            } else {
                if (plainTexts.contains(text))
                    continue;
                plainTexts.insert(text);
            }
            added.append({text, identity});
        }
        // With identityOf given, the added entries count as tagged, including those without an
        // identity. No digests are passed, so digests() makes them from the texts.
        _insertAll(*db, added, bool(identityOf));
        _setStored(*db, true);
        // Replaces the fingerprint of any earlier move, and is written even when every moved text
        // was already stored.
        SQLite::Statement moved(*db, "INSERT OR REPLACE INTO state (name, value) VALUES (?, ?)");
        moved.bind(1, kMovedState);
        moved.bind(2, fingerprint.constData(), int(fingerprint.size()));
        moved.exec();
        transaction.commit();
        return true;
    } catch (const std::exception &error) {
        return _fail("written", error);
    }
}

std::optional<QByteArray> TextListStore::movedFingerprint() {
    SQLite::Database *db = _open();
    if (!db)
        return std::nullopt;
    try {
        SQLite::Statement query(*db, "SELECT value FROM state WHERE name = ?");
        query.bind(1, kMovedState);
        // An empty array says that no move was recorded, while none is kept for a failed read. A
        // move recorded with an empty fingerprint reads the same as no move.
        if (!query.executeStep())
            return QByteArray();
        const SQLite::Column column = query.getColumn(0);
        return QByteArray(static_cast<const char *>(column.getBlob()), column.getBytes());
    } catch (const std::exception &error) {
        _fail("read", error);
        return std::nullopt;
    }
}
