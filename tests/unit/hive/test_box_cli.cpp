// dusarkalvora-cli box dump and box load, run as separate processes.
#include "support/cli_process.h"
#include "support/test_env.h"
#include "support/volume_file.h"

#include "core/wait_for.h"
#include "db/hive/box_store.h"
#include "db/hive/hive_hadith_adapter.h"
#include "hive_test_support.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {
using test_cli::Run;

// Each call starts the tool afresh and waits for its exit code, stdout and stderr, so what passes
// from one call to the next is what lies on disk.
Run cli(const QStringList &arguments) {
    return test_cli::run(arguments);
}

// One row of kalvora_hadith in column order, used both to fill the volume and as the expected
// content of a dumped entry. An empty idKitaab becomes NULL in the table and must come out as null
// in the JSON.
struct Row {
    qint64 id;
    qint64 idBaab;
    std::optional<qint64> idKitaab;
    QString hadisNr, ar, arPlain, uz;
};

// Rows in table order; id 9 comes twice, the second one is what the box keeps.
const QList<Row> kRows{
    {9, 1, std::nullopt, "9", "عن أبي هريرة", "عن ابي هريرة", "Намоз \"вақти\"\n\\ кирди"},
    {7, 1, 3, "7", "قال", "قال", "Деди"},
    {12, 2, 3, "12", "<p>متن</p>", "متن", "Ўн икки\tтаб"},
    {9, 2, 4, "9-a", "حدثنا", "حدثنا", "Иккинчи тўққиз"},
};

// Creates a volume at path and fills it with kRows in list order, which decides which of the two
// rows with id 9 is read last. With withHadithTable false the file is still a proper SQLite
// database, just without the table that a load reads.
void writeVolume(const QString &path, bool withHadithTable = true) {
    SQLite::Database db = test_volume::create(path);
    if (!withHadithTable) {
        db.exec("DROP TABLE kalvora_hadith");
        return;
    }
    SQLite::Statement insert(db, "INSERT INTO kalvora_hadith VALUES (?, ?, ?, ?, ?, ?, ?)");
    for (const Row &row : kRows) {
        insert.bind(1, std::int64_t(row.id));
        insert.bind(2, std::int64_t(row.idBaab));
        // reset() keeps the bound values, so a row without a kitaab has to bind NULL itself.
        // Otherwise it would take over the number of the row before.
        if (row.idKitaab)
            insert.bind(3, std::int64_t(*row.idKitaab));
        else
            insert.bind(3);
        insert.bind(4, row.hadisNr.toStdString());
        insert.bind(5, row.ar.toStdString());
        insert.bind(6, row.arPlain.toStdString());
        insert.bind(7, row.uz.toStdString());
        insert.exec();
        // SQLite accepts new bindings only on a statement that has been reset, so this must come
        // before the next row.
        insert.reset();
    }
}

// A new QFileInfo for each call, since one object may go on reporting the size it has cached. A
// missing file gives 0 as well.
qint64 fileSize(const QString &path) {
    return QFileInfo(path).size();
}
} // namespace

// Each test loads the volume made by init() through the tool, then checks exit code, output and
// the files left in the folder. Two tests also open the box with BoxStore in this process, to see
// how the tool behaves beside an open box.
class TestBoxCli : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void loadThenDump();
    void loadMakesAMissingFolder();
    void dumpChangesNothing();
    void loadIsRefusedWhileTheBoxIsLocked();
    void loadIntoAFilledBoxLeavesIt();
    void loadOfABrokenVolumeFails();
    void usageErrors_data();
    void usageErrors();
    void aBoxThatIsNoRegularFileIsRefused_data();
    void aBoxThatIsNoRegularFileIsRefused();

private:
    QString load(const QString &boxName = QStringLiteral("tolmirBox"));
    QString _volume;
    std::unique_ptr<QTemporaryDir> _dir;
};

// Qt Test runs this before each test function and each of its data rows. Replacing the old
// QTemporaryDir deletes its folder, so no box or lock file survives into the next case.
void TestBoxCli::init() {
    _dir = std::make_unique<QTemporaryDir>();
    _volume = _dir->filePath("365.db");
    writeVolume(_volume);
}

// Loads the volume as book 365 and returns what the tool printed, or an empty string if it failed.
// Callers check only that text, so the tool's error output is logged here.
QString TestBoxCli::load(const QString &boxName) {
    const Run run = cli({"box", "load", "--volume", _volume, "--box", boxName, "--book-id", "365",
                         "--dir", _dir->path()});
    if (run.code != 0)
        qWarning() << run.err;
    return run.code == 0 ? QString::fromUtf8(run.out) : QString();
}

void TestBoxCli::loadThenDump() {
    QVERIFY(load().startsWith("loaded 3 hadiths into tolmirBox"));
    const QString box = _dir->filePath("tolmirbox.hive");
    QVERIFY(QFile::exists(box));
    QVERIFY(!QFile::exists(_dir->filePath("tolmirbox.lock")));

    const Run run = cli({"box", "dump", box});
    QCOMPARE(run.code, 0);
    QVERIFY(run.err.isEmpty());
    const QStringList lines = QString::fromUtf8(run.out).split('\n', Qt::SkipEmptyParts);
    // Three entries and the closing summary. A line break left unescaped in an entry would raise
    // this count.
    QCOMPARE(lines.size(), 4);
    // Four rows give three entries because id 9 comes twice, and superseded is still 0. Both sizes
    // use %1, so the valid part must reach to the very end of the file.
    QCOMPARE(
        lines.last(),
        QStringLiteral("# entries=3 superseded=0 valid_bytes=%1 file_bytes=%1").arg(fileSize(box)));

    // Ascending keys; the second hadith 9 replaced the first.
    const QList<Row> expected{kRows[1], kRows[3], kRows[2]};
    // The order of fields has to be checked on the raw line, because a parsed QJsonObject sorts
    // its keys and no longer shows how they were written.
    const QRegularExpression fieldOrder(
        "^\\{\"key\":\\d+,\"id\":\\d+,\"idBaab\":\\d+,\"idKitaab\":(\\d+|null),\"hadisNr\":\".*\","
        "\"arContent\":\".*\",\"arContentHarakatsiz\":\".*\",\"uzContent\":\".*\","
        "\"bookId\":\\d+\\}$");
    for (int i = 0; i < 3; ++i) {
        QVERIFY2(fieldOrder.match(lines[i]).hasMatch(), qPrintable(lines[i]));
        QJsonParseError error{};
        const QJsonObject entry = QJsonDocument::fromJson(lines[i].toUtf8(), &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        const Row &row = expected[i];
        QCOMPARE(entry["key"].toInteger(), row.id);
        QCOMPARE(entry["id"].toInteger(), row.id);
        QCOMPARE(entry["idBaab"].toInteger(), row.idBaab);
        if (row.idKitaab)
            QCOMPARE(entry["idKitaab"].toInteger(), *row.idKitaab);
        else
            QVERIFY(entry["idKitaab"].isNull());
        QCOMPARE(entry["hadisNr"].toString(), row.hadisNr);
        // For hadith 12 this is the text with its <p> tags, while the field after it holds the
        // plain form. Both must arrive as they stood in the table.
        QCOMPARE(entry["arContent"].toString(), row.ar);
        QCOMPARE(entry["arContentHarakatsiz"].toString(), row.arPlain);
        QCOMPARE(entry["uzContent"].toString(), row.uz);
        QCOMPARE(entry["bookId"].toInteger(), 365);
    }
}

// A dump only reads: it reports the damaged tail but leaves bytes, modification time and folder as
// they were. Opening the same box through BoxStore does cut the tail off, which the second half
// relies on.
void TestBoxCli::dumpChangesNothing() {
    QVERIFY(!load().isEmpty());
    const QString box = _dir->filePath("tolmirbox.hive");
    const qint64 valid = fileSize(box);
    {
        QFile file(box);
        QVERIFY(file.open(QIODevice::Append));
        // The length field claims 16 bytes, but only 11 are there with the field included. The
        // size is passed because the literal contains zero bytes, at which a plain string would
        // end.
        file.write("\x10\x00\x00\x00garbage", 11);
    }
    const QByteArray damaged = readAll(box);
    const QDateTime modified = QFileInfo(box).lastModified();

    Run run = cli({"box", "dump", box});
    QCOMPARE(run.code, 0);
    QVERIFY(
        run.out.endsWith(QStringLiteral("# entries=3 superseded=0 valid_bytes=%1 file_bytes=%2\n")
                             .arg(valid)
                             .arg(valid + 11)
                             .toUtf8()));
    QVERIFY(run.err.contains("damaged at offset"));
    QCOMPARE(readAll(box), damaged);
    QCOMPARE(QFileInfo(box).lastModified(), modified);
    // The full list of names also shows that the dump leaves no lock file behind.
    QCOMPARE(QDir(_dir->path()).entryList(QDir::Files),
             QStringList({"365.db", "tolmirbox.hive", "tolmirbox.hive.source"}));

    // The box is open (and locked) here; reading it from outside still works.
    BoxStore store;
    store.init(_dir->path());
    store.registerAdapter(std::make_shared<HiveHadithAdapter>());
    LogCapture log;
    const auto open = dusar::waitFor(store.openBox("tolmirBox"));
    // Opening has removed the 11 extra bytes, so the dump that follows reads an intact file.
    QCOMPARE(fileSize(box), valid);
    run = cli({"box", "dump", box});
    QCOMPARE(run.code, 0);
    QCOMPARE(run.out.count('\n'), 4);
}

// Three levels are missing, so the tool has to create the parents too, not just the last folder.
void TestBoxCli::loadMakesAMissingFolder() {
    const QString folder = _dir->filePath("not/yet/there");
    QVERIFY(!QFileInfo::exists(folder));
    const Run run = cli({"box", "load", "--volume", _volume, "--box", "tolmirBox", "--book-id",
                         "365", "--dir", folder});
    QCOMPARE(run.code, 0);
    QVERIFY(QString::fromUtf8(run.out).startsWith("loaded 3 hadiths into tolmirBox"));
    QVERIFY(QFile::exists(folder + "/tolmirbox.hive"));
}

void TestBoxCli::loadIsRefusedWhileTheBoxIsLocked() {
    BoxStore store;
    store.init(_dir->path());
    const auto open = dusar::waitFor(store.openBox("tolmirBox"));
    const Run run = cli({"box", "load", "--volume", _volume, "--box", "tolmirBox", "--book-id",
                         "365", "--dir", _dir->path()});
    QCOMPARE(run.code, 1);
    QVERIFY(run.err.contains("another process"));
    // Opening the new box here created an empty file, and the refused load must not have written
    // to it.
    QCOMPARE(fileSize(_dir->filePath("tolmirbox.hive")), 0);
    // The lock belongs to the box still open in this process, so the refused load must not remove
    // it.
    QVERIFY(QFile::exists(_dir->filePath("tolmirbox.lock")));
}

void TestBoxCli::loadIntoAFilledBoxLeavesIt() {
    QVERIFY(!load().isEmpty());
    const QByteArray before = readAll(_dir->filePath("tolmirbox.hive"));
    // The book id is 366 this time because it is stored in each record. A second load with 365
    // could rewrite the file with equal bytes and pass the comparison below.
    const Run run = cli({"box", "load", "--volume", _volume, "--box", "tolmirBox", "--book-id",
                         "366", "--dir", _dir->path()});
    QCOMPARE(run.code, 1);
    QVERIFY(run.err.contains("tolmirBox is already loaded."));
    QCOMPARE(readAll(_dir->filePath("tolmirbox.hive")), before);
}

void TestBoxCli::loadOfABrokenVolumeFails() {
    const QString broken = _dir->filePath("broken.db");
    writeVolume(broken, false);
    const Run run = cli({"box", "load", "--volume", broken, "--box", "tolmirBox", "--book-id",
                         "365", "--dir", _dir->path()});
    QCOMPARE(run.code, 1);
    QVERIFY(run.err.contains("cannot read the volume"));
    // The volume fails before a box file is created, so a later load does not meet a half-made
    // box.
    QVERIFY(!QFile::exists(_dir->filePath("tolmirbox.hive")));
}

// Exit code 2 stands for a command line that cannot be used, 1 for a proper one that fails while
// running, such as a dump of a missing file.
void TestBoxCli::usageErrors_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    QTest::newRow("dump without file") << QStringList{"box", "dump"} << 2;
    QTest::newRow("dump of two files") << QStringList{"box", "dump", "a", "b"} << 2;
    QTest::newRow("dump of a missing file")
        << QStringList{"box", "dump", "/nonexistent/x.hive"} << 1;
    QTest::newRow("load without box")
        << QStringList{"box", "load", "--volume", "v.db", "--book-id", "1"} << 2;
    QTest::newRow("load with a word for id")
        << QStringList{"box", "load", "--volume", "v.db", "--box", "b", "--book-id", "abc"} << 2;
    QTest::newRow("load with an unknown option")
        << QStringList{"box", "load", "--volume", "v.db", "--box", "b", "--book-id", "1", "--x"}
        << 2;
}

void TestBoxCli::usageErrors() {
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    const Run run = cli(arguments);
    QCOMPARE(run.code, code);
    QVERIFY(!run.err.isEmpty());
    // Errors go to stderr alone, so a script reading stdout never takes a message for data.
    QVERIFY(run.out.isEmpty());
}

void TestBoxCli::aBoxThatIsNoRegularFileIsRefused_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("command");
    QTest::newRow("dump of a link") << "link"
                                    << "dump";
    QTest::newRow("dump of a FIFO") << "fifo"
                                    << "dump";
    QTest::newRow("search over a linked box") << "link"
                                              << "search";
    QTest::newRow("search over a FIFO box") << "fifo"
                                            << "search";
}

void TestBoxCli::aBoxThatIsNoRegularFileIsRefused() {
    QFETCH(QString, kind);
    QFETCH(QString, command);
    // A good box elsewhere, reached through the link.
    QVERIFY(!load().isEmpty());
    // The link or FIFO gets a folder of its own under the name the box file would have, so that
    // search finds it there as tolmirBox's file.
    QTemporaryDir boxes;
    const QString box = boxes.filePath("tolmirbox.hive");
    if (kind == "link") {
        QVERIFY(QFile::link(_dir->filePath("tolmirbox.hive"), box));
    } else {
        QCOMPARE(::mkfifo(QFile::encodeName(box).constData(), 0600), 0);
    }
    // A FIFO without a writer would hold a reader that waits on it for ever.
    const Run run = command == "dump" ? cli({"box", "dump", box})
                                      : cli({"search", "--dir", boxes.path(), "namoz"});
    QCOMPARE(run.code, 1);
    QVERIFY(run.out.isEmpty());
    QVERIFY2(run.err.contains("not a regular file"), run.err.constData());
    // The message must name the path in this folder, not the file that the link points to.
    QVERIFY2(run.err.contains(box.toUtf8()), run.err.constData());
    if (command == "search")
        QVERIFY(run.err.startsWith("search: "));
}

DUSAR_TEST_MAIN(TestBoxCli, QCoreApplication)
#include "test_box_cli.moc"
