// DownloadedBooksBloc over the three search index boxes in the documents folder.
#include "support/test_env.h"

#include "blocs/downloaded_books_bloc/downloaded_books_bloc.h"
#include "blocs/search/search_index_cache.h"
#include "core/wait_for.h"
#include "data/models/hadith_model.h"
#include "db/hive/box.h"
#include "db/hive/box_key.h"
#include "db/hive/box_store.h"
#include "db/hive/hive_service.h"

#include <QTest>

namespace {
// Builds a model from an id and the Uzbek text. The chapter number comes from integer division, so
// id 5 gives idBaab 5 / 10 + 1 = 1 and id 30 gives 4. Fields not set here keep the model's
// defaults.
HadithModel hadith(qint64 id, const QString &uz) {
    HadithModel model;
    model.id = id;
    model.idBaab = id / 10 + 1;
    model.idKitaab = 1;
    model.hadisNr = QString::number(id);
    model.arContent = QStringLiteral("قال %1").arg(id);
    model.arContentHarakatsiz = QStringLiteral("قال %1").arg(id);
    model.uzContent = uz;
    return model;
}

// Keeps the order of the list, so comparing the result with expected ids checks the sorting as
// well as the content.
QList<qint64> ids(const QList<HiveHadith> &hadiths) {
    QList<qint64> list;
    for (const HiveHadith &h : hadiths)
        list << h.id;
    return list;
}

// Gives the distinct book ids in the order they are first met. A result of exactly {236} therefore
// proves that the list is not empty and that no record in it carries another book.
QList<qint64> bookIds(const QList<HiveHadith> &hadiths) {
    QList<qint64> list;
    for (const HiveHadith &h : hadiths)
        if (!list.contains(h.bookId))
            list << h.bookId;
    return list;
}

// Every state the machine emits, by alternative index.
struct Recorder {
    // Records from construction on: a state the bloc reached earlier is not in the list. The slot
    // captures this, so the recorder must stay at its address while the bloc can still emit.
    explicit Recorder(DownloadedBooksBloc &bloc) {
        QObject::connect(&bloc, &BlocBase::stateChanged, &bloc,
                         [this, &bloc] { states << bloc.state(); });
    }
    QList<int> kinds() const {
        QList<int> list;
        for (const DownloadedBooksState &state : states)
            list << int(state.index());
        return list;
    }
    // Needs at least one recorded state, the last being a loaded one; std::get throws on another
    // alternative. The reference points into the states list, so a later emission can invalidate
    // it. Copy the value to keep it across another load.
    const DownloadedBooksLoaded &loaded() const {
        return std::get<DownloadedBooksLoaded>(states.last());
    }
    QList<DownloadedBooksState> states;
};

// Positions of the alternatives in the DownloadedBooksState variant. Reordering that variant means
// changing these numbers too.
constexpr int kLoading = 1;
constexpr int kLoaded = 2;
} // namespace

class TestDownloadedBooksBloc : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls this before every test function and every data row, so each one starts with the
    // service initialised.
    void init() { dusar::waitFor(HiveService::init()); }
    // Runs after each test and data row. The boxes are deleted while still open, then the store is
    // closed and the index cache emptied, so that neither records nor cached lists reach the next
    // row. Boxes a test has already closed are skipped.
    void cleanup() {
        HiveService hive;
        for (const QString &box :
             {HiveService::sarvonaBox, HiveService::tolmirBox, HiveService::kamrabodBox})
            if (BoxStore::instance().isBoxOpen(box))
                dusar::waitFor(hive.deleteBox(box));
        dusar::waitFor(BoxStore::instance().closeAll());
        SearchIndexCache::clear();
    }

    void startsInitialAndLoadsEmptyBoxes() {
        DownloadedBooksBloc bloc;
        QVERIFY(std::holds_alternative<DownloadedBooksInitial>(bloc.state()));
        // Attached after the check of the initial state, which is why the recorded kinds begin
        // with loading.
        Recorder recorder(bloc);
        bloc.add(LoadDownloadedBooks{});
        QTRY_COMPARE(recorder.kinds(), (QList<int>{kLoading, kLoaded}));
        QCOMPARE(recorder.loaded(), DownloadedBooksLoaded{});
    }

    void listsFollowTheBoxesInTheirOrder() {
        HiveService hive;
        // The ids are handed over unsorted, 5 before 2, while the bloc's lists are expected in key
        // order, 2 before 5. Each box gets its own book number, so a list read from the wrong box
        // would show in bookIds.
        dusar::waitFor(
            hive.addToBox(HiveService::sarvonaBox, {hadith(5, "a"), hadith(2, "b")}, 236));
        dusar::waitFor(hive.addToBox(HiveService::tolmirBox, {hadith(9, "c")}, 365));
        dusar::waitFor(hive.addToBox(HiveService::kamrabodBox,
                                     {hadith(30, "d"), hadith(1, "e"), hadith(7, "f")}, 366));
        DownloadedBooksBloc bloc;
        Recorder recorder(bloc);
        bloc.add(LoadDownloadedBooks{});
        QTRY_COMPARE(recorder.kinds(), (QList<int>{kLoading, kLoaded}));
        const DownloadedBooksLoaded &loaded = recorder.loaded();
        QCOMPARE(ids(loaded.sarvona), (QList<qint64>{2, 5}));
        QCOMPARE(ids(loaded.tolmir), (QList<qint64>{9}));
        QCOMPARE(ids(loaded.kamrabod), (QList<qint64>{1, 7, 30}));
        QCOMPARE(bookIds(loaded.sarvona), QList<qint64>{236});
        QCOMPARE(bookIds(loaded.tolmir), QList<qint64>{365});
        QCOMPARE(bookIds(loaded.kamrabod), QList<qint64>{366});
        QCOMPARE(loaded.tolmir.first().uzContent.text(), QStringLiteral("c"));
    }

    void changesOfTheIndexReloadTheRegister_data() {
        QTest::addColumn<bool>("added");
        QTest::newRow("BookAddedToHive") << true;
        QTest::newRow("BookRemovedFromHive") << false;
    }

    void changesOfTheIndexReloadTheRegister() {
        QFETCH(bool, added);
        HiveService hive;
        // The removal row needs something to remove, so it starts with two records in the box; the
        // adding row starts with none. The first load must show 2 or 0 accordingly.
        if (!added)
            dusar::waitFor(
                hive.addToBox(HiveService::tolmirBox, {hadith(3, "x"), hadith(4, "y")}, 365));
        DownloadedBooksBloc bloc;
        Recorder recorder(bloc);
        bloc.add(LoadDownloadedBooks{});
        QTRY_COMPARE(recorder.kinds(), (QList<int>{kLoading, kLoaded}));
        QCOMPARE(recorder.loaded().tolmir.size(), added ? 0 : 2);

        if (added) {
            // The write is finished before the event is sent. The reload reads the box, so an
            // event sent earlier could find the old content.
            dusar::waitFor(
                hive.addToBox(HiveService::tolmirBox, {hadith(3, "x"), hadith(4, "y")}, 365));
            bloc.add(BookAddedToHive{});
        } else {
            dusar::waitFor(hive.deleteBox(HiveService::tolmirBox));
            bloc.add(BookRemovedFromHive{});
        }
        // The event runs a whole load again, giving a second pair of loading and loaded after the
        // first.
        QTRY_COMPARE(recorder.kinds(), (QList<int>{kLoading, kLoaded, kLoading, kLoaded}));
        QCOMPARE(ids(recorder.loaded().tolmir), added ? (QList<qint64>{3, 4}) : QList<qint64>{});
        QVERIFY(recorder.loaded().sarvona.isEmpty());
        QVERIFY(recorder.loaded().kamrabod.isEmpty());
    }

    void secondLoadingReusesWhatNoWriteChanged_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("unchanged") << QString();
        QTest::newRow("write") << QStringLiteral("write");
        QTest::newRow("clear") << QStringLiteral("clear");
        QTest::newRow("closed and opened again") << QStringLiteral("reopen");
    }

    void secondLoadingReusesWhatNoWriteChanged() {
        QFETCH(QString, change);
        HiveService hive;
        // The texts are chosen for the search at the end: "olma" stands in record 2 of the first
        // box and record 9 of the second, but not in the third.
        dusar::waitFor(
            hive.addToBox(HiveService::sarvonaBox, {hadith(5, "alma"), hadith(2, "olma")}, 236));
        dusar::waitFor(hive.addToBox(HiveService::tolmirBox, {hadith(9, "nok olma")}, 365));
        dusar::waitFor(hive.addToBox(HiveService::kamrabodBox, {hadith(1, "behi")}, 366));
        DownloadedBooksBloc bloc;
        Recorder recorder(bloc);
        bloc.add(LoadDownloadedBooks{});
        QTRY_COMPARE(recorder.kinds(), (QList<int>{kLoading, kLoaded}));
        // A copy, not a reference: the second load appends to the recorder's states. It also keeps
        // the first lists' buffers alive, so a new list cannot get the same address by chance and
        // the constData comparisons below can be relied on.
        const DownloadedBooksLoaded first = recorder.loaded();
        // The counter runs on across loads, so the test compares the difference from this value
        // and not the total.
        const int indexedAfterFirst = SearchIndexCache::listsIndexed();

        if (change == QLatin1String("write")) {
            // Writes straight to the box, past HiveService, to show that reuse depends on the box
            // itself. The key is the record's id, 4, as the ids expected below are sorted by key.
            BoxValue value(std::make_shared<HiveHadith>(
                HiveHadith::fromHadith(hadith(4, QStringLiteral("olma pishdi")), 365)));
            dusar::waitFor(BoxStore::instance()
                               .box(HiveService::tolmirBox)
                               ->put(boxKeyFromInt(4), std::move(value)));
        } else if (change == QLatin1String("clear")) {
            dusar::waitFor(BoxStore::instance().box(HiveService::tolmirBox)->clear());
        } else if (change == QLatin1String("reopen")) {
            // Another box object over the same file: the same records, read again.
            dusar::waitFor(BoxStore::instance().box(HiveService::tolmirBox)->close());
            dusar::waitFor(HiveService::init());
        }
        bloc.add(LoadDownloadedBooks{});
        QTRY_COMPARE(recorder.kinds(), (QList<int>{kLoading, kLoaded, kLoading, kLoaded}));
        const DownloadedBooksLoaded &second = recorder.loaded();

        // What is handed out is what the boxes hold now, reused or not.
        QCOMPARE(second.sarvona, hive.getHiveHadiths(HiveService::sarvonaBox));
        QCOMPARE(second.tolmir, hive.getHiveHadiths(HiveService::tolmirBox));
        QCOMPARE(second.kamrabod, hive.getHiveHadiths(HiveService::kamrabodBox));
        // Record 9 was there from the start; the write adds 4 before it, the clear removes it, and
        // reopening reads the same one again.
        const QList<qint64> tolmirIds = change == QLatin1String("write")   ? QList<qint64>{4, 9}
                                        : change == QLatin1String("clear") ? QList<qint64>{}
                                                                           : QList<qint64>{9};
        QCOMPARE(ids(second.tolmir), tolmirIds);

        // The untouched boxes' lists (and so their indexes) are those of the first loading.
        QCOMPARE(second.sarvona.constData(), first.sarvona.constData());
        QCOMPARE(second.kamrabod.constData(), first.kamrabod.constData());
        const bool tolmirChanged = !change.isEmpty();
        // Equal data pointers mean that both lists share one buffer, so the list was reused and
        // not merely rebuilt with equal content. Reopening counts as a change here although the
        // records are the same.
        QCOMPARE(second.tolmir.constData() == first.tolmir.constData(), !tolmirChanged);
        // At most the one changed box is indexed again, giving a difference of 1 and not 3. The
        // count is taken before the indexFor calls below, so it covers the loading alone.
        QCOMPARE(SearchIndexCache::listsIndexed() - indexedAfterFirst, tolmirChanged ? 1 : 0);
        if (!tolmirChanged)
            QCOMPARE(SearchIndexCache::indexFor(second.tolmir).get(),
                     SearchIndexCache::indexFor(first.tolmir).get());

        // Searching the handed-out lists finds what an index built afresh finds.
        for (const QList<HiveHadith> *list : {&second.sarvona, &second.tolmir, &second.kamrabod})
            QCOMPARE(SearchIndexCache::indexFor(*list)->find(u"olma"),
                     CollectionSearchIndex::build(*list)->find(u"olma"));
    }

    void closedBoxesReadAsEmpty() {
        // After sign-out the boxes are closed until the next start.
        HiveService hive;
        dusar::waitFor(hive.addToBox(HiveService::sarvonaBox, {hadith(1, "x")}, 236));
        // Leaves the boxes closed, so the load that follows has no open box to read. It must still
        // end in a loaded state with three empty lists.
        dusar::waitFor(hive.deleteAllBoxes());
        DownloadedBooksBloc bloc;
        Recorder recorder(bloc);
        bloc.add(LoadDownloadedBooks{});
        QTRY_COMPARE(recorder.kinds(), (QList<int>{kLoading, kLoaded}));
        QCOMPARE(recorder.loaded(), DownloadedBooksLoaded{});
    }
};

DUSAR_TEST_MAIN(TestDownloadedBooksBloc, QCoreApplication)
#include "test_downloaded_books_bloc.moc"
