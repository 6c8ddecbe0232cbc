#pragma once

#include "blocs/books/books_event.h"
#include "blocs/books/books_state.h"
#include "core/bloc.h"

#include <memory>

class AppDatabase;
class MainRepository;

// Long-lived catalogue machine; it alone reads and writes the catalogue cache.
//
// GetMedia: BooksLoadingState, then the cached list (fromCache) when the cache holds rows, with a
// silent refresh of the cache in the background that emits nothing ("Silent refresh failed: "
// in the debug log when it fails); with an empty cache the server's list, stored in the cache.
// RefreshMedia: BooksLoadingState, then the server's list (which replaces the cache in one
// transaction), or on failure the cached list, or BooksErrorState with the failure's text when
// the cache is empty. A 2xx reply other than 200 gives "list is empty" in the debug log and
// BooksErrorState("Error").
class BooksBloc : public Bloc<BooksEvent, BooksState> {
    Q_OBJECT
public:
    // database: the catalogue cache (none counts as a cache that cannot be read); repository:
    // the catalogue client.
    BooksBloc(std::shared_ptr<AppDatabase> database, std::shared_ptr<MainRepository> repository,
              QObject *parent = nullptr);
    ~BooksBloc() override;

Q_SIGNALS:
    // The silent refresh of a GetMedia has ended; replaced tells whether the cache now holds
    // the server's list.
    void silentRefreshFinished(bool replaced);

protected:
    QCoro::Task<> onEvent(BooksEvent event) override;

private:
    enum class Store { Insert, Replace };
    // Fetches the catalogue, puts it in the cache (added, or in place of the old rows) and shows
    // it; an empty answer shows "Error". Throws what the fetch or the cache threw.
    QCoro::Task<> _fetchAndStore(std::shared_ptr<AppDatabase> database,
                                 std::shared_ptr<MainRepository> repository, Store store);
    QCoro::Task<> _getMedia();
    QCoro::Task<> _refreshMedia();
    QCoro::Task<> _silentRefresh();

    std::shared_ptr<AppDatabase> _database;
    std::shared_ptr<MainRepository> _repository;
};
