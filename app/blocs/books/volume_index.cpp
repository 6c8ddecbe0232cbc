#include "blocs/books/volume_index.h"

#include "blocs/downloaded_books_bloc/downloaded_books_bloc.h"
#include "core/logging.h"
#include "core/worker_thread.h"
#include "data/models/collections.h"
#include "data/repositories/singleton.h"
#include "db/db_helper_desktop.h"
#include "db/hive/box_store.h"
#include "db/hive/hive_service.h"
#include "db/volume_file_check.h"

#include <QPointer>
#include <QSet>
#include <QThread>

#include <exception>
#include <memory>

namespace {
// Volumes whose loading is under way.
QSet<std::int64_t> &loading() {
    static QSet<std::int64_t> ids;
    return ids;
}

struct LoadingMark {
    explicit LoadingMark(std::int64_t id) : id(id) { loading().insert(id); }
    ~LoadingMark() { loading().remove(id); }
    std::int64_t id;
};

// Reads the hadiths of the file at path on a thread of its own and builds there the records of
// box, so that the interface thread only hands them to the box; waits for it without blocking
// the event loop. Re-throws what the reading threw.
QCoro::Task<HiveService::PreparedHadiths> readOffThread(QString path, QString box, std::int64_t id,
                                                        QByteArray source) {
    struct Result {
        HiveService::PreparedHadiths prepared;
        std::exception_ptr failure;
    };
    auto result = std::make_shared<Result>();
    std::unique_ptr<QThread> thread(QThread::create([path, box, id, source, result] {
        dusar::lowerCurrentThreadPriority();
        try {
            result->prepared = HiveService::prepareHadiths(
                box, DbHelperDesktop::readVolumeHadiths(path), id, source);
        } catch (...) {
            result->failure = std::current_exception();
        }
    }));
    co_await dusar::startAndAwait{thread.get()};
    if (result->failure)
        std::rethrow_exception(result->failure);
    co_return std::move(result->prepared);
}

bool boxHoldsEntries(const QString &box) {
    BoxStore &store = BoxStore::instance();
    return store.isBoxOpen(box) && !store.box(box)->isEmpty();
}
} // namespace

namespace VolumeIndex {

std::optional<QString> boxOf(std::int64_t id) {
    if (const Collection *collection = collectionById(id))
        return collection->boxName();
    return std::nullopt;
}

QCoro::Task<> loadToHive(std::int64_t id, DownloadedBooksBloc *downloadedBooks) {
    QPointer<DownloadedBooksBloc> target(downloadedBooks);
    const bool exists = co_await Singleton::isDownloaded(id);
    if (!exists) {
        co_await emptyBox(id, target.data());
        co_return;
    }
    const std::optional<QString> box = boxOf(id);
    if (!box || loading().contains(id))
        co_return;
    const LoadingMark mark(id);
    try {
        const QString path = DbHelperDesktop::volumePath(id);
        // Taken before the reading: a file replaced meanwhile is then told apart later.
        const QByteArray source = VolumeFileCheck::fingerprint(path);
        // A box filled from another file (the volume was replaced) holds another edition's
        // texts: it is emptied and filled again.
        if (boxHoldsEntries(*box) && HiveService::sourceOf(*box) != source) {
            qCDebug(dusarLog).noquote()
                << QStringLiteral("%1 was filled from another file than %2: filled again.")
                       .arg(*box, path);
            co_await HiveService().deleteBox(*box);
        }
        HiveService::PreparedHadiths prepared{*box, {}, {}, {}, 0};
        // A box filled from this file is left as it is; its volume need not be read again.
        if (!boxHoldsEntries(*box))
            prepared = co_await readOffThread(path, *box, id, source);
        // Deleted while it was being read: its box must stay empty.
        if (!Singleton::volumeFileExists(id))
            co_return;
        try {
            co_await HiveService().addToBox(std::move(prepared));
            if (target)
                target->add(BookAddedToHive{});
        } catch (const std::exception &error) {
            qCDebug(dusarLog).noquote()
                << QStringLiteral("Error loading to Hive: ") + QString::fromUtf8(error.what());
        }
    } catch (const std::exception &error) {
        // The volume could not be opened or read: nothing is indexed or sent.
        qCDebug(dusarLog).noquote()
            << QStringLiteral("Error loading to Hive: ") + QString::fromUtf8(error.what());
    }
}

QCoro::Task<> emptyBox(std::int64_t id, DownloadedBooksBloc *downloadedBooks) {
    QPointer<DownloadedBooksBloc> target(downloadedBooks);
    const std::optional<QString> box = boxOf(id);
    if (!box)
        co_return;
    try {
        co_await HiveService().deleteBox(*box);
    } catch (const std::exception &error) {
        qCDebug(dusarLog).noquote()
            << QStringLiteral("Error emptying the index box: ") + QString::fromUtf8(error.what());
        co_return;
    }
    if (target)
        target->add(BookRemovedFromHive{});
}

} // namespace VolumeIndex
