// What a file must be to be taken as a volume, and how one volume file is told from another.
#include "support/test_env.h"
#include "support/volume_file.h"

#include "db/volume_file_check.h"

#include <SQLiteCpp/Database.h>

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <stdexcept>

namespace {
// A file that cannot be opened reads as empty, so the "missing" variant can be compared before and
// after like the others.
QByteArray readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// QVERIFY and QCOMPARE return from this function only: a failed write marks the test as failed,
// but the caller still runs on.
void writeAll(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A volume of several pages: enough rows that a cut at a page's end leaves a file of pages.
void writeVolume(const QString &path, const QString &text = QStringLiteral("матн")) {
    SQLite::Database db = test_volume::create(path);
    db.exec("INSERT INTO kalvora_kitaab VALUES (1, 'ar', 'uz', 'Kitob', '<p>x</p>', 1);");
    db.exec("INSERT INTO kalvora_baab VALUES (10, 1, 'باب', 'uz', '1-БОБ. Иймон', '', 1);");
    db.exec("INSERT INTO kalvora_muqaddima VALUES (1, 'СЎЗ БОШИ', '<p>Муқаддима</p>');");
    // One transaction for all 400 rows saves a commit for each. Every call also makes the same
    // number of commits, which keeps the change counter in the header equal between two volumes.
    db.exec("BEGIN");
    // The random part is always 80 hex digits, so two volumes differ in their bytes while their
    // rows keep the same length.
    for (int id = 1; id <= 400; ++id)
        db.exec(QStringLiteral("INSERT INTO kalvora_hadith VALUES (%1, 10, 1, '%1', "
                               "'قال رسول الله %1', 'قال', '%2 %1 ' || hex(randomblob(40)))")
                    .arg(id)
                    .arg(text)
                    .toStdString());
    db.exec("COMMIT");
}

// The page size is a big-endian number at offset 16: bytes 0x10 0x00 give 4096. 65536 does not fit
// in two bytes, so SQLite stores it as 1. The caller must pass at least 18 bytes.
quint32 pageSizeOf(const QByteArray &file) {
    const quint32 size = (quint8(file[16]) << 8) | quint8(file[17]);
    return size == 1 ? 65536 : size;
}

// The page of the hadith table's root, to damage.
int hadithRootPage(const QString &path) {
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
    return db.execAndGet("SELECT rootpage FROM sqlite_master WHERE name = 'kalvora_hadith'")
        .getInt();
}
} // namespace

class TestVolumeFileCheck : public QObject {
    Q_OBJECT

private:
    // One folder serves all slots and data rows, so files left by one row are there for the next.
    QTemporaryDir _dir;
    QString path(const QString &name) const { return _dir.filePath(name); }

private Q_SLOTS:
    // The second column is a fragment of the expected error, not the whole text. It names the
    // check that must refuse the file, so a variant refused for the wrong reason fails.
    void onlyAWholeVolumeDatabasePasses_data() {
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QString>("why"); // empty: the file passes
        QTest::newRow("a volume") << "volume" << QString();
        QTest::newRow("a volume kept in write-ahead-log mode") << "wal" << QString();
        QTest::newRow("cut at the end of a page") << "cut at a page"
                                                  << "header says";
        QTest::newRow("cut inside a page") << "cut inside a page"
                                           << "header says";
        QTest::newRow("half of it") << "half"
                                    << "header says";
        QTest::newRow("bytes after its last page") << "padded"
                                                   << "header says";
        // The signature and the header are whole here, so it is the length that must give the file
        // away.
        QTest::newRow("a bare 100-byte header") << "header"
                                                << "header says";
        // 40 bytes hold the 16-byte signature but not the full 100-byte header.
        QTest::newRow("shorter than a header") << "short"
                                               << "SQLite file header";
        QTest::newRow("an empty file") << "empty"
                                       << "SQLite file header";
        QTest::newRow("an HTML page") << "html"
                                      << "SQLite file header";
        // Header and length are both right, so only reading the pages themselves can find this.
        QTest::newRow("a damaged page of the right length") << "damaged"
                                                            << "quick check";
        QTest::newRow("a database without the volume's tables") << "table-less"
                                                                << "no table kalvora_kitaab";
        QTest::newRow("a volume without its introduction table") << "no muqaddima"
                                                                 << "no table kalvora_muqaddima";
        QTest::newRow("a header whose page count is stale") << "stale count"
                                                            << "does not say how long";
        QTest::newRow("a page size that is no power of two") << "page size"
                                                             << "page size";
        // No branch of the test writes this variant, so the path stays empty after the clean-up.
        QTest::newRow("no file") << "missing"
                                 << "cannot read";
    }

    void onlyAWholeVolumeDatabasePasses() {
        QFETCH(QString, variant);
        QFETCH(QString, why);
        const QString file = path(QStringLiteral("checked.db"));
        QFile::remove(file);
        // A write-ahead log left from an earlier row would belong to another database, and SQLite
        // could take it as part of the new file.
        QFile::remove(file + "-wal");
        QFile::remove(file + "-shm");
        writeVolume(path(QStringLiteral("whole.db")));
        const QByteArray whole = readAll(path(QStringLiteral("whole.db")));
        const quint32 page = pageSizeOf(whole);
        // The cuts below rely on this: with at least 8 pages, a file of 3 pages, or 3 pages and
        // 1000 bytes, is always too short.
        QVERIFY(whole.size() >= 8 * qsizetype(page));

        if (variant == "volume") {
            writeAll(file, whole);
        } else if (variant == "wal") {
            writeVolume(file);
            {
                // The mode is stored in the file, so it lasts after this connection closes at the
                // end of the block.
                SQLite::Database db(file.toStdString(), SQLite::OPEN_READWRITE);
                db.exec("PRAGMA journal_mode=WAL");
            }
            // Byte 18 is the header's write version: 2 means write-ahead log, 1 a rollback
            // journal. This confirms that the variant is what it claims to be.
            QCOMPARE(readAll(file).at(18), char(2));
        } else if (variant == "cut at a page") {
            writeAll(file, whole.left(3 * page));
        } else if (variant == "cut inside a page") {
            writeAll(file, whole.left(3 * page + 1000));
        } else if (variant == "half") {
            writeAll(file, whole.left(whole.size() / 2));
        } else if (variant == "padded") {
            // The added zeros are exactly one page, so the length is still a whole number of pages
            // and only the page count in the header disagrees.
            writeAll(file, whole + QByteArray(int(page), '\0'));
        } else if (variant == "header") {
            writeAll(file, whole.left(100));
        } else if (variant == "short") {
            writeAll(file, whole.left(40));
        } else if (variant == "empty") {
            writeAll(file, QByteArray());
        } else if (variant == "html") {
            writeAll(file,
                     "<!DOCTYPE html><html><body>" + QByteArray(5000, 'x') + "</body></html>");
        } else if (variant == "damaged") {
            QByteArray damaged = whole;
            // Pages count from 1, so root page 5 with 4096-byte pages starts at 4 * 4096 = 16384.
            // A table's root is never page 1, which holds the schema, so the file header is not
            // touched.
            const int root = hadithRootPage(path(QStringLiteral("whole.db")));
            // The b-tree page's header and cell pointers become nonsense; the length stays.
            const qsizetype at = qsizetype(root - 1) * page;
            for (qsizetype i = 0; i < 64; ++i)
                damaged[at + i] = char(0xA5);
            writeAll(file, damaged);
        } else if (variant == "table-less") {
            // A sound database of the right length: only the table check can refuse it.
            SQLite::Database db(file.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            db.exec("CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT);"
                    "INSERT INTO notes (text) VALUES ('not a volume');");
        } else if (variant == "no muqaddima") {
            SQLite::Database db = test_volume::create(file);
            db.exec("DROP TABLE kalvora_muqaddima");
        } else if (variant == "stale count") {
            QByteArray stale = whole;
            // Bytes 92 to 95 hold this number with the lowest byte last, and SQLite relies on the
            // header's page count only while it equals the change counter. A byte of 0xFF would
            // wrap to 0 and still differ.
            stale[95] = char(stale[95] + 1); // "valid for" no longer equals the change counter
            writeAll(file, stale);
        } else if (variant == "page size") {
            QByteArray odd = whole;
            // 0x03 0x00 reads as 768, which lies between the powers 512 and 1024.
            odd[16] = char(0x03);
            odd[17] = char(0x00);
            writeAll(file, odd);
        }

        // Taken once the variant is complete, to show later that the check changed nothing.
        const QByteArray before = readAll(file);
        QString failure;
        try {
            VolumeFileCheck::verify(file);
        } catch (const std::runtime_error &error) {
            // Only runtime_error counts as a refusal; an exception of another kind leaves the slot
            // and fails it.
            failure = QString::fromUtf8(error.what());
        }
        if (why.isEmpty())
            QVERIFY2(failure.isEmpty(), qPrintable(failure));
        else
            QVERIFY2(failure.contains(why), qPrintable(failure));
        // The check only reads: nothing beside the file, the file as it was.
        QCOMPARE(readAll(file), before);
        QVERIFY(!QFile::exists(file + "-journal"));
        // SQLite may create the -wal file even to read a database in this mode, so that variant is
        // exempt.
        if (variant != "wal")
            QVERIFY(!QFile::exists(file + "-wal"));
    }

    void fingerprintTellsFilesApart() {
        const QString file = path(QStringLiteral("365.db"));
        writeVolume(file);
        const QByteArray first = VolumeFileCheck::fingerprint(file);
        QVERIFY(!first.isEmpty());
        QCOMPARE(VolumeFileCheck::fingerprint(file), first);

        // Another edition of the same size, with the same header, written later.
        const QString other = path(QStringLiteral("other.db"));
        // The last letter differs, but both words take 8 bytes in UTF-8, so the rows keep their
        // size.
        writeVolume(other, QStringLiteral("матш"));
        const QByteArray a = readAll(file);
        const QByteArray b = readAll(other);
        // These checks prove the hard case is really set up: size and header are equal, and only
        // later bytes differ.
        QCOMPARE(a.size(), b.size());
        QCOMPARE(a.left(100), b.left(100));
        QVERIFY(a != b);
        QFile original(file);
        QVERIFY(original.open(QIODevice::ReadOnly));
        const QDateTime modified = original.fileTime(QFileDevice::FileModificationTime);
        original.close();
        QFile replacement(other);
        QVERIFY(replacement.open(QIODevice::ReadWrite));
        // Both files may be written within one tick of the file system's clock, so the later time
        // is set by hand instead of waiting for it.
        QVERIFY(replacement.setFileTime(modified.addSecs(5), QFileDevice::FileModificationTime));
        replacement.close();
        // std::filesystem::rename replaces an existing file, where QFile::rename would refuse to.
        std::filesystem::rename(other.toStdString(), file.toStdString());
        QVERIFY(VolumeFileCheck::fingerprint(file) != first);

        // Written to in place: another fingerprint.
        const QByteArray second = VolumeFileCheck::fingerprint(file);
        {
            // The block closes the connection, so the change is in the file before the fingerprint
            // is taken again.
            SQLite::Database db(file.toStdString(), SQLite::OPEN_READWRITE);
            db.exec("UPDATE kalvora_kitaab SET uz_title = 'boshqa'");
        }
        QVERIFY(VolumeFileCheck::fingerprint(file) != second);

        // A missing file gives an empty fingerprint and no exception, which is why a real one had
        // to be non-empty above.
        QVERIFY(VolumeFileCheck::fingerprint(path(QStringLiteral("none.db"))).isEmpty());
    }
};

DUSAR_TEST_MAIN(TestVolumeFileCheck, QCoreApplication)
#include "test_volume_file_check.moc"
