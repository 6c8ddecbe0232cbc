/*
 * Writes small SQLite volumes and introduction databases, then checks what DbHelperDesktop reads
 * back from them. The helper is called through static functions only, so the volume one slot opens
 * is still open in the next. The slots also share the documents folder and the DUSAR_ASSETS_ROOT
 * variable. Volumes are opened by id from the documents folder, while the introduction and its
 * reviews come from the assets folder. Reads of an open volume fail by throwing, whereas reads of
 * the installed introduction log the error and give an empty list.
 */
#include "support/test_env.h"
#include "support/volume_file.h"

#include "core/wait_for.h"

#include "db/db_helper_desktop.h"
#include "engine/platform_folders.h"

#include <SQLiteCpp/Database.h>

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
// A small volume whose kitaab titles carry the volume id, so tests can tell volumes apart.
void writeVolume(const QString &path, qint64 id, const QString &extraSql = {}) {
    // The connection closes when this function returns, so the file is complete before the helper
    // opens it.
    SQLite::Database db = test_volume::create(path);
    // The second kitaab has NULL in each column but its id and number, to show which columns may
    // be missing.
    db.exec(QString("INSERT INTO kalvora_kitaab VALUES (1, 'ar', 'uz', 'Kitob %1', '<p>x</p>', 1),"
                    "(2, NULL, NULL, NULL, NULL, 2);")
                .arg(id)
                .toStdString());
    db.exec("INSERT INTO kalvora_baab VALUES (10, 1, 'باب 1', 'uz', '1-БОБ. Иймон', '', 1);");
    // The three hadiths cover the links: a full one, one with id_baab 0, and one whose id_kitaab
    // is NULL.
    db.exec("INSERT INTO kalvora_hadith VALUES (100, 10, 1, '1', 'ar', 'ar', 'uz'),"
            "(101, 0, 2, '2', 'ar', 'ar', 'uz'), (102, 10, NULL, '3', 'ar', 'ar', 'uz');");
    db.exec("INSERT INTO kalvora_muqaddima VALUES (1, 'СЎЗ БОШИ', '<p>Муқаддима</p>');");
    // Runs after the standard rows are in, so a caller can add a bad row beside good ones or drop
    // and rebuild a table.
    if (!extraSql.isEmpty())
        db.exec(extraSql.toStdString());
}

QString documents() {
    return dusar::engine::PlatformFolders::documents();
}
} // namespace

// Qt Test runs the slots in the order they are declared, and that order counts here: the first
// needs a helper with no volume open, and closeReleasesTheVolume reopens the 236.db that
// opensVolumesByIdInTheDocumentsFolder wrote.
class TestDbHelperDesktop : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void closingBeforeAnyVolumeLogsAndReturns();
    void missingIntroductionDatabaseGivesEmptyLists();
    void opensVolumesByIdInTheDocumentsFolder();
    void missingVolumeFailsAndIsNotCreated();
    void readsTheThreeListsInStoredOrder();
    void badRowsFailTheWholeList_data();
    void badRowsFailTheWholeList();
    void closeReleasesTheVolume();
    void introductionDatabaseIsReadFromTheInstalledAssets();
    void introductionDatabaseWithABadRowGivesAnEmptyList();
    void bookmarkDatabaseIsCreatedOnce();
};

void TestDbHelperDesktop::closingBeforeAnyVolumeLogsAndReturns() {
    // The expected message is announced before the call; Qt Test fails the slot if it never comes.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Error closing the database: .+"));
    dusar::waitFor(DbHelperDesktop::closeDatabase());
    QVERIFY_THROWS_EXCEPTION(std::exception, DbHelperDesktop::getkitab());
}

void TestDbHelperDesktop::missingIntroductionDatabaseGivesEmptyLists() {
    QTemporaryDir empty;
    // The folder goes when this slot ends but the variable keeps naming it, so a later slot that
    // reads the introduction must set its own.
    qputenv("DUSAR_ASSETS_ROOT", QFile::encodeName(empty.path()));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Database error: .+"));
    QVERIFY(dusar::waitFor(DbHelperDesktop::getMuqaddimaAsync()).isEmpty());
    // Each ignoreMessage covers one message, so the second read needs its own.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Database error: .+"));
    QVERIFY(dusar::waitFor(DbHelperDesktop::getTaqriz()).isEmpty());
    // The failed open must not have created the file.
    QVERIFY(!QFile::exists(empty.filePath("assets/kalvora.muqaddima.encrypted.db")));
}

void TestDbHelperDesktop::opensVolumesByIdInTheDocumentsFolder() {
    writeVolume(documents() + "/236.db", 236);
    writeVolume(documents() + "/365.db", 365);
    dusar::waitFor(DbHelperDesktop::openBbById(236));
    QCOMPARE(DbHelperDesktop::getkitab().first().uzTitlePlain, std::optional<QString>("Kitob 236"));
    // Opened without closing 236 first: the title read next shows that the new volume has taken
    // the old one's place.
    dusar::waitFor(DbHelperDesktop::openBbById(365));
    QCOMPARE(DbHelperDesktop::getkitab().first().uzTitlePlain, std::optional<QString>("Kitob 365"));
    // Asked for 236 while 365 is open, so the path must follow from the id given and not from the
    // current volume.
    QCOMPARE(DbHelperDesktop::volumePath(236), documents() + "/236.db");
}

void TestDbHelperDesktop::missingVolumeFailsAndIsNotCreated() {
    // The failure travels through the task and is thrown again by waitFor.
    QVERIFY_THROWS_EXCEPTION(std::exception, dusar::waitFor(DbHelperDesktop::openBbById(999)));
    QVERIFY(!QFile::exists(documents() + "/999.db"));
}

void TestDbHelperDesktop::readsTheThreeListsInStoredOrder() {
    writeVolume(documents() + "/366.db", 366);
    dusar::waitFor(DbHelperDesktop::openBbById(366));

    const auto kitaabs = DbHelperDesktop::getkitab();
    QCOMPARE(kitaabs.size(), 2);
    QCOMPARE(kitaabs[0].id, 1);
    QCOMPARE(kitaabs[0].content, std::optional<QString>("<p>x</p>"));
    // A NULL title reads as no value, not as an empty string.
    QCOMPARE(kitaabs[1].uzTitlePlain, std::nullopt);
    QCOMPARE(kitaabs[1].kitaabNumber, 2);

    const auto baabs = DbHelperDesktop::getSections();
    QCOMPARE(baabs.size(), 1);
    QCOMPARE(baabs[0].idKitaab, 1);
    QCOMPARE(baabs[0].arTitle, std::optional<QString>(u"باب 1"_qs));
    // The reverse of a NULL: an empty string that was stored stays an empty string.
    QCOMPARE(baabs[0].content, QString(""));
    QCOMPARE(baabs[0].baabNumber.toLongLong(), 1);

    const auto hadiths = DbHelperDesktop::getHadisList();
    QCOMPARE(hadiths.size(), 3);
    QCOMPARE(hadiths[0].id, 100);
    // Zero is kept as a plain number, while the NULL id_kitaab of the third row becomes no value.
    QCOMPARE(hadiths[1].idBaab, 0);
    QCOMPARE(hadiths[1].idKitaab, std::optional<qint64>(2));
    QCOMPARE(hadiths[2].idKitaab, std::nullopt);
    QCOMPARE(hadiths[2].toString(),
             QString("HadithModel{id: 102, id_baab: 10, id_kitaab: null, hadis_nr: 3, "
                     "ar_content: ar, ar_content_harakatsiz: ar, uz_content: uz}"));

    // This introduction comes from the open volume, not from the installed assets that
    // getMuqaddimaAsync reads.
    const auto muqaddima = DbHelperDesktop::getBookMuqaddima();
    QCOMPARE(muqaddima.size(), 1);
    QCOMPARE(muqaddima[0].uzTitle, std::optional<QString>(u"СЎЗ БОШИ"_qs));
}

// Each row gives SQL that spoils one table and the number of the list that must then fail. Where
// the table is not rebuilt or dropped, the good rows of writeVolume are still in it, so the list
// must throw rather than skip the bad row.
void TestDbHelperDesktop::badRowsFailTheWholeList_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("list"); // 0 kitaabs, 1 baabs, 2 hadiths, 3 introduction
    QTest::newRow("null hadis_nr")
        << "INSERT INTO kalvora_hadith VALUES (9, 10, 1, NULL, 'a', 'a', 'u');" << 2;
    // Columns without a declared type keep what is stored, so a number stays a number.
    QTest::newRow("integer hadis_nr")
        << "DROP TABLE kalvora_hadith; CREATE TABLE kalvora_hadith (id, id_baab, id_kitaab, "
           "hadis_nr, ar_content, ar_content_harakatsiz, uz_content);"
           "INSERT INTO kalvora_hadith VALUES (9, 10, 1, 7, 'a', 'a', 'u');"
        << 2;
    // SQLite keeps 'x' as text even in an integer column, so the wrong type reaches the reader.
    QTest::newRow("text id_kitaab")
        << "INSERT INTO kalvora_hadith VALUES (9, 10, 'x', '7', 'a', 'a', 'u');" << 2;
    // 9.5 cannot become an integer without loss, so SQLite stores it as a real number.
    QTest::newRow("real id")
        << "INSERT INTO kalvora_hadith VALUES (9.5, 10, 1, '7', 'a', 'a', 'u');" << 2;
    // The content may be empty, as in the standard row, but not NULL.
    QTest::newRow("null baab content")
        << "INSERT INTO kalvora_baab VALUES (11, 1, NULL, NULL, NULL, NULL, 2);" << 1;
    QTest::newRow("null kitaab_number")
        << "INSERT INTO kalvora_kitaab VALUES (3, NULL, NULL, NULL, NULL, NULL);" << 0;
    QTest::newRow("integer kitaab title")
        << "DROP TABLE kalvora_kitaab; CREATE TABLE kalvora_kitaab (id, ar_title, uz_title, "
           "uz_title_plain, content, kitaab_number);"
           "INSERT INTO kalvora_kitaab VALUES (3, 5, NULL, NULL, NULL, 3);"
        << 0;
    QTest::newRow("null introduction content")
        << "INSERT INTO kalvora_muqaddima VALUES (2, 'x', NULL);" << 3;
    // Here the query itself fails, before there is a row to judge.
    QTest::newRow("missing table") << "DROP TABLE kalvora_baab;" << 1;
}

void TestDbHelperDesktop::badRowsFailTheWholeList() {
    QFETCH(QString, sql);
    QFETCH(int, list);
    const QString path = documents() + "/500.db";
    // Every data row uses the same path, and from the second row on the helper still has the
    // earlier 500.db open. A helper that kept its connection for an id already open would read the
    // old data.
    QFile::remove(path);
    writeVolume(path, 500, sql);
    // Opening must succeed despite the bad row: values are judged only when a list is read.
    dusar::waitFor(DbHelperDesktop::openBbById(500));
    switch (list) {
    case 0:
        QVERIFY_THROWS_EXCEPTION(std::exception, DbHelperDesktop::getkitab());
        break;
    case 1:
        QVERIFY_THROWS_EXCEPTION(std::exception, DbHelperDesktop::getSections());
        break;
    case 2:
        QVERIFY_THROWS_EXCEPTION(std::exception, DbHelperDesktop::getHadisList());
        break;
    default:
        QVERIFY_THROWS_EXCEPTION(std::exception, DbHelperDesktop::getBookMuqaddima());
        break;
    }
}

void TestDbHelperDesktop::closeReleasesTheVolume() {
    writeVolume(documents() + "/600.db", 600);
    dusar::waitFor(DbHelperDesktop::openBbById(600));
    // A plain string must match the whole message, unlike the patterns used elsewhere.
    QTest::ignoreMessage(QtDebugMsg, "Database connection closed.");
    dusar::waitFor(DbHelperDesktop::closeDatabase());
    // After closing, a read throws just as it does before any volume was opened.
    QVERIFY_THROWS_EXCEPTION(std::exception, DbHelperDesktop::getkitab());
    QVERIFY(QFile::remove(documents() + "/600.db"));
    // The next reader opens its volume again.
    dusar::waitFor(DbHelperDesktop::openBbById(236));
    // The two kitaabs are those of the 236.db left by an earlier slot, so this slot cannot be run
    // alone.
    QCOMPARE(DbHelperDesktop::getkitab().size(), 2);
}

void TestDbHelperDesktop::introductionDatabaseIsReadFromTheInstalledAssets() {
    QTemporaryDir assets;
    QDir().mkpath(assets.filePath("assets"));
    {
        // The inner block closes this connection before the helper opens the same file.
        SQLite::Database db(
            QFile::encodeName(assets.filePath("assets/kalvora.muqaddima.encrypted.db"))
                .toStdString(),
            SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        // A NULL id and title are allowed in the introduction, and a review may have NULL in all
        // three columns.
        db.exec(
            "CREATE TABLE kalvora_muqaddima (id INTEGER, uz_title TEXT, content TEXT);"
            "INSERT INTO kalvora_muqaddima VALUES (1, 'Бир', '<p>a</p>'), (NULL, NULL, 'b');"
            "CREATE TABLE kalvora_muqaddima_taqriz (ar_title TEXT, uz_title TEXT, content TEXT);"
            "INSERT INTO kalvora_muqaddima_taqriz VALUES ('t', 'Тақриз', '<p>c</p>'),"
            "(NULL, NULL, NULL);");
    }
    qputenv("DUSAR_ASSETS_ROOT", QFile::encodeName(assets.path()));
    // A start from another folder finds it all the same.
    QDir::setCurrent(QDir::tempPath());
    const auto sections = dusar::waitFor(DbHelperDesktop::getMuqaddimaAsync());
    QCOMPARE(sections.size(), 2);
    QCOMPARE(sections[1].uzTitle, std::nullopt);
    QCOMPARE(sections[1].content, QString("b"));
    const auto reviews = dusar::waitFor(DbHelperDesktop::getTaqriz());
    QCOMPARE(reviews.size(), 2);
    QCOMPARE(reviews[0].toString(),
             u"TaqrizModel{ar_title: t, uz_title: Тақриз, content: <p>c</p>}"_qs);
    QCOMPARE(reviews[1].toString(),
             QString("TaqrizModel{ar_title: null, uz_title: null, content: null}"));
}

void TestDbHelperDesktop::introductionDatabaseWithABadRowGivesAnEmptyList() {
    QTemporaryDir assets;
    QDir().mkpath(assets.filePath("assets"));
    {
        SQLite::Database db(
            QFile::encodeName(assets.filePath("assets/kalvora.muqaddima.encrypted.db"))
                .toStdString(),
            SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        // The id 'x' stays text in the INTEGER column. The reviews table is left out, as only the
        // sections are read here.
        db.exec("CREATE TABLE kalvora_muqaddima (id INTEGER, uz_title TEXT, content TEXT);"
                "INSERT INTO kalvora_muqaddima VALUES (1, 'ok', 'a'), ('x', 'bad id', 'b');");
    }
    qputenv("DUSAR_ASSETS_ROOT", QFile::encodeName(assets.path()));
    // The logged error must mention the id, so a failure for some unrelated reason does not pass.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Database error: .*id.*"));
    // The good first row is given up too: one bad row empties the whole list.
    QVERIFY(dusar::waitFor(DbHelperDesktop::getMuqaddimaAsync()).isEmpty());
}

void TestDbHelperDesktop::bookmarkDatabaseIsCreatedOnce() {
    QVERIFY(!DbHelperDesktop::bookmarkDbOpen());
    dusar::waitFor(DbHelperDesktop::openDbs());
    QVERIFY(DbHelperDesktop::bookmarkDbOpen());
    QVERIFY(
        QFile::exists(dusar::engine::PlatformFolders::applicationSupport() + "/bookmark_v1.db"));
    // A second open in the same process is an error of the caller, hence logic_error. For the same
    // reason no earlier slot may call openDbs, or the first check here would fail.
    QVERIFY_THROWS_EXCEPTION(std::logic_error, dusar::waitFor(DbHelperDesktop::openDbs()));
}

DUSAR_TEST_MAIN(TestDbHelperDesktop, QCoreApplication)
#include "test_db_helper_desktop.moc"
