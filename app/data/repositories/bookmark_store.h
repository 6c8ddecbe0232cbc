#pragma once

#include "data/models/bookmark_model.h"
#include "utils/settings/preferences_store.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Tells whoever shows messages to the reader that a bookmark change was not stored.
class BookmarkWriteNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    // The change the reader made is not stored; the button and the list show what is stored.
    void writeFailed();
};

// The bookmarks: the setting "bookmarkedHadiths" of the preferences store, a list of JSON texts
// of BookmarkModel, oldest first (absent: no bookmarks). A text that does not decode is skipped
// by every reader; a toggle keeps it where it is, a whole-list write drops it.
//
// The list lives in a file of its own (PreferencesStore); each entry carries its bookmark's
// identity, so a toggle adds or removes one entry without reading or rewriting the others.
class BookmarkStore {
public:
    BookmarkStore() = delete;

    static constexpr const char *kKey = PreferencesStore::kBookmarksKey;

    enum class Outcome {
        Added,
        Removed,
        // Nothing was stored: the list cannot be read or written now (its text is in the debug
        // log, and writeFailed() is raised). The keys are left as they were.
        Failed,
    };

    // The identities of every stored bookmark (what the hadith view loads when it opens).
    static QSet<QString> loadKeys();
    // The bookmark button: when keys holds bookmark's identity, every stored text that decodes
    // to that identity is removed and the identity leaves keys; otherwise bookmark's JSON text
    // is appended and its identity joins keys.
    static Outcome toggle(const BookmarkModel &bookmark, QSet<QString> &keys);
    // Every stored bookmark that decodes, in stored order.
    static QList<BookmarkModel> readAll();
    // The same, read and decoded on a worker thread of its own, so that a long list does not
    // hold up the interface thread; done then runs on the interface thread with the result,
    // unless receiver is gone by then. done never runs before this returns.
    static void readAllInBackground(QObject *receiver,
                                    std::function<void(QList<BookmarkModel>)> done);
    // A stored bookmark as a long list is first read: its summary (the record without its two
    // long texts, BookmarkModel::summaryFromJsonUtf8, kept as a digest beside each text) and
    // where its text is, read and decoded only when its card is shown (recordAt). position -1:
    // the record is whole already.
    struct Stored {
        BookmarkModel::Summary summary;
        qint64 position = -1;
    };
    // Every stored text that decodes, as Stored, in stored order, read on a worker thread as
    // readAllInBackground reads; the texts that give a summary are exactly those readAll gives.
    static void readSummariesInBackground(QObject *receiver,
                                          std::function<void(QList<Stored>)> done);
    // The whole record stored at a Stored position; none when that text is not there any more.
    static std::optional<BookmarkModel> recordAt(qint64 position);
    // The digest kept beside a stored text.
    static QByteArray digestOf(const QByteArray &text);
    // How many texts are stored (decodable or not), without reading them; none when that cannot
    // be told cheaply.
    static std::optional<qsizetype> storedCount();
    // Replaces the stored list with bookmarks, re-encoded, in the given order. False (and
    // writeFailed()) when it was not stored.
    static bool writeAll(const QList<BookmarkModel> &bookmarks);
    // The stored texts as they are.
    static QStringList storedTexts();
    // The identity of the bookmark a stored text holds; none when it does not decode.
    static std::optional<QString> identityOfText(const QString &text);

    static BookmarkWriteNotifier &notifier();
};
