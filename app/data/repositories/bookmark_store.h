#pragma once

#include "data/models/bookmark_model.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// The bookmarks: the setting "bookmarkedHadiths" of the preferences store, a list of JSON texts
// of BookmarkModel, oldest first (absent: no bookmarks). A text that does not decode is skipped
// by every reader; a toggle keeps it where it is, a whole-list write drops it.
class BookmarkStore {
public:
    BookmarkStore() = delete;

    static constexpr const char *kKey = "bookmarkedHadiths";

    // The identities of every stored bookmark (what the hadith view loads when it opens).
    static QSet<QString> loadKeys();
    // The bookmark button: when keys holds bookmark's identity, every stored text that decodes
    // to that identity is removed and the identity leaves keys; otherwise bookmark's JSON text
    // is appended and its identity joins keys. The whole list is then written back. Returns
    // whether the hadith is bookmarked afterwards.
    static bool toggle(const BookmarkModel &bookmark, QSet<QString> &keys);
    // Every stored bookmark that decodes, in stored order.
    static QList<BookmarkModel> readAll();
    // Replaces the stored list with bookmarks, re-encoded, in the given order.
    static void writeAll(const QList<BookmarkModel> &bookmarks);
    // The stored texts as they are.
    static QStringList storedTexts();
};
