// Reading a box file: what it holds, and that the memory kept follows its valid frames, not the
// size the file claims.
#include "support/test_env.h"

#include "hive_test_support.h"

#include "db/hive/binary_writer.h"
#include "db/hive/box_file_reader.h"
#include "db/hive/frame.h"
#include "db/hive/hive_hadith_adapter.h"
#include "db/hive/type_registry.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

namespace {
// A registry that knows HiveHadith. Writing and reading each get their own, and without the
// adapter neither could handle the records.
std::shared_ptr<TypeRegistry> registry() {
    auto types = std::make_shared<TypeRegistry>();
    types->registerAdapter(std::make_shared<HiveHadithAdapter>());
    return types;
}

// Pads in steps of five characters, so the text may end up to four characters longer than size.
// The result depends only on the arguments, which lets a test build the expected text again.
QString uzText(qint64 id, qsizetype size) {
    QString text = QStringLiteral("Ҳадис %1: ").arg(id);
    while (text.size() < size)
        text += QStringLiteral("матн ");
    return text;
}

// The frames of hadiths first..last, each with an Uzbek text of about textSize characters.
QByteArray frames(qint64 first, qint64 last, qsizetype textSize) {
    const auto types = registry();
    BinaryWriter writer(types.get());
    for (qint64 id = first; id <= last; ++id) {
        // The key and the id are the same number, so a reader that mixes up entries is found by
        // comparing the two.
        const BoxValue value(std::make_shared<HiveHadith>(
            id, 10, 3, QString::number(id), QStringLiteral("قال %1").arg(id), QStringLiteral("قال"),
            uzText(id, textSize), 365));
        Frame::write(writer, BoxKey(quint32(id)), &value);
    }
    return writer.takeBuffer();
}

// The bytes the records read from a file keep alive, counted once per buffer.
qint64 heldBytes(const BoxFileContents &contents) {
    QSet<const QByteArray *> buffers;
    qint64 held = 0;
    for (const auto &[key, entry] : contents.entries) {
        const HiveHadith *hadith = asHadith(entry.value);
        if (!hadith)
            continue;
        std::shared_ptr<const QByteArray> keep;
        // A record without a pending buffer keeps no file bytes alive, so it adds nothing.
        if (hadith->uzContent.pendingUtf8(keep).isEmpty() || !keep)
            continue;
        // Many records can point into one buffer. A single one of them keeps the whole buffer in
        // memory, so its full size counts, but once.
        if (!buffers.contains(keep.get())) {
            buffers.insert(keep.get());
            held += keep->size();
        }
    }
    return held;
}
} // namespace

// Writes a box file in one of four layouts, reads it back and compares the bytes still held with
// the length of the valid frames.
class TestBoxFileReader : public QObject {
    Q_OBJECT

private:
    QTemporaryDir _dir;

private Q_SLOTS:
    void memoryFollowsTheValidFrames_data() {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<qint64>("entries");
        QTest::addColumn<bool>("damaged");
        // A Cyrillic letter takes two bytes in UTF-8, so 100 texts of about 1000 characters come
        // to nearly 200 KB.
        QTest::newRow("200 KB of frames in a sparse file of 256 MB")
            << "hole" << qint64(100) << true;
        QTest::newRow("frames over several segments") << "many" << qint64(2400) << false;
        QTest::newRow("a frame longer than a segment") << "long" << qint64(3) << false;
        QTest::newRow("a long length field of garbage in a sparse file")
            << "garbage" << qint64(100) << true;
    }

    void memoryFollowsTheValidFrames() {
        QFETCH(QString, layout);
        QFETCH(qint64, entries);
        QFETCH(bool, damaged);
        const QString path = _dir.filePath(layout + QStringLiteral(".hive"));
        QByteArray valid;
        qint64 claimed = 0;
        if (layout == "hole") {
            valid = frames(1, 100, 1000);
            // 256 << 20 is 268435456 bytes. The file is only stretched to that size later, so the
            // part after the frames reads as zeros.
            claimed = qint64(256) << 20;
        } else if (layout == "many") {
            valid = frames(1, 2400, 5000);
            // Guards the layout itself: if SegmentSize grew, the frames might fit into one segment
            // and the case would no longer test what its name says.
            QVERIFY(valid.size() > 2 * BoxFileReader::SegmentSize);
        } else if (layout == "long") {
            // Short frames on both sides show that the reader gets into the long frame and finds
            // its place again after it.
            valid = frames(1, 1, 100) + frames(2, 2, BoxFileReader::SegmentSize + 1024) +
                    frames(3, 3, 100);
            QVERIFY(valid.size() > BoxFileReader::SegmentSize);
        } else {
            valid = frames(1, 100, 1000);
            claimed = qint64(256) << 20;
        }
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(file.write(valid), valid.size());
            if (layout == "garbage") {
                // A frame that claims 200 MB of the hole that follows.
                QByteArray length(4, '\0');
                // 200 << 20 is 209715200, less than the 256 MB the file will claim. The length
                // therefore looks possible, and only the checksum can tell that this is no frame.
                qToLittleEndian(quint32(200) << 20, length.data());
                QCOMPARE(file.write(length + "garbage"), 11);
            }
            // resize() adds the hole without writing data, so a file system with sparse files
            // spends hardly any space on it.
            if (claimed > 0)
                QVERIFY(file.resize(claimed));
        }

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const auto types = registry();
        const BoxFileContents contents = BoxFileReader::read(file, types.get());
        QCOMPARE(qint64(contents.entries.size()), entries);
        // The valid part ends exactly where the written frames end, whatever follows them.
        QCOMPARE(contents.validBytes, qint64(valid.size()));
        QCOMPARE(contents.isDamaged(), damaged);
        if (layout == "garbage")
            QCOMPARE(contents.damage, QStringLiteral("Wrong checksum."));
        // What is kept is the valid part, and at most one segment besides.
        const qint64 held = heldBytes(contents);
        QVERIFY2(
            held <= valid.size() + BoxFileReader::SegmentSize,
            qPrintable(QStringLiteral("%1 bytes held for %2 valid").arg(held).arg(valid.size())));
        for (const auto &[key, entry] : contents.entries) {
            const HiveHadith *hadith = asHadith(entry.value);
            QVERIFY(hadith);
            QCOMPARE(qint64(std::get<quint32>(key)), hadith->id);
            QVERIFY(
                hadith->uzContent.text().startsWith(QStringLiteral("Ҳадис %1: ").arg(hadith->id)));
        }
        // The other checks look only at the start of a text. This one compares all of it, as a
        // piece lost between segments would show further in.
        if (layout == "long")
            QCOMPARE(asHadith(contents.entries.at(BoxKey(2u)).value)->uzContent.text(),
                     uzText(2, BoxFileReader::SegmentSize + 1024));
    }
};

DUSAR_TEST_MAIN(TestBoxFileReader, QCoreApplication)
#include "test_box_file_reader.moc"
