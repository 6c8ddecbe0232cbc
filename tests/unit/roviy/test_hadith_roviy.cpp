// The hadiths of a narrator (HadithRoviyBloc's loaded state), the narrators page's filter by name,
// and dusarkalvora-cli roviy, each over a narrator database and a first collection of our own.
#include "support/cli_process.h"
#include "support/test_env.h"

#include "blocs/roviy/hadith_roviy_bloc.h"
#include "blocs/roviy/roviy_filter.h"
#include "blocs/search/search_index_cache.h"
#include "core/wait_for.h"
#include "db/database_service.h"
#include "db/hive/box_store.h"
#include "db/hive/hive_hadith.h"
#include "db/hive/hive_hadith_adapter.h"
#include "db/hive/hive_service.h"
#include "engine/platform_folders.h"
#include "unit/hive/hive_test_support.h"

#include <SQLiteCpp/Database.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Narrators written in either script, one named in no hadith, one without a name.
const char *kNarrators = R"(
CREATE TABLE roviy (id INTEGER PRIMARY KEY, name TEXT, about TEXT);
INSERT INTO roviy VALUES
  (1, 'Абу Сафо Ноҳирий', 'Водийлик ровий.'),
  (2, 'Halima bint Yunus', 'Ровия.'),
  (3, 'Зубайда бинт Асад', 'Ҳеч бир ҳадисда тилга олинмаган.'),
  (4, NULL, 'Исми сақланмаган.'),
  (5, 'Ҳаммод ибн Рустам', NULL);
)";

// Only the id and the Uzbek text vary. The Arabic fields are the same in each record, so a
// narrator can be told apart by the Uzbek text alone.
HiveHadith record(std::int64_t id, const QString &uz) {
    return HiveHadith(id, 1, 1, QString::number(id), QStringLiteral("حديث"), QStringLiteral("حديث"),
                      uz, 236);
}

// The first collection, in ascending id as the box lists it.
QList<HiveHadith> firstCollection() {
    // Narrator 1 is named in 3 and, in capitals with an ending, in 12. Narrator 2 is named in 8
    // and 15, and 15 also names narrator 5. Hadith 20 has narrator 1's first two words followed by
    // ибн, so it must not be counted as his.
    return {
        record(3, u"<b>3.</b> Ровий Абу Сафо Ноҳирий айтади: намоз."_qs),
        record(8, u"<b>8.</b> Ҳалима бинт Юнус айтади: рўза."_qs),
        record(12, u"<b>12.</b> АБУ САФО НОҲИРИЙДАН эшитилган."_qs),
        record(15, u"<b>15.</b> Ҳаммод ибн Рустам ва Ҳалима бинт Юнус."_qs),
        record(20, u"<b>20.</b> Абу Сафо ибн Ноҳир (бошқа киши)."_qs),
    };
}

QList<qint64> idsOf(const QList<HiveHadith> &hadiths) {
    QList<qint64> ids;
    for (const HiveHadith &hadith : hadiths)
        ids.append(hadith.id);
    return ids;
}

// This must be the very path DatabaseService uses, because the narrators written there are the
// ones the blocs and the program are expected to find.
QString workingCopy() {
    return QDir(dusar::engine::PlatformFolders::applicationSupport())
        .filePath(DatabaseService::kFileName);
}

// Puts the test's own narrators where the service keeps its working copy. The connection is
// released first, since an open one would go on serving the removed file, and the old file is
// removed because CREATE TABLE fails when the table exists. The database is closed on return,
// before anyone reads it.
void writeNarrators() {
    DatabaseService::releaseConnection();
    QFile::remove(workingCopy());
    SQLite::Database db(QFile::encodeName(workingCopy()).toStdString(),
                        SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec(kNarrators);
}

// The box value holds a shared pointer, so the record is copied to the heap and doesn't depend on
// the caller's list.
BoxValue boxed(const HiveHadith &hadith) {
    return BoxValue(std::make_shared<HiveHadith>(hadith));
}

} // namespace

// Two things are written once, in initTestCase, and only read afterwards: the narrator database,
// which the filter, the blocs and the program use, and the box files in _boxes, which only the
// program's runs read. The bloc tests hand in the first collection through a callback instead, so
// they need no box.
class TestHadithRoviy : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void hadithsNaming_data();
    void hadithsNaming();
    void filterByName_data();
    void filterByName();

    void blocLoads_data();
    void blocLoads();
    void blocKeepsItsInitialState();
    void unknownNarratorEndsInError();

    void cliLists();
    void cliHadiths_data();
    void cliHadiths();
    void cliUnknownIdFails();
    void cliBadUse_data();
    void cliBadUse();

private:
    QTemporaryDir _boxes;
    // Stays empty, so the program pointed at it finds no first collection.
    QTemporaryDir _noBoxes;
};

void TestHadithRoviy::initTestCase() {
    // The narrators must be in place before the first use of DatabaseService, which takes an
    // existing working copy as it is.
    writeNarrators();
    QVERIFY(_boxes.isValid() && _noBoxes.isValid());
    // Listens before the store is set up, so a message from opening, writing or closing the boxes
    // would be caught by the last check.
    LogCapture log;
    BoxStore store;
    store.init(_boxes.path());
    // The store needs the adapter before it can write a HiveHadith, so it is registered ahead of
    // the first box.
    store.registerAdapter(std::make_shared<HiveHadithAdapter>());
    const auto sarvona = dusar::waitFor(store.openBox(HiveService::sarvonaBox));
    QList<std::pair<BoxKey, BoxValue>> fill;
    // Stored out of order: the box lists them by id.
    const QList<HiveHadith> records = firstCollection();
    for (auto it = records.rbegin(); it != records.rend(); ++it)
        fill.push_back({BoxKey(quint32(it->id)), boxed(*it)});
    dusar::waitFor(sarvona->putAll(std::move(fill)));
    // A narrator named only in another collection is not found there.
    const auto tolmir = dusar::waitFor(store.openBox(HiveService::tolmirBox));
    dusar::waitFor(tolmir->putAll(
        {{BoxKey(quint32(1021)), boxed(record(1021, u"Зубайда бинт Асад айтади."_qs))}}));
    // The boxes are closed here because the program opens the same files later on its own.
    dusar::waitFor(store.closeAll());
    QCOMPARE(log.lines(), QStringList());
}

void TestHadithRoviy::hadithsNaming_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QList<qint64>>("ids");
    // Hadith 12 writes the name in capitals and adds ДАН, yet it must be found.
    QTest::newRow("Cyrillic name, any case, with a suffix")
        << u"Абу Сафо Ноҳирий"_qs << QList<qint64>{3, 12};
    QTest::newRow("Latin name finds the Cyrillic texts")
        << u"Halima bint Yunus"_qs << QList<qint64>{8, 15};
    QTest::newRow("named in no hadith") << u"Зубайда бинт Асад"_qs << QList<qint64>{};
    // One letter more than the real name. Hadith 3 has a space at that place and hadith 12 has Д,
    // so neither contains it.
    QTest::newRow("the name's words apart are not the name")
        << u"Абу Сафо Ноҳирийи"_qs << QList<qint64>{};
    // Every text contains the empty string, so a plain search would return all five hadiths; no
    // name has to mean no hadiths.
    QTest::newRow("no name") << QString() << QList<qint64>{};
    QTest::newRow("blank name") << u"  "_qs << QList<qint64>{};
}

void TestHadithRoviy::hadithsNaming() {
    QFETCH(QString, name);
    QFETCH(QList<qint64>, ids);
    QCOMPARE(idsOf(HadithRoviyBloc::hadithsNaming(firstCollection(), name)), ids);
    QCOMPARE(HadithRoviyBloc::hadithsNaming({}, name), QList<HiveHadith>());
}

void TestHadithRoviy::filterByName_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QList<qint64>>("ids");
    // Narrator 4 has no name and is still kept, because without a query nothing is filtered.
    QTest::newRow("empty query keeps all") << QString() << QList<qint64>{1, 2, 3, 4, 5};
    QTest::newRow("blank query keeps all") << u" "_qs << QList<qint64>{1, 2, 3, 4, 5};
    QTest::newRow("Latin finds a Cyrillic name") << u"abu safo"_qs << QList<qint64>{1};
    QTest::newRow("Cyrillic finds a Latin name") << u"ҳалима"_qs << QList<qint64>{2};
    QTest::newRow("capitals") << u"HAMMOD"_qs << QList<qint64>{5};
    // Narrator 2 is stored in Latin as bint and narrator 3 in Cyrillic as бинт; one query has to
    // find both, and the next row asks the same in Latin.
    QTest::newRow("a part of several names") << u"бинт"_qs << QList<qint64>{2, 3};
    QTest::newRow("Latin part of both scripts") << u"bint"_qs << QList<qint64>{2, 3};
    QTest::newRow("nothing") << u"kompyuter"_qs << QList<qint64>{};
}

void TestHadithRoviy::filterByName() {
    QFETCH(QString, query);
    QFETCH(QList<qint64>, ids);
    const QList<Roviy> all = dusar::waitFor(DatabaseService().getAllRoviys());
    QCOMPARE(all.size(), 5);
    QList<qint64> kept;
    // The ids are compared as a list, so the filter must also keep the order the database
    // returned.
    for (const Roviy &roviy : RoviyFilter::filtered(all, query)) {
        kept.append(roviy.id);
        // The filter for a list and the test for one narrator must agree on each narrator kept.
        QVERIFY(RoviyFilter::matches(roviy, query));
    }
    QCOMPARE(kept, ids);
}

void TestHadithRoviy::blocLoads_data() {
    QTest::addColumn<qint64>("roviy");
    QTest::addColumn<bool>("indexed");
    QTest::addColumn<bool>("shared");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QList<qint64>>("ids");
    // The five cases run twice, once with a list the search cache already knows and once without.
    // The expected values are the same, since the prepared index may change how the hadiths are
    // found but not which ones.
    for (const bool shared : {false, true}) {
        const char *how = shared ? ", the register's prepared index" : "";
        QTest::addRow("Cyrillic name%s", how)
            << qint64(1) << true << shared << u"Абу Сафо Ноҳирий"_qs << QList<qint64>{3, 12};
        QTest::addRow("Latin name%s", how)
            << qint64(2) << true << shared << u"Halima bint Yunus"_qs << QList<qint64>{8, 15};
        QTest::addRow("named in no hadith%s", how)
            << qint64(3) << true << shared << u"Зубайда бинт Асад"_qs << QList<qint64>{};
        // The narrator exists but his name is NULL. The loaded state carries it as an empty
        // string, with no hadiths, and this is not an error.
        QTest::addRow("without a name%s", how)
            << qint64(4) << true << shared << QString() << QList<qint64>{};
        // The name still arrives from the narrator database; only the flag and the empty list tell
        // that there was nothing to look through.
        QTest::addRow("first collection missing%s", how)
            << qint64(1) << false << shared << u"Абу Сафо Ноҳирий"_qs << QList<qint64>{};
    }
}

void TestHadithRoviy::blocLoads() {
    QFETCH(qint64, roviy);
    QFETCH(bool, indexed);
    QFETCH(bool, shared);
    QFETCH(QString, name);
    QFETCH(QList<qint64>, ids);
    // The register hands out copies of one list, which the cache recognises.
    const QList<HiveHadith> registers = indexed ? firstCollection() : QList<HiveHadith>();
    if (shared)
        SearchIndexCache::prepare(registers);
    // Counted after the preparation above, so that the test's own list isn't taken for one added
    // by the bloc.
    const int indexedBefore = SearchIndexCache::listsIndexed();
    // The callback refers to locals by reference. They are declared before the bloc and therefore
    // outlive it.
    HadithRoviyBloc bloc([&] { return HadithRoviyBloc::FirstCollection{registers, shared}; });
    // Each announced state is copied when its signal arrives, because the bloc itself shows only
    // the latest. The connection is made before the event is added, so the loading state can't be
    // missed.
    QList<HadithRoviyState> seen;
    connect(&bloc, &BlocBase::stateChanged, this, [&] { seen.append(bloc.state()); });
    bloc.add(GetRoviyHadithsByIdEvents{roviy});
    QTRY_COMPARE(seen.size(), 2);
    QVERIFY(std::holds_alternative<HadithRoviyLoading>(seen.at(0)));
    // Points into the list of seen states, so it is valid only as long as nothing more is added to
    // that list.
    const auto *loaded = std::get_if<HadithRoviyLoaded>(&seen.at(1));
    QVERIFY(loaded);
    QCOMPARE(loaded->roviyId, roviy);
    QCOMPARE(loaded->indexed, indexed);
    QCOMPARE(loaded->name, name);
    QCOMPARE(idsOf(loaded->hadiths), ids);
    for (const HiveHadith &hadith : loaded->hadiths)
        QCOMPARE(hadith, firstCollection().at(firstCollection().indexOf(hadith)));
    // Neither way adds a list of its own to the global search's cache.
    QCOMPARE(SearchIndexCache::listsIndexed(), indexedBefore);
}

void TestHadithRoviy::blocKeepsItsInitialState() {
    HadithRoviyBloc bloc([] { return HadithRoviyBloc::FirstCollection{firstCollection(), false}; });
    QVERIFY(std::holds_alternative<HadithRoviyInitial>(bloc.state()));
    // Loaded states of two narrators differ, so the second is announced.
    QVERIFY(!(HadithRoviyState(HadithRoviyLoaded{1, u"a"_qs, true, {}}) ==
              HadithRoviyState(HadithRoviyLoaded{2, u"b"_qs, true, {}})));
}

// Id 77 is not among the five narrators. The loading state comes first all the same, and the error
// then separates an unknown narrator from one without a name, who ends in the loaded state.
void TestHadithRoviy::unknownNarratorEndsInError() {
    HadithRoviyBloc bloc([] { return HadithRoviyBloc::FirstCollection{firstCollection(), false}; });
    QList<HadithRoviyState> seen;
    connect(&bloc, &BlocBase::stateChanged, this, [&] { seen.append(bloc.state()); });
    bloc.add(GetRoviyHadithsByIdEvents{77});
    QTRY_COMPARE(seen.size(), 2);
    QVERIFY(std::holds_alternative<HadithRoviyLoading>(seen.at(0)));
    QVERIFY(std::holds_alternative<HadithRoviyError>(seen.at(1)));
}

void TestHadithRoviy::cliLists() {
    const test_cli::TextRun run = test_cli::runText({u"roviy"_qs, u"--dir"_qs, _boxes.path()});
    QCOMPARE(run.err, QString());
    QCOMPARE(run.code, 0);
    // Each line is the id, a tab and the name. Narrator 4 has no name, so his line ends right
    // after the tab.
    QCOMPARE(run.out, u"1\tАбу Сафо Ноҳирий\n2\tHalima bint Yunus\n3\tЗубайда бинт Асад\n4\t\n"
                      u"5\tҲаммод ибн Рустам\n"_qs);
    // Without --dir the same list.
    QCOMPARE(test_cli::runText({u"roviy"_qs}).out, run.out);
}

// The ids are printed on one line with spaces between them. When there are none the output is
// empty, without even a line break, and the exit code is still 0.
void TestHadithRoviy::cliHadiths_data() {
    QTest::addColumn<bool>("indexed");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("out");
    QTest::newRow("Cyrillic name") << true << u"1"_qs << u"3 12\n"_qs;
    QTest::newRow("Latin name") << true << u"2"_qs << u"8 15\n"_qs;
    QTest::newRow("named in no hadith of the first collection") << true << u"3"_qs << QString();
    QTest::newRow("without a name") << true << u"4"_qs << QString();
    QTest::newRow("first collection missing") << false << u"1"_qs << QString();
}

void TestHadithRoviy::cliHadiths() {
    QFETCH(bool, indexed);
    QFETCH(QString, id);
    QFETCH(QString, out);
    const test_cli::TextRun run = test_cli::runText(
        {u"roviy"_qs, u"--dir"_qs, indexed ? _boxes.path() : _noBoxes.path(), id});
    QCOMPARE(run.err, QString());
    QCOMPARE(run.code, 0);
    QCOMPARE(run.out, out);
}

// An id that is well formed but unknown ends with code 1 and its own message, while arguments of
// the wrong form end with code 2 and the usage line.
void TestHadithRoviy::cliUnknownIdFails() {
    const test_cli::TextRun run =
        test_cli::runText({u"roviy"_qs, u"--dir"_qs, _boxes.path(), u"77"_qs});
    QCOMPARE(run.code, 1);
    QCOMPARE(run.out, QString());
    QCOMPARE(run.err, u"roviy: no narrator with the id 77\n"_qs);
}

// All three rows must give the same usage text, so only the arguments vary.
void TestHadithRoviy::cliBadUse_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("not a number") << QStringList{u"roviy"_qs, u"abu"_qs};
    QTest::newRow("two ids") << QStringList{u"roviy"_qs, u"1"_qs, u"2"_qs};
    QTest::newRow("unknown option") << QStringList{u"roviy"_qs, u"--all"_qs};
}

void TestHadithRoviy::cliBadUse() {
    QFETCH(QStringList, arguments);
    const test_cli::TextRun run = test_cli::runText(arguments);
    QCOMPARE(run.code, 2);
    QCOMPARE(run.out, QString());
    QCOMPARE(run.err, u"roviy: usage: dusarkalvora-cli roviy [--dir DIR] [ID]\n"_qs);
}

DUSAR_TEST_MAIN(TestHadithRoviy, QCoreApplication)
#include "test_hadith_roviy.moc"
