/*
 * Serves the catalogue from the local cache and the server, and turns the outcome into states for
 * the screens. An event leads to _getMedia, which prefers the cache, or to _refreshMedia, which
 * prefers the server; both share _fetchAndStore for the network path. Failures travel as
 * exceptions up to these two handlers, which choose the state to show. The handlers hold their own
 * shared pointers to the cache and the client, and test after a wait whether the bloc still exists
 * before they touch it.
 */
#include "blocs/books/books_bloc.h"

#include "core/logging.h"
#include "data/repositories/main_repository.h"
#include "db/floor/app_database.h"
#include "db/floor/book_dao.h"
#include "utils/network/message_exception.h"

#include <exception>
#include <stdexcept>

namespace {
// The text a failure is shown or logged with: a service's bare message text as it is.
QString failureText(std::exception_ptr failure) {
    // Throwing the stored exception again lets the catch clauses pick the text by type; the
    // pointer must not be null.
    try {
        std::rethrow_exception(failure);
    } catch (const MessageException &error) {
        return error.text();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}
} // namespace

BooksBloc::BooksBloc(std::shared_ptr<AppDatabase> database,
                     std::shared_ptr<MainRepository> repository, QObject *parent)
    : Bloc<BooksEvent, BooksState>(BooksInitial{}, parent), _database(std::move(database)),
      _repository(std::move(repository)) {
    // Tests the member, as the parameter has been moved from. A null database is accepted here and
    // reported by dao() on use.
    if (!_repository)
        throw std::invalid_argument("BooksBloc needs a catalogue client");
}

BooksBloc::~BooksBloc() = default;

QCoro::Task<> BooksBloc::onEvent(BooksEvent event) {
    if (std::holds_alternative<GetMedia>(event))
        co_await _getMedia();
    else
        co_await _refreshMedia();
}

namespace {
BookDao &dao(const std::shared_ptr<AppDatabase> &database) {
    // Throwing makes a missing cache take the same path as a failed read: GetMedia then shows this
    // text as an error and does not ask the server.
    if (!database)
        throw std::runtime_error("the catalogue cache is not open");
    return database->bookDao();
}
} // namespace

// The pointers are taken by value so that the coroutine's frame owns them while it waits.
QCoro::Task<> BooksBloc::_fetchAndStore(std::shared_ptr<AppDatabase> database,
                                        std::shared_ptr<MainRepository> repository, Store store) {
    auto self = guard();
    std::optional<QList<BookPayload>> list = co_await repository->mediaList();
    if (!self)
        co_return;
    // No list is different from an empty list, which is stored and shown as a success. This case
    // returns normally, so _refreshMedia does not fall back to the cache after it.
    if (!list) {
        qCDebug(dusarLog).noquote() << "list is empty";
        emitState(BooksErrorState{QStringLiteral("Error")});
        co_return;
    }
    if (store == Store::Replace)
        co_await dao(database).replaceAllBooks(*list);
    else
        co_await dao(database).insertBooks(*list);
    if (!self)
        co_return;
    // Comes after the storing, which still needs the list; if the storing throws, the fetched list
    // is not shown and the caller handles the failure.
    emitState(BooksSuccessState{std::move(*list), false});
}

QCoro::Task<> BooksBloc::_getMedia() {
    emitState(BooksLoadingState{});
    // The database and the repository are kept alive by these copies while the handler waits.
    const std::shared_ptr<AppDatabase> database = _database;
    const std::shared_ptr<MainRepository> repository = _repository;
    auto self = guard();
    std::exception_ptr failure;
    try {
        QList<BookPayload> cached = co_await dao(database).getAllBooks();
        if (!self)
            co_return;
        if (!cached.isEmpty()) {
            emitState(BooksSuccessState{std::move(cached), true});
            // Not awaited: the handler ends while the refresh runs on, so _silentRefresh has to
            // catch its failures itself.
            _silentRefresh();
            co_return;
        }
        co_await _fetchAndStore(database, repository, Store::Insert);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (self)
        emitState(BooksErrorState{failureText(failure)});
}

QCoro::Task<> BooksBloc::_refreshMedia() {
    emitState(BooksLoadingState{});
    const std::shared_ptr<AppDatabase> database = _database;
    const std::shared_ptr<MainRepository> repository = _repository;
    auto self = guard();
    std::exception_ptr failure;
    try {
        // The old rows go only together with the arrival of the new ones.
        co_await _fetchAndStore(database, repository, Store::Replace);
        co_return;
    } catch (...) {
        // Kept for use after the block, because a catch handler may not contain co_await and the
        // fallback has to wait for the cache.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // Without the server the library shows what was last fetched. When the cache itself cannot
    // be read the handler ends without a new state.
    QList<BookPayload> cached;
    try {
        cached = co_await dao(database).getAllBooks();
    } catch (const std::exception &error) {
        qCDebug(dusarLog).noquote()
            << "the catalogue cache could not be read: " + QString::fromUtf8(error.what());
        co_return;
    }
    if (!self)
        co_return;
    if (!cached.isEmpty())
        emitState(BooksSuccessState{std::move(cached), true});
    else
        emitState(BooksErrorState{failureText(failure)});
}

QCoro::Task<> BooksBloc::_silentRefresh() {
    const std::shared_ptr<AppDatabase> database = _database;
    const std::shared_ptr<MainRepository> repository = _repository;
    QPointer<BooksBloc> self(this);
    bool replaced = false;
    try {
        std::optional<QList<BookPayload>> list = co_await repository->mediaList();
        if (list) {
            // Needs no test of self: the local pointers keep the cache usable, so the new list is
            // stored even if the bloc has gone meanwhile.
            co_await dao(database).replaceAllBooks(*list);
            replaced = true;
        }
    } catch (...) {
        qCDebug(dusarLog).noquote()
            << QStringLiteral("Silent refresh failed: ") + failureText(std::current_exception());
    }
    // replaced is still false here both after a failure and after a reply without a list.
    if (self)
        Q_EMIT silentRefreshFinished(replaced);
}
