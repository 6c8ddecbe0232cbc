// Drives the box reader's fuzz entry with a fixed seed corpus and a deterministic mutation loop
// of a bounded number of inputs: damaged, hostile and cut box files must never crash the reader
// or break its invariants (the sanitizer build checks memory and undefined behaviour).
#include "support/test_env.h"

#include "../../fuzz/fuzz_box_reader.h"
#include "hive_test_support.h"

#include "db/hive/binary_writer.h"
#include "db/hive/frame.h"
#include "db/hive/hive_hadith_adapter.h"
#include "db/hive/type_registry.h"

#include <QCryptographicHash>
#include <QDir>
#include <QTest>
#include <QtEndian>

#include <random>

namespace {
QByteArray withMode(quint8 mode, const QByteArray &file) {
    return QByteArray(1, char(mode)) + file;
}

void run(const QByteArray &input) {
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t *>(input.constData()),
                           size_t(input.size()));
}

// A frame around hand-made bytes (key and value) with a correct length and checksum.
QByteArray sealed(const QByteArray &body) {
    QByteArray frame(4, '\0');
    frame += body;
    qToLittleEndian(quint32(frame.size() + 4), frame.data());
    QByteArray crc(4, '\0');
    qToLittleEndian(boxCrc32(frame.constData(), frame.size()), crc.data());
    return frame + crc;
}

QByteArray validBox() {
    TypeRegistry types;
    types.registerAdapter(std::make_shared<HiveHadithAdapter>());
    BinaryWriter writer(&types);
    const auto put = [&](const BoxKey &key, const BoxValue &value) {
        Frame::write(writer, key, &value);
    };
    put(BoxKey(1u), hadithValue(1));
    put(BoxKey(2u), BoxValue(makeHadith(2, 236, std::nullopt)));
    put(BoxKey(QStringLiteral("матн")), BoxValue(QStringLiteral("Намоз вақти")));
    put(BoxKey(3u), BoxValue(std::int64_t(-42)));
    put(BoxKey(4u), BoxValue(2.5));
    put(BoxKey(5u), BoxValue(true));
    put(BoxKey(6u), BoxValue(std::monostate()));
    put(BoxKey(1u), hadithValue(1, 366));
    Frame::write(writer, BoxKey(2u), nullptr);
    put(BoxKey(0xFFFFFFFFu), hadithValue(7));
    return writer.takeBuffer();
}

QList<QByteArray> seedFiles() {
    const QByteArray valid = validBox();
    QList<QByteArray> files{valid, QByteArray(), QByteArray("\x08\0\0", 3)};
    for (const qsizetype cut : {qsizetype(1), qsizetype(7), valid.size() / 3, valid.size() - 1})
        files << valid.left(cut);
    QByteArray flipped = valid;
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x04);
    files << flipped;
    // Lengths that promise far more than there is.
    files << QByteArray::fromHex("ffffffff0001000000") + valid;
    files << sealed(QByteArray::fromHex("0001000000"
                                        "04f0ffffff"
                                        "6162"));
    files << sealed(QByteArray::fromHex("0001000000"
                                        "21ff"
                                        "0004ffffff7f"));
    files << sealed(QByteArray::fromHex("01ff61"));
    // Records nested inside record fields, far deeper than any reader should follow.
    QByteArray nested = QByteArray::fromHex("0001000000");
    for (int i = 0; i < 2000; ++i)
        nested += QByteArray::fromHex("210100");
    files << sealed(nested + QByteArray::fromHex("00"));
    // Every value type byte, each in a sealed frame.
    QByteArray types;
    for (int type = 0; type < 256; ++type)
        types += sealed(QByteArray::fromHex("00") + QByteArray(4, char(type)) + char(type) +
                        QByteArray(12, char(0x41)));
    files << types;
    return files;
}

QList<QByteArray> seeds() {
    QList<QByteArray> inputs;
    for (const QByteArray &file : seedFiles())
        inputs << withMode(0, file) << withMode(1, file);
    return inputs;
}

// One mutation of the kinds a coverage fuzzer makes.
void mutate(QByteArray &input, std::mt19937 &random, const QList<QByteArray> &corpus) {
    const auto pick = [&](qsizetype n) {
        return n <= 0 ? qsizetype(0) : qsizetype(random() % quint64(n));
    };
    static const quint32 interesting32[] = {0,          1,          7,          8,         9,
                                            0x7f,       0x80,       0xff,       0x100,     0xffff,
                                            0x7fffffff, 0x80000000, 0xfffffffe, 0xffffffff};
    static const char interesting8[] = {0, 1, 4, 8, 0x20, 0x21, 0x41, 0x7f, char(0x80), char(0xff)};
    if (input.isEmpty())
        input.append(char(random()));
    switch (random() % 10) {
    case 0: {
        const qsizetype at = pick(input.size());
        input[at] = char(input[at] ^ (1 << (random() % 8)));
        break;
    }
    case 1:
        input[pick(input.size())] = interesting8[random() % sizeof interesting8];
        break;
    case 2:
        if (input.size() >= 5) {
            const qsizetype at = 1 + pick(input.size() - 4);
            qToLittleEndian(interesting32[random() % std::size(interesting32)], input.data() + at);
        }
        break;
    case 3: {
        QByteArray bytes;
        for (quint32 n = 1 + random() % 16; n > 0; --n)
            bytes += char(random());
        input.insert(pick(input.size() + 1), bytes);
        break;
    }
    case 4:
        input.remove(pick(input.size()), 1 + pick(32));
        break;
    case 5: {
        const qsizetype at = pick(input.size());
        input.insert(pick(input.size() + 1), input.mid(at, 1 + pick(64)));
        break;
    }
    case 6:
        input.truncate(pick(input.size() + 1));
        break;
    case 7: {
        const QByteArray &other = corpus[pick(corpus.size())];
        input = input.left(pick(input.size() + 1)) + other.mid(pick(other.size()));
        break;
    }
    case 8:
        input[0] = char(input[0] ^ 1);
        break;
    default:
        // A frame length that points exactly at the end of the input.
        if (input.size() >= 9) {
            const qsizetype at = 1 + pick(input.size() - 8);
            qToLittleEndian(quint32(input.size() - at), input.data() + at);
        }
        break;
    }
}
} // namespace

class TestBoxFuzz : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void writeSeedsWhenAsked();
    void seedsReadWithoutFault();
    void mutatedInputsReadWithoutFault();
};

void TestBoxFuzz::writeSeedsWhenAsked() {
    // DUSAR_FUZZ_SEED_DIR=folder writes the seed corpus for the libFuzzer build.
    const QString folder = QString::fromLocal8Bit(qgetenv("DUSAR_FUZZ_SEED_DIR"));
    if (folder.isEmpty())
        QSKIP("DUSAR_FUZZ_SEED_DIR is not set");
    QVERIFY(QDir().mkpath(folder));
    for (const QByteArray &seed : seeds()) {
        const QString name =
            QCryptographicHash::hash(seed, QCryptographicHash::Sha1).toHex().left(16);
        QVERIFY(writeAll(QDir(folder).filePath(name), seed));
    }
}

void TestBoxFuzz::seedsReadWithoutFault() {
    const FuzzBoxStats before = fuzzBoxStats();
    for (const QByteArray &seed : seeds())
        run(seed);
    const FuzzBoxStats after = fuzzBoxStats();
    QCOMPARE(after.inputs - before.inputs, seeds().size());
    // The valid box reads whole with its 10 frames, 4 of them live records.
    QVERIFY(after.whole > before.whole);
    QVERIFY(after.damaged > before.damaged);
    QVERIFY(after.frames - before.frames >= 20);
    QVERIFY(after.records - before.records >= 8);
}

void TestBoxFuzz::mutatedInputsReadWithoutFault() {
    std::mt19937 random(0x0B0C5EED);
    QList<QByteArray> corpus = seeds();
    const FuzzBoxStats before = fuzzBoxStats();
    constexpr int iterations = 40000;
    long long nonEmpty = 0;
    for (int i = 0; i < iterations; ++i) {
        QByteArray input = corpus[qsizetype(random() % quint64(corpus.size()))];
        for (quint32 n = 1 + random() % 3; n > 0; --n)
            mutate(input, random, corpus);
        // Mostly past the checksums, into the key and value decoders.
        if (!input.isEmpty() && random() % 4 != 0)
            input[0] = char(input[0] | 1);
        if (input.size() > 1 << 16)
            input.truncate(1 << 16);
        nonEmpty += input.isEmpty() ? 0 : 1;
        run(input);
        if (i % 64 == 0 && corpus.size() < 400)
            corpus << input;
    }
    const FuzzBoxStats after = fuzzBoxStats();
    const long long unreadable = after.unreadable - before.unreadable;
    qInfo("inputs %lld, whole %lld, damaged %lld, unreadable %lld, frames %lld, records %lld",
          after.inputs - before.inputs, after.whole - before.whole, after.damaged - before.damaged,
          unreadable, after.frames - before.frames, after.records - before.records);
    QCOMPARE(after.inputs - before.inputs, nonEmpty);
    // Every input either failed as unreadable or had its live entries written and read back.
    QCOMPARE(after.rewrites - before.rewrites + unreadable, nonEmpty);
    // The mutants reach every part of the reader: whole files, damaged files, frames that cannot
    // be decoded, decoded records.
    QVERIFY(after.whole - before.whole > iterations / 50);
    QVERIFY(after.damaged - before.damaged + unreadable > iterations / 2);
    QVERIFY(unreadable > iterations / 50);
    QVERIFY(after.records - before.records > iterations / 20);
}

DUSAR_TEST_MAIN(TestBoxFuzz, QCoreApplication)
#include "test_box_fuzz.moc"
