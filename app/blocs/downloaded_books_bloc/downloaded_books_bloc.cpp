#include "blocs/downloaded_books_bloc/downloaded_books_bloc.h"

#include "blocs/search/search_index_cache.h"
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
        HiveService hive;
        DownloadedBooksLoaded loaded;
        loaded.sarvona = hive.getHiveHadiths(HiveService::sarvonaBox);
        loaded.tolmir = hive.getHiveHadiths(HiveService::tolmirBox);
        loaded.kamrabod = hive.getHiveHadiths(HiveService::kamrabodBox);
        // The global search's indexes of these very lists, ready before a search page asks.
        for (const QList<HiveHadith> *list : {&loaded.sarvona, &loaded.tolmir, &loaded.kamrabod})
            SearchIndexCache::prepare(*list);
        emitState(std::move(loaded));
    } catch (const std::exception &) {
        emitState(DownloadedBooksError{});
    }
}
