#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace SQLite {
class Database;
}

// One ordered list of texts kept in a SQLite file of its own, so that adding or removing one
// entry costs the same whatever the length of the list, and no other setting's write touches it.
// Each entry may carry a tag (the settings layer's owner decides what it means; the bookmarks use
// their identity) through which entries are found and removed without reading the list.
// Entries stored without a tag are "untagged" until tagUntagged() has looked at them.
//
// A file that cannot be opened or read, or that carries a layout this build does not know, is
// never written: every operation then fails (none or false) and says why in the debug log.
class TextListStore {
public:
    static constexpr int kLayoutVersion = 1;

    explicit TextListStore(QString path);
    ~TextListStore();
    TextListStore(const TextListStore &) = delete;
    TextListStore &operator=(const TextListStore &) = delete;

    const QString &path() const { return _path; }

    // Whether a list is stored at all (an empty list is stored; a cleared one is not). None when
    // the file cannot be read.
    std::optional<bool> isStored();
    // Every text, oldest first; none when the file cannot be read.
    std::optional<QStringList> texts();
    // The same as the UTF-8 bytes they are stored as (for a reader that decodes them itself).
    std::optional<QList<QByteArray>> utf8Texts();
    // Beside each text its owner may keep a short digest of it (what a long list's first reading
    // needs, without the text); an entry written without one (by an earlier build, or through a
    // write that gives none) has none. Every entry's position and digest, oldest first, digestOf
    // making the missing ones from their texts (they are not stored back).
    struct Digested {
        qint64 position = 0;
        QByteArray digest;
    };
    std::optional<QList<Digested>>
    digests(const std::function<QByteArray(const QByteArray &)> &digestOf);
    // The text at a position digests() gave; none when it is not there (any more).
    std::optional<QByteArray> utf8TextAt(qint64 position);
    // How many texts are stored, without reading them.
    std::optional<qsizetype> count();
    // The tags of the tagged entries that have one, oldest first.
    std::optional<QStringList> tags();
    qsizetype untaggedCount();

    // Appends one entry with its tag (none: an entry that has no tag).
    bool append(const QString &text, const std::optional<QString> &tag,
                const QByteArray &digest = {});
    // Removes every entry with that tag.
    bool removeTagged(const QString &tag);
    // Replaces the whole list; the entries arrive untagged.
    bool replace(const QStringList &texts);
    // Replaces the whole list with tagged entries.
    // digests: one per entry, or none at all.
    bool replaceTagged(const QList<std::pair<QString, std::optional<QString>>> &entries,
                       const QList<QByteArray> &digests = {});
    // No list stored any more.
    bool clear();
    // Gives every untagged entry the tag tagOf returns for its text (none: no tag), in one step.
    bool tagUntagged(const std::function<std::optional<QString>(const QString &)> &tagOf);

    // What tells two entries apart: the same identity is the same entry. None: the text has no
    // identity, and only an equal text is the same entry.
    using Identity = std::function<std::optional<QString>(const QString &)>;

    // A list moved in from elsewhere joins the stored one: every stored entry stays where it is,
    // and each moved text that is not stored yet (by identityOf, see Identity) is appended, in
    // its order. identityOf empty: entries are told apart by their text alone and arrive untagged.
    // The entries and fingerprint are recorded in the same transaction, so that a move cut short
    // either happened whole or not at all.
    bool moveIn(const QStringList &texts, const QByteArray &fingerprint,
                const Identity &identityOf = {});
    // The fingerprint of the last list moved in; an empty array when none was.
    std::optional<QByteArray> movedFingerprint();

private:
    SQLite::Database *_open();
    bool _fail(const char *what, const std::exception &error);
    bool _setStored(SQLite::Database &db, bool stored);
    bool _insertAll(SQLite::Database &db,
                    const QList<std::pair<QString, std::optional<QString>>> &entries, bool tagged,
                    const QList<QByteArray> &digests = {});

    QString _path;
    std::unique_ptr<SQLite::Database> _db;
};
