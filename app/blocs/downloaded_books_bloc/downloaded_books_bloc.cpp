/*
 * Loads the records of three boxes into one state, reusing a list while its box's change stamp is
 * unchanged. Other events are turned into a load event, so the reading happens in one place.
 */
#include "blocs/downloaded_books_bloc/downloaded_books_bloc.h"

#include "blocs/search/search_index_cache.h"
#include "db/hive/box.h"
#include "db/hive/box_store.h"
#include "db/hive/hive_service.h"

#include <exception>

DownloadedBooksBloc::DownloadedBooksBloc(QObject *parent)
    : Bloc<DownloadedBooksEvent, DownloadedBooksState>(DownloadedBooksInitial{}, parent) {}

QCoro::Task<> DownloadedBooksBloc::onEvent(DownloadedBooksEvent event) {
    if (!std::holds_alternative<LoadDownloadedBooks>(event)) {
        add(LoadDownloadedBooks{});
        co_return;
    }
    emitState(DownloadedBooksLoading{});
    try {
        DownloadedBooksLoaded loaded;
        loaded.sarvona = _read(HiveService::sarvonaBox, _sarvona);
        loaded.tolmir = _read(HiveService::tolmirBox, _tolmir);
        loaded.kamrabod = _read(HiveService::kamrabodBox, _kamrabod);
        // The global search's indexes of these very lists, ready before a search page asks.
        for (const QList<HiveHadith> *list : {&loaded.sarvona, &loaded.tolmir, &loaded.kamrabod})
            SearchIndexCache::prepare(*list);
        emitState(std::move(loaded));
    } catch (const std::exception &) {
        emitState(DownloadedBooksError{});
    }
}

QList<HiveHadith> DownloadedBooksBloc::_read(const QString &boxName, Read &last) {
    BoxStore &store = BoxStore::instance();
    // 0 stands for a box that is not open yet: its list is read but not kept for reuse.
    const quint64 stamp = store.isBoxOpen(boxName) ? store.box(boxName)->changeStamp() : 0;
    if (stamp != 0 && stamp == last.stamp)
        return last.list;
    // Forgets the old list before reading, so a read that throws leaves nothing kept for this box,
    // while boxes read earlier keep theirs.
    last = Read{};
    QList<HiveHadith> list = HiveService().getHiveHadiths(boxName);
    if (stamp != 0)
        last = Read{stamp, list};
    return list;
}
