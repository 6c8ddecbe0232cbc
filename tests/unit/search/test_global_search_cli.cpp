/*
 * Runs the command-line search as a child process and compares its exit code, standard output and
 * standard error with fixed expectations. The box files are written in this process with the store
 * and adapter classes, then closed, and the child reads them from disk. The boxes in the shared
 * folder are written once, before the tests, and the tests that search there expect them
 * unchanged. The default-folder test fills the documents folder of the isolated home instead, and
 * the bad-use rows need no boxes.
 */
#include "support/child_process.h"
#include "support/test_env.h"

#include "core/wait_for.h"
#include "db/hive/box_store.h"
#include "db/hive/hive_hadith.h"
#include "db/hive/hive_hadith_adapter.h"
#include "db/hive/hive_service.h"
#include "engine/platform_folders.h"
#include "unit/hive/hive_test_support.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// dusarkalvora-cli search: the global search over the box files of a folder, run as a program.
class TestGlobalSearchCli : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void answers_data();
    void answers();
    void defaultFolderIsTheDocumentsFolder();
    void filesAreLeftAsTheyAre();
    void badUse_data();
    void badUse();

private:
    QTemporaryDir _folder;
};

namespace {

QString cli() {
    return qEnvironmentVariable("DUSAR_BIN_DIR") + QStringLiteral("/dusarkalvora-cli");
}

// The defaults stand for a child that gave no usable result: -1 matches neither 0 nor 2, the two
// codes the tests expect.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

Run run(const QStringList &arguments) {
    QProcess process;
    test_process::start(process, cli(), arguments);
    // A timeout after 60 seconds and a crash both return the default Run, because the exit code
    // has no meaning without a normal exit.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// The id doubles as the printed number. A row that gives no Arabic text gets the same default word
// in both Arabic fields, which the "Arabic in every text" row relies on.
BoxValue hadith(std::int64_t id, const QString &uz, std::int64_t bookId,
                const QString &ar = QStringLiteral("حديث"),
                const QString &arPlain = QStringLiteral("حديث")) {
    return BoxValue(
        std::make_shared<HiveHadith>(id, 1, 1, QString::number(id), ar, arPlain, uz, bookId));
}

// Fills the boxes of folder; the kamrabod box is left without a file.
void writeBoxes(const QString &folder) {
    // Created before the store, so that messages from opening and filling the boxes are captured
    // too.
    LogCapture log;
    BoxStore store;
    store.init(folder);
    store.registerAdapter(std::make_shared<HiveHadithAdapter>());
    const auto sarvona = dusar::waitFor(store.openBox(HiveService::sarvonaBox));
    // Stored out of order: listed by id.
    dusar::waitFor(
        sarvona->putAll({{BoxKey(quint32(30)), hadith(30, u"Намоз вақти келди."_qs, 236)},
                         {BoxKey(quint32(4)), hadith(4, u"НАМОЗ ҳақида дедилар."_qs, 236)},
                         {BoxKey(quint32(9)), hadith(9, u"Рўза ва закот."_qs, 236,
                                                     u"الصَّوْمُ وَالصَّلَاةُ"_qs, u"الصوم والصلاة"_qs)}}));
    const auto tolmir = dusar::waitFor(store.openBox(HiveService::tolmirBox));
    dusar::waitFor(tolmir->putAll(
        {{BoxKey(quint32(1021)), hadith(1021, u"Ким намоз ўқиса."_qs, 365)},
         {BoxKey(quint32(1022)), hadith(1022, u"Эрта турди."_qs, 365, u"الصلاة عماد الدين"_qs,
                                        u"الصلاة عماد الدين"_qs)}}));
    // Closed before the log is compared and before a child process reads the files.
    dusar::waitFor(store.closeAll());
    // Fresh boxes: opened without recovery, filled without failure.
    QCOMPARE(log.lines(), QStringList());
}

} // namespace

void TestGlobalSearchCli::initTestCase() {
    // A failure in initTestCase skips the other tests, so a missing program is reported once and
    // not by each row.
    QVERIFY(QFile::exists(cli()));
    QVERIFY(_folder.isValid());
    writeBoxes(_folder.path());
}

void TestGlobalSearchCli::answers_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("expected");
    // The Latin query finds намоз in 30 and 1021 and the capitals НАМОЗ in 4. The kamrabod line is
    // expected although that box has no file.
    QTest::newRow("Latin") << u"namoz"_qs << u"sarvona: 4 30\ntolmir: 1021\nkamrabod:\n"_qs;
    QTest::newRow("Cyrillic capitals")
        << u"НАМОЗ"_qs << u"sarvona: 4 30\ntolmir: 1021\nkamrabod:\n"_qs;
    QTest::newRow("e reaches е") << u"keldi"_qs << u"sarvona: 30\ntolmir:\nkamrabod:\n"_qs;
    QTest::newRow("е reaches э") << u"ерта"_qs << u"sarvona:\ntolmir: 1022\nkamrabod:\n"_qs;
    // All five Uzbek texts end in a full stop, so this row lists all the stored ids in ascending
    // order.
    QTest::newRow("full stop") << u"."_qs << u"sarvona: 4 9 30\ntolmir: 1021 1022\nkamrabod:\n"_qs;
    QTest::newRow("nothing") << u"kompyuter"_qs << u"sarvona:\ntolmir:\nkamrabod:\n"_qs;
    // An empty query finds nothing, and is still a valid call with exit code 0.
    QTest::newRow("empty query") << QString() << u"sarvona:\ntolmir:\nkamrabod:\n"_qs;
    // In 9 the word follows a joined و, so the match may begin inside a word.
    QTest::newRow("Arabic without vowel signs")
        << u"الصلاة"_qs << u"sarvona: 9\ntolmir: 1022\nkamrabod:\n"_qs;
    // Both Arabic fields of 1022 lack vowel signs, so the signs of the query must not count.
    QTest::newRow("Arabic with vowel signs")
        << u"الصَّلَاةُ"_qs << u"sarvona: 9\ntolmir: 1022\nkamrabod:\n"_qs;
    QTest::newRow("Arabic in every text")
        << u"حديث"_qs << u"sarvona: 4 30\ntolmir: 1021\nkamrabod:\n"_qs;
    // Both words must be found: 1022 has the Arabic word but not Рўза, so 9 alone is left.
    QTest::newRow("Arabic and Uzbek")
        << u"الصلاة ro'za"_qs << u"sarvona: 9\ntolmir:\nkamrabod:\n"_qs;
}

void TestGlobalSearchCli::answers() {
    QFETCH(QString, query);
    QFETCH(QString, expected);
    const Run result = run({u"search"_qs, u"--dir"_qs, _folder.path(), query});
    QCOMPARE(result.err, QString());
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out, expected);
}

void TestGlobalSearchCli::defaultFolderIsTheDocumentsFolder() {
    // The child inherits the isolated HOME: its documents folder holds no boxes yet.
    Run result = run({u"search"_qs, u"namoz"_qs});
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out, u"sarvona:\ntolmir:\nkamrabod:\n"_qs);
    // Filled after the first run, so the ids in the second answer must come from this folder:
    // neither run passes --dir.
    writeBoxes(dusar::engine::PlatformFolders::documents());
    result = run({u"search"_qs, u"namoz"_qs});
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out, u"sarvona: 4 30\ntolmir: 1021\nkamrabod:\n"_qs);
}

void TestGlobalSearchCli::filesAreLeftAsTheyAre() {
    // Read-only: no box file made for the missing box, no lock file, no file changed.
    const QDir folder(_folder.path());
    const QStringList before = folder.entryList(QDir::Files, QDir::Name);
    // Read inside a lambda so that the file is closed again before the child runs. A failed open
    // gives an empty array, which the next check rejects.
    const QByteArray sarvona = [&] {
        QFile file(folder.filePath(u"sarvonabox.hive"_qs));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    QVERIFY(!sarvona.isEmpty());
    QCOMPARE(run({u"search"_qs, u"--dir"_qs, _folder.path(), u"namoz"_qs}).exitCode, 0);
    QCOMPARE(folder.entryList(QDir::Files, QDir::Name), before);
    QFile file(folder.filePath(u"sarvonabox.hive"_qs));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), sarvona);
}

// Each row breaks the command line in one way and expects 2, while a valid search without hits
// exits with 0.
void TestGlobalSearchCli::badUse_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("no query") << QStringList{u"search"_qs} << 2;
    QTest::newRow("two queries") << QStringList{u"search"_qs, u"a"_qs, u"b"_qs} << 2;
    QTest::newRow("dir without value") << QStringList{u"search"_qs, u"--dir"_qs} << 2;
    QTest::newRow("unknown option")
        << QStringList{u"search"_qs, u"--box"_qs, u"x"_qs, u"a"_qs} << 2;
}

void TestGlobalSearchCli::badUse() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    const Run result = run(arguments);
    QCOMPARE(result.exitCode, exitCode);
    // The usage text belongs on standard error; standard output stays empty, so a caller cannot
    // take it for an answer.
    QCOMPARE(result.out, QString());
    QVERIFY(result.err.contains(u"usage: dusarkalvora-cli search"_qs));
}

DUSAR_TEST_MAIN(TestGlobalSearchCli, QCoreApplication)
#include "test_global_search_cli.moc"
