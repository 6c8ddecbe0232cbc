#include "data/repositories/bookmark_store.h"

#include "core/logging.h"
#include "utils/settings/preferences_store.h"
#include "utils/settings/text_list_store.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>
#include <thread>
#include <vector>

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
    // Tagging is itself a write and can fail, hence the second null. With nothing untagged it is
    // skipped.
    if (list.untaggedCount() > 0 && !list.tagUntagged(identityOf))
        return nullptr;
    return &list;
}

// Thousands of long texts: each is read on its own, into its own place, on several threads at
// once, then gathered in stored order; texts that give nothing are left out.
template <typename T, typename In, typename Read>
QList<T> readEach(const QList<In> &texts, const Read &read) {
    std::vector<std::optional<T>> decoded(size_t(texts.size()));
    const auto decodeRange = [&texts, &decoded, &read](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i)
            decoded[size_t(i)] = read(texts[i]);
    };
    constexpr qsizetype kPerThread = 500;
    const qsizetype threads = std::clamp<qsizetype>(
        texts.size() / kPerThread, 1, std::max(1u, std::thread::hardware_concurrency()));
    if (threads <= 1) {
        decodeRange(0, texts.size());
    } else {
        std::vector<std::thread> workers;
        const qsizetype share = (texts.size() + threads - 1) / threads;
        for (qsizetype from = share; from < texts.size(); from += share)
            workers.emplace_back(decodeRange, from, std::min(texts.size(), from + share));
        decodeRange(0, std::min(texts.size(), share));
        for (std::thread &worker : workers)
            worker.join();
    }
    QList<T> out;
    out.reserve(texts.size());
    for (std::optional<T> &item : decoded)
        if (item)
            out.append(std::move(*item));
    return out;
}

QList<BookmarkModel> decodeAll(const QList<QByteArray> &texts) {
    return readEach<BookmarkModel>(
        texts, [](const QByteArray &text) { return BookmarkModel::fromJsonUtf8(text); });
}

// A digest: "S", the two texts' lengths and the record without them as JSON text; "X" for a
// text that does not decode.
std::optional<BookmarkStore::Stored> fromDigest(const QByteArray &digest, qint64 position) {
    if (!digest.startsWith("S "))
        return std::nullopt;
    const qsizetype first = digest.indexOf(' ', 2);
    const qsizetype second = first < 0 ? -1 : digest.indexOf(' ', first + 1);
    if (second < 0)
        return std::nullopt;
    BookmarkStore::Stored stored;
    bool ok = false;
    stored.summary.arabicLength = digest.mid(2, first - 2).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    stored.summary.uzbekLength = digest.mid(first + 1, second - first - 1).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    std::optional<BookmarkModel> record = BookmarkModel::fromJsonUtf8(digest.mid(second + 1));
    if (!record)
        return std::nullopt;
    stored.summary.record = std::move(*record);
    stored.position = position;
    return stored;
}

// Delivers a result made on another thread to done on the interface thread, unless the receiver
// is gone by then. The answer goes through the application object, which outlives every
// receiver, so that a receiver destroyed meanwhile is noticed on its own thread instead of being
// posted to.
template <typename T>
std::function<void(T)> deliverTo(QObject *receiver, std::function<void(T)> done) {
    QPointer<QObject> target(receiver);
    return [target, done = std::move(done)](T result) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [target, done, result = std::move(result)]() mutable {
                if (target)
                    done(std::move(result));
            },
            Qt::QueuedConnection);
    };
}

void reportFailure(const char *what) {
    qCWarning(dusarLog).noquote()
        << QStringLiteral("The bookmark could not be %1.").arg(QLatin1String(what));
    Q_EMIT BookmarkStore::notifier().writeFailed();
}
} // namespace

std::optional<QString> BookmarkStore::identityOfText(const QString &text) {
    return identityOf(text);
}

BookmarkWriteNotifier &BookmarkStore::notifier() {
    // Created on first use and shared, so a listener connected once hears failures from toggle()
    // and writeAll() alike.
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
    // No tags at all counts as an empty list, and entries with equal identities collapse into one
    // key.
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
    const QByteArray text = bookmark.toJsonText();
    if (!list->append(QString::fromUtf8(text), identity, digestOf(text))) {
        reportFailure("stored");
        return Outcome::Failed;
    }
    keys.insert(identity);
    return Outcome::Added;
}

QList<BookmarkModel> BookmarkStore::readAll() {
    // The stored bytes are decoded as they are, without a detour through UTF-16; where the list
    // cannot be used, the settings layer answers as for any list.
    PreferencesStore &store = PreferencesStore::instance();
    std::optional<QList<QByteArray>> stored;
    if (store.isBookmarkListWritable())
        stored = store.bookmarkList().utf8Texts();
    if (!stored) {
        stored.emplace();
        for (const QString &text : storedTexts())
            stored->append(text.toUtf8());
    }
    return decodeAll(*stored);
}

void BookmarkStore::readAllInBackground(QObject *receiver,
                                        std::function<void(QList<BookmarkModel>)> done) {
    PreferencesStore &store = PreferencesStore::instance();
    const auto deliver = deliverTo<QList<BookmarkModel>>(receiver, std::move(done));
    if (!store.isBookmarkListWritable()) {
        deliver(readAll());
        return;
    }
    // A connection of the worker's own: the settings layer's one belongs to this thread. The
    // file is in write-ahead mode, so the worker reads one whole version of the list even while
    // a write goes on.
    const QString path = store.bookmarkList().path();
    QThreadPool::globalInstance()->start([path, deliver] {
        TextListStore own(path);
        std::optional<QList<QByteArray>> texts = own.utf8Texts();
        if (texts) {
            deliver(decodeAll(*texts));
            return;
        }
        // The worker could not read it: the interface thread reads it the ordinary way.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [deliver] { deliver(readAll()); }, Qt::QueuedConnection);
    });
}

void BookmarkStore::readSummariesInBackground(QObject *receiver,
                                              std::function<void(QList<Stored>)> done) {
    PreferencesStore &store = PreferencesStore::instance();
    const auto deliver = deliverTo<QList<Stored>>(receiver, std::move(done));
    // Where the worker cannot read the file: whole records, read the ordinary way.
    const auto readHere = [deliver] {
        QList<Stored> all;
        for (BookmarkModel &record : readAll()) {
            Stored stored;
            stored.summary.arabicLength = record.arContent.size();
            stored.summary.uzbekLength = record.uzContent.size();
            stored.summary.record = std::move(record);
            all.append(std::move(stored));
        }
        deliver(std::move(all));
    };
    if (!store.isBookmarkListWritable()) {
        readHere();
        return;
    }
    const QString path = store.bookmarkList().path();
    QThreadPool::globalInstance()->start([path, deliver, readHere] {
        TextListStore own(path);
        if (const auto digests = own.digests(&BookmarkStore::digestOf)) {
            deliver(readEach<Stored>(*digests, [](const TextListStore::Digested &entry) {
                return fromDigest(entry.digest, entry.position);
            }));
            return;
        }
        QMetaObject::invokeMethod(QCoreApplication::instance(), readHere, Qt::QueuedConnection);
    });
}

std::optional<BookmarkModel> BookmarkStore::recordAt(qint64 position) {
    PreferencesStore &store = PreferencesStore::instance();
    if (!store.isBookmarkListWritable())
        return std::nullopt;
    const std::optional<QByteArray> text = store.bookmarkList().utf8TextAt(position);
    return text ? BookmarkModel::fromJsonUtf8(*text) : std::nullopt;
}

QByteArray BookmarkStore::digestOf(const QByteArray &text) {
    const std::optional<BookmarkModel::Summary> summary = BookmarkModel::summaryFromJsonUtf8(text);
    if (!summary)
        return QByteArrayLiteral("X");
    return "S " + QByteArray::number(summary->arabicLength) + ' ' +
           QByteArray::number(summary->uzbekLength) + ' ' + summary->record.toJsonText();
}

std::optional<qsizetype> BookmarkStore::storedCount() {
    PreferencesStore &store = PreferencesStore::instance();
    if (!store.isBookmarkListWritable())
        return std::nullopt;
    return store.bookmarkList().count();
}

bool BookmarkStore::writeAll(const QList<BookmarkModel> &bookmarks) {
    PreferencesStore &store = PreferencesStore::instance();
    QList<std::pair<QString, std::optional<QString>>> entries;
    QList<QByteArray> digests;
    entries.reserve(bookmarks.size());
    digests.reserve(bookmarks.size());
    for (const BookmarkModel &bookmark : bookmarks) {
        const QByteArray text = bookmark.toJsonText();
        entries.append({QString::fromUtf8(text), bookmark.identity()});
        digests.append(digestOf(text));
    }
    if (!store.isBookmarkListWritable() || !store.bookmarkList().replaceTagged(entries, digests)) {
        reportFailure("stored");
        return false;
    }
    return true;
}
