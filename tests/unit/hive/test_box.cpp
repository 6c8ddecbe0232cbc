// The box store: ordering, superseded frames, compaction, the compaction file, the lock,
// recovery of damaged files, clearing, closing and failed writes.
#include "support/test_env.h"

#include "hive_test_support.h"

#include "db/hive/binary_writer.h"
#include "db/hive/box_lock.h"
#include "db/hive/box_store.h"
#include "db/hive/frame.h"
#include "db/hive/hive_error.h"
#include "db/hive/hive_hadith_adapter.h"
#include "utils/files/atomic_file.h"

#include "core/wait_for.h"
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <algorithm>
#include <csignal>
#include <map>
#include <sys/resource.h>

namespace {
// A store on its own folder with the HiveHadith adapter, as the program sets it up.
struct StoreFixture {
    // Declared before the store so that the store is destroyed first, while its folder still
    // exists.
    QTemporaryDir dir;
    std::unique_ptr<BoxStore> store;

    StoreFixture() { reset(); }
    // Starts a new store over the same folder, so boxes opened afterwards are read from their
    // files and not from memory. The old store is destroyed before the new one is made, so that
    // the two do not compete for the box locks. The adapter is registered before any box is
    // opened, as records cannot be decoded without it.
    void reset() {
        store.reset();
        store = std::make_unique<BoxStore>();
        store->init(dir.path());
        store->registerAdapter(std::make_shared<HiveHadithAdapter>());
    }
    std::shared_ptr<Box> open(const QString &name = QStringLiteral("tolmirBox")) {
        return dusar::waitFor(store->openBox(name));
    }
    QString path(const QString &file) const { return dir.filePath(file); }
};

// Turns a value into text with its type in front, so that the number 5 ("int:5") and the text "5"
// ("text:5") stay different. The case numbers are the positions of the alternatives in BoxValue
// and must follow their order. A hadith is described by its id, book and Uzbek text; differences
// in its other fields do not show.
QString describe(const BoxValue &value) {
    switch (value.index()) {
    case 0:
        return QStringLiteral("null");
    case 1:
        return QStringLiteral("int:%1").arg(std::get<std::int64_t>(value));
    case 2:
        return QStringLiteral("double:%1").arg(std::get<double>(value));
    case 3:
        return std::get<bool>(value) ? QStringLiteral("true") : QStringLiteral("false");
    case 4:
        return QStringLiteral("text:") + std::get<QString>(value);
    default:
        break;
    }
    const HiveHadith *hadith = asHadith(value);
    return hadith ? QStringLiteral("hadith:%1:%2:%3")
                        .arg(hadith->id)
                        .arg(hadith->bookId)
                        .arg(hadith->uzContent.text())
                  : QStringLiteral("record");
}

using Model = std::map<BoxKey, QString>;

// The map is ordered by BoxKey, like the entries of a box, so the two signatures can be compared
// line by line. Text keys are printed in quotes, which keeps key 1 apart from key "1".
QStringList signature(const Model &model) {
    QStringList lines;
    for (const auto &[key, value] : model)
        lines << boxKeyToString(key) + QLatin1Char('=') + value;
    return lines;
}

QStringList signature(const Box &box) {
    QStringList lines;
    for (const auto &[key, entry] : box.entries())
        lines << boxKeyToString(key) + QLatin1Char('=') + describe(entry.value);
    return lines;
}

struct Change {
    BoxKey key;
    // No value means that the key is removed. This differs from a value holding std::monostate,
    // which is stored as null under its key.
    std::optional<BoxValue> value;
};

void apply(Model &model, const Change &change) {
    if (change.value)
        model[change.key] = describe(*change.value);
    else
        model.erase(change.key);
}

// The ends of the frames of a box file, starting with 0.
QList<qint64> frameBoundaries(const QByteArray &file) {
    // Meant for files made of whole frames: the walk trusts each stored length to reach the next
    // frame. Two frames of 20 and 30 bytes give 0, 20 and 50, so frame n lies between ends[n] and
    // ends[n + 1].
    QList<qint64> ends{0};
    qint64 at = 0;
    while (at + 4 <= file.size()) {
        // The length counts the whole frame, its own four bytes and the checksum included, so
        // adding it leads straight to the next frame.
        const quint32 length = qFromLittleEndian<quint32>(file.constData() + at);
        at += length;
        ends << at;
    }
    return ends;
}

qint64 fileSize(const QString &path) {
    return QFileInfo(path).size();
}

// Whether the live frames lie one after another from offset 0 to the end of the file.
bool framesTileTheFile(const Box &box) {
    std::vector<std::pair<qint64, quint32>> frames;
    for (const auto &[key, entry] : box.entries())
        frames.emplace_back(entry.offset, entry.length);
    // The entries come in key order, while the check needs them in file order.
    std::sort(frames.begin(), frames.end());
    qint64 at = 0;
    for (const auto &[offset, length] : frames) {
        // A superseded frame or a deletion frame leaves a gap here. With live frames at (0, 20)
        // and (50, 30), the second offset is 50 where 20 is expected, and the answer is false.
        if (offset != at)
            return false;
        at += length;
    }
    // Also rules out bytes after the last live frame, and a write offset that no longer agrees
    // with the file. For a box without entries, both must be 0.
    return at == box.writeOffset() && at == fileSize(box.path());
}

// A record type that no adapter writes.
class Unknown : public HiveObject {};
} // namespace

class TestBox : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void missingBoxFileIsCreatedEmpty();
    void openingAnOpenBoxGivesTheSameBox();
    void keysAreOrderedIntegersFirstThenTextByCodeUnit();
    void valuesSurviveReopening();
    void recordsKnowTheirBoxAndKey();
    void supersededFramesAreCounted();
    void changeStampFollowsEveryChange();
    void deletionOfAnAbsentKeyCountsNothing();
    void compactionRule_data();
    void compactionRule();
    void compactionKeepsEveryLiveEntry();
    void compactionFailsWhenAFrameIsGone();
    void compactionFileIsRestoredWhenTheBoxFileIsMissing();
    void leftoverCompactionFileIsDeleted();
    void secondOpenerIsRefusedByTheLock();
    void lockFileOfADeadOpenerDoesNotBlock();
    void fileCutAtEveryOffsetKeepsEveryCompleteFrame();
    void damagedFrameCutsTheFileThere_data();
    void damagedFrameCutsTheFileThere();
    void wholeFrameThatCannotBeDecodedIsNeverCut_data();
    void wholeFrameThatCannotBeDecodedIsNeverCut();
    void writesReachTheDiskBeforeTheyCount();
    void clearCutsTheFileToZero();
    void closeReleasesTheBox();
    void failedWriteChangesNothing();
    void unwritableValueChangesNothing();
    void writesUnderWayKeepTheirOrder();
    void clearAndCloseWaitForTheWriteUnderWay_data();
    void clearAndCloseWaitForTheWriteUnderWay();
    void fillWritesWhatPutAllWrites_data();
    void fillWritesWhatPutAllWrites();
    void fillIsRefusedByAFilledBox();
    void fillWithARepeatedKeyCannotBeMade();
    void failedFillLeavesTheBoxEmpty();

private:
    // The box written by several kinds of frames, and the model after each frame.
    static QList<Change> mixedChanges();
};

// Eight changes that write one frame each, since the one removal is of a key that is present. The
// tests that cut or damage the file rely on this: the state after frame n is the state after
// change n. Among the frames are a replacement, a deletion, a stored null and text keys. At the
// end keys 2, 3, 4, "alpha" and "beta" are left.
QList<Change> TestBox::mixedChanges() {
    return {
        {BoxKey(1u), hadithValue(1)},
        {BoxKey(QStringLiteral("alpha")), BoxValue(QStringLiteral("Намоз"))},
        {BoxKey(2u), hadithValue(2)},
        {BoxKey(1u), std::nullopt},
        {BoxKey(3u), BoxValue(std::int64_t(5))},
        {BoxKey(2u), hadithValue(2, 236)},
        {BoxKey(4u), BoxValue(std::monostate())},
        {BoxKey(QStringLiteral("beta")), BoxValue(true)},
    };
}

// The file names are in lower case, while name() keeps the spelling the box was opened with.
void TestBox::missingBoxFileIsCreatedEmpty() {
    StoreFixture f;
    const auto box = f.open();
    QVERIFY(QFile::exists(f.path("tolmirbox.hive")));
    QCOMPARE(fileSize(f.path("tolmirbox.hive")), 0);
    QVERIFY(QFile::exists(f.path("tolmirbox.lock")));
    QVERIFY(box->isEmpty());
    QCOMPARE(box->name(), QStringLiteral("tolmirBox"));
    QCOMPARE(box->supersededCount(), 0);
}

// Names are matched without regard to case. Comparing the pointers shows that one Box object is
// shared, as two over the same file would each have their own entries and write offset.
void TestBox::openingAnOpenBoxGivesTheSameBox() {
    StoreFixture f;
    const auto first = f.open(QStringLiteral("tolmirBox"));
    const auto second = f.open(QStringLiteral("TOLMIRBOX"));
    QCOMPARE(first.get(), second.get());
    QCOMPARE(f.store->box(QStringLiteral("tolmirbox")).get(), first.get());
}

void TestBox::keysAreOrderedIntegersFirstThenTextByCodeUnit() {
    StoreFixture f;
    {
        const auto box = f.open();
        // A shuffled order that covers the edges: the largest 32-bit integer, the empty text, both
        // cases of one letter and a character outside the basic plane.
        const QList<BoxKey> inserted{BoxKey(QStringLiteral("b")),
                                     BoxKey(300u),
                                     BoxKey(QStringLiteral("\U0001F600")),
                                     BoxKey(2u),
                                     BoxKey(QStringLiteral("B")),
                                     BoxKey(0xFFFFFFFFu),
                                     BoxKey(QStringLiteral("\uFF01")),
                                     BoxKey(QString()),
                                     BoxKey(17u),
                                     BoxKey(QStringLiteral("a"))};
        // Each value is the text of its own key, so the list of values must match the list of
        // keys. That proves that the pairs stayed together through sorting and reading.
        for (const BoxKey &key : inserted)
            dusar::waitFor(box->put(key, BoxValue(boxKeyToString(key))));
    }
    // A surrogate pair (D83D DE00) sorts before U+FF01 by code unit, though not by code point.
    const QStringList expected{"2",     "17",    "300",   "4294967295",     "\"\"",
                               "\"B\"", "\"a\"", "\"b\"", "\"\U0001F600\"", "\"\uFF01\""};
    // The order must also hold when the entries are read back from a file that has them in
    // insertion order.
    f.reset();
    const auto box = f.open();
    QStringList keys;
    for (const BoxKey &key : box->keys())
        keys << boxKeyToString(key);
    QCOMPARE(keys, expected);
    QStringList values;
    for (const BoxValue &value : box->values())
        values << std::get<QString>(value);
    QCOMPARE(values, expected);
}

void TestBox::valuesSurviveReopening() {
    StoreFixture f;
    Model model;
    {
        const auto box = f.open();
        // The model goes through the same changes as the box. It is compared first with the box in
        // memory and then with a box read from the file, so an error in writing can be told from
        // one in the bookkeeping.
        for (const Change &change : mixedChanges()) {
            if (change.value)
                dusar::waitFor(box->put(change.key, *change.value));
            else
                dusar::waitFor(box->remove(change.key));
            apply(model, change);
        }
        QCOMPARE(signature(*box), signature(model));
    }
    f.reset();
    const auto box = f.open();
    QCOMPARE(signature(*box), signature(model));
    // Key 2 was written twice and must be there with its later value, key 1 was written and then
    // removed, and key 99 was never used, for which get gives an empty optional.
    QVERIFY(box->containsKey(BoxKey(2u)));
    QVERIFY(!box->containsKey(BoxKey(1u)));
    QCOMPARE(describe(*box->get(BoxKey(QStringLiteral("alpha")))), QStringLiteral("text:Намоз"));
    QVERIFY(!box->get(BoxKey(99u)));
}

void TestBox::recordsKnowTheirBoxAndKey() {
    StoreFixture f;
    // The test keeps the shared pointer, so it can ask the very object it stores before the put,
    // after it and after the removal.
    const auto hadith = makeHadith(7);
    QVERIFY(!hadith->isInBox());
    {
        const auto box = f.open();
        dusar::waitFor(box->put(BoxKey(7u), BoxValue(hadith)));
        QCOMPARE(hadith->boxName(), QStringLiteral("tolmirBox"));
        QCOMPARE(std::get<quint32>(*hadith->key()), 7u);
        // A second record stays in the box, to be read back after reopening. There the object is
        // made by the adapter, and the box has to give it its name and key while loading.
        dusar::waitFor(box->put(BoxKey(8u), hadithValue(8)));
        dusar::waitFor(box->remove(BoxKey(7u)));
        QVERIFY(!hadith->isInBox());
    }
    f.reset();
    const auto box = f.open();
    const BoxValue read = *box->get(BoxKey(8u));
    QCOMPARE(std::get<BoxRecord>(read)->boxName(), QStringLiteral("tolmirBox"));
    QCOMPARE(std::get<quint32>(*std::get<BoxRecord>(read)->key()), 8u);
}

void TestBox::changeStampFollowsEveryChange() {
    StoreFixture f;
    const auto box = f.open();
    const auto other = f.open(QStringLiteral("sarvonaBox"));
    // Stamps differ between boxes as well as over time, so a stamp kept from one box cannot match
    // the state of another. Zero is never a stamp of an open box in this test, which leaves it
    // free to mean none.
    QVERIFY(box->changeStamp() != 0);
    QVERIFY(box->changeStamp() != other->changeStamp());
    quint64 last = box->changeStamp();
    // Compares with the stamp seen at the previous call and then remembers the new one, so each
    // call tells whether anything changed since the last. Calling it twice in a row without a
    // write between gives false the second time.
    const auto changed = [&] {
        const bool differs = box->changeStamp() != last;
        last = box->changeStamp();
        return differs;
    };
    // Reading changes nothing.
    QCOMPARE(box->length(), 0);
    (void)box->get(BoxKey(1u));
    (void)box->keys();
    QVERIFY(!changed());
    dusar::waitFor(box->put(BoxKey(1u), BoxValue(QStringLiteral("a"))));
    QVERIFY(changed());
    dusar::waitFor(box->putAll({{BoxKey(2u), BoxValue(QStringLiteral("b"))}}));
    QVERIFY(changed());
    dusar::waitFor(box->remove(BoxKey(2u)));
    QVERIFY(changed());
    dusar::waitFor(box->put(BoxKey(3u), BoxValue(QStringLiteral("c"))));
    QVERIFY(changed());
    dusar::waitFor(box->clear());
    QVERIFY(changed());
    // Filling the empty box is a change; a fill the filled box refuses is not.
    QVERIFY(dusar::waitFor(
        box->fillIfEmpty(BoxFill(box->name(), {{BoxKey(4u), BoxValue(QStringLiteral("d"))}}))));
    QVERIFY(changed());
    QVERIFY(!dusar::waitFor(
        box->fillIfEmpty(BoxFill(box->name(), {{BoxKey(5u), BoxValue(QStringLiteral("e"))}}))));
    QVERIFY(!changed());
    // A write to another box leaves this one's stamp alone.
    dusar::waitFor(other->put(BoxKey(1u), BoxValue(QStringLiteral("x"))));
    QVERIFY(!changed());
    // Closing empties the box in memory, so it has to count as a change for anyone who keeps lists
    // made from it.
    dusar::waitFor(box->close());
    QVERIFY(changed());
    // Opened again: another stamp than any before.
    const auto reopened = f.open();
    // Here last is the stamp taken after the close. A stamp that started again from a fixed value
    // on opening could match an old one and make stale data look current.
    QVERIFY(reopened->changeStamp() != last);
    QVERIFY(reopened->changeStamp() != other->changeStamp());
}

void TestBox::supersededFramesAreCounted() {
    StoreFixture f;
    const QString path = f.path("tolmirbox.hive");
    {
        const auto box = f.open();
        // The count rises by one for each value frame that no longer holds the current value: "a"
        // replaced by "b" makes 1, and "c" deleted makes 2. The deletion frame itself is not
        // counted.
        dusar::waitFor(box->put(BoxKey(1u), BoxValue(QStringLiteral("a"))));
        dusar::waitFor(box->put(BoxKey(1u), BoxValue(QStringLiteral("b"))));
        QCOMPARE(box->supersededCount(), 1);
        dusar::waitFor(box->put(BoxKey(2u), BoxValue(QStringLiteral("c"))));
        dusar::waitFor(box->remove(BoxKey(2u)));
        QCOMPARE(box->supersededCount(), 2);
        // Deleting a key that is not there writes no frame.
        const qint64 before = fileSize(path);
        dusar::waitFor(box->remove(BoxKey(99u)));
        QCOMPARE(fileSize(path), before);
        QCOMPARE(box->supersededCount(), 2);
        // Duplicates within one write count too; the later one wins.
        dusar::waitFor(box->putAll({{BoxKey(3u), BoxValue(QStringLiteral("d"))},
                                    {BoxKey(3u), BoxValue(QStringLiteral("e"))}}));
        QCOMPARE(box->supersededCount(), 3);
        QCOMPARE(describe(*box->get(BoxKey(3u))), QStringLiteral("text:e"));
    }
    f.reset();
    const auto box = f.open();
    // The count is worked out again from the frames while the file is read, and must agree with
    // the one kept during writing. Keys 1 and 3 are the two that remain.
    QCOMPARE(box->supersededCount(), 3);
    QCOMPARE(box->length(), 2);
}

void TestBox::deletionOfAnAbsentKeyCountsNothing() {
    StoreFixture f;
    BinaryWriter writer;
    const BoxValue text(QStringLiteral("x"));
    // A null value pointer writes a deletion frame. Box removal writes nothing for an absent key,
    // so the frames are put together by hand. The first deletes a key not yet written and counts
    // 0, the third supersedes the second and counts 1, and the last is again for an absent key.
    Frame::write(writer, BoxKey(5u), nullptr);
    Frame::write(writer, BoxKey(5u), &text);
    Frame::write(writer, BoxKey(5u), nullptr);
    Frame::write(writer, BoxKey(6u), nullptr);
    QVERIFY(writeAll(f.path("tolmirbox.hive"), writer.buffer()));
    const auto box = f.open();
    QCOMPARE(box->supersededCount(), 1);
    QVERIFY(box->isEmpty());
    // Deletion frames leave no entry but still take up room, so appending has to go on after the
    // last of them.
    QCOMPARE(box->writeOffset(), writer.size());
}

// Compaction needs both more than 60 superseded frames and a share of the live entries above 0.15.
// The rows stand close to both edges: 60 against 61, and 61 / 400 = 0.1525 against 61 / 407 =
// 0.1499.
void TestBox::compactionRule_data() {
    QTest::addColumn<int>("live");
    QTest::addColumn<int>("replaced");
    QTest::addColumn<bool>("compacted");
    QTest::newRow("60 superseded is not above 60") << 100 << 60 << false;
    QTest::newRow("61 superseded of 100 live") << 100 << 61 << true;
    QTest::newRow("61 of 400 live is above 0.15") << 400 << 61 << true;
    QTest::newRow("61 of 407 live is below 0.15") << 407 << 61 << false;
    QTest::newRow("61 of 500 live") << 500 << 61 << false;
}

void TestBox::compactionRule() {
    QFETCH(int, live);
    QFETCH(int, replaced);
    QFETCH(bool, compacted);
    StoreFixture f;
    const QString path = f.path("tolmirbox.hive");
    Model model;
    {
        const auto box = f.open();
        QList<std::pair<BoxKey, BoxValue>> entries;
        for (int i = 0; i < live; ++i) {
            entries.append({BoxKey(quint32(i)), hadithValue(i)});
            model[BoxKey(quint32(i))] = describe(entries.last().second);
        }
        // One putAll with distinct keys, so the box starts with nothing superseded and a file made
        // of live frames alone. Its size is what a compaction must bring the file back to.
        dusar::waitFor(box->putAll(entries));
        const qint64 filled = fileSize(path);
        // Each replacement frame is as long as the frame it replaces.
        qint64 replacementBytes = 0;
        for (int i = 0; i < replaced; ++i)
            replacementBytes += box->entries().at(BoxKey(quint32(i))).length;
        // The number of live entries stays the same while the superseded count grows by one per
        // put. In the compacted rows the rule is therefore met for the first time by the last put,
        // the 61st, and the count ends at 0 with nothing written after it.
        for (int i = 0; i < replaced; ++i) {
            const BoxValue value = hadithValue(i, 236);
            dusar::waitFor(box->put(BoxKey(quint32(i)), value));
            model[BoxKey(quint32(i))] = describe(value);
        }
        QCOMPARE(box->supersededCount(), compacted ? 0 : replaced);
        // Without compaction the replaced frames still lie in the file, so the live ones must show
        // gaps.
        QCOMPARE(framesTileTheFile(*box), compacted);
        QCOMPARE(fileSize(path), compacted ? filled : filled + replacementBytes);
        QVERIFY(!QFile::exists(f.path("tolmirbox.hivec")));
        QCOMPARE(signature(*box), signature(model));
    }
    f.reset();
    // Opening counts the superseded frames again. In the rows that stayed below the rule the count
    // must be unchanged, so opening does not compact them.
    const auto box = f.open();
    QCOMPARE(signature(*box), signature(model));
    QCOMPARE(box->supersededCount(), compacted ? 0 : replaced);
}

void TestBox::compactionKeepsEveryLiveEntry() {
    StoreFixture f;
    LogCapture log;
    // A fixed seed gives the same sequence in every run, so a failure can be repeated.
    QRandomGenerator random(20240517);
    Model model;
    int compactions = 0;
    {
        const auto box = f.open();
        for (int step = 0; step < 1500; ++step) {
            // The keys come from a small range, 120 integers and the twelve texts k0 to k11, so
            // that most of the 1500 steps meet a key used before. That is what makes superseded
            // frames pile up and compaction start many times.
            const quint32 number = random.bounded(120u);
            const BoxKey key = random.bounded(10) == 0
                                   ? BoxKey(QStringLiteral("k%1").arg(number % 12))
                                   : BoxKey(number);
            const qint64 superseded = box->supersededCount();
            if (random.bounded(4) == 0) {
                dusar::waitFor(box->remove(key));
                model.erase(key);
            } else {
                const BoxValue value = random.bounded(2)
                                           ? hadithValue(step)
                                           : BoxValue(QStringLiteral("v%1").arg(step));
                dusar::waitFor(box->put(key, value));
                model[key] = describe(value);
            }
            // A put or a removal can raise the count or leave it as it is, so a lower count means
            // that a compaction ran within the step. The file is checked at once, before a later
            // write adds new gaps.
            if (box->supersededCount() < superseded) {
                ++compactions;
                QVERIFY(framesTileTheFile(*box));
            }
        }
        QVERIFY(compactions > 5);
        QCOMPARE(signature(*box), signature(model));
        dusar::waitFor(box->put(BoxKey(0u), BoxValue(QStringLiteral("last"))));
        model[BoxKey(0u)] = QStringLiteral("text:last");
        // Called directly, compaction does not wait for the rule: it must leave no superseded
        // frame even when there are few of them.
        dusar::waitFor(box->compact());
        QCOMPARE(box->supersededCount(), 0);
        QVERIFY(framesTileTheFile(*box));
        // Writing after a compaction appends at the new end.
        dusar::waitFor(box->put(BoxKey(1u), BoxValue(QStringLiteral("after"))));
        model[BoxKey(1u)] = QStringLiteral("text:after");
    }
    f.reset();
    const auto box = f.open();
    QCOMPARE(signature(*box), signature(model));
    // A wrong offset or a frame left half-written by one of the compactions would have made the
    // opening recover the file.
    QVERIFY(!log.contains(QStringLiteral("Recovering corrupted box.")));
}

void TestBox::compactionFailsWhenAFrameIsGone() {
    StoreFixture f;
    const QString path = f.path("tolmirbox.hive");
    const auto box = f.open();
    for (quint32 i = 0; i < 10; ++i)
        dusar::waitFor(box->put(BoxKey(i), hadithValue(i)));
    // Replaces one record, so that the superseded count is 1. An unchanged count can then be told
    // from one that was set to 0.
    dusar::waitFor(box->put(BoxKey(9u), hadithValue(9, 236)));
    const QStringList before = signature(*box);
    // Something outside the store shortens the file behind its back.
    QVERIFY(QFile::resize(path, fileSize(path) / 2));
    try {
        dusar::waitFor(box->compact());
        QFAIL("compaction of a shortened file succeeded");
    } catch (const HiveError &error) {
        QCOMPARE(error.message(), QStringLiteral("Could not compact box: Unexpected EOF."));
    }
    // The failed attempt must clean up its own file and leave the box open, with its entries and
    // count as they were. A compaction file left behind could later be taken for the box when the
    // box file is missing.
    QVERIFY(!QFile::exists(f.path("tolmirbox.hivec")));
    QVERIFY(box->isOpen());
    QCOMPARE(signature(*box), before);
    QCOMPARE(box->supersededCount(), 1);
}

void TestBox::compactionFileIsRestoredWhenTheBoxFileIsMissing() {
    StoreFixture f;
    LogCapture log;
    Model model;
    {
        const auto box = f.open();
        for (const Change &change : mixedChanges()) {
            if (change.value)
                dusar::waitFor(box->put(change.key, *change.value));
            else
                dusar::waitFor(box->remove(change.key));
            apply(model, change);
        }
    }
    // The store is replaced before the rename, so that no open box still works on the file that
    // gets the new name.
    f.reset();
    // Now the data exists under the compaction name alone. Opening has to move it back before it
    // looks for a box file, or it would create an empty one.
    QVERIFY(QFile::rename(f.path("tolmirbox.hive"), f.path("tolmirbox.hivec")));
    const auto box = f.open();
    QVERIFY(log.contains(QStringLiteral("Restoring compacted file.")));
    QVERIFY(!QFile::exists(f.path("tolmirbox.hivec")));
    QVERIFY(QFile::exists(f.path("tolmirbox.hive")));
    QCOMPARE(signature(*box), signature(model));
}

void TestBox::leftoverCompactionFileIsDeleted() {
    StoreFixture f;
    LogCapture log;
    {
        const auto box = f.open();
        dusar::waitFor(box->put(BoxKey(1u), BoxValue(QStringLiteral("box file"))));
    }
    f.reset();
    BinaryWriter writer;
    // The two files hold different keys and texts, so the signature at the end shows which of them
    // was read. When both exist, the box file counts and the compaction file is dropped.
    const BoxValue other(QStringLiteral("compaction file"));
    Frame::write(writer, BoxKey(2u), &other);
    QVERIFY(writeAll(f.path("tolmirbox.hivec"), writer.buffer()));
    const auto box = f.open();
    QVERIFY(!QFile::exists(f.path("tolmirbox.hivec")));
    QVERIFY(!log.contains(QStringLiteral("Restoring compacted file.")));
    QCOMPARE(signature(*box), QStringList{"1=text:box file"});
}

void TestBox::secondOpenerIsRefusedByTheLock() {
    StoreFixture f;
    const auto box = f.open();
    dusar::waitFor(box->put(BoxKey(1u), BoxValue(QStringLiteral("mine"))));
    const QByteArray content = readAll(box->path());

    // Both stores belong to this process, so the lock has to keep out a second opener within one
    // process too. This store has no adapter, which is enough here as the box holds just a text.
    BoxStore second;
    second.init(f.dir.path());
    QVERIFY_THROWS_EXCEPTION(BoxLockedError,
                             dusar::waitFor(second.openBox(QStringLiteral("tolmirBox"))));
    // The refused box must not be left registered as open, or the later openBox, after the first
    // owner has closed it, could give back a useless object.
    QVERIFY(!second.isBoxOpen(QStringLiteral("tolmirBox")));
    // The refused opener touched neither the file nor the lock.
    QCOMPARE(readAll(box->path()), content);
    QVERIFY(QFile::exists(f.path("tolmirbox.lock")));
    // Other boxes of the folder are not affected.
    QVERIFY(dusar::waitFor(second.openBox(QStringLiteral("sarvonaBox")))->isOpen());

    dusar::waitFor(box->close());
    QVERIFY(!QFile::exists(f.path("tolmirbox.lock")));
    const auto reopened = dusar::waitFor(second.openBox(QStringLiteral("tolmirBox")));
    QCOMPARE(signature(*reopened), QStringList{"1=text:mine"});
}

void TestBox::lockFileOfADeadOpenerDoesNotBlock() {
    StoreFixture f;
    // What blocks is a lock that is held, not a file that exists. The leftover file is taken over
    // with its odd content and removed on closing like any other.
    QVERIFY(writeAll(f.path("tolmirbox.lock"), "left behind"));
    const auto box = f.open();
    QVERIFY(box->isOpen());
    dusar::waitFor(box->close());
    QVERIFY(!QFile::exists(f.path("tolmirbox.lock")));
}

void TestBox::fileCutAtEveryOffsetKeepsEveryCompleteFrame() {
    StoreFixture f;
    const QList<Change> changes = mixedChanges();
    // The list begins with the state of an empty file, so models[n] is what a box with n whole
    // frames must hold.
    QList<QStringList> models{QStringList()};
    {
        const auto box = f.open();
        Model model;
        for (const Change &change : changes) {
            if (change.value)
                dusar::waitFor(box->put(change.key, *change.value));
            else
                dusar::waitFor(box->remove(change.key));
            apply(model, change);
            models << signature(model);
        }
    }
    const QString path = f.path("tolmirbox.hive");
    const QByteArray full = readAll(path);
    const QList<qint64> ends = frameBoundaries(full);
    // Ties frames to changes one to one: eight frames have nine boundaries. If a change wrote no
    // frame or two, the indices below would point to the wrong model.
    QCOMPARE(ends.size(), changes.size() + 1);
    QCOMPARE(ends.last(), full.size());

    // Runs from the empty file up to and including the uncut one, so each byte offset of the file
    // is tried once.
    for (qsizetype cut = 0; cut <= full.size(); ++cut) {
        QVERIFY(writeAll(path, full.left(cut)));
        qsizetype complete = 0;
        // Counts the frames that end at or before the cut. With boundaries 0, 20 and 50, a cut at
        // 30 leaves one complete frame, and the file must shrink to 20 bytes.
        while (complete + 1 < ends.size() && ends[complete + 1] <= cut)
            ++complete;
        // Made anew for each cut, so that the message of an earlier one cannot satisfy the check.
        LogCapture log;
        f.reset();
        const auto box = f.open();
        QCOMPARE(signature(*box), models[complete]);
        QCOMPARE(fileSize(path), ends[complete]);
        QCOMPARE(box->writeOffset(), ends[complete]);
        // Recovery is announced exactly when part of a frame is left over. A cut on a boundary, 0
        // and the full size included, gives a shorter but whole file and stays silent.
        QCOMPARE(log.contains(QStringLiteral("Recovering corrupted box.")), cut != ends[complete]);
        // Writing continues at the cut.
        dusar::waitFor(box->put(BoxKey(1000u), BoxValue(QStringLiteral("after"))));
        QCOMPARE(fileSize(path), ends[complete] + box->entries().at(BoxKey(1000u)).length);
    }
}

// Damages each of the eight frames in four places, which makes 32 rows.
void TestBox::damagedFrameCutsTheFileThere_data() {
    QTest::addColumn<int>("frame");
    QTest::addColumn<int>("position"); // 0 length, 1 key, 2 middle, 3 checksum
    for (int frame = 0; frame < mixedChanges().size(); ++frame)
        for (int position = 0; position < 4; ++position)
            QTest::addRow("frame %d at %d", frame, position) << frame << position;
}

void TestBox::damagedFrameCutsTheFileThere() {
    QFETCH(int, frame);
    QFETCH(int, position);
    StoreFixture f;
    QList<QStringList> models{QStringList()};
    {
        const auto box = f.open();
        Model model;
        for (const Change &change : mixedChanges()) {
            if (change.value)
                dusar::waitFor(box->put(change.key, *change.value));
            else
                dusar::waitFor(box->remove(change.key));
            apply(model, change);
            models << signature(model);
        }
    }
    const QString path = f.path("tolmirbox.hive");
    QByteArray bytes = readAll(path);
    const QList<qint64> ends = frameBoundaries(bytes);
    const qint64 start = ends[frame];
    const qint64 length = ends[frame + 1] - start;
    // A frame is a four-byte length, the key with a type byte in front, the value and a four-byte
    // checksum. So start + 1 lies in the length, start + 5 is the byte after the key's type, and
    // start + length - 2 lies inside the checksum.
    const qint64 at = position == 0   ? start + 1
                      : position == 1 ? start + 5
                      : position == 2 ? start + length / 2
                                      : start + length - 2;
    // An exclusive or with a bit that is set changes the byte whatever it was. In the second byte
    // of the length it adds 0x4000, or 16384, for these short frames and points far past the end
    // of the file.
    bytes[at] = char(bytes[at] ^ 0x40);
    QVERIFY(writeAll(path, bytes));
    LogCapture log;
    f.reset();
    const auto box = f.open();
    QVERIFY(log.contains(QStringLiteral("Recovering corrupted box.")));
    // Frames before the damaged one are kept. Those after it go as well, although they are whole,
    // because the file is cut at the start of the damaged frame.
    QCOMPARE(signature(*box), models[frame]);
    QCOMPARE(fileSize(path), start);
}

// These frames are complete and have a right checksum, but their value cannot be decoded. The file
// is then not damaged, so cutting it would destroy good data; opening has to fail instead. The
// column why holds a part of the expected message.
void TestBox::wholeFrameThatCannotBeDecodedIsNeverCut_data() {
    QTest::addColumn<int>("frame");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("why");
    QByteArray nan("\x01", 1);
    nan += QByteArray::fromHex("000000000000f87f");
    // Each of these frames has others after it, which a cut would lose.
    for (int frame : {0, 1, 4}) {
        QTest::addRow("unknown adapter in frame %d", frame)
            << frame << QByteArray::fromHex("2d00") << "unknown type number: 13";
        QTest::addRow("list type in frame %d", frame)
            << frame << QByteArray::fromHex("0900000000") << "Cannot read values of type 9";
        QTest::addRow("integer not a number in frame %d", frame) << frame << nan << "out of range";
    }
}

void TestBox::wholeFrameThatCannotBeDecodedIsNeverCut() {
    QFETCH(int, frame);
    QFETCH(QByteArray, value);
    QFETCH(QString, why);
    StoreFixture f;
    {
        const auto box = f.open();
        for (const Change &change : mixedChanges()) {
            if (change.value)
                dusar::waitFor(box->put(change.key, *change.value));
            else
                dusar::waitFor(box->remove(change.key));
        }
    }
    const QString path = f.path("tolmirbox.hive");
    QByteArray bytes = readAll(path);
    const QList<qint64> ends = frameBoundaries(bytes);
    // Frame number `frame` is replaced by one with a right length and checksum whose value this
    // build cannot decode; every frame after it stays.
    QByteArray body = QByteArray::fromHex("0063000000") + value;
    QByteArray sealed(4, '\0');
    // The 8 stands for the length field and the checksum, four bytes each. A value of 2 bytes
    // makes a body of 7 and a frame of 15.
    qToLittleEndian(quint32(body.size() + 8), sealed.data());
    sealed += body;
    QByteArray crc(4, '\0');
    // The checksum covers the length field and the body, so it can be computed only once both are
    // in place.
    qToLittleEndian(boxCrc32(sealed.constData(), sealed.size()), crc.data());
    sealed += crc;
    // The new frame may have another length than the old one, which moves the later frames. Its
    // own start does not move, so ends[frame] is still the offset named in the message.
    bytes.replace(ends[frame], ends[frame + 1] - ends[frame], sealed);
    QVERIFY(writeAll(path, bytes));

    f.reset();
    LogCapture log;
    try {
        f.open();
        QFAIL("the box opened");
    } catch (const HiveError &error) {
        QVERIFY2(error.message().contains(QStringLiteral("offset %1").arg(ends[frame])),
                 qPrintable(error.message()));
        QVERIFY2(error.message().contains(why), qPrintable(error.message()));
    }
    QVERIFY(!log.contains(QStringLiteral("Recovering corrupted box.")));
    // Not a byte may change, neither in the frame that failed nor in those behind it. The same
    // holds after the second attempt.
    QCOMPARE(readAll(path), bytes);
    // Nothing stays locked: the box can be tried again.
    QVERIFY_THROWS_EXCEPTION(HiveError, f.open());
    QCOMPARE(readAll(path), bytes);
}

void TestBox::writesReachTheDiskBeforeTheyCount() {
    StoreFixture f;
    QStringList synced;
    // Set before the box is opened. The first comparison below expects a single path, so it also
    // shows that opening a new box reports no sync of its own.
    dusar::files::setSyncObserver([&synced](const QString &path) { synced << path; });
    const auto box = f.open();
    const QString path = f.path("tolmirbox.hive");

    // An append is on the disk when put returns.
    dusar::waitFor(box->put(BoxKey(1u), hadithValue(1)));
    QCOMPARE(synced, QStringList{path});
    synced.clear();
    // Two entries, one sync: the batch is written as a whole, and the cost of reaching the disk is
    // paid once.
    dusar::waitFor(box->putAll({{BoxKey(2u), hadithValue(2)}, {BoxKey(3u), hadithValue(3)}}));
    QCOMPARE(synced, QStringList{path});

    // Compaction: the compaction file is on the disk before it replaces the box file, and the
    // replacement itself is made durable through the folder.
    // The 61st replacement passes the rule (more than 60 superseded, over 15 % of 3 live).
    for (int i = 0; i < 61; ++i)
        dusar::waitFor(box->put(BoxKey(1u), hadithValue(1, 236 + i % 2)));
    QCOMPARE(box->supersededCount(), 0);
    const qsizetype compaction = synced.indexOf(f.path("tolmirbox.hivec"));
    QVERIFY2(compaction >= 0, qPrintable(synced.join(", ")));
    // The folder must come right after the compaction file. value() gives an empty string when
    // there is no such entry, so a missing folder sync fails the comparison without reading past
    // the list.
    QCOMPARE(synced.value(compaction + 1), QFileInfo(path).absolutePath());
    QVERIFY(!QFile::exists(f.path("tolmirbox.hivec")));
    // The observer holds a reference to the local list, so it is taken out before the list goes.
    dusar::files::setSyncObserver({});
}

void TestBox::clearCutsTheFileToZero() {
    StoreFixture f;
    const auto hadith = makeHadith(1);
    {
        const auto box = f.open();
        dusar::waitFor(box->put(BoxKey(1u), BoxValue(hadith)));
        dusar::waitFor(box->put(BoxKey(2u), hadithValue(2)));
        // A replaced record, so that there is a superseded count for clear to set back to 0.
        dusar::waitFor(box->put(BoxKey(2u), hadithValue(2, 236)));
        QCOMPARE(box->supersededCount(), 1);
        dusar::waitFor(box->clear());
        QCOMPARE(fileSize(box->path()), 0);
        QVERIFY(box->isEmpty());
        QCOMPARE(box->supersededCount(), 0);
        QCOMPARE(box->writeOffset(), 0);
        // A record cleared from the box must forget it, as one removed by key does. The test still
        // holds the object and can ask.
        QVERIFY(!hadith->isInBox());
        dusar::waitFor(box->put(BoxKey(3u), hadithValue(3)));
        // The write offset has to go back with the file. An append at the old offset would leave a
        // hole in front of the new frame.
        QCOMPARE(box->entries().at(BoxKey(3u)).offset, 0);
        QCOMPARE(fileSize(box->path()), box->entries().at(BoxKey(3u)).length);
    }
    f.reset();
    QCOMPARE(signature(*f.open()), QStringList{"3=hadith:3:365:Расулуллоҳ айтдилар: 3"});
}

void TestBox::closeReleasesTheBox() {
    StoreFixture f;
    const auto box = f.open();
    dusar::waitFor(box->put(BoxKey(1u), hadithValue(1)));
    dusar::waitFor(box->close());
    // Closing lets go of everything held for the box: its entries in memory, its lock file and its
    // place in the store. The old object stays valid but refuses to write, clear or compact.
    QVERIFY(!box->isOpen());
    QVERIFY(box->isEmpty());
    QVERIFY(!QFile::exists(f.path("tolmirbox.lock")));
    QVERIFY(!f.store->isBoxOpen(QStringLiteral("tolmirBox")));
    QVERIFY_THROWS_EXCEPTION(BoxNotOpenError, f.store->box(QStringLiteral("tolmirBox")));
    QVERIFY_THROWS_EXCEPTION(BoxNotOpenError, dusar::waitFor(box->put(BoxKey(2u), hadithValue(2))));
    QVERIFY_THROWS_EXCEPTION(BoxNotOpenError, dusar::waitFor(box->remove(BoxKey(1u))));
    QVERIFY_THROWS_EXCEPTION(BoxNotOpenError, dusar::waitFor(box->clear()));
    QVERIFY_THROWS_EXCEPTION(BoxNotOpenError, dusar::waitFor(box->compact()));
    dusar::waitFor(box->close()); // closing again does nothing
    // The file is kept; opening again reads it.
    const auto reopened = f.open();
    // Opening after a close makes a new object, and a pointer kept from before does not come back
    // to life. Code that holds on to a Box has to ask the store again.
    QVERIFY(reopened.get() != box.get());
    QCOMPARE(reopened->length(), 1);
}

void TestBox::failedWriteChangesNothing() {
    StoreFixture f;
    const auto box = f.open();
    dusar::waitFor(box->put(BoxKey(1u), hadithValue(1)));
    dusar::waitFor(box->put(BoxKey(2u), hadithValue(2)));
    // The replacement leaves a superseded count of 1, so a count that was wrongly reset by the
    // failure would be noticed.
    dusar::waitFor(box->put(BoxKey(2u), hadithValue(2, 366)));
    const QStringList before = signature(*box);
    const QByteArray content = readAll(box->path());
    const qint64 superseded = box->supersededCount();

    // The file may grow by 100 bytes only: the write of several frames stops part-way.
    rlimit saved{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going over the file size limit raises SIGXFSZ, which ends the process by default. With the
    // signal ignored, the write fails with an error instead, and that is what the box has to
    // handle.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // Only the soft limit is lowered. The hard one stays, so the process may raise the soft limit
    // again afterwards.
    limited.rlim_cur = rlim_t(content.size() + 100);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
    bool failed = false;
    try {
        // The batch both replaces a key and adds two, so undoing it has to bring back the old
        // value of key 2 as well as drop keys 3 and 4.
        dusar::waitFor(box->putAll({{BoxKey(2u), hadithValue(20)},
                                    {BoxKey(3u), hadithValue(3)},
                                    {BoxKey(4u), hadithValue(4)}}));
    } catch (const HiveError &) {
        failed = true;
    }
    // Put back before any check: a failed check returns from the function at once, and the limit
    // would then hold for the tests that follow.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    QVERIFY(failed);
    QCOMPARE(signature(*box), before);
    QCOMPARE(box->supersededCount(), superseded);
    // The bytes that were written before the limit was met have to be cut off again, or the next
    // opening would find a broken frame.
    QCOMPARE(readAll(box->path()), content);
    QCOMPARE(box->writeOffset(), content.size());
    // The old record was replaced in memory for a moment. Once it is back under its key, it must
    // know its box again.
    QCOMPARE(std::get<BoxRecord>(*box->get(BoxKey(2u)))->boxName(), QStringLiteral("tolmirBox"));

    // The next write goes where the failed one began.
    dusar::waitFor(box->put(BoxKey(5u), hadithValue(5)));
    const QStringList after = signature(*box);
    dusar::waitFor(box->close());
    f.reset();
    QCOMPARE(signature(*f.open()), after);
}

void TestBox::unwritableValueChangesNothing() {
    StoreFixture f;
    const auto box = f.open();
    dusar::waitFor(box->put(BoxKey(1u), hadithValue(1)));
    const QByteArray content = readAll(box->path());
    // The first entry could be written, the second has no adapter. The batch is refused as a
    // whole, so key 2 must not appear either.
    QVERIFY_THROWS_EXCEPTION(
        HiveError,
        dusar::waitFor(box->putAll(
            {{BoxKey(2u), hadithValue(2)}, {BoxKey(3u), BoxValue(std::make_shared<Unknown>())}})));
    // Here the key is to blame, a text of 300 characters; the empty value itself can be stored, as
    // the null in mixedChanges shows.
    QVERIFY_THROWS_EXCEPTION(
        HiveError, dusar::waitFor(box->put(BoxKey(QString(300, QLatin1Char('k'))), BoxValue())));
    QCOMPARE(box->length(), 1);
    QCOMPARE(readAll(box->path()), content);
}

// Writes issued one after another without waiting (their file work runs on workers) show at once
// in memory and leave the same file, byte for byte, as the same writes awaited one by one.
void TestBox::writesUnderWayKeepTheirOrder() {
    // The two batches overlap in keys 150 to 200, which makes 51 replacements.
    QList<std::pair<BoxKey, BoxValue>> first, second;
    for (quint32 id = 1; id <= 200; ++id)
        first.append({BoxKey(id), hadithValue(int(id))});
    for (quint32 id = 150; id <= 250; ++id)
        second.append({BoxKey(id), hadithValue(int(id), 366)});

    StoreFixture awaited;
    const auto reference = awaited.open();
    dusar::waitFor(reference->putAll(first));
    dusar::waitFor(reference->putAll(second));
    dusar::waitFor(reference->remove(BoxKey(5u)));

    StoreFixture f;
    const auto box = f.open();
    // The tasks are kept and not awaited yet. A task of this kind runs up to its first suspension
    // when called, so the entries are in memory although the file work may still be going on.
    QCoro::Task<> a = box->putAll(first);
    QCOMPARE(box->length(), 200);
    QCoro::Task<> b = box->putAll(second);
    QCoro::Task<> c = box->remove(BoxKey(5u));
    // 200 entries and 101 more, less the 51 shared keys, make 250; the removal of key 5 leaves
    // 249.
    QCOMPARE(box->length(), 249);
    QCOMPARE(asHadith(*box->get(BoxKey(150u)))->bookId, 366);
    dusar::waitFor(std::move(a));
    dusar::waitFor(std::move(b));
    dusar::waitFor(std::move(c));
    QVERIFY(!box->isWriting());

    // Equal bytes prove that the frames reached the file in the order of the calls. The superseded
    // count of 52 stays under the compaction rule, so both files still hold the replaced frames.
    QCOMPARE(readAll(box->path()), readAll(reference->path()));
    QCOMPARE(box->writeOffset(), fileSize(box->path()));
    QCOMPARE(box->supersededCount(), 52); // 51 replaced, 1 deleted
    QCOMPARE(signature(*box), signature(*reference));
    const QStringList written = signature(*box);
    dusar::waitFor(box->close());
    f.reset();
    QCOMPARE(signature(*f.open()), written);
}

void TestBox::clearAndCloseWaitForTheWriteUnderWay_data() {
    QTest::addColumn<bool>("close");
    QTest::addColumn<bool>("prepared");
    QTest::newRow("clear") << false << false;
    QTest::newRow("close") << true << false;
    QTest::newRow("clear, prepared fill") << false << true;
    QTest::newRow("close, prepared fill") << true << true;
}

// A clear or a close issued while a fill's file work is under way takes effect after it: the
// fill's frames never land after the clear, and a close keeps them.
void TestBox::clearAndCloseWaitForTheWriteUnderWay() {
    QFETCH(bool, close);
    QFETCH(bool, prepared);
    StoreFixture f;
    const auto box = f.open();
    QList<std::pair<BoxKey, BoxValue>> entries;
    for (quint32 id = 1; id <= 500; ++id)
        entries.append({BoxKey(id), hadithValue(int(id))});
    // Lets both ways of filling be held as the same kind of task, with a refusal turned into an
    // error. The lambda captures nothing and takes its arguments by value: they live in the
    // coroutine's own frame, while captures would depend on the lambda object.
    const auto fillOf = [](std::shared_ptr<Box> target, BoxFill prepared) -> QCoro::Task<> {
        if (!co_await target->fillIfEmpty(std::move(prepared)))
            throw HiveError(QStringLiteral("refused"));
    };
    QCoro::Task<> fill =
        prepared ? fillOf(box, BoxFill(box->name(), entries)) : box->putAll(entries);
    // Confirms that the write is still under way when clear or close is called; otherwise the rows
    // would prove nothing about waiting.
    QVERIFY(box->isWriting());
    QCOMPARE(box->length(), 500);
    if (close) {
        dusar::waitFor(box->close());
        // The close has returned and the fill is already done, so the close did wait. The fill is
        // still awaited afterwards, which brings out any error it ended with.
        QVERIFY(fill.isReady());
        dusar::waitFor(std::move(fill));
        f.reset();
        const auto reopened = f.open();
        QCOMPARE(reopened->length(), 500);
        // All 500 frames are in the file without gaps, so the close did not cut the write short.
        QVERIFY(framesTileTheFile(*reopened));
    } else {
        dusar::waitFor(box->clear());
        QVERIFY(fill.isReady());
        dusar::waitFor(std::move(fill));
        QVERIFY(box->isEmpty());
        // A fill that wrote after the clear would leave bytes here. The put that follows then has
        // to start at offset 0, which the tiling check confirms.
        QCOMPARE(fileSize(box->path()), 0);
        QCOMPARE(box->writeOffset(), 0);
        dusar::waitFor(box->put(BoxKey(7u), hadithValue(7)));
        QVERIFY(framesTileTheFile(*box));
        f.reset();
        QCOMPARE(f.open()->keys(), QList<BoxKey>{BoxKey(7u)});
    }
}

// The fill is prepared with a box name before it meets a box. The second row uses another spelling
// of it, and the records must still end up with the name of the box that took them.
void TestBox::fillWritesWhatPutAllWrites_data() {
    QTest::addColumn<QString>("preparedFor");
    QTest::newRow("the box's own name") << QStringLiteral("tolmirBox");
    QTest::newRow("another spelling") << QStringLiteral("TOLMIRBOX");
}

// A prepared fill leaves the same file, byte for byte, and the same entries as putAll of the
// same entries: frames in the given order, entries in key order, records knowing their box.
void TestBox::fillWritesWhatPutAllWrites() {
    QFETCH(QString, preparedFor);
    QList<std::pair<BoxKey, BoxValue>> entries;
    // Neither sorted nor reverse-sorted, so the order of the frames in the file and the order of
    // the entries in memory are plainly different.
    for (const quint32 id : {40u, 7u, 300u, 1u, 12u, 99u})
        entries.append({BoxKey(id), hadithValue(int(id))});
    entries.append({BoxKey(QStringLiteral("beta")), BoxValue(QStringLiteral("Намоз"))});
    entries.append({BoxKey(5u), BoxValue(std::int64_t(236))});

    // The reference has a folder of its own, so both boxes can have the same name without sharing
    // a file or a lock.
    StoreFixture reference;
    const auto referenceBox = reference.open();
    dusar::waitFor(referenceBox->putAll(entries));

    StoreFixture f;
    const auto box = f.open();
    BoxFill fill(preparedFor, entries);
    QCOMPARE(fill.size(), entries.size());
    QCoro::Task<bool> started = box->fillIfEmpty(std::move(fill));
    // The entries are there as soon as the fill has started; a second fill finds them.
    QCOMPARE(box->length(), entries.size());
    // Key 1 is the fourth entry given, yet the first in the box.
    QCOMPARE(box->keys().first(), BoxKey(1u));
    // The first fill has not been awaited here. Its entries alone make the box count as filled, so
    // two fills started one after the other cannot both be taken.
    QVERIFY(!dusar::waitFor(box->fillIfEmpty(BoxFill(box->name(), {{BoxKey(2u), BoxValue()}}))));
    QVERIFY(dusar::waitFor(std::move(started)));
    QVERIFY(!box->isWriting());

    QCOMPARE(readAll(box->path()), readAll(referenceBox->path()));
    QCOMPARE(signature(*box), signature(*referenceBox));
    // A fill has no repeated keys and meets an empty box, so it cannot supersede anything and its
    // frames tile the file.
    QCOMPARE(box->supersededCount(), 0);
    QVERIFY(framesTileTheFile(*box));
    for (const auto &[key, value] : entries) {
        const auto *record = std::get_if<BoxRecord>(&value);
        // Texts and numbers have no box or key to ask for.
        if (!record)
            continue;
        QCOMPARE((*record)->boxName(), QStringLiteral("tolmirBox"));
        QCOMPARE(*(*record)->key(), key);
    }
    const QStringList written = signature(*box);
    dusar::waitFor(box->close());
    f.reset();
    QCOMPARE(signature(*f.open()), written);
}

void TestBox::fillIsRefusedByAFilledBox() {
    StoreFixture f;
    const auto box = f.open();
    dusar::waitFor(box->put(BoxKey(1u), hadithValue(1)));
    const QByteArray content = readAll(box->path());
    // Kept outside the fill so that its record can still be examined after the fill has been used
    // up.
    const BoxValue refused = hadithValue(2);
    QVERIFY(!dusar::waitFor(box->fillIfEmpty(
        BoxFill(box->name(), {{BoxKey(2u), refused}, {BoxKey(3u), hadithValue(3)}}))));
    QCOMPARE(box->keys(), QList<BoxKey>{BoxKey(1u)});
    QCOMPARE(readAll(box->path()), content);
    // The records of a fill that was not taken are in no box.
    QVERIFY(!std::get<BoxRecord>(refused)->isInBox());

    // An empty fill of an empty box writes nothing.
    dusar::waitFor(box->clear());
    // A fill without name and entries is accepted, not refused: the answer is true although the
    // file stays at 0 bytes.
    QVERIFY(dusar::waitFor(box->fillIfEmpty(BoxFill())));
    QVERIFY(box->isEmpty());
    QCOMPARE(fileSize(box->path()), 0);
}

// The repeated key is refused while the fill is being made, before a box is involved, so this
// needs no store. Key 4 comes first and last, and the record met first must not be left tied to a
// box when the constructor throws.
void TestBox::fillWithARepeatedKeyCannotBeMade() {
    const BoxValue first = hadithValue(4);
    const QList<std::pair<BoxKey, BoxValue>> entries{
        {BoxKey(4u), first}, {BoxKey(5u), hadithValue(5)}, {BoxKey(4u), hadithValue(4, 366)}};
    QVERIFY_THROWS_EXCEPTION(HiveError, BoxFill(QStringLiteral("tolmirBox"), entries));
    QVERIFY(!std::get<BoxRecord>(first)->isInBox());
}

void TestBox::failedFillLeavesTheBoxEmpty() {
    StoreFixture f;
    const auto box = f.open();
    QList<std::pair<BoxKey, BoxValue>> entries;
    for (quint32 id = 1; id <= 50; ++id)
        entries.append({BoxKey(id), hadithValue(int(id))});
    // Shares its record with the entry in the list, so it shows later whether the failed fill let
    // go of it.
    const BoxValue firstValue = entries.first().second;

    // The file may grow by 100 bytes only: the fill's one write stops part-way.
    rlimit saved{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // The file is empty, so the limit of 100 bytes is the whole size it may reach, far less than
    // 50 records need.
    limited.rlim_cur = rlim_t(100);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
    bool failed = false;
    try {
        dusar::waitFor(box->fillIfEmpty(BoxFill(box->name(), entries)));
    } catch (const HiveError &) {
        failed = true;
    }
    // Restored at once, since the second fill below has to be able to write the full file.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    QVERIFY(failed);
    QVERIFY(box->isEmpty());
    QCOMPARE(fileSize(box->path()), 0);
    QCOMPARE(box->writeOffset(), 0);
    // The entries were visible in memory while the fill ran. When it fails they are taken out
    // again, and the record is free for another box.
    QVERIFY(!std::get<BoxRecord>(firstValue)->isInBox());

    // The box can be filled again, from the start of the file.
    QVERIFY(dusar::waitFor(box->fillIfEmpty(BoxFill(box->name(), entries))));
    QCOMPARE(box->length(), 50);
    QVERIFY(framesTileTheFile(*box));
    dusar::waitFor(box->close());
    f.reset();
    QCOMPARE(f.open()->length(), 50);
}

DUSAR_TEST_MAIN(TestBox, QCoreApplication)
#include "test_box.moc"
