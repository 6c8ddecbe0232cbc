// BooksBloc over a real catalogue cache and the publisher stand-in (or a closed port), with the
// token read through the settings store (run inside scripts/session).
#include "library_test_support.h"
#include "support/test_env.h"

#include "blocs/books/books_bloc.h"
#include "core/wait_for.h"
#include "data/repositories/main_repository.h"
#include "data/repositories/network_setup.h"
#include "data/repositories/singleton.h"
#include "db/floor/app_database.h"
#include "db/floor/book_dao.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <SQLiteCpp/Database.h>

using namespace library_test;

namespace {
// Milliseconds. It is an upper limit: the waits end as soon as their condition holds.
constexpr int kWait = 20000;

// Collects the text of each state the bloc emits after the recorder is attached. The lambda holds
// this, so a recorder must stay where it was built.
struct Recorder {
    explicit Recorder(BooksBloc &bloc) : bloc(bloc) {
        QObject::connect(&bloc, &BlocBase::stateChanged, &bloc,
                         [this] { seen << describe(this->bloc.state()); });
    }
    // False until something is recorded and while the last entry is the loading state. The state
    // the bloc had before the recorder was attached is not in the list.
    bool settled() const {
        return !seen.isEmpty() && seen.last() != QLatin1String("BooksLoadingState");
    }
    BooksBloc &bloc;
    QStringList seen;
};

// Keeps the order of the list, so comparing the result checks the order as well as the ids.
QStringList idsOf(const QList<BookPayload> &books) {
    QStringList ids;
    for (const BookPayload &payload : books)
        ids << QString::number(payload.id);
    return ids;
}
} // namespace

// The volumes folder and the stub last across cases, while the cache is replaced before each one.
// A case picks its server with startStub or goOffline, fills the cache, makes a bloc, attaches a
// recorder and only then adds an event.
class TestBooksBloc : public QObject {
    Q_OBJECT

private:
    // Declared first and so destroyed last: the cache and the stub are gone before the folder is
    // deleted.
    QTemporaryDir _folder;
    QString _volumes;
    std::unique_ptr<StubProcess> _stub;
    std::shared_ptr<AppDatabase> _cache;
    int _cacheCount = 0;

    void startStub(const QStringList &extra = {}) {
        // Ends the former stub before the next one starts, so this fixture never runs two at once.
        _stub.reset();
        _stub = std::make_unique<StubProcess>(
            QStringList{QStringLiteral("--test-mode"), QStringLiteral("--volumes"), _volumes} +
            extra);
        // On failure this returns from the helper, so the clients are not pointed at a stub that
        // did not start.
        QVERIFY(_stub->started());
        pointAt(_stub->siteUrl());
    }

    std::unique_ptr<BooksBloc> makeBloc() {
        // The bloc shares the test's cache, which lets cachedIds() see what the bloc has written.
        return std::make_unique<BooksBloc>(_cache,
                                           std::make_shared<MainRepository>(Singleton::instance()));
    }

    QStringList cachedIds() { return idsOf(dusar::waitFor(_cache->bookDao().getAllBooks())); }

    // Uses the same replacing call as the tests of the cache, so the given ids become its whole
    // content and an empty list leaves it empty.
    void fillCache(const QList<qint64> &ids) {
        QList<BookPayload> books;
        for (const qint64 id : ids)
            books << book(id, QStringLiteral("cached %1").arg(id));
        dusar::waitFor(_cache->bookDao().replaceAllBooks(books));
    }

private Q_SLOTS:
    void initTestCase() {
        // Done once, before any case makes a repository.
        NetworkSetup::install();
        QVERIFY(_folder.isValid());
        _volumes = _folder.filePath(QStringLiteral("volumes"));
        QVERIFY(QDir().mkpath(_volumes));
        // These ids are the list the online rows expect from the server. Each volume gets one
        // kitaab and three hadiths, with its id as the seed.
        for (const std::int64_t id : {236, 365, 1001})
            QVERIFY(makeVolume(_volumes + QStringLiteral("/%1.db").arg(id), 1, 3, int(id)));
    }

    // Qt Test calls this before each data row too, so rows do not see one another's books. The
    // counter gives cache1.db, cache2.db and so on, never reusing a file.
    void init() {
        // A fresh cache for every case.
        _cache = dusar::waitFor(
            AppDatabase::openAt(_folder.filePath(QStringLiteral("cache%1.db").arg(++_cacheCount))));
    }

    void cleanupTestCase() {
        // Checks the exit code of the last stub only; earlier ones were already dropped by
        // startStub. If no case started one, there is nothing to check.
        if (_stub)
            QCOMPARE(_stub->stop(), 0);
    }

    // "expected" is the full sequence of states, "cacheAfter" the ids left in the cache, and an
    // empty "logLine" means the log is not checked.
    void getMedia_data() {
        QTest::addColumn<bool>("online");
        QTest::addColumn<QStringList>("stubArguments");
        QTest::addColumn<QList<qint64>>("cached");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("cacheAfter");
        QTest::addColumn<QString>("logLine");
        QTest::newRow("empty cache, offline")
            << false << QStringList() << QList<qint64>{}
            << QStringList{"BooksLoadingState", "BooksErrorState(Something went wrong)"}
            << QStringList() << QString();
        QTest::newRow("filled cache, offline: the cache, the refresh fails silently")
            << false << QStringList() << QList<qint64>{7, 8}
            << QStringList{"BooksLoadingState", "BooksSuccessState([7,8], cache)"}
            << QStringList{"7", "8"}
            << QStringLiteral("Silent refresh failed: Something went wrong");
        QTest::newRow("empty cache, online: the server's list, kept")
            << true << QStringList() << QList<qint64>{}
            << QStringList{"BooksLoadingState", "BooksSuccessState([236,365,1001], server)"}
            << QStringList{"236", "365", "1001"} << QString();
        // The new books show up in cacheAfter only: the state stays at [7], because the silent
        // refresh emits none.
        QTest::newRow("filled cache, online: the cache, then the cache is replaced")
            << true << QStringList() << QList<qint64>{7}
            << QStringList{"BooksLoadingState", "BooksSuccessState([7], cache)"}
            << QStringList{"236", "365", "1001"} << QString();
        // A 204 gives the text "Error", unlike the connection failure above, and leaves its reason
        // in the log.
        QTest::newRow("empty cache, 204")
            << true << QStringList{"--status", "/api/v2/kalvora=204"} << QList<qint64>{}
            << QStringList{"BooksLoadingState", "BooksErrorState(Error)"} << QStringList()
            << QStringLiteral("list is empty");
        QTest::newRow("empty cache, refused with a display message")
            << true << QStringList{"--status", "/api/v2/kalvora=401"} << QList<qint64>{}
            << QStringList{"BooksLoadingState", "BooksErrorState(Unauthorized)"} << QStringList()
            << QString();
    }

    void getMedia() {
        QFETCH(bool, online);
        QFETCH(QStringList, stubArguments);
        QFETCH(QList<qint64>, cached);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, cacheAfter);
        QFETCH(QString, logLine);
        if (online)
            startStub(stubArguments);
        else
            goOffline();
        // The cache is filled before the event is added, since its content decides whether
        // GetMedia answers from the cache or waits for the server.
        fillCache(cached);
        LogCapture log;
        auto bloc = makeBloc();
        // The recorder and the spy are attached before the event is added, so that even a state
        // emitted at once is seen.
        Recorder recorder(*bloc);
        QSignalSpy silent(bloc.get(), &BooksBloc::silentRefreshFinished);
        bloc->add(GetMedia{});
        QTRY_VERIFY_WITH_TIMEOUT(recorder.settled(), kWait);
        // Only a filled cache leads to a silent refresh. With an empty one the server's answer is
        // itself the visible state.
        if (!cached.isEmpty()) {
            // The silent refresh ends without a state of its own.
            QTRY_COMPARE_WITH_TIMEOUT(silent.count(), 1, kWait);
            // The signal carries the refresh's success: true with the stub running, false offline.
            QCOMPARE(silent.first().first().toBool(), online);
        }
        // Leaves time for a surplus state to arrive, which would then break the comparison of the
        // whole sequence.
        QTest::qWait(50);
        QCOMPARE(recorder.seen, expected);
        QCOMPARE(cachedIds(), cacheAfter);
        if (!logLine.isEmpty())
            QVERIFY2(log.contains(logLine), qPrintable(log.lines().join(" | ")));
    }

    void refreshMedia_data() {
        QTest::addColumn<bool>("online");
        QTest::addColumn<QStringList>("stubArguments");
        QTest::addColumn<QList<qint64>>("cached");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("cacheAfter");
        // Unlike GetMedia, RefreshMedia asks the server first, and the cache is only its fallback
        // when the request fails.
        QTest::newRow("offline with a cache: the cache again")
            << false << QStringList() << QList<qint64>{7, 8}
            << QStringList{"BooksLoadingState", "BooksSuccessState([7,8], cache)"}
            << QStringList{"7", "8"};
        QTest::newRow("offline without a cache: the failure's text")
            << false << QStringList() << QList<qint64>{}
            << QStringList{"BooksLoadingState", "BooksErrorState(Something went wrong)"}
            << QStringList();
        // The same cache would give [7,8] first under GetMedia; here the only success state is the
        // server's.
        QTest::newRow("online: the server's list replaces the cache")
            << true << QStringList() << QList<qint64>{7, 8}
            << QStringList{"BooksLoadingState", "BooksSuccessState([236,365,1001], server)"}
            << QStringList{"236", "365", "1001"};
        // A 204 does not fall back to the cache as a connection failure does: book 7 is kept but
        // not shown.
        QTest::newRow("204 with a cache: Error, the cache stays")
            << true << QStringList{"--status", "/api/v2/kalvora=204"} << QList<qint64>{7}
            << QStringList{"BooksLoadingState", "BooksErrorState(Error)"} << QStringList{"7"};
    }

    void refreshMedia() {
        QFETCH(bool, online);
        QFETCH(QStringList, stubArguments);
        QFETCH(QList<qint64>, cached);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, cacheAfter);
        if (online)
            startStub(stubArguments);
        else
            goOffline();
        fillCache(cached);
        auto bloc = makeBloc();
        Recorder recorder(*bloc);
        bloc->add(RefreshMedia{});
        QTRY_VERIFY_WITH_TIMEOUT(recorder.settled(), kWait);
        // As in getMedia, catches a state that comes after the settled one.
        QTest::qWait(50);
        QCOMPARE(recorder.seen, expected);
        QCOMPARE(cachedIds(), cacheAfter);
    }

    // The refresh replaces the cache in one transaction: an insert that fails leaves the rows
    // of before, and the library keeps them instead of going empty.
    void failedCacheRefreshKeepsTheOldRows() {
        // The server's list holds 236, 365 and 1001, and only the last is refused. Rows inserted
        // before it must be undone along with the removal of 7 and 8.
        startStub();
        fillCache({7, 8});
        // The cache refuses the server's volume 1001.
        _cache->connection().exec(
            "CREATE TRIGGER refuse BEFORE INSERT ON BookPayload WHEN NEW.id = 1001 "
            "BEGIN SELECT RAISE(ABORT, 'refused'); END");
        auto bloc = makeBloc();
        Recorder recorder(*bloc);
        bloc->add(RefreshMedia{});
        QTRY_VERIFY_WITH_TIMEOUT(recorder.settled(), kWait);
        // The server did answer, but the state says "cache": a failed write ends in the same
        // fallback as a failed request.
        QCOMPARE(recorder.seen,
                 (QStringList{"BooksLoadingState", "BooksSuccessState([7,8], cache)"}));
        QCOMPARE(cachedIds(), (QStringList{"7", "8"}));

        // The silent refresh of GetMedia too.
        auto second = makeBloc();
        // GetMedia shows the cached books either way, so the failure can be seen only in this
        // signal's argument.
        QSignalSpy silent(second.get(), &BooksBloc::silentRefreshFinished);
        second->add(GetMedia{});
        QTRY_COMPARE_WITH_TIMEOUT(silent.count(), 1, kWait);
        QCOMPARE(silent.first().first().toBool(), false);
        QCOMPARE(cachedIds(), (QStringList{"7", "8"}));
    }

    void replaceAllBooksIsAllOrNothing() {
        fillCache({1, 2, 3});
        _cache->connection().exec(
            "CREATE TRIGGER refuse BEFORE INSERT ON BookPayload WHEN NEW.id = 5 "
            "BEGIN SELECT RAISE(ABORT, 'refused'); END");
        // Book 4 is acceptable and book 5 is refused. The old rows must return and 4 must not
        // stay, so the result is 1, 2, 3 and not 4 or an empty table.
        QVERIFY_THROWS_EXCEPTION(std::exception, dusar::waitFor(_cache->bookDao().replaceAllBooks(
                                                     {book(4, "a"), book(5, "b")})));
        QCOMPARE(cachedIds(), (QStringList{"1", "2", "3"}));
        // The trigger is still in place but refuses only id 5. This also shows that the connection
        // can write again after the failed transaction.
        dusar::waitFor(_cache->bookDao().replaceAllBooks({book(4, "a")}));
        QCOMPARE(cachedIds(), QStringList{"4"});
        // An empty list from the server empties the cache.
        dusar::waitFor(_cache->bookDao().replaceAllBooks({}));
        QCOMPARE(cachedIds(), QStringList());
    }

    void cacheThatCannotBeReadIsAnError() {
        goOffline();
        // A null cache stands for one that could not be opened; its read fails with the text
        // expected below.
        BooksBloc bloc(nullptr, std::make_shared<MainRepository>(Singleton::instance()));
        Recorder recorder(bloc);
        bloc.add(GetMedia{});
        QTRY_VERIFY_WITH_TIMEOUT(recorder.settled(), kWait);
        QCOMPARE(recorder.seen, (QStringList{"BooksLoadingState",
                                             "BooksErrorState(the catalogue cache is not open)"}));
        // A refresh whose fallback read fails ends without a state after the loading one.
        recorder.seen.clear();
        bloc.add(RefreshMedia{});
        // No later state is expected, so settled() would never turn true and a fixed wait is used
        // instead.
        QTest::qWait(1500);
        QCOMPARE(recorder.seen, QStringList{"BooksLoadingState"});
    }

    void blocGoneMidRequestEmitsNothing() {
        // The delay keeps the answer on its way while the bloc is destroyed.
        startStub({"--delay-ms", "300"});
        auto bloc = makeBloc();
        Recorder recorder(*bloc);
        bloc->add(RefreshMedia{});
        // Destroying the bloc also ends the recorder's connection. From here on only recorder.seen
        // may be used, since its bloc reference no longer refers to a live object.
        bloc.reset();
        // Longer than the 300 ms delay, so the late answer has time to arrive and find no bloc.
        QTest::qWait(700);
        // The loading state is there although the bloc was destroyed right after add(), so it must
        // be emitted before add() returns.
        QCOMPARE(recorder.seen, QStringList{"BooksLoadingState"});
        // Replaces the delayed stub with a prompt one, which later cases or cleanupTestCase will
        // stop.
        startStub();
    }
};

DUSAR_TEST_MAIN(TestBooksBloc, QCoreApplication)
#include "test_books_bloc.moc"
