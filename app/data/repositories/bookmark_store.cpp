#include "data/repositories/bookmark_store.h"

#include "core/logging.h"
#include "utils/settings/preferences_store.h"
#include "utils/settings/text_list_store.h"

namespace {
QString key() {
    return QString::fromLatin1(BookmarkStore::kKey);
}

std::optional<QString> identityOf(const QString &text) {
    if (const auto bookmark = BookmarkModel::fromJsonText(text))
        return bookmark->identity();
    return std::nullopt;
}

// The bookmark list with every entry carrying its identity (entries that arrived through a
// whole-list write of the settings layer get theirs here, once); null when it cannot be used.
TextListStore *taggedList() {
    PreferencesStore &store = PreferencesStore::instance();
    if (!store.isBookmarkListWritable())
        return nullptr;
    TextListStore &list = store.bookmarkList();
    if (list.untaggedCount() > 0 && !list.tagUntagged(identityOf))
        return nullptr;
    return &list;
}

void reportFailure(const char *what) {
    qCWarning(dusarLog).noquote() << QStringLiteral("The bookmark could not be %1.")
                                         .arg(QLatin1String(what));
    Q_EMIT BookmarkStore::notifier().writeFailed();
}
} // namespace

std::optional<QString> BookmarkStore::identityOfText(const QString &text) {
    return identityOf(text);
}

BookmarkWriteNotifier &BookmarkStore::notifier() {
    static BookmarkWriteNotifier notifier;
    return notifier;
}

QStringList BookmarkStore::storedTexts() {
    return PreferencesStore::instance().getStringList(key());
}

QSet<QString> BookmarkStore::loadKeys() {
    QSet<QString> keys;
    TextListStore *list = taggedList();
    if (!list) {
        // Read what can be read, without tagging.
        for (const QString &text : storedTexts())
            if (const auto identity = identityOf(text))
                keys.insert(*identity);
        return keys;
    }
    for (const QString &identity : list->tags().value_or(QStringList()))
        keys.insert(identity);
    return keys;
}

BookmarkStore::Outcome BookmarkStore::toggle(const BookmarkModel &bookmark, QSet<QString> &keys) {
    const QString identity = bookmark.identity();
    const bool removing = keys.contains(identity);
    TextListStore *list = taggedList();
    if (!list) {
        reportFailure(removing ? "removed" : "stored");
        return Outcome::Failed;
    }
    if (removing) {
        if (!list->removeTagged(identity)) {
            reportFailure("removed");
            return Outcome::Failed;
        }
        keys.remove(identity);
        return Outcome::Removed;
    }
    if (!list->append(QString::fromUtf8(bookmark.toJsonText()), identity)) {
        reportFailure("stored");
        return Outcome::Failed;
    }
    keys.insert(identity);
    return Outcome::Added;
}

QList<BookmarkModel> BookmarkStore::readAll() {
    QList<BookmarkModel> bookmarks;
    for (const QString &text : storedTexts()) {
        if (auto bookmark = BookmarkModel::fromJsonText(text))
            bookmarks.append(std::move(*bookmark));
    }
    return bookmarks;
}

bool BookmarkStore::writeAll(const QList<BookmarkModel> &bookmarks) {
    PreferencesStore &store = PreferencesStore::instance();
    QList<std::pair<QString, std::optional<QString>>> entries;
    entries.reserve(bookmarks.size());
    for (const BookmarkModel &bookmark : bookmarks)
        entries.append({QString::fromUtf8(bookmark.toJsonText()), bookmark.identity()});
    if (!store.isBookmarkListWritable() || !store.bookmarkList().replaceTagged(entries)) {
        reportFailure("stored");
        return false;
    }
    return true;
}
