/*
 * Turns a narrator's id into the hadiths that mention the narrator by name. The event handler
 * reads the whole narrator list, picks the entry with the id, then asks the source function for
 * the first collection and searches its texts through a prepared or a freshly built index. An
 * unknown id and a thrown exception both end in the error state, each with its own log line.
 */
#include "blocs/roviy/hadith_roviy_bloc.h"

#include "blocs/roviy/roviy_failure.h"
#include "blocs/search/collection_search_index.h"
#include "blocs/search/search_fold.h"
#include "blocs/search/search_index_cache.h"
#include "core/logging.h"
#include "db/hive/hive_service.h"

#include <algorithm>
#include <exception>

HadithRoviyBloc::HadithRoviyBloc(QObject *parent)
    : HadithRoviyBloc(
          [] {
              // shared is false here, so a query builds a temporary index instead of asking
              // SearchIndexCache.
              return FirstCollection{HiveService().getHiveHadiths(HiveService::sarvonaBox), false};
          },
          parent) {}

HadithRoviyBloc::HadithRoviyBloc(FirstCollectionSource firstCollection, QObject *parent)
    : Bloc(HadithRoviyInitial{}, parent), _firstCollection(std::move(firstCollection)) {}

QList<HiveHadith> HadithRoviyBloc::hadithsNaming(const QList<HiveHadith> &collection,
                                                 const QString &name) {
    // Tested before build(), so that a blank name or an empty collection does not cost the
    // indexing of every text.
    if (SearchFold::globalNeedle(name.trimmed()).isEmpty() || collection.isEmpty())
        return {};
    return hadithsNaming(collection, *CollectionSearchIndex::build(collection), name);
}

QList<HiveHadith> HadithRoviyBloc::hadithsNaming(const QList<HiveHadith> &collection,
                                                 const CollectionSearchIndex &index,
                                                 const QString &name) {
    // The global search's own index of the texts: the same folding, and the same answer the
    // search page gives for the name typed as a query.
    const QString needle = SearchFold::globalNeedle(name.trimmed());
    // find() answers an empty needle with every record, so a narrator without a name would
    // otherwise seem named in all hadiths.
    if (needle.isEmpty() || collection.isEmpty())
        return {};
    QList<HiveHadith> found;
    // Positions count into the list the index was built from, so index and collection must belong
    // together; they ascend, which keeps list order.
    for (const int position : index.find(needle))
        found.append(collection.at(position));
    return found;
}

QCoro::Task<> HadithRoviyBloc::onEvent(HadithRoviyEvent event) {
    const std::int64_t id = std::get<GetRoviyHadithsByIdEvents>(event).id;
    auto alive = guard();
    emitState(HadithRoviyLoading{});
    std::exception_ptr failure;
    try {
        const QList<Roviy> roviys = co_await _databaseService.getAllRoviys();
        // The machine may be destroyed while the read is suspended, so this comes before any
        // member is used again.
        if (!alive)
            co_return;
        const auto roviy =
            std::find_if(roviys.begin(), roviys.end(), [id](const Roviy &r) { return r.id == id; });
        if (roviy == roviys.end()) {
            qCDebug(dusarLog).noquote() << "No narrator with the id" << id;
            emitState(HadithRoviyError{});
            co_return;
        }
        const FirstCollection collection = _firstCollection();
        HadithRoviyLoaded loaded{
            id, roviy->name.value_or(QString()), !collection.records.isEmpty(), {}};
        loaded.hadiths =
            collection.shared
                ? hadithsNaming(collection.records, *SearchIndexCache::indexFor(collection.records),
                                loaded.name)
                : hadithsNaming(collection.records, loaded.name);
        emitState(std::move(loaded));
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    // Logged even when the machine is gone; only the emission needs it alive.
    logRoviyFailure(failure);
    if (alive)
        emitState(HadithRoviyError{});
}
