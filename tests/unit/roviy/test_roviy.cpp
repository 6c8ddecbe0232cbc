/*
 * Follows the narrator data from a database row up to the two blocs that announce it.
 * DatabaseService copies the shipped asset to a working copy on first use and shares one open
 * connection between its instances; the tests watch that copy and connection, or put a file of
 * their own in the copy's place. Both outlast a single test, so init clears them before each one.
 * Work that finishes later is awaited with dusar::waitFor, while bloc states are collected from
 * stateChanged and checked in the order they came.
 */
#include "support/test_env.h"

#include "app_root.h"
#include "blocs/downloaded_books_bloc/downloaded_books_bloc.h"
#include "blocs/roviy/hadith_roviy_bloc.h"
#include "blocs/roviy/roviy_bloc.h"
#include "blocs/search/search_index_cache.h"
#include "core/bloc_registry.h"
#include "core/wait_for.h"
#include "data/models/roviy.h"
#include "data/models/select_all.h"
#include "data/models/sql_row.h"
#include "db/database_service.h"
#include "db/hive/box_store.h"
#include "db/hive/hive_service.h"
#include "engine/asset_loader.h"
#include "engine/platform_folders.h"

#include <SQLiteCpp/Database.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

// Lets these types serve as columns of test data. The macro has to stand outside any namespace,
// hence its place before the unnamed one.
Q_DECLARE_METATYPE(Roviy)
Q_DECLARE_METATYPE(SqlValue)

namespace {

// The narrators of the shipped asset (assets/src/roviy.sql).
constexpr int kShippedNarrators = 20;

QString workingCopy() {
    return QDir(dusar::engine::PlatformFolders::applicationSupport())
        .filePath(DatabaseService::kFileName);
}

// A file that can't be opened reads as an empty array, the same as an empty file. It therefore
// can't pass for the asset as long as the asset itself has content.
QByteArray readAll(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QByteArray shippedAsset() {
    return readAll(dusar::engine::AssetLoader::path(DatabaseService::kAssetName));
}

// Every file in the application-support folder other than the working copy (a temporary file
// left behind would show here).
QStringList strayFiles() {
    // Without the Hidden flag a temporary file whose name starts with a dot would be left out of
    // the list.
    QStringList names = QDir(dusar::engine::PlatformFolders::applicationSupport())
                            .entryList(QDir::Files | QDir::Hidden);
    names.removeAll(DatabaseService::kFileName);
    return names;
}

// A narrator database of our own at path, made with sql.
void writeDatabase(const QString &path, const char *sql) {
    // The file must not hold these tables yet, which freshStart sees to. The connection closes on
    // return, so the service later opens a finished file.
    SQLite::Database db(QFile::encodeName(path).toStdString(),
                        SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec(sql);
}

// Starts over as a freshly started program: no connection, no working copy.
void freshStart() {
    // The release comes first: a connection left open would keep answering from the removed file,
    // and no new copy would be made.
    DatabaseService::releaseConnection();
    QFile::remove(workingCopy());
    // leftoverTemporaryFileIsIgnored leaves a partial file on purpose, and other tests expect the
    // folder to hold no strays.
    for (const QString &name : strayFiles())
        QFile::remove(QDir(dusar::engine::PlatformFolders::applicationSupport()).filePath(name));
}

// Holds the process's file-size limit at bytes while it lives: writes past it fail, as when
// the disk fills up or the program is stopped in the middle of a copy.
class FileSizeLimit {
public:
    // Lowers only the soft limit. The hard one stays as it was, so the destructor may raise the
    // soft limit again without special rights. The limit covers the whole process, so the object
    // should live only around the write that has to fail.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &_previous);
        // By default SIGXFSZ ends the process. Once ignored, a write beyond the limit returns an
        // error that the code under test can handle, so this is done before the limit is lowered.
        _previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = _previous;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        // The reverse order of the constructor: the limit is lifted while the signal is still
        // ignored.
        setrlimit(RLIMIT_FSIZE, &_previous);
        std::signal(SIGXFSZ, _previousHandler);
    }

private:
    rlimit _previous{};
    void (*_previousHandler)(int) = nullptr;
};

} // namespace

class TestRoviy : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init before each test function and again before each data row, so no row sees
    // the files or the connection of another.
    void init() { freshStart(); }

    void roviyEquality_data();
    void roviyEquality();
    void roviyFromRows_data();
    void roviyFromRows();
    void printableForm();

    void shippedAssetHoldsNarrators();
    void firstUseCopiesTheAssetByteForByte();
    void secondUseKeepsTheConnectionAndLeavesTheFileAlone();
    void deletedCopyIsMadeAgainAtTheNextStart();
    void existingCopyIsNeverReplaced();
    void interruptedCopyIsNotUsed();
    void leftoverTemporaryFileIsIgnored();
    void missingAssetMakesNoCopy();

    void roviyBlocLoadsTheList();
    void roviyBlocFails_data();
    void roviyBlocFails();
    void hadithRoviyBlocEndsInItsErrorState();
    void machinesAreLongLivedOnesOfTheRoot();
    void rootsHadithMachineLooksThroughTheIndexedFirstCollection();
};

void TestRoviy::roviyEquality_data() {
    QTest::addColumn<Roviy>("a");
    QTest::addColumn<Roviy>("b");
    QTest::addColumn<bool>("equal");
    const Roviy base{7, QString("Абу Сафо"), QString("Ровий")};
    QTest::newRow("same fields") << base << Roviy{7, QString("Абу Сафо"), QString("Ровий")} << true;
    QTest::newRow("both texts null") << Roviy{7, {}, {}} << Roviy{7, {}, {}} << true;
    QTest::newRow("other id") << base << Roviy{8, QString("Абу Сафо"), QString("Ровий")} << false;
    QTest::newRow("other name") << base << Roviy{7, QString("Абу Наср"), QString("Ровий")} << false;
    QTest::newRow("other about") << base << Roviy{7, QString("Абу Сафо"), QString("Устоз")}
                                 << false;
    // A NULL in the database and an empty text are different values, and equality has to keep them
    // apart.
    QTest::newRow("null name against empty")
        << Roviy{7, {}, {}} << Roviy{7, QString(""), {}} << false;
    QTest::newRow("null about against text") << base << Roviy{7, QString("Абу Сафо"), {}} << false;
}

void TestRoviy::roviyEquality() {
    QFETCH(Roviy, a);
    QFETCH(Roviy, b);
    QFETCH(bool, equal);
    QCOMPARE(a == b, equal);
    // Equality must not depend on which side a value stands.
    QCOMPARE(b == a, equal);
}

void TestRoviy::roviyFromRows_data() {
    QTest::addColumn<SqlValue>("id");
    QTest::addColumn<SqlValue>("name");
    QTest::addColumn<bool>("fits");
    QTest::newRow("integer id, text name")
        << SqlValue(std::int64_t(3)) << SqlValue(QString("Ном")) << true;
    QTest::newRow("null name") << SqlValue(std::int64_t(3)) << SqlValue(std::monostate{}) << true;
    QTest::newRow("null id") << SqlValue(std::monostate{}) << SqlValue(QString("Ном")) << false;
    // The id must be stored as an integer. Neither the text "3" nor the real number 3.0 is
    // converted, although both could be read as 3.
    QTest::newRow("text id") << SqlValue(QString("3")) << SqlValue(QString("Ном")) << false;
    QTest::newRow("real id") << SqlValue(3.0) << SqlValue(QString("Ном")) << false;
    QTest::newRow("number as name")
        << SqlValue(std::int64_t(3)) << SqlValue(std::int64_t(4)) << false;
}

void TestRoviy::roviyFromRows() {
    QFETCH(SqlValue, id);
    QFETCH(SqlValue, name);
    QFETCH(bool, fits);
    MapRow row;
    row.set("id", id).set("name", name).set("about", QString("Тавсиф"));
    if (!fits) {
        // A row that doesn't fit is refused with RecordFormatError instead of giving a narrator
        // with default values. The checks after this block apply only to rows that fit.
        QVERIFY_THROWS_EXCEPTION(RecordFormatError, Roviy::fromMap(row));
        return;
    }
    const Roviy roviy = Roviy::fromMap(row);
    QCOMPARE(roviy.id, 3);
    QCOMPARE(roviy.about, std::optional<QString>(QString("Тавсиф")));
    if (std::holds_alternative<QString>(name))
        QCOMPARE(roviy.name, std::optional<QString>(std::get<QString>(name)));
    else
        QVERIFY(!roviy.name);
}

void TestRoviy::printableForm() {
    QCOMPARE((Roviy{12, QString("Зубайда"), QString("Ровия")}).toString(),
             QString("Roviy{id: 12, name: Зубайда, about: Ровия}"));
    // A missing text is printed as the bare word null, not as an empty string.
    QCOMPARE((Roviy{5, {}, {}}).toString(), QString("Roviy{id: 5, name: null, about: null}"));
}

void TestRoviy::shippedAssetHoldsNarrators() {
    // The asset is a narrator database as the program reads it: every row fits Roviy.
    const QString asset = dusar::engine::AssetLoader::path(DatabaseService::kAssetName);
    QVERIFY2(QFileInfo::exists(asset), qPrintable(asset));
    // Opened read-only, so the check can't alter the asset that later tests compare byte for byte.
    SQLite::Database db(QFile::encodeName(asset).toStdString(), SQLite::OPEN_READONLY);
    const QList<Roviy> roviys = selectAll<Roviy>(db, "roviy", Roviy::fromMap);
    QVERIFY(roviys.size() >= 10);
    for (const Roviy &roviy : roviys)
        QVERIFY(roviy.name || roviy.about);
}

void TestRoviy::firstUseCopiesTheAssetByteForByte() {
    // Confirms the fresh start: with a copy already there, the test would prove nothing about the
    // first use.
    QVERIFY(!QFileInfo::exists(workingCopy()));
    DatabaseService service;
    const QList<Roviy> roviys = dusar::waitFor(service.getAllRoviys());
    QCOMPARE(roviys.size(), kShippedNarrators);
    QCOMPARE(roviys.first().id, 1);
    QCOMPARE(roviys.first().name, std::optional<QString>(QString("Абу Сафо Ноҳирий")));
    // Rows come in stored order; a null about stays null.
    QCOMPARE(roviys.at(5).id, 6);
    QVERIFY(!roviys.at(5).about);
    QCOMPARE(roviys.at(11).id, 12);
    QVERIFY(!roviys.at(11).name);

    // Equal bytes also show that opening and reading the copy wrote nothing into it.
    QCOMPARE(readAll(workingCopy()), shippedAsset());
    QCOMPARE(strayFiles(), QStringList());
}

void TestRoviy::secondUseKeepsTheConnectionAndLeavesTheFileAlone() {
    DatabaseService first;
    // Holding the connection keeps the object alive, so an equal address below means the same
    // connection and not a new one at a reused address.
    const auto connection = dusar::waitFor(first.database());
    const QFileInfo before(workingCopy());
    QVERIFY(before.exists());

    // The working copy goes away under the running program: the open connection is still the
    // one every service uses, and no new copy is made.
    QVERIFY(QFile::remove(workingCopy()));
    DatabaseService second;
    QCOMPARE(dusar::waitFor(second.database()).get(), connection.get());
    QCOMPARE(dusar::waitFor(first.database()).get(), connection.get());
    // On Unix an open file stays readable after its name is removed, so the rows are all still
    // there.
    QCOMPARE(dusar::waitFor(second.getAllRoviys()).size(), kShippedNarrators);
    QVERIFY(!QFileInfo::exists(workingCopy()));
}

void TestRoviy::deletedCopyIsMadeAgainAtTheNextStart() {
    DatabaseService service;
    dusar::waitFor(service.database());
    QVERIFY(QFile::remove(workingCopy()));

    // Stands in for the end of the program. Without it the old connection would go on being used
    // and no file would appear.
    DatabaseService::releaseConnection();
    DatabaseService restarted;
    QCOMPARE(dusar::waitFor(restarted.getAllRoviys()).size(), kShippedNarrators);
    QCOMPARE(readAll(workingCopy()), shippedAsset());
}

void TestRoviy::existingCopyIsNeverReplaced() {
    // One narrator with an id beyond the 20 shipped, so the result can't be confused with the
    // asset's rows.
    writeDatabase(workingCopy(), "CREATE TABLE roviy (id INTEGER, name TEXT, about TEXT);"
                                 "INSERT INTO roviy VALUES (40, 'Олдинги нусха', NULL);");
    const QByteArray before = readAll(workingCopy());

    DatabaseService service;
    const QList<Roviy> roviys = dusar::waitFor(service.getAllRoviys());
    QCOMPARE(roviys, (QList<Roviy>{Roviy{40, QString("Олдинги нусха"), {}}}));
    // The file must be left unchanged as well as used.
    QCOMPARE(readAll(workingCopy()), before);
}

void TestRoviy::interruptedCopyIsNotUsed() {
    const QByteArray asset = shippedAsset();
    // The asset has to be larger than the limit set below, or the copy would succeed and nothing
    // would be interrupted.
    QVERIFY(asset.size() > 2048);
    {
        // The copy stops after its first kilobyte.
        FileSizeLimit limit(1024);
        DatabaseService service;
        QVERIFY_THROWS_EXCEPTION(std::exception, dusar::waitFor(service.database()));
    }
    // The failed copy must leave neither a partial file under the final name, which the next start
    // would take for a good one, nor a temporary file.
    QVERIFY(!QFileInfo::exists(workingCopy()));
    QCOMPARE(strayFiles(), QStringList());

    // The next start copies the whole asset.
    DatabaseService::releaseConnection();
    DatabaseService restarted;
    QCOMPARE(dusar::waitFor(restarted.getAllRoviys()).size(), kShippedNarrators);
    QCOMPARE(readAll(workingCopy()), asset);
}

void TestRoviy::leftoverTemporaryFileIsIgnored() {
    // What a copy stopped by a crash leaves: a partial file under a temporary name.
    const QString partial = workingCopy() + ".a1B2c3";
    {
        // The inner block closes the file, so its 1000 bytes are written out before the service
        // starts.
        QFile file(partial);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(shippedAsset().left(1000));
    }
    DatabaseService service;
    // The full list shows that the narrators come from a new copy and not from the partial file.
    QCOMPARE(dusar::waitFor(service.getAllRoviys()).size(), kShippedNarrators);
    QCOMPARE(readAll(workingCopy()), shippedAsset());
}

void TestRoviy::missingAssetMakesNoCopy() {
    QTemporaryDir emptyAssets;
    // The variable belongs to the whole process, so its value is kept and put back for the rest of
    // the tests.
    const QByteArray previous = qgetenv("DUSAR_ASSETS_ROOT");
    qputenv("DUSAR_ASSETS_ROOT", QFile::encodeName(emptyAssets.path()));
    DatabaseService service;
    QVERIFY_THROWS_EXCEPTION(std::exception, dusar::waitFor(service.getAllRoviys()));
    qputenv("DUSAR_ASSETS_ROOT", previous);
    // No empty database stands in for the narrators for ever after.
    QVERIFY(!QFileInfo::exists(workingCopy()));
    // The same service object succeeds once the asset can be found again, so a failed attempt must
    // not be remembered.
    QCOMPARE(dusar::waitFor(service.getAllRoviys()).size(), kShippedNarrators);
}

void TestRoviy::roviyBlocLoadsTheList() {
    RoviyBloc bloc;
    QVERIFY(std::holds_alternative<RoviyInitial>(bloc.state()));
    QList<RoviyState> seen;
    connect(&bloc, &BlocBase::stateChanged, this, [&] { seen.append(bloc.state()); });
    bloc.add(GetAllRoviysEvent{});
    // Waits by running the event loop until both states have arrived, first loading and then the
    // result.
    QTRY_COMPARE(seen.size(), 2);
    QVERIFY(std::holds_alternative<RoviyLoading>(seen.at(0)));
    const auto *loaded = std::get_if<RoviyLoaded>(&seen.at(1));
    QVERIFY(loaded);
    DatabaseService service;
    QCOMPARE(loaded->roviys, dusar::waitFor(service.getAllRoviys()));
    QCOMPARE(loaded->roviys.size(), kShippedNarrators);
}

void TestRoviy::roviyBlocFails_data() {
    QTest::addColumn<QString>("sql");
    QTest::newRow("no roviy table") << "CREATE TABLE other (id INTEGER);";
    // The first row is good and only the second has no id. One bad row has to fail the whole list;
    // the bloc may not show the rows that could be read.
    QTest::newRow("null id") << "CREATE TABLE roviy (id INTEGER, name TEXT, about TEXT);"
                                "INSERT INTO roviy VALUES (1, 'Бир', NULL), (NULL, 'Икки', NULL);";
    // The id column is declared without a type, so SQLite keeps the text as it was given.
    QTest::newRow("text id") << "CREATE TABLE roviy (id, name TEXT, about TEXT);"
                                "INSERT INTO roviy VALUES ('бир', 'Бир', NULL);";
    QTest::newRow("not a database") << "";
}

void TestRoviy::roviyBlocFails() {
    QFETCH(QString, sql);
    // An empty statement marks the row whose file is no database. It gets 4096 bytes of x, which
    // lack the header SQLite looks for.
    if (sql.isEmpty()) {
        QFile file(workingCopy());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    } else {
        writeDatabase(workingCopy(), sql.toUtf8().constData());
    }
    RoviyBloc bloc;
    QList<RoviyState> seen;
    connect(&bloc, &BlocBase::stateChanged, this, [&] { seen.append(bloc.state()); });
    bloc.add(GetAllRoviysEvent{});
    QTRY_COMPARE(seen.size(), 2);
    QVERIFY(std::holds_alternative<RoviyLoading>(seen.at(0)));
    QVERIFY(std::holds_alternative<RoviyError>(seen.at(1)));
}

void TestRoviy::hadithRoviyBlocEndsInItsErrorState() {
    // Made without a callback, unlike the blocs in test_hadith_roviy.cpp. The ids asked for lie
    // beyond the 20 shipped narrators, so the request ends in an error.
    HadithRoviyBloc bloc;
    QVERIFY(std::holds_alternative<HadithRoviyInitial>(bloc.state()));
    QList<HadithRoviyState> seen;
    connect(&bloc, &BlocBase::stateChanged, this, [&] { seen.append(bloc.state()); });
    // Narrators the database does not hold (the loaded state is test_hadith_roviy's).
    bloc.add(GetRoviyHadithsByIdEvents{901});
    QTRY_COMPARE(seen.size(), 2);
    QVERIFY(std::holds_alternative<HadithRoviyLoading>(seen.at(0)));
    QVERIFY(std::holds_alternative<HadithRoviyError>(seen.at(1)));
    // Another narrator: loading again (a new state), then the error again.
    bloc.add(GetRoviyHadithsByIdEvents{902});
    // Two more states after the first two show that an error doesn't stop the bloc from taking
    // another event.
    QTRY_COMPARE(seen.size(), 4);
    QVERIFY(std::holds_alternative<HadithRoviyLoading>(seen.at(2)));
    QVERIFY(std::holds_alternative<HadithRoviyError>(bloc.state()));
    // States of one kind are equal whatever the event carried.
    QVERIFY(HadithRoviyState(HadithRoviyError{}) == HadithRoviyState(HadithRoviyError{}));
    QVERIFY(!(HadithRoviyState(HadithRoviyError{}) == HadithRoviyState(HadithRoviyLoading{})));
}

void TestRoviy::machinesAreLongLivedOnesOfTheRoot() {
    BlocRegistry registry;
    provideLongLivedBlocs(registry);
    // Providing the blocs only registers how to make them. The first get makes one, later calls
    // return the same pointer, and asking for one doesn't make the other.
    QVERIFY(!registry.created<RoviyBloc>());
    QVERIFY(!registry.created<HadithRoviyBloc>());
    RoviyBloc *roviys = registry.get<RoviyBloc>();
    QVERIFY(roviys);
    QCOMPARE(registry.get<RoviyBloc>(), roviys);
    QVERIFY(!registry.created<HadithRoviyBloc>());
    HadithRoviyBloc *hadiths = registry.get<HadithRoviyBloc>();
    QVERIFY(hadiths);
    QCOMPARE(registry.get<HadithRoviyBloc>(), hadiths);
    // Nothing is read until an event asks for it.
    QVERIFY(!QFileInfo::exists(workingCopy()));
}

void TestRoviy::rootsHadithMachineLooksThroughTheIndexedFirstCollection() {
    // The first collection in the search index, naming the shipped asset's first narrator in two
    // hadiths; the second collection names him too, and is not looked through.
    dusar::waitFor(HiveService::init());
    auto hadith = [](std::int64_t id, const char *uz) {
        return HadithModel{
            id, 1, 1, QString::number(id), u"حديث"_qs, u"حديث"_qs, QString::fromUtf8(uz)};
    };
    HiveService hive;
    // Added as 40, 41, 7 but expected as 7 and 40: the result is in order of id, and 41 names
    // someone else. Hadith 7 has the name in capitals with an ending.
    dusar::waitFor(
        hive.addToBox(HiveService::sarvonaBox,
                      {hadith(40, "Абу Сафо Ноҳирий айтади."), hadith(41, "Бошқа ровий."),
                       hadith(7, "АБУ САФО НОҲИРИЙДАН эшитилган.")},
                      236));
    dusar::waitFor(hive.addToBox(HiveService::tolmirBox, {hadith(9, "Абу Сафо Ноҳирий.")}, 365));

    BlocRegistry registry;
    provideLongLivedBlocs(registry);
    auto *books = registry.get<DownloadedBooksBloc>();
    // The request goes out only after the books are loaded, since the answer is expected to come
    // from a first collection that is already indexed.
    QTRY_VERIFY(std::holds_alternative<DownloadedBooksLoaded>(books->state()));
    HadithRoviyBloc *hadiths = registry.get<HadithRoviyBloc>();
    QList<HadithRoviyState> seen;
    connect(hadiths, &BlocBase::stateChanged, this, [&] { seen.append(hadiths->state()); });
    // Narrator 1 comes from the shipped asset, so this request also makes the working copy.
    hadiths->add(GetRoviyHadithsByIdEvents{1});
    QTRY_COMPARE(seen.size(), 2);
    const auto *loaded = std::get_if<HadithRoviyLoaded>(&seen.at(1));
    QVERIFY(loaded);
    QVERIFY(loaded->indexed);
    QList<qint64> ids;
    for (const HiveHadith &found : loaded->hadiths) {
        ids.append(found.id);
        // Both boxes hold the name, but the second was filled with 365, so a hit from there would
        // fail here as well as by its id 9.
        QCOMPARE(found.bookId, 236);
    }
    QCOMPARE(ids, (QList<qint64>{7, 40}));

    // The boxes and the search cache belong to the process and freshStart doesn't touch them, so
    // they are emptied here.
    for (const QString &box : {HiveService::sarvonaBox, HiveService::tolmirBox})
        dusar::waitFor(hive.deleteBox(box));
    dusar::waitFor(BoxStore::instance().closeAll());
    SearchIndexCache::clear();
}

DUSAR_TEST_MAIN(TestRoviy, QApplication)
#include "test_roviy.moc"
