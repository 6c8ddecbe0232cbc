/*
 * Checks that text taken from a shared byte buffer on first use equals QString::fromUtf8 over the
 * same bytes. Some cases build HiveText directly over a Source and probe malformed input, many
 * waiting texts, release of the bytes and decoding from several threads. The others write a record
 * as a frame, read it back through the registered adapter, and drop or overwrite the frame's bytes
 * before comparing. Each case builds its own source or registry, so their order does not matter.
 */
#include "support/test_env.h"

#include "db/hive/binary_reader.h"
#include "db/hive/binary_writer.h"
#include "db/hive/frame.h"
#include "db/hive/hive_hadith.h"
#include "db/hive/hive_hadith_adapter.h"
#include "db/hive/hive_text.h"
#include "db/hive/type_registry.h"

#include <QTest>

#include <memory>
#include <thread>
#include <vector>

// Texts read from a box are decoded on first use; these check that what comes out is exactly
// what an eager decoding gives, whoever asks and whenever.
class TestHiveText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void decodesAsFromUtf8_data();
    void decodesAsFromUtf8();
    void moreTextsThanPendingSlotsAreAllKept();
    void bytesAreReleasedOnceEveryTextIsDecoded();
    void copiesDecodedFromManyThreadsAgree();
    void recordReadFromAFileBufferOutlivesIt();
    void recordReadWithoutABufferCopiesItsTexts();
};

namespace {
// The Source co-owns its own QByteArray handle, so the caller's array may go out of scope. Copying
// the handle shares the data and does not duplicate the bytes.
std::shared_ptr<HiveText::Source> sourceOf(const QByteArray &bytes) {
    return std::make_shared<HiveText::Source>(std::make_shared<const QByteArray>(bytes));
}

// Mixes a one-character string with long Arabic and Cyrillic ones, so a round trip covers short
// and multi-byte texts in one record.
HiveHadith sampleHadith() {
    return HiveHadith(7, 2, std::nullopt, QStringLiteral("7"),
                      QStringLiteral("حَدَّثَنَا عَبْدُ اللَّهِ بْنُ يُوسُفَ قَالَ أَخْبَرَنَا مَالِكٌ"),
                      QStringLiteral("حدثنا عبد الله بن يوسف قال أخبرنا مالك"),
                      QStringLiteral("<p>Расулуллоҳ соллаллоҳу алайҳи васаллам дедилар: «Амаллар "
                                     "ниятга боғлиқдир»</p>"),
                      236);
}

// The writer and Frame::read are given the same registry, so one adapter handles both directions.
std::shared_ptr<TypeRegistry> registry() {
    auto types = std::make_shared<TypeRegistry>();
    types->registerAdapter(std::make_shared<HiveHadithAdapter>());
    return types;
}

QByteArray frameOf(const HiveHadith &hadith, const TypeRegistry &types) {
    BinaryWriter writer(&types);
    const BoxValue value(std::make_shared<HiveHadith>(hadith));
    Frame::write(writer, BoxKey(quint32(hadith.id)), &value);
    return writer.takeBuffer();
}
} // namespace

void TestHiveText::decodesAsFromUtf8_data() {
    QTest::addColumn<QByteArray>("utf8");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("short ascii, decoded at once") << QByteArray("12a");
    QTest::newRow("cyrillic")
        << QStringLiteral("Ҳадис китоби, ўн иккинчи боб. Ғазот ва Қуръон").toUtf8();
    QTest::newRow("arabic") << QStringLiteral("قَالَ رَسُولُ اللَّهِ صَلَّى اللَّهُ عَلَيْهِ وَسَلَّمَ").toUtf8();
    // 𝔸, 𝔹 and 😀 take four bytes each in UTF-8 and two code units in a QString, so byte count,
    // character count and QString length all differ here.
    QTest::newRow("four-byte characters")
        << QStringLiteral("𝔸𝔹ℂ 😀 long enough to be kept pending").toUtf8();
    // Malformed input decodes to replacement characters, exactly as QString::fromUtf8 does.
    QTest::newRow("malformed") << QByteArray("\xC0\xAF overlong, \xED\xA0\x80 surrogate, "
                                             "\xE2\x82 cut, \xFF stray byte, and then some text");
}

void TestHiveText::decodesAsFromUtf8() {
    QFETCH(QByteArray, utf8);
    // The text sits between other bytes of the buffer, as in a frame.
    const QByteArray buffer = "head" + utf8 + "tail";
    // Offset 4 skips "head", and the length is in bytes, not characters. For "12a" the text is
    // bytes 4 to 6 of an 11-byte buffer, and "tail" must stay out of it.
    const HiveText text = HiveText::fromUtf8(sourceOf(buffer), 4, utf8.size());
    QCOMPARE(text.text(), QString::fromUtf8(utf8));
    // Reads the text a second time, now through the implicit conversion to QString, after text()
    // has already been called.
    const QString &asString = text;
    QCOMPARE(asString, QString::fromUtf8(utf8));
}

void TestHiveText::moreTextsThanPendingSlotsAreAllKept() {
    QByteArray buffer;
    QList<QByteArray> parts;
    for (int i = 0; i < HiveText::Source::kMaxPending + 3; ++i) {
        // The number makes each text different, so a text given a neighbour's range would fail the
        // comparison.
        parts << QStringLiteral("матн рақами %1, ўттиз икки байтдан узунроқ").arg(i).toUtf8();
        buffer += parts.last();
    }
    const auto source = sourceOf(buffer);
    // No text is read until all of them exist, so the last three are created after kMaxPending
    // others on the same source.
    QList<HiveText> texts;
    qsizetype offset = 0;
    for (const QByteArray &part : parts) {
        texts << HiveText::fromUtf8(source, offset, part.size());
        offset += part.size();
    }
    for (int i = 0; i < parts.size(); ++i)
        QCOMPARE(texts[i].text(), QString::fromUtf8(parts[i]));
}

void TestHiveText::bytesAreReleasedOnceEveryTextIsDecoded() {
    const QByteArray first = QStringLiteral("биринчи матн, ўттиз икки байтдан узун").toUtf8();
    const QByteArray second = QStringLiteral("иккинчи матн, ўттиз икки байтдан узун").toUtf8();
    auto bytes = std::make_shared<const QByteArray>(first + second);
    // A weak pointer sees when the bytes are freed without keeping them alive.
    const std::weak_ptr<const QByteArray> watch = bytes;
    // The move leaves no strong pointer in the test; a copy kept here would stop watch from ever
    // expiring.
    const auto source = std::make_shared<HiveText::Source>(std::move(bytes));
    const HiveText a = HiveText::fromUtf8(source, 0, first.size());
    const HiveText b = HiveText::fromUtf8(source, first.size(), second.size());
    QVERIFY(!watch.expired());
    QCOMPARE(a.text(), QString::fromUtf8(first));
    QVERIFY2(!watch.expired(), "the second text still needs the bytes");
    QCOMPARE(b.text(), QString::fromUtf8(second));
    // The source itself is still in scope, so the bytes went because the last text was decoded,
    // not because their holder was destroyed.
    QVERIFY(watch.expired());
    // Decoded texts stay readable without their bytes.
    QCOMPARE(a.text(), QString::fromUtf8(first));
    QCOMPARE(b.text(), QString::fromUtf8(second));
}

void TestHiveText::copiesDecodedFromManyThreadsAgree() {
    // Seven characters, 12 bytes, repeated 500 times: 6000 bytes, which gives the threads time to
    // overlap.
    const QByteArray utf8 = QStringLiteral("Ҳадис: ").repeated(500).toUtf8();
    // A race may show only now and then, so each round starts again with a fresh text that nobody
    // has read.
    for (int round = 0; round < 20; ++round) {
        const HiveText text = HiveText::fromUtf8(sourceOf(utf8), 0, utf8.size());
        // Sized before the first thread starts. Each thread writes its own element and the vector
        // never reallocates, so the results need no lock.
        std::vector<QString> seen(8);
        std::vector<std::thread> threads;
        // The copy is made in this thread as each worker is created, so later copies may be taken
        // while an earlier worker is already decoding.
        for (size_t i = 0; i < seen.size(); ++i)
            threads.emplace_back([copy = text, &seen, i] { seen[i] = copy.text(); });
        // Joining makes the results visible here, and a std::thread destroyed while still joinable
        // would end the program.
        for (std::thread &thread : threads)
            thread.join();
        const QString expected = QString::fromUtf8(utf8);
        for (const QString &s : seen)
            QCOMPARE(s, expected);
        QCOMPARE(text.text(), expected);
    }
}

void TestHiveText::recordReadFromAFileBufferOutlivesIt() {
    const auto types = registry();
    const HiveHadith hadith = sampleHadith();
    auto buffer = std::make_shared<QByteArray>(frameOf(hadith, *types));
    // The last argument hands over shared ownership of the buffer, which the record can use to
    // keep its bytes.
    std::optional<Frame> frame =
        Frame::read(buffer->constData(), buffer->size(), types.get(), nullptr, buffer);
    QVERIFY(frame && frame->value);
    // Copied out of the frame, because the frame is dropped before the record is used.
    const auto record = std::get<BoxRecord>(*frame->value);
    // Nothing else holds the file's bytes now: the record must keep them alive itself.
    buffer.reset();
    frame.reset();
    const auto *read = dynamic_cast<const HiveHadith *>(record.get());
    QVERIFY(read);
    QCOMPARE(*read, hadith);
    // Compares one long text directly, so the check does not rest on HiveHadith's operator==
    // alone.
    QCOMPARE(read->uzContent.text(), hadith.uzContent.text());
}

void TestHiveText::recordReadWithoutABufferCopiesItsTexts() {
    const auto types = registry();
    const HiveHadith hadith = sampleHadith();
    BoxRecord record;
    {
        // The fill below overwrites the memory the frame was read from. 0xFF never occurs in valid
        // UTF-8, so a text still pointing there would not match.
        QByteArray bytes = frameOf(hadith, *types);
        // Without a shared buffer the reader gets only a raw pointer, so nothing in the record can
        // extend the life of these bytes.
        const std::optional<Frame> frame =
            Frame::read(bytes.constData(), bytes.size(), types.get());
        QVERIFY(frame && frame->value);
        record = std::get<BoxRecord>(*frame->value);
        // The reader's piece is overwritten before the texts are used.
        bytes.fill('\xFF');
    }
    const auto *read = dynamic_cast<const HiveHadith *>(record.get());
    QVERIFY(read);
    QCOMPARE(*read, hadith);
}

DUSAR_TEST_MAIN(TestHiveText, QCoreApplication)
#include "test_hive_text.moc"
