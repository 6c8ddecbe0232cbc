#include "data/repositories/bookmark_store.h"

#include "utils/settings/preferences_store.h"

namespace {
QString key() {
    return QString::fromLatin1(BookmarkStore::kKey);
}
} // namespace

QStringList BookmarkStore::storedTexts() {
    return PreferencesStore::instance().getStringList(key());
}

QSet<QString> BookmarkStore::loadKeys() {
    QSet<QString> keys;
    for (const QString &text : storedTexts()) {
        if (const auto bookmark = BookmarkModel::fromJsonText(text))
            keys.insert(bookmark->identity());
    }
    return keys;
}

bool BookmarkStore::toggle(const BookmarkModel &bookmark, QSet<QString> &keys) {
    QStringList texts = storedTexts();
    const QString identity = bookmark.identity();
    bool bookmarked = false;
    if (keys.contains(identity)) {
        texts.removeIf([&identity](const QString &text) {
            const auto stored = BookmarkModel::fromJsonText(text);
            return stored && stored->identity() == identity;
        });
        keys.remove(identity);
    } else {
        texts.append(QString::fromUtf8(bookmark.toJsonText()));
        keys.insert(identity);
        bookmarked = true;
    }
    PreferencesStore::instance().setStringList(key(), texts);
    return bookmarked;
}

QList<BookmarkModel> BookmarkStore::readAll() {
    QList<BookmarkModel> bookmarks;
    for (const QString &text : storedTexts()) {
        if (auto bookmark = BookmarkModel::fromJsonText(text))
            bookmarks.append(std::move(*bookmark));
    }
    return bookmarks;
}

void BookmarkStore::writeAll(const QList<BookmarkModel> &bookmarks) {
    QStringList texts;
    texts.reserve(bookmarks.size());
    for (const BookmarkModel &bookmark : bookmarks)
        texts.append(QString::fromUtf8(bookmark.toJsonText()));
    PreferencesStore::instance().setStringList(key(), texts);
}
