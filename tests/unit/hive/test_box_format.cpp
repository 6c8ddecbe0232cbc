// The stored form of keys, values, HiveHadith records and frames, byte for byte.
#include "support/test_env.h"

#include "hive_test_support.h"

#include "db/hive/binary_reader.h"
#include "db/hive/binary_writer.h"
#include "db/hive/box_store.h"
#include "db/hive/frame.h"
#include "db/hive/hive_error.h"
#include "db/hive/hive_hadith_adapter.h"
#include "db/hive/type_registry.h"

#include "core/wait_for.h"
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>

namespace {
// Hadith 7 of volume 365: id 7, baab 2, kitaab 1, number "7", texts "قال", "قال", "Деди".
// The frame as written by hand from the layout: length 100, key type 0, key 7, type 33, 8
// fields, each field number and value, then the CRC-32 of the first 96 bytes.
const QByteArray kHadith7Frame = QByteArray::fromHex("64000000" // frame length 100
                                                     "00"
                                                     "07000000" // integer key 7
                                                     "21"
                                                     "08" // HiveHadith, 8 fields
                                                     "00"
                                                     "01"
                                                     "0000000000001c40" // 0: id 7.0
                                                     "01"
                                                     "01"
                                                     "0000000000000040" // 1: idBaab 2.0
                                                     "02"
                                                     "01"
                                                     "000000000000f03f" // 2: idKitaab 1.0
                                                     "03"
                                                     "04"
                                                     "01000000"
                                                     "37" // 3: hadisNr "7"
                                                     "04"
                                                     "04"
                                                     "06000000"
                                                     "d982d8a7d984" // 4: arContent
                                                     "05"
                                                     "04"
                                                     "06000000"
                                                     "d982d8a7d984" // 5: arContentHarakatsiz
                                                     "06"
                                                     "04"
                                                     "08000000"
                                                     "d094d0b5d0b4d0b8" // 6: uzContent "Деди"
                                                     "07"
                                                     "01"
                                                     "0000000000d07640" // 7: bookId 365.0
                                                     "97d72739");       // CRC-32

// The record that kHadith7Frame spells out in bytes. The two must be changed together.
std::shared_ptr<HiveHadith> hadith7() {
    return std::make_shared<HiveHadith>(7, 2, 1, QStringLiteral("7"), QStringLiteral("قال"),
                                        QStringLiteral("قال"), QStringLiteral("Деди"), 365);
}

// Knows HiveHadith and no other record type, so any other type number counts as unregistered in
// these tests.
std::shared_ptr<TypeRegistry> registry() {
    auto types = std::make_shared<TypeRegistry>();
    types->registerAdapter(std::make_shared<HiveHadithAdapter>());
    return types;
}

// Gives the bytes of the value alone, starting with its type byte. Key, length field and checksum
// belong to the frame and are not included.
QByteArray encodeValue(const BoxValue &value) {
    const auto types = registry();
    BinaryWriter writer(types.get());
    writer.writeValue(value);
    return writer.takeBuffer();
}

// The opposite of encodeValue, but strict: bytes that remain after the value raise the same
// HiveError as a value that cannot be read.
BoxValue decodeValue(const QByteArray &bytes) {
    const auto types = registry();
    BinaryReader reader(bytes.constData(), bytes.size(), types.get());
    BoxValue value = reader.readValue();
    if (reader.remaining() != 0)
        throw HiveError(QStringLiteral("bytes left over"));
    return value;
}

// A HiveHadith value from its fields' bytes, with the field count given.
QByteArray record(int count, const QByteArray &fieldsHex) {
    // 0x21 is type 33, HiveHadith. The count is written as given and not checked against the
    // fields, so a test can make the two disagree.
    return QByteArray::fromHex("21") + char(count) + QByteArray::fromHex(fieldsHex);
}

// Hex digits of the eight fields of a good record. Fields 0 to 2 take 20 digits each, field 3
// starts at 60, field 4 at 74 and field 7 at 110. The malformed cases cut the string at these
// places, so a change here moves their offsets.
const char *kGoodFields = "00010000000000001c40"
                          "01010000000000000040"
                          "0201000000000000f03f"
                          "03040100000037"
                          "04040000000005040000000006040000000007010000000000d07640";
} // namespace

// Compares both directions with bytes written out by hand, so that writer and reader cannot agree
// on a wrong form. The later tests cover input that must be refused, where damage and undecodable
// content are told apart.
class TestBoxFormat : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void checksumIsTheCommonCrc32();
    void frameOfHadith7();
    void hadith7ReachesTheBoxFileUnchanged();
    void integerIsStoredAsADouble_data();
    void integerIsStoredAsADouble();
    void integerReadBackTruncates_data();
    void integerReadBackTruncates();
    void nullKitaabIsOneTypeByte();
    void scalarValues_data();
    void scalarValues();
    void textKeys();
    void keysOutOfRange();
    void extraFieldNumbersAreIgnored();
    void malformedValuesFail_data();
    void malformedValuesFail();
    void framesThatAreNotAccepted_data();
    void framesThatAreNotAccepted();
    void deletionFrameHasNoValue();
    void unregisteredRecordCannotBeWritten();
};

void TestBoxFormat::checksumIsTheCommonCrc32() {
    // 0xCBF43926 is the well-known check value of CRC-32 for the digits 1 to 9.
    QCOMPARE(boxCrc32("123456789", 9), 0xCBF43926u);
    QCOMPARE(boxCrc32("", 0), 0u);
}

void TestBoxFormat::frameOfHadith7() {
    const auto types = registry();
    BinaryWriter writer(types.get());
    const BoxValue value(hadith7());
    const quint32 length = Frame::write(writer, BoxKey(7u), &value);
    // The length counts the whole frame: 4 bytes for itself, 5 for the key, 87 for the value and 4
    // for the checksum make 100.
    QCOMPARE(length, 100u);
    QCOMPARE(writer.buffer().toHex(), kHadith7Frame.toHex());

    // Reads the handwritten bytes instead of the writer's buffer, so the reader is tested on its
    // own.
    const auto frame = Frame::read(kHadith7Frame.constData(), kHadith7Frame.size(), types.get());
    QVERIFY(frame);
    QCOMPARE(std::get<quint32>(frame->key), 7u);
    const HiveHadith *read = asHadith(*frame->value);
    QVERIFY(read);
    QVERIFY(*read == *hadith7());
}

void TestBoxFormat::hadith7ReachesTheBoxFileUnchanged() {
    QTemporaryDir dir;
    LogCapture log;
    BoxStore store;
    store.init(dir.path());
    store.registerAdapter(std::make_shared<HiveHadithAdapter>());
    const auto box = dusar::waitFor(store.openBox(QStringLiteral("tolmirBox")));
    dusar::waitFor(box->put(BoxKey(7u), BoxValue(hadith7())));
    // The file of a new box with one entry is that one frame and nothing else: no header before
    // it, no trailer after it.
    QCOMPARE(readAll(dir.filePath("tolmirbox.hive")).toHex(), kHadith7Frame.toHex());
}

// Type byte 01, then the number as a little-endian double. 236 is 1.84375 * 2^7, which gives
// 406d800000000000 and is stored with its bytes reversed. Up to 2^53 a double holds every whole
// number exactly, so these values come back unchanged.
void TestBoxFormat::integerIsStoredAsADouble_data() {
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QByteArray>("hex");
    QTest::newRow("236") << qint64(236) << QByteArray("010000000000806d40");
    QTest::newRow("365") << qint64(365) << QByteArray("010000000000d07640");
    QTest::newRow("0") << qint64(0) << QByteArray("010000000000000000");
    QTest::newRow("-1") << qint64(-1) << QByteArray("01000000000000f0bf");
    QTest::newRow("2^53") << (qint64(1) << 53) << QByteArray("010000000000004043");
}

void TestBoxFormat::integerIsStoredAsADouble() {
    QFETCH(qint64, value);
    QFETCH(QByteArray, hex);
    QCOMPARE(encodeValue(BoxValue(std::int64_t(value))).toHex(), hex);
    QCOMPARE(std::get<std::int64_t>(decodeValue(QByteArray::fromHex(hex))), value);
}

// The fraction is dropped towards zero, so -2.9 gives -2 and not -3. -2^63 is the lowest number
// that still fits. 2^53+1 has no double of its own and becomes 2^53 before it is stored.
void TestBoxFormat::integerReadBackTruncates_data() {
    QTest::addColumn<double>("stored");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("2.9") << 2.9 << qint64(2);
    QTest::newRow("-2.9") << -2.9 << qint64(-2);
    QTest::newRow("-2^63") << -9223372036854775808.0 << std::numeric_limits<qint64>::min();
    QTest::newRow("2^53+1 rounds on the way in") << 9007199254740993.0 << qint64(9007199254740992);
}

void TestBoxFormat::integerReadBackTruncates() {
    QFETCH(double, stored);
    QFETCH(qint64, expected);
    BinaryWriter writer;
    // Type byte and double are written separately because no integer passed to writeValue could
    // produce a stored 2.9.
    writer.writeByte(BoxValueType::Integer);
    writer.writeDouble(stored);
    QCOMPARE(std::get<std::int64_t>(decodeValue(writer.buffer())), expected);
}

void TestBoxFormat::nullKitaabIsOneTypeByte() {
    const auto hadith = std::make_shared<HiveHadith>(8, 0, std::nullopt, QStringLiteral("8"),
                                                     QString(), QString(), QString(), 236);
    const QByteArray bytes = encodeValue(BoxValue(hadith));
    // Field 2 is just 0200, its number and the null type, with no bytes for a value. idBaab is 0
    // here and still takes a full double, so zero and null stay distinct.
    QCOMPARE(bytes.toHex(), QByteArray("2108"
                                       "00010000000000002040"
                                       "01010000000000000000"
                                       "0200"
                                       "03040100000038"
                                       "040400000000"
                                       "050400000000"
                                       "060400000000"
                                       "07010000000000806d40"));
    const BoxValue value = decodeValue(bytes);
    const HiveHadith *read = asHadith(value);
    QVERIFY(read);
    QVERIFY(!read->idKitaab.has_value());
    QCOMPARE(read->bookId, 236);
    // The texts went in as null strings, were stored with length 0 and still compare equal after
    // reading.
    QVERIFY(*read == *hadith);
}

void TestBoxFormat::scalarValues_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("hex");
    QTest::newRow("null") << 0 << QByteArray("00");
    QTest::newRow("double 0.5") << 2 << QByteArray("02000000000000e03f");
    QTest::newRow("true") << 3 << QByteArray("0301");
    QTest::newRow("text") << 4 << QByteArray("0406000000d09ad0b8d182");
}

// kind picks the value to build and matches the type byte that hex starts with. Kind 0 falls to
// the default branch, as a fresh BoxValue is already null. Integers, kind 1, have their own tests.
void TestBoxFormat::scalarValues() {
    QFETCH(int, kind);
    QFETCH(QByteArray, hex);
    BoxValue value;
    switch (kind) {
    case 2:
        value = 0.5;
        break;
    case 3:
        value = true;
        break;
    case 4:
        // Three letters but a stored length of 6, because the length field counts UTF-8 bytes and
        // not characters.
        value = QStringLiteral("Кит");
        break;
    default:
        break;
    }
    QCOMPARE(encodeValue(value).toHex(), hex);
    QVERIFY(decodeValue(QByteArray::fromHex(hex)) == value);
}

void TestBoxFormat::textKeys() {
    BinaryWriter writer;
    writer.writeKey(boxKeyFromText(QStringLiteral("ab")));
    // Key type 01, length 02, then the two letters. A key has a single length byte, while a text
    // value has four.
    QCOMPARE(writer.buffer().toHex(), QByteArray("01026162"));
    BinaryReader reader(writer.buffer().constData(), writer.size());
    QCOMPARE(std::get<QString>(reader.readKey()), QStringLiteral("ab"));

    // 255 bytes fit the length byte; 256 do not (128 two-byte letters).
    QCOMPARE(std::get<QString>(boxKeyFromText(QString(255, QLatin1Char('k')))).size(), 255);
    // Only 128 characters, but 256 bytes in UTF-8: the limit applies to the encoded form.
    QVERIFY_THROWS_EXCEPTION(HiveError, boxKeyFromText(QString(128, QChar(0x0416))));
    BinaryWriter tooLong;
    // A BoxKey can also be built directly, past the check in boxKeyFromText, so writeKey has to
    // refuse a long text itself.
    QVERIFY_THROWS_EXCEPTION(HiveError, tooLong.writeKey(BoxKey(QString(256, QLatin1Char('k')))));
}

// Integer keys are unsigned 32-bit numbers, 0 to 4294967295. A number outside must throw, because
// a plain conversion would turn 2^32 into 0 and overwrite another entry.
void TestBoxFormat::keysOutOfRange() {
    QCOMPARE(std::get<quint32>(boxKeyFromInt(0xFFFFFFFFLL)), 0xFFFFFFFFu);
    QVERIFY_THROWS_EXCEPTION(HiveError, boxKeyFromInt(-1));
    QVERIFY_THROWS_EXCEPTION(HiveError, boxKeyFromInt(0x100000000LL));
}

void TestBoxFormat::extraFieldNumbersAreIgnored() {
    // Nine fields: an unknown number 200 holding a text, and field 3 given twice (the later
    // one counts).
    const QByteArray bytes =
        record(10, QByteArray(kGoodFields) + "c8040100000078" + "03040100000039");
    // The count covers unknown and repeated fields too: eight good ones, number 200 (c8) and the
    // second field 3 make 10.
    const BoxValue value = decodeValue(bytes);
    const HiveHadith *read = asHadith(value);
    QVERIFY(read);
    // The good fields give "7" for field 3, and the repeated one at the end replaces it with "9".
    QCOMPARE(read->hadisNr.text(), QStringLiteral("9"));
    QCOMPARE(read->id, 7);
}

void TestBoxFormat::malformedValuesFail_data() {
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray good(kGoodFields);
    // The count is right for the seven fields left, so it is the missing bookId that must be
    // noticed.
    QTest::newRow("field 7 missing") << record(7, good.left(good.indexOf("0701")));
    // Eight fields are there, so the bytes run out where the ninth field number should be.
    QTest::newRow("fewer fields than counted") << record(9, good);
    // Only the type byte changes from 01 to 02. The eight bytes after it are still 7.0, yet an id
    // must be stored as an integer.
    QTest::newRow("id as a double") << record(8, "0002" + good.mid(4));
    // A null has no value bytes, so the rest goes on at field 1, digit 20. Unlike idKitaab, the id
    // may not be null.
    QTest::newRow("id null") << record(8, "0000" + good.mid(20));
    // Replaces field 2, digits 40 to 59, by a text and keeps all the others.
    QTest::newRow("idKitaab as text") << record(8, good.left(40) + "02040100000031" + good.mid(60));
    QTest::newRow("hadisNr as an integer")
        << record(8, good.left(60) + "03010000000000001c40" + good.mid(74));
    // The claimed length is 4294967295 with two bytes left. It has to be held against the
    // remaining bytes before it is used as a size.
    QTest::newRow("text longer than the value") << QByteArray::fromHex("04ffffffff6162");
    QTest::newRow("text length past the end") << QByteArray::fromHex("040500000061");
    QTest::newRow("integer cut short") << QByteArray::fromHex("01000000");
    // NaN, like the infinity and 2^63 in the next cases, has no 64-bit integer value, and
    // converting it in C++ would be undefined behaviour. It must be refused before the conversion.
    QTest::newRow("integer not a number") << QByteArray::fromHex("01000000000000f87f");
    QTest::newRow("integer infinite") << QByteArray::fromHex("01000000000000f07f");
    // One more than the largest 64-bit integer. Its negative, -2^63, is accepted in
    // integerReadBackTruncates.
    QTest::newRow("integer 2^63") << QByteArray::fromHex("01000000000000e043");
    QTest::newRow("byte list") << QByteArray::fromHex("050100000001");
    QTest::newRow("list of references") << QByteArray::fromHex("0c00000000");
    QTest::newRow("unregistered record type") << QByteArray::fromHex("2a00");
    QTest::newRow("type 13") << QByteArray::fromHex("0d");
    QTest::newRow("empty") << QByteArray();
    // A record whose field holds a record whose field holds a record...: bounded nesting.
    QByteArray nested;
    // Each turn adds a record with one field, number 0, whose value is the next record. Reading it
    // takes one level of nesting per turn, so the depth would follow the input if nothing limited
    // it.
    for (int i = 0; i < 100; ++i)
        nested += QByteArray::fromHex("210100");
    QTest::newRow("records nested 100 deep") << nested + QByteArray::fromHex("00");
}

void TestBoxFormat::malformedValuesFail() {
    QFETCH(QByteArray, bytes);
    QVERIFY_THROWS_EXCEPTION(HiveError, decodeValue(bytes));
}

// The first column says how a frame must fail. With true, Frame::read returns nothing and gives a
// reason. With false, the checksum is right but the content cannot be decoded, and it throws
// HiveError.
void TestBoxFormat::framesThatAreNotAccepted_data() {
    QTest::addColumn<bool>("damaged");
    QTest::addColumn<QByteArray>("frame");
    QByteArray badChecksum = kHadith7Frame;
    // Byte 99 is the last of the stored checksum, so the body is intact and only the comparison
    // fails.
    badChecksum[99] = char(badChecksum[99] ^ 1);
    QTest::newRow("checksum") << true << badChecksum;
    QByteArray flippedBody = kHadith7Frame;
    // Byte 40 is the top byte of the double for idKitaab. Changed from 3f to 2f it is still a
    // readable number, so nothing but the checksum can notice.
    flippedBody[40] = char(flippedBody[40] ^ 0x10);
    QTest::newRow("body changed") << true << flippedBody;

    // Valid checksums around bad contents.
    const auto sealed = [](const QByteArray &body) {
        // Four bytes are held free for the length, which is known only once the body is added.
        QByteArray frame(4, '\0');
        frame += body;
        // The 4 added here are the checksum still to come. An empty body gives 4 + 0 + 4 = 8.
        const quint32 length = quint32(frame.size() + 4);
        frame[0] = char(length & 0xff);
        frame[1] = char((length >> 8) & 0xff);
        frame[2] = char((length >> 16) & 0xff);
        frame[3] = char(length >> 24);
        // The checksum covers the length field as well, so it can only be taken after the length
        // is filled in.
        const quint32 crc = boxCrc32(frame.constData(), frame.size());
        for (int i = 0; i < 4; ++i)
            frame += char((crc >> (8 * i)) & 0xff);
        return frame;
    };
    QTest::newRow("no key") << false << sealed(QByteArray());
    QTest::newRow("key type 2") << false << sealed(QByteArray::fromHex("0207000000"));
    QTest::newRow("key cut short") << false << sealed(QByteArray::fromHex("000700"));
    QTest::newRow("text key past the end") << false << sealed(QByteArray::fromHex("010561"));
    // Key 7 and the value true are complete, and one byte is left before the checksum. A value
    // must fill its frame exactly.
    QTest::newRow("bytes after the value") << false
                                           << sealed(QByteArray::fromHex("0007000000"
                                                                         "0301"
                                                                         "00"));
    QTest::newRow("value cut short") << false
                                     << sealed(QByteArray::fromHex("0007000000"
                                                                   "04050000006162"));
    QByteArray wrongLength = sealed(QByteArray::fromHex("00070000000301"));
    // The frame has 15 bytes and now claims 16, more than there are. This counts as damage, like a
    // write that was cut off, and not as bad content.
    wrongLength[0] = char(wrongLength[0] + 1);
    QTest::newRow("length field differs") << true << wrongLength;
}

void TestBoxFormat::framesThatAreNotAccepted() {
    QFETCH(bool, damaged);
    QFETCH(QByteArray, frame);
    const auto types = registry();
    QString why;
    if (damaged) {
        // Damage: the frame is refused, and the reader cuts the file there.
        QVERIFY(!Frame::read(frame.constData(), frame.size(), types.get(), &why));
        // The reason must be filled in, as the caller gets no exception to take a message from.
        QVERIFY(!why.isEmpty());
    } else {
        // The checksum vouches for these bytes: what cannot be decoded fails the reading.
        QVERIFY_THROWS_EXCEPTION(HiveError,
                                 Frame::read(frame.constData(), frame.size(), types.get(), &why));
    }
}

// A null value pointer writes a frame that ends after its key: 4 bytes of length, 5 of key and 4
// of checksum make 13. This is not the same as a stored null, which has a type byte of its own.
void TestBoxFormat::deletionFrameHasNoValue() {
    BinaryWriter writer;
    QCOMPARE(Frame::write(writer, BoxKey(7u), nullptr), 13u);
    QCOMPARE(writer.buffer().left(9).toHex(), QByteArray("0d000000"
                                                         "00"
                                                         "07000000"));
    // No registry is needed to read it, as there is no record to decode.
    const auto frame = Frame::read(writer.buffer().constData(), writer.size(), nullptr);
    QVERIFY(frame);
    QVERIFY(frame->isDeletion());
}

// The missing adapter must be reported while writing, before a record that could not be read back
// reaches a file.
void TestBoxFormat::unregisteredRecordCannotBeWritten() {
    BinaryWriter writer; // no registry
    QVERIFY_THROWS_EXCEPTION(HiveError, writer.writeValue(BoxValue(hadith7())));
}

DUSAR_TEST_MAIN(TestBoxFormat, QCoreApplication)
#include "test_box_format.moc"
