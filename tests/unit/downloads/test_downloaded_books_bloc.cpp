// DownloadedBooksBloc over the three search index boxes in the documents folder.
#include "support/test_env.h"

#include "blocs/downloaded_books_bloc/downloaded_books_bloc.h"
#include "core/wait_for.h"
#include "data/models/hadith_model.h"
#include "db/hive/box_store.h"
#include "db/hive/hive_service.h"

#include <QTest>

namespace {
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

QList<qint64> ids(const QList<HiveHadith> &hadiths) {
    QList<qint64> list;
    for (const HiveHadith &h : hadiths)
        list << h.id;
    return list;
}

QList<qint64> bookIds(const QList<HiveHadith> &hadiths) {
    QList<qint64> list;
    for (const HiveHadith &h : hadiths)
        if (!list.contains(h.bookId))
            list << h.bookId;
    return list;
}

// Every state the machine emits, by alternative index.
struct Recorder {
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
    const DownloadedBooksLoaded &loaded() const {
        return std::get<DownloadedBooksLoaded>(states.last());
    }
    QList<DownloadedBooksState> states;
};

constexpr int kLoading = 1;
constexpr int kLoaded = 2;
} // namespace

class TestDownloadedBooksBloc : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { dusar::waitFor(HiveService::init()); }
    void cleanup() {
        HiveService hive;
        for (const QString &box :
             {HiveService::sarvonaBox, HiveService::tolmirBox, HiveService::kamrabodBox})
            if (BoxStore::instance().isBoxOpen(box))
                dusar::waitFor(hive.deleteBox(box));
        dusar::waitFor(BoxStore::instance().closeAll());
    }

    void startsInitialAndLoadsEmptyBoxes() {
        DownloadedBooksBloc bloc;
        QVERIFY(std::holds_alternative<DownloadedBooksInitial>(bloc.state()));
        Recorder recorder(bloc);
        bloc.add(LoadDownloadedBooks{});
        QTRY_COMPARE(recorder.kinds(), (QList<int>{kLoading, kLoaded}));
        QCOMPARE(recorder.loaded(), DownloadedBooksLoaded{});
    }

    void listsFollowTheBoxesInTheirOrder() {
        HiveService hive;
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
        if (!added)
            dusar::waitFor(
                hive.addToBox(HiveService::tolmirBox, {hadith(3, "x"), hadith(4, "y")}, 365));
        DownloadedBooksBloc bloc;
        Recorder recorder(bloc);
        bloc.add(LoadDownloadedBooks{});
        QTRY_COMPARE(recorder.kinds(), (QList<int>{kLoading, kLoaded}));
        QCOMPARE(recorder.loaded().tolmir.size(), added ? 0 : 2);

        if (added) {
            dusar::waitFor(
                hive.addToBox(HiveService::tolmirBox, {hadith(3, "x"), hadith(4, "y")}, 365));
            bloc.add(BookAddedToHive{});
        } else {
            dusar::waitFor(hive.deleteBox(HiveService::tolmirBox));
            bloc.add(BookRemovedFromHive{});
        }
        QTRY_COMPARE(recorder.kinds(), (QList<int>{kLoading, kLoaded, kLoading, kLoaded}));
        QCOMPARE(ids(recorder.loaded().tolmir), added ? (QList<qint64>{3, 4}) : QList<qint64>{});
        QVERIFY(recorder.loaded().sarvona.isEmpty());
        QVERIFY(recorder.loaded().kamrabod.isEmpty());
    }

    void closedBoxesReadAsEmpty() {
        // After sign-out the boxes are closed until the next start.
        HiveService hive;
        dusar::waitFor(hive.addToBox(HiveService::sarvonaBox, {hadith(1, "x")}, 236));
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
