// HiveService over the three collection boxes in the documents folder.
#include "support/test_env.h"

#include "hive_test_support.h"

#include "core/wait_for.h"
#include "db/hive/box_file_reader.h"
#include "db/hive/box_store.h"
#include "db/hive/frame.h"
#include "db/hive/hive_error.h"
#include "db/hive/hive_hadith_adapter.h"
#include "db/hive/hive_service.h"
#include "db/search_index_recovery.h"
#include "db/volume_file_check.h"
#include "engine/platform_folders.h"
#include "utils/files/regular_file.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <sys/stat.h>

namespace {
// Asked for again on each call instead of being kept, so every path the tests build starts from
// the folder the platform layer reports at that moment. The first test checks that BoxStore uses
// the same folder.
QString documents() {
    return dusar::engine::PlatformFolders::documents();
}

// Box names are mixed case while their files are lower case: "tolmirBox" lives in tolmirbox.hive.
// A path built from the name as it stands would miss the file wherever file names are
// case-sensitive.
QString boxFile(const QString &name) {
    return QDir(documents()).filePath(name.toLower() + ".hive");
}

// Derives the number fields from id so that they differ from each other and a mixed-up copy shows:
// id 7 gives idBaab 70, hadisNr "7" and, unless told otherwise, idKitaab 2. Pass std::nullopt for
// a hadith without a kitaab.
HadithModel hadith(qint64 id, const QString &uz, std::optional<qint64> idKitaab = 2) {
    HadithModel model;
    model.id = id;
    model.idBaab = id * 10;
    model.idKitaab = idKitaab;
    model.hadisNr = QString::number(id);
    model.arContent = QStringLiteral("<p>قال %1</p>").arg(id);
    model.arContentHarakatsiz = QStringLiteral("قال %1").arg(id);
    model.uzContent = uz;
    return model;
}

// Keeps the order of the list, so comparing the result checks the order of the hadiths as well as
// which ones are there.
QList<qint64> ids(const QList<HiveHadith> &hadiths) {
    QList<qint64> list;
    for (const HiveHadith &h : hadiths)
        list << h.id;
    return list;
}

// The keys of a box file in the order of their frames.
QList<quint32> keysInFileOrder(const QString &path) {
    // Reads the file itself and not the open box, so the answer is what is on disk. A file that
    // cannot be opened gives an empty list, which then fails the caller's comparison with the
    // expected keys.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // This read does not go through BoxStore, so it needs its own registry with the hadith adapter
    // to decode the records.
    TypeRegistry types;
    types.registerAdapter(std::make_shared<HiveHadithAdapter>());
    const BoxFileContents contents = BoxFileReader::read(file, &types);
    std::vector<std::pair<qint64, quint32>> frames;
    // The offset goes first in the pair because std::sort compares pairs by their first member,
    // which turns the entries into file order. The keys must be unsigned 32-bit ones: std::get
    // throws for a key of another kind.
    for (const auto &[key, entry] : contents.entries)
        frames.emplace_back(entry.offset, std::get<quint32>(key));
    std::sort(frames.begin(), frames.end());
    QList<quint32> keys;
    for (const auto &frame : frames)
        keys << frame.second;
    return keys;
}
// A volume file with only the hadith table, holding hadiths 1..count (their Uzbek texts made
// from text) and then the hadiths of extraIds.
void writeVolume(const QString &path, int count, const QString &text = QStringLiteral("ҳадис %1"),
                 const QList<qint64> &extraIds = {}) {
    // The path must not already hold such a table: the file is opened if it exists, and CREATE
    // TABLE then throws. The connection closes when the function returns, so the callers take
    // fingerprints or rename the file only after that.
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec("CREATE TABLE kalvora_hadith (id INTEGER PRIMARY KEY, id_baab INTEGER NOT NULL, "
            "id_kitaab INTEGER, hadis_nr TEXT NOT NULL, ar_content TEXT NOT NULL, "
            "ar_content_harakatsiz TEXT NOT NULL, uz_content TEXT NOT NULL)");
    // There is no column list, so the seven values go in by position. The order of the bind calls
    // below must stay the order of the columns in CREATE TABLE.
    SQLite::Statement insert(db, "INSERT INTO kalvora_hadith VALUES (?, ?, ?, ?, ?, ?, ?)");
    QList<qint64> all;
    // The column id is the primary key, so extraIds must not repeat a number from 1 to count; a
    // repeated id makes the insert throw.
    for (int id = 1; id <= count; ++id)
        all << id;
    all << extraIds;
    for (const qint64 id : all) {
        const HadithModel model = hadith(id, text.arg(id));
        insert.bind(1, static_cast<int64_t>(id));
        insert.bind(2, static_cast<int64_t>(model.idBaab));
        // The optional is dereferenced without a check because hadith() was called without its
        // third argument, which leaves idKitaab at 2.
        insert.bind(3, static_cast<int64_t>(*model.idKitaab));
        insert.bind(4, model.hadisNr.toStdString());
        insert.bind(5, model.arContent.toStdString());
        insert.bind(6, model.arContentHarakatsiz.toStdString());
        insert.bind(7, model.uzContent.toStdString());
        insert.exec();
        // SQLite refuses new bindings on a statement that has been stepped and not reset, so
        // without this the second hadith would fail.
        insert.reset();
    }
}

// Uses the same default text pattern as writeVolume, so a box filled from this list holds the same
// hadiths as a volume written with the same count.
QList<HadithModel> volumeHadiths(int count) {
    QList<HadithModel> list;
    for (int id = 1; id <= count; ++id)
        list << hadith(id, QStringLiteral("ҳадис %1").arg(id));
    return list;
}
} // namespace

class TestHiveService : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void initOpensTheThreeBoxesInTheDocumentsFolder();
    void aBoxHeldByAnotherProcessStaysClosedAndTheRestOpen();
    void unreadableBoxIsSetAsideAndStartsEmpty_data();
    void unreadableBoxIsSetAsideAndStartsEmpty();
    void incompleteBoxIsFilledAgainFromItsVolume_data();
    void incompleteBoxIsFilledAgainFromItsVolume();
    void addToBoxFillsAnEmptyBoxInOneAppend();
    void addToBoxCopiesEveryField();
    void addToBoxLeavesAFilledBoxAlone();
    void twoFillsOfOneBoxLoadItOnce();
    void addToBoxFailuresAreOnlyLogged_data();
    void addToBoxFailuresAreOnlyLogged();
    void boxesSurviveARestart();
    void deleteBoxEmptiesTheFile();
    void deleteBoxOfAClosedBoxThrows();
    void deleteAllBoxesClearsAndClosesTheThree();
    void deleteAllBoxesStopsAtTheFirstFailure();
    void getHiveHadithsOfABoxHoldingOtherValues();
    void hadithsOutsideTheKeyRangeAreLeftOut_data();
    void hadithsOutsideTheKeyRangeAreLeftOut();
    void aVolumeWithIdsOutsideTheKeyRangeIsFilledOnce();
    void setAsideCopyGoesWithTheBox_data();
    void setAsideCopyGoesWithTheBox();
    void atMostOneSetAsideCopyPerBox();
    void boxThatIsNoRegularFileIsSetAsideUntouched_data();
    void boxThatIsNoRegularFileIsSetAsideUntouched();
    void boxFilledFromAnotherFileIsFilledAgain_data();
    void boxFilledFromAnotherFileIsFilledAgain();
};

// Tests also call this themselves after closeAll() to stand for the next program start.
void TestHiveService::init() {
    dusar::waitFor(HiveService::init());
}

// The boxes are closed before their files are removed, so the store does not carry an open box
// over to the next test.
void TestHiveService::cleanup() {
    dusar::waitFor(BoxStore::instance().closeAll());
    // QDir::Files passes over folders, FIFOs and broken links. A test that puts one of these into
    // the documents folder has to see it removed before it ends.
    QDir dir(documents());
    for (const QString &file : dir.entryList(QDir::Files))
        dir.remove(file);
}

void TestHiveService::initOpensTheThreeBoxesInTheDocumentsFolder() {
    QCOMPARE(BoxStore::instance().folder(), documents());
    for (const QString &name :
         {HiveService::sarvonaBox, HiveService::tolmirBox, HiveService::kamrabodBox}) {
        QVERIFY(BoxStore::instance().isBoxOpen(name));
        QVERIFY(QFile::exists(boxFile(name)));
        QVERIFY(QFile::exists(QDir(documents()).filePath(name.toLower() + ".lock")));
        QVERIFY(HiveService().getHiveHadiths(name).isEmpty());
    }
    // The exact listing also shows that a fresh start leaves nothing else beside the boxes, such
    // as a set-aside copy or a record of a source file.
    QCOMPARE(QDir(documents()).entryList(QDir::Files),
             QStringList({"kamrabodbox.hive", "kamrabodbox.lock", "sarvonabox.hive",
                          "sarvonabox.lock", "tolmirbox.hive", "tolmirbox.lock"}));
    // A second start-up in the same process finds them open.
    dusar::waitFor(HiveService::init());
}

void TestHiveService::aBoxHeldByAnotherProcessStaysClosedAndTheRestOpen() {
    // init() has already opened all three boxes in this process, so they must be closed before
    // another store can take one of them.
    cleanup();
    // Someone else holds "sarvonaBox": the program still starts, with that box closed.
    BoxStore other;
    other.init(documents());
    // The result is kept in a variable until the test ends, so the box stays held while
    // HiveService::init() runs.
    const auto held = dusar::waitFor(other.openBox(HiveService::sarvonaBox));
    LogCapture log;
    dusar::waitFor(HiveService::init());
    QVERIFY(BoxStore::instance().isBoxOpen(HiveService::tolmirBox));
    QVERIFY(!BoxStore::instance().isBoxOpen(HiveService::sarvonaBox));
    QVERIFY(BoxStore::instance().isBoxOpen(HiveService::kamrabodBox));
    // Reading a closed box gives an empty list and no exception, so callers need not ask first
    // whether the box could be opened.
    QVERIFY(HiveService().getHiveHadiths(HiveService::sarvonaBox).isEmpty());
    QCOMPARE(log.lines().size(), 1);
    QVERIFY(log.lines().first().startsWith("sarvonaBox is not opened"));
    // Nothing of the other process's box was touched.
    QVERIFY(!QFile::exists(HiveService::asidePath(HiveService::sarvonaBox)));
}

// Each value is the raw bytes that follow the key in an otherwise correct frame. The text in why
// must appear in the log line, which proves that the row failed for its own reason and not because
// the frame was damaged.
void TestHiveService::unreadableBoxIsSetAsideAndStartsEmpty_data() {
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("why");
    QByteArray nan("\x01", 1);
    nan += QByteArray::fromHex("000000000000f87f");
    QTest::newRow("unknown adapter") << QByteArray::fromHex("2a0100") << "unknown type number: 10";
    QTest::newRow("type not written by this program")
        << QByteArray::fromHex("0500000000") << "Cannot read values of type 5";
    QTest::newRow("integer that is not a number") << nan << "out of range";
}

void TestHiveService::unreadableBoxIsSetAsideAndStartsEmpty() {
    QFETCH(QByteArray, value);
    QFETCH(QString, why);
    // Two good hadiths go in first, so the test can show that readable records around the bad one
    // are kept in the copy.
    dusar::waitFor(HiveService().addToBox(HiveService::kamrabodBox,
                                          {hadith(1, "бир"), hadith(2, "икки")}, 366));
    dusar::waitFor(BoxStore::instance().closeAll());
    // A third frame whose length and checksum are right, holding a value this build cannot read.
    QByteArray body = QByteArray::fromHex("0003000000") + value;
    QByteArray frame(4, '\0');
    // The length counts itself and the checksum, 4 bytes each, on top of the body. For the first
    // row the body is 5 key bytes and 3 value bytes, so the length is 16.
    qToLittleEndian(quint32(body.size() + 8), frame.data());
    frame += body;
    QByteArray crc(4, '\0');
    // The checksum covers the length field and the body but not itself, so it can only be computed
    // once both are in place.
    qToLittleEndian(boxCrc32(frame.constData(), frame.size()), crc.data());
    frame += crc;
    const QString path = boxFile(HiveService::kamrabodBox);
    // Nothing has been written yet, so both readAll calls return the same good file. The result is
    // good frames, the bad frame, then the good frames again.
    QByteArray original = readAll(path) + frame;
    // Frames after it must not be lost either.
    original += readAll(path);
    QVERIFY(writeAll(path, original));

    LogCapture log;
    dusar::waitFor(HiveService::init());
    QVERIFY(BoxStore::instance().isBoxOpen(HiveService::kamrabodBox));
    QVERIFY(HiveService().getHiveHadiths(HiveService::kamrabodBox).isEmpty());
    // The copy is compared byte for byte: setting a box aside must neither repair it nor cut it at
    // the bad frame.
    QCOMPARE(readAll(HiveService::asidePath(HiveService::kamrabodBox)), original);
    QCOMPARE(log.lines().size(), 1);
    QVERIFY2(log.lines().first().contains("kamrabodBox cannot be read"),
             qPrintable(log.lines().first()));
    QVERIFY2(log.lines().first().contains(why), qPrintable(log.lines().first()));
    // The other boxes were not touched.
    QVERIFY(!QFile::exists(HiveService::asidePath(HiveService::tolmirBox)));
}

// The state column names how the box differs from its volume of 40 hadiths, and refilled says
// whether recovery has to act on it.
void TestHiveService::incompleteBoxIsFilledAgainFromItsVolume_data() {
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("refilled");
    QTest::newRow("fill cut short by a crash") << "torn" << true;
    QTest::newRow("never filled") << "empty" << true;
    QTest::newRow("more entries than the volume") << "extra" << true;
    QTest::newRow("full") << "full" << false;
}

void TestHiveService::incompleteBoxIsFilledAgainFromItsVolume() {
    QFETCH(QString, state);
    QFETCH(bool, refilled);
    constexpr int count = 40;
    writeVolume(QDir(documents()).filePath("365.db"), count);
    const QString path = boxFile(HiveService::tolmirBox);
    if (state != "empty") {
        QList<HadithModel> stored = volumeHadiths(count);
        if (state == "extra")
            stored << hadith(count + 1, "ортиқча");
        // The fingerprint of the volume file is stored with the fill, so the number of entries is
        // the only thing left that can differ. Without it the full box would be filled again as
        // well, for having no record of its source.
        dusar::waitFor(HiveService().addToBox(
            HiveService::tolmirBox, stored, 365,
            VolumeFileCheck::fingerprint(QDir(documents()).filePath("365.db"))));
    }
    dusar::waitFor(BoxStore::instance().closeAll());
    if (state == "torn") {
        // The crash came halfway through the one append of the fill.
        const QByteArray whole = readAll(path);
        // Half of the file is kept, so later frames are missing and the cut may fall inside one.
        QVERIFY(writeAll(path, whole.left(whole.size() / 2)));
    }
    const QByteArray before = readAll(path);

    LogCapture log;
    dusar::waitFor(HiveService::init());
    // Taken after the boxes open and before recovery runs, because recovery changes the number. It
    // is what the log line must report: 0 for the box that was never filled and 41 for the one
    // with an extra entry.
    const qsizetype opened = BoxStore::instance().box(HiveService::tolmirBox)->length();
    dusar::waitFor(SearchIndexRecovery::run(documents()));

    const QList<HiveHadith> held = HiveService().getHiveHadiths(HiveService::tolmirBox);
    QList<qint64> expected;
    for (int id = 1; id <= count; ++id)
        expected << id;
    // Comparing the ids and not just their number shows that the surplus hadith 41 is gone too.
    QCOMPARE(ids(held), expected);
    if (refilled) {
        const QString line = QStringLiteral("tolmirBox holds %1 entries, its volume %2 hadiths: "
                                            "filled again from the volume.")
                                 .arg(opened)
                                 .arg(count);
        QVERIFY2(log.contains(line), qPrintable(log.lines().join('\n')));
    } else {
        QVERIFY(log.lines().isEmpty());
        // A full box must not even be rewritten with equal contents, so the bytes are compared.
        QCOMPARE(readAll(path), before);
    }
    // Still whole after a restart; the other boxes (no volume) were left as they were.
    dusar::waitFor(BoxStore::instance().closeAll());
    dusar::waitFor(HiveService::init());
    QCOMPARE(HiveService().getHiveHadiths(HiveService::tolmirBox).size(), count);
    QVERIFY(HiveService().getHiveHadiths(HiveService::sarvonaBox).isEmpty());
}

// The list is out of order and holds id 3 twice, so one fill shows the sorting on reading, the
// handling of duplicates and the order in the file.
void TestHiveService::addToBoxFillsAnEmptyBoxInOneAppend() {
    LogCapture log;
    const QList<HadithModel> hadiths{hadith(5, "беш"), hadith(3, "уч", std::nullopt),
                                     hadith(9, "тўққиз"), hadith(3, "уч, иккинчиси", 4)};
    dusar::waitFor(HiveService().addToBox(HiveService::tolmirBox, hadiths, 365));
    QVERIFY(log.lines().isEmpty());

    const QList<HiveHadith> stored = HiveService().getHiveHadiths(HiveService::tolmirBox);
    QCOMPARE(ids(stored), QList<qint64>({3, 5, 9}));
    // The later hadith 3 replaced the earlier one, in the earlier one's place in the file.
    QCOMPARE(stored[0].uzContent.text(), QStringLiteral("уч, иккинчиси"));
    QCOMPARE(stored[0].idKitaab, std::optional<std::int64_t>(4));
    // Four hadiths give three frames, in the order in which their ids first appeared. Reading
    // through the service sorts by id instead, which is why the list above is 3, 5, 9.
    QCOMPARE(keysInFileOrder(boxFile(HiveService::tolmirBox)), QList<quint32>({5, 3, 9}));
    const auto box = BoxStore::instance().box(HiveService::tolmirBox);
    // Zero means the duplicate was merged before writing. Had both hadiths 3 been written, the
    // first would count as superseded.
    QCOMPARE(box->supersededCount(), 0);
    qint64 frames = 0;
    // If the live frames add up to the size of the file, there is nothing else in it: no dead
    // frame, header or padding.
    for (const auto &[key, entry] : box->entries())
        frames += entry.length;
    QCOMPARE(QFileInfo(boxFile(HiveService::tolmirBox)).size(), frames);
    for (const HiveHadith &h : stored) {
        QCOMPARE(h.bookId, 365);
        QCOMPARE(h.boxName(), HiveService::tolmirBox);
        QCOMPARE(std::get<quint32>(*h.key()), quint32(h.id));
    }
    // The other boxes are untouched.
    QCOMPARE(QFileInfo(boxFile(HiveService::sarvonaBox)).size(), 0);
}

void TestHiveService::addToBoxCopiesEveryField() {
    const HadithModel source = hadith(7, QStringLiteral("Расулуллоҳ соллаллоҳу алайҳи васаллам"));
    // A missing kitaab must come back as missing and not as 0 or some default, so one of the two
    // hadiths has none.
    HadithModel withoutKitaab = hadith(8, QStringLiteral("саккиз"), std::nullopt);
    dusar::waitFor(HiveService().addToBox(HiveService::sarvonaBox, {source, withoutKitaab}, 236));
    // Read back from the file, not from memory.
    dusar::waitFor(BoxStore::instance().closeAll());
    init();
    const QList<HiveHadith> stored = HiveService().getHiveHadiths(HiveService::sarvonaBox);
    // The texts are decoded when first used; they must not depend on the box staying open or
    // on its file.
    dusar::waitFor(BoxStore::instance().closeAll());
    // With the box closed and its file gone, the text() calls below can only succeed if the
    // hadiths own their bytes.
    QVERIFY(QFile::remove(boxFile(HiveService::sarvonaBox)));
    QCOMPARE(stored.size(), 2);
    const HiveHadith &h = stored[0];
    QCOMPARE(h.id, source.id);
    QCOMPARE(h.idBaab, source.idBaab);
    QCOMPARE(h.idKitaab, source.idKitaab);
    QCOMPARE(h.hadisNr.text(), source.hadisNr);
    QCOMPARE(h.arContent.text(), source.arContent);
    QCOMPARE(h.arContentHarakatsiz.text(), source.arContentHarakatsiz);
    QCOMPARE(h.uzContent.text(), source.uzContent);
    QCOMPARE(h.bookId, 236);
    QVERIFY(!stored[1].idKitaab.has_value());
}

void TestHiveService::addToBoxLeavesAFilledBoxAlone() {
    dusar::waitFor(HiveService().addToBox(HiveService::tolmirBox, {hadith(1, "бир")}, 365));
    const QByteArray before = readAll(boxFile(HiveService::tolmirBox));
    LogCapture log;
    // The second list has another text for hadith 1 and a new hadith 2. Neither may reach the box,
    // because a box with entries is neither merged nor updated by this call.
    dusar::waitFor(HiveService().addToBox(HiveService::tolmirBox,
                                          {hadith(1, "бошқа"), hadith(2, "икки")}, 365));
    QCOMPARE(log.lines(), QStringList{"tolmirBox is already loaded."});
    QCOMPARE(readAll(boxFile(HiveService::tolmirBox)), before);
    QCOMPARE(ids(HiveService().getHiveHadiths(HiveService::tolmirBox)), QList<qint64>{1});
}

void TestHiveService::twoFillsOfOneBoxLoadItOnce() {
    LogCapture log;
    HiveService first;
    HiveService second;
    // Both fills are requested before either is waited for. The second must therefore not decide
    // that the box is empty while the first is still filling it.
    auto a = first.addToBox(HiveService::kamrabodBox, {hadith(1, "а"), hadith(2, "б")}, 366);
    auto b = second.addToBox(HiveService::kamrabodBox, {hadith(1, "а"), hadith(2, "б")}, 366);
    dusar::waitFor(std::move(a));
    dusar::waitFor(std::move(b));
    QCOMPARE(log.lines(), QStringList{"kamrabodBox is already loaded."});
    // A double fill would leave frames 1, 2, 1, 2 and two superseded entries.
    QCOMPARE(BoxStore::instance().box(HiveService::kamrabodBox)->supersededCount(), 0);
    QCOMPARE(keysInFileOrder(boxFile(HiveService::kamrabodBox)), QList<quint32>({1, 2}));
}

// Neither row may throw: addToBox reports both a closed box and an unknown name by a single log
// line.
void TestHiveService::addToBoxFailuresAreOnlyLogged_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<qint64>("id");
    QTest::addColumn<bool>("closeFirst");
    QTest::newRow("box not open") << HiveService::tolmirBox << qint64(1) << true;
    QTest::newRow("unknown box") << QStringLiteral("otherBox") << qint64(1) << false;
}

void TestHiveService::addToBoxFailuresAreOnlyLogged() {
    QFETCH(QString, box);
    QFETCH(qint64, id);
    QFETCH(bool, closeFirst);
    if (closeFirst)
        dusar::waitFor(BoxStore::instance().box(box)->close());
    LogCapture log;
    dusar::waitFor(HiveService().addToBox(box, {hadith(5, "беш"), hadith(id, "x")}, 365));
    QCOMPARE(log.lines().size(), 1);
    QVERIFY(!log.lines().first().isEmpty());
    QVERIFY(HiveService().getHiveHadiths(box).isEmpty());
    if (!closeFirst && BoxStore::instance().isBoxOpen(box))
        QCOMPARE(QFileInfo(boxFile(box)).size(), 0);
}

void TestHiveService::boxesSurviveARestart() {
    dusar::waitFor(HiveService().addToBox(HiveService::kamrabodBox,
                                          {hadith(20, "йигирма"), hadith(10, "ўн")}, 366));
    dusar::waitFor(BoxStore::instance().closeAll());
    // The closed box reads as empty, which shows that the hadiths found after init() come from the
    // file and not from memory.
    QVERIFY(HiveService().getHiveHadiths(HiveService::kamrabodBox).isEmpty());
    init();
    const QList<HiveHadith> after = HiveService().getHiveHadiths(HiveService::kamrabodBox);
    // They were added as 20, 10 and come back in the order of their ids.
    QCOMPARE(ids(after), QList<qint64>({10, 20}));
    QCOMPARE(after[0].uzContent.text(), QStringLiteral("ўн"));
    QCOMPARE(after[1].bookId, 366);
}

void TestHiveService::deleteBoxEmptiesTheFile() {
    dusar::waitFor(HiveService().addToBox(HiveService::tolmirBox, {hadith(1, "бир")}, 365));
    QVERIFY(QFileInfo(boxFile(HiveService::tolmirBox)).size() > 0);
    dusar::waitFor(HiveService().deleteBox(HiveService::tolmirBox));
    QCOMPARE(QFileInfo(boxFile(HiveService::tolmirBox)).size(), 0);
    QVERIFY(HiveService().getHiveHadiths(HiveService::tolmirBox).isEmpty());
    // Still open: it can be filled again.
    dusar::waitFor(HiveService().addToBox(HiveService::tolmirBox, {hadith(2, "икки")}, 365));
    QCOMPARE(ids(HiveService().getHiveHadiths(HiveService::tolmirBox)), QList<qint64>{2});
}

// deleteBox lets the error reach its caller, unlike addToBox and deleteAllBoxes, which only log. A
// closed box and a name that was never opened give the same exception type.
void TestHiveService::deleteBoxOfAClosedBoxThrows() {
    dusar::waitFor(BoxStore::instance().box(HiveService::sarvonaBox)->close());
    QVERIFY_THROWS_EXCEPTION(BoxNotOpenError,
                             dusar::waitFor(HiveService().deleteBox(HiveService::sarvonaBox)));
    QVERIFY_THROWS_EXCEPTION(BoxNotOpenError,
                             dusar::waitFor(HiveService().deleteBox(QStringLiteral("noBox"))));
}

void TestHiveService::deleteAllBoxesClearsAndClosesTheThree() {
    HiveService service;
    dusar::waitFor(service.addToBox(HiveService::sarvonaBox, {hadith(1, "бир")}, 236));
    dusar::waitFor(service.addToBox(HiveService::tolmirBox, {hadith(2, "икки")}, 365));
    dusar::waitFor(service.addToBox(HiveService::kamrabodBox, {hadith(3, "уч")}, 366));
    LogCapture log;
    dusar::waitFor(service.deleteAllBoxes());
    QVERIFY(log.lines().isEmpty());
    for (const QString &name :
         {HiveService::sarvonaBox, HiveService::tolmirBox, HiveService::kamrabodBox}) {
        // Clearing also closes, unlike deleteBox. The lock files go away on closing, while the
        // emptied box files remain.
        QVERIFY(!BoxStore::instance().isBoxOpen(name));
        QCOMPARE(QFileInfo(boxFile(name)).size(), 0);
        QVERIFY(!QFile::exists(QDir(documents()).filePath(name.toLower() + ".lock")));
        QVERIFY(service.getHiveHadiths(name).isEmpty());
        QVERIFY_THROWS_EXCEPTION(BoxNotOpenError, dusar::waitFor(service.deleteBox(name)));
    }
    // Until the next start: adding is logged and changes nothing; clearing again is logged.
    dusar::waitFor(service.addToBox(HiveService::tolmirBox, {hadith(4, "тўрт")}, 365));
    QCOMPARE(log.lines().size(), 1);
    QCOMPARE(QFileInfo(boxFile(HiveService::tolmirBox)).size(), 0);
    dusar::waitFor(service.deleteAllBoxes());
    QCOMPARE(log.lines().last(), QStringLiteral("HIVE LIST CLEARING ERROR"));
}

void TestHiveService::deleteAllBoxesStopsAtTheFirstFailure() {
    HiveService service;
    dusar::waitFor(service.addToBox(HiveService::tolmirBox, {hadith(2, "икки")}, 365));
    dusar::waitFor(service.addToBox(HiveService::kamrabodBox, {hadith(3, "уч")}, 366));
    // Closing one box by hand makes its clearing fail partway through the run, which shows the
    // order of the steps: tolmirBox is cleared first, and no box is closed until the clearing is
    // over.
    dusar::waitFor(BoxStore::instance().box(HiveService::sarvonaBox)->close());
    LogCapture log;
    dusar::waitFor(service.deleteAllBoxes());
    QCOMPARE(log.lines(), QStringList{"HIVE LIST CLEARING ERROR"});
    // "tolmirBox" was cleared before the failure and is still open; "kamrabodBox" was not
    // reached.
    QVERIFY(BoxStore::instance().isBoxOpen(HiveService::tolmirBox));
    QCOMPARE(QFileInfo(boxFile(HiveService::tolmirBox)).size(), 0);
    QCOMPARE(ids(service.getHiveHadiths(HiveService::kamrabodBox)), QList<qint64>{3});
}

void TestHiveService::getHiveHadithsOfABoxHoldingOtherValues() {
    const auto box = BoxStore::instance().box(HiveService::tolmirBox);
    dusar::waitFor(box->put(BoxKey(1u), hadithValue(1)));
    // Confirms that the hadith alone is readable, so the empty list below is due to the second
    // value.
    QCOMPARE(HiveService().getHiveHadiths(HiveService::tolmirBox).size(), 1);
    dusar::waitFor(box->put(BoxKey(2u), BoxValue(QStringLiteral("not a hadith"))));
    // One value of another type empties the whole answer. The good hadith under key 1 is not
    // returned on its own.
    QVERIFY(HiveService().getHiveHadiths(HiveService::tolmirBox).isEmpty());
}

// Keys are unsigned 32-bit numbers, so 4294967295 is the last id that fits. Cut to 32 bits,
// 4294967296 would turn into key 0 and -1 into 4294967295, which is a valid id of another hadith.
void TestHiveService::hadithsOutsideTheKeyRangeAreLeftOut_data() {
    QTest::addColumn<qint64>("id");
    QTest::addColumn<bool>("indexed");
    QTest::newRow("negative id") << qint64(-1) << false;
    QTest::newRow("id past 32 bits") << qint64(0x100000000LL) << false;
    QTest::newRow("the largest id a key holds") << qint64(0xFFFFFFFFLL) << true;
}

void TestHiveService::hadithsOutsideTheKeyRangeAreLeftOut() {
    QFETCH(qint64, id);
    QFETCH(bool, indexed);
    LogCapture log;
    // The doubtful hadith stands between two good ones, so the test also shows that the fill goes
    // on after leaving one out.
    dusar::waitFor(HiveService().addToBox(
        HiveService::tolmirBox, {hadith(5, "беш"), hadith(id, "x"), hadith(7, "етти")}, 365));
    // The hadiths come back sorted by id, so the largest id a key holds moves from the middle of
    // the input to the end.
    const QList<qint64> expected = indexed ? QList<qint64>{5, 7, id} : QList<qint64>{5, 7};
    QCOMPARE(ids(HiveService().getHiveHadiths(HiveService::tolmirBox)), expected);
    if (indexed) {
        QVERIFY(log.lines().isEmpty());
    } else {
        QCOMPARE(log.lines(), QStringList{"tolmirBox: 1 hadiths have an id outside 0 - 4294967295 "
                                          "and are left out of the index."});
    }
    // The same after a restart: what was written is what was kept.
    dusar::waitFor(BoxStore::instance().closeAll());
    init();
    QCOMPARE(ids(HiveService().getHiveHadiths(HiveService::tolmirBox)), expected);
}

void TestHiveService::aVolumeWithIdsOutsideTheKeyRangeIsFilledOnce() {
    constexpr int count = 30;
    // The volume has 33 hadiths, of which 30 can be stored. Cut to 32 bits, 0x100000001 would
    // become key 1 and replace a real hadith.
    writeVolume(QDir(documents()).filePath("236.db"), count, QStringLiteral("ҳадис %1"),
                {qint64(0x100000000LL), qint64(0x100000001LL), qint64(-3)});
    LogCapture log;
    dusar::waitFor(SearchIndexRecovery::run(documents()));
    QCOMPARE(HiveService().getHiveHadiths(HiveService::sarvonaBox).size(), count);
    QCOMPARE(log.lines().filter("left out of the index").size(), 1);
    QVERIFY2(log.lines().last().contains("sarvonaBox: 3 hadiths"), qPrintable(log.lines().last()));

    // The next starts find the box whole: nothing is filled or logged again.
    for (int start = 0; start < 2; ++start) {
        // Recovery must compare the 30 entries with the 30 hadiths that fit, not with all 33.
        // Otherwise the box would look incomplete and be filled again at every start.
        dusar::waitFor(BoxStore::instance().closeAll());
        log.clear();
        init();
        dusar::waitFor(SearchIndexRecovery::run(documents()));
        QVERIFY2(log.lines().isEmpty(), qPrintable(log.lines().join('\n')));
        QCOMPARE(HiveService().getHiveHadiths(HiveService::sarvonaBox).size(), count);
    }
}

namespace {
// Makes the box file unreadable (a frame this build cannot decode) and opens the boxes again,
// so that it is set aside; returns what was set aside.
QByteArray setAsideUnreadable(const QString &box, qint64 firstId) {
    // The box must be open and empty here, or nothing is added. A second call for the same box
    // works because the first one set the old file aside and left a new empty box. A different
    // firstId makes the two copies distinguishable.
    dusar::waitFor(HiveService().addToBox(box, {hadith(firstId, "бир")}, 366));
    dusar::waitFor(BoxStore::instance().closeAll());
    QByteArray body = QByteArray::fromHex("0003000000") + QByteArray::fromHex("2a0100");
    QByteArray frame(4, '\0');
    qToLittleEndian(quint32(body.size() + 8), frame.data());
    frame += body;
    QByteArray crc(4, '\0');
    qToLittleEndian(boxCrc32(frame.constData(), frame.size()), crc.data());
    frame += crc;
    // A good frame comes before the bad one, so the file is unreadable because of its last value
    // only.
    const QByteArray unreadable = readAll(boxFile(box)) + frame;
    writeAll(boxFile(box), unreadable);
    dusar::waitFor(HiveService::init());
    return unreadable;
}

// The entries of the documents folder that belong to box (its file and what lies beside it).
QStringList entriesOf(const QString &box) {
    // The pattern takes in the box file, its .aside copy and its .source record, but not the .lock
    // file. System and Hidden are needed to list FIFOs and broken links, and sorting by name gives
    // a fixed order to compare with.
    return QDir(documents())
        .entryList({box.toLower() + ".hive*"},
                   QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                   QDir::Name);
}
} // namespace

void TestHiveService::setAsideCopyGoesWithTheBox_data() {
    QTest::addColumn<bool>("signOut");
    QTest::newRow("the volume is deleted") << false;
    QTest::newRow("sign-out") << true;
}

void TestHiveService::setAsideCopyGoesWithTheBox() {
    QFETCH(bool, signOut);
    const QString box = HiveService::kamrabodBox;
    setAsideUnreadable(box, 1);
    QVERIFY(QFile::exists(HiveService::asidePath(box)));
    // Filled again from its volume; the copy stays while the volume does.
    dusar::waitFor(HiveService().addToBox(box, {hadith(1, "бир")}, 366, "source of 366"));
    QVERIFY(QFile::exists(HiveService::asidePath(box)));
    if (signOut)
        dusar::waitFor(HiveService().deleteAllBoxes());
    else
        dusar::waitFor(HiveService().deleteBox(box));
    // Only the box file may remain: the set-aside copy and the record of the source go with the
    // hadiths, whichever way they are deleted.
    QCOMPARE(entriesOf(box), QStringList{"kamrabodbox.hive"});
    QCOMPARE(QFileInfo(boxFile(box)).size(), 0);
}

void TestHiveService::atMostOneSetAsideCopyPerBox() {
    const QString box = HiveService::kamrabodBox;
    setAsideUnreadable(box, 1);
    // The first copy held hadith 1 and this one holds hadith 2, so the comparison below tells
    // which of them was kept.
    const QByteArray second = setAsideUnreadable(box, 2);
    QCOMPARE(entriesOf(box), QStringList({"kamrabodbox.hive", "kamrabodbox.hive.aside"}));
    QCOMPARE(readAll(HiveService::asidePath(box)), second);
    // A box that is filled again because it is incomplete is set aside in the same place.
    writeVolume(QDir(documents()).filePath("366.db"), 5);
    // Three of the five hadiths are stored with the right fingerprint, so the box counts as
    // incomplete and not as filled from another file. The first case sets the box aside; the other
    // only empties it.
    dusar::waitFor(
        HiveService().addToBox(box, volumeHadiths(3), 366,
                               VolumeFileCheck::fingerprint(QDir(documents()).filePath("366.db"))));
    // Must be read before recovery runs, which moves this content to the .aside file and fills the
    // box anew.
    const QByteArray incomplete = readAll(boxFile(box));
    dusar::waitFor(SearchIndexRecovery::run(documents()));
    QCOMPARE(HiveService().getHiveHadiths(box).size(), 5);
    QCOMPARE(entriesOf(box), QStringList({"kamrabodbox.hive", "kamrabodbox.hive.aside",
                                          "kamrabodbox.hive.source"}));
    QCOMPARE(readAll(HiveService::asidePath(box)), incomplete);
}

void TestHiveService::boxThatIsNoRegularFileIsSetAsideUntouched_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("a link to a file elsewhere") << "link";
    QTest::newRow("a link to nothing") << "dangling link";
    QTest::newRow("a FIFO") << "fifo";
    QTest::newRow("a folder") << "folder";
}

void TestHiveService::boxThatIsNoRegularFileIsSetAsideUntouched() {
    QFETCH(QString, kind);
    dusar::waitFor(BoxStore::instance().closeAll());
    const QString path = boxFile(HiveService::sarvonaBox);
    QVERIFY(QFile::remove(path));
    // Lies outside the documents folder, so any change to the target would mean that the service
    // had followed the link. The folder is removed when the test ends.
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath("precious.txt");
    const QByteArray precious("a file outside the documents folder\n");
    if (kind == "link") {
        QVERIFY(writeAll(target, precious));
        QVERIFY(QFile::link(target, path));
    } else if (kind == "dangling link") {
        QVERIFY(QFile::link(target, path));
    } else if (kind == "fifo") {
        // Opening a FIFO for reading normally blocks until someone writes to it. The kind of entry
        // must therefore be found out before the box is opened, or the start would hang.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else {
        QVERIFY(QDir().mkdir(path));
    }

    LogCapture log;
    dusar::waitFor(HiveService::init());
    QVERIFY(BoxStore::instance().isBoxOpen(HiveService::sarvonaBox));
    QVERIFY(HiveService().getHiveHadiths(HiveService::sarvonaBox).isEmpty());
    QCOMPARE(log.lines().size(), 1);
    QVERIFY2(log.lines().first().contains("not a regular file"), qPrintable(log.lines().first()));
    // What was there was moved aside as it was; the box is an ordinary file of its own now.
    const QFileInfo aside(HiveService::asidePath(HiveService::sarvonaBox));
    // True for both "link" and "dangling link". The link itself must have been moved, still
    // pointing at the same target, and not a copy of what it points to.
    if (kind.endsWith("link")) {
        QVERIFY(aside.isSymLink());
        QCOMPARE(aside.symLinkTarget(), target);
    } else if (kind == "folder") {
        QVERIFY(aside.isDir());
    } else {
        // Something that exists but is neither a file nor a folder: the FIFO itself was moved.
        QVERIFY(aside.exists() && !aside.isFile() && !aside.isDir());
    }
    QCOMPARE(dusar::files::entryKind(path), dusar::files::EntryKind::RegularFile);

    // Filling and emptying the box never reach the link's target.
    dusar::waitFor(HiveService().addToBox(HiveService::sarvonaBox, {hadith(1, "бир")}, 236));
    QCOMPARE(ids(HiveService().getHiveHadiths(HiveService::sarvonaBox)), QList<qint64>{1});
    dusar::waitFor(HiveService().deleteAllBoxes());
    QCOMPARE(readAll(target), kind == "link" ? precious : QByteArray());
    // For the broken link this is the important check: writing through it would have created the
    // target.
    QCOMPARE(QFileInfo::exists(target), kind == "link");
    QCOMPARE(entriesOf(HiveService::sarvonaBox), QStringList{"sarvonabox.hive"});
}

void TestHiveService::boxFilledFromAnotherFileIsFilledAgain_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("refilled");
    // All three rows have the same number of hadiths in box and volume, so counting cannot tell
    // them apart and only the record of the source file can.
    QTest::newRow("the same file") << "none" << false;
    QTest::newRow("another edition with as many hadiths") << "edition" << true;
    QTest::newRow("filled without a record of its file") << "unrecorded" << true;
}

void TestHiveService::boxFilledFromAnotherFileIsFilledAgain() {
    QFETCH(QString, change);
    QFETCH(bool, refilled);
    constexpr int count = 25;
    const QString volume = QDir(documents()).filePath("365.db");
    writeVolume(volume, count, QStringLiteral("эски %1"));
    // No fingerprint is passed, so the box has no record of its source. Its texts also differ from
    // those in the volume, which makes the later refill visible.
    if (change == "unrecorded")
        dusar::waitFor(HiveService().addToBox(HiveService::tolmirBox, volumeHadiths(count), 365));
    else
        dusar::waitFor(SearchIndexRecovery::run(documents()));
    QCOMPARE(HiveService().getHiveHadiths(HiveService::tolmirBox).size(), count);
    dusar::waitFor(BoxStore::instance().closeAll());

    // The texts of the volume file in place when the program starts again.
    QString text = QStringLiteral("эски %1");
    if (change == "edition") {
        // Downloaded again: another file, the same number of hadiths, other texts.
        const QString next = QDir(documents()).filePath("365.db.next");
        text = QStringLiteral("янги %1");
        writeVolume(next, count, text);
        QFile old(volume);
        QVERIFY(old.open(QIODevice::ReadOnly));
        const QDateTime modified = old.fileTime(QFileDevice::FileModificationTime);
        old.close();
        QFile replacement(next);
        QVERIFY(replacement.open(QIODevice::ReadWrite));
        // The old and new texts are equally long, and both files may be written within the same
        // moment. Moving the time 60 seconds past that of the old file makes sure the two differ
        // in it.
        QVERIFY(replacement.setFileTime(modified.addSecs(60), QFileDevice::FileModificationTime));
        replacement.close();
        // QFile::rename does not replace an existing file, so the old volume has to go first.
        QVERIFY(QFile::remove(volume));
        QVERIFY(QFile::rename(next, volume));
    }
    const QByteArray before = readAll(boxFile(HiveService::tolmirBox));

    LogCapture log;
    init();
    dusar::waitFor(SearchIndexRecovery::run(documents()));
    const QList<HiveHadith> held = HiveService().getHiveHadiths(HiveService::tolmirBox);
    QCOMPARE(held.size(), count);
    // The number of hadiths is the same before and after a refill, so only the texts show which
    // file they came from.
    for (const HiveHadith &hadith : held)
        QCOMPARE(hadith.uzContent.text(), text.arg(hadith.id));
    if (refilled) {
        QVERIFY2(log.contains("tolmirBox was not filled from the volume file there now: filled "
                              "again from the volume."),
                 qPrintable(log.lines().join('\n')));
        // Emptied and filled, not set aside: the box was sound.
        QVERIFY(!QFile::exists(HiveService::asidePath(HiveService::tolmirBox)));
    } else {
        QVERIFY2(log.lines().isEmpty(), qPrintable(log.lines().join('\n')));
        // With the same volume file in place the box must not be rewritten at all, so its bytes
        // are compared.
        QCOMPARE(readAll(boxFile(HiveService::tolmirBox)), before);
    }
    // Recorded now: the next start leaves it alone.
    dusar::waitFor(BoxStore::instance().closeAll());
    // Drops the lines of the first start, so the last check sees only the second one. It fails if
    // the refill did not record the file it came from.
    log.clear();
    init();
    dusar::waitFor(SearchIndexRecovery::run(documents()));
    QVERIFY2(log.lines().isEmpty(), qPrintable(log.lines().join('\n')));
}

DUSAR_TEST_MAIN(TestHiveService, QCoreApplication)
#include "test_hive_service.moc"
