// The file service's own operations: the existence test and the deletion of a volume file.
#include "download_test_support.h"
#include "support/test_env.h"

#include "core/wait_for.h"
#include "data/repositories/singleton.h"

#include <QFile>
#include <QTest>

using namespace download_test;

class TestVolumeFiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before each data row. Rows create `366.db` as a file or as a directory, and one left
    // over would change the answer of the next row.
    void init() { removeVolumeEntries(366); }

    void oneProcessWideInstance() {
        QVERIFY(Singleton::instance() != nullptr);
        QCOMPARE(Singleton::instance().get(), Singleton::instance().get());
    }

    void isDownloadedAsksForAFile_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("downloaded");
        QTest::newRow("nothing") << QString() << false;
        QTest::newRow("the volume file") << QStringLiteral("366.db") << true;
        QTest::newRow("an empty volume file") << QStringLiteral("366.db:empty") << true;
        QTest::newRow("a directory of that name") << QStringLiteral("366.db/") << false;
        QTest::newRow("a temporary file beside it") << QStringLiteral("366.db.aBc123") << false;
        QTest::newRow("another volume") << QStringLiteral("3660.db") << false;
    }

    // The entry text says what to create: a trailing slash makes a directory, `:empty` a file of
    // no bytes, and another name a file with some content.
    void isDownloadedAsksForAFile() {
        QFETCH(QString, entry);
        QFETCH(bool, downloaded);
        QDir folder(documents());
        // `init` is asked for volume 366, so the file of the neighbouring number is removed here.
        QFile::remove(folder.filePath(QStringLiteral("3660.db")));
        if (entry.endsWith(QLatin1Char('/'))) {
            QVERIFY(folder.mkdir(entry.chopped(1)));
        } else if (!entry.isEmpty()) {
            const bool empty = entry.endsWith(QLatin1String(":empty"));
            // Takes the part before the colon: `366.db:empty` gives `366.db`, and a name without a
            // colon stays whole. The file is closed at the end of this block, before the checks.
            QFile file(folder.filePath(entry.section(QLatin1Char(':'), 0, 0)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            if (!empty)
                file.write("SQLite format 3");
        }
        // The awaited question and the direct one must agree in each row.
        QCOMPARE(dusar::waitFor(Singleton::isDownloaded(366)), downloaded);
        QCOMPARE(Singleton::volumeFileExists(366), downloaded);
    }

    void deleteFileRemovesTheFile() {
        const QString path = QDir(documents()).filePath(QStringLiteral("366.db"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        dusar::waitFor(Singleton::instance()->deleteFile(path));
        QVERIFY(!QFile::exists(path));
        QVERIFY(!dusar::waitFor(Singleton::isDownloaded(366)));
    }

    // Nothing at the path and a directory at the path both count as failure, and the directory
    // must survive the attempt.
    void deleteFileFailsWhenThereIsNoFile() {
        const QString path = QDir(documents()).filePath(QStringLiteral("366.db"));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 dusar::waitFor(Singleton::instance()->deleteFile(path)));
        QVERIFY(QDir(documents()).mkdir(QStringLiteral("366.db")));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 dusar::waitFor(Singleton::instance()->deleteFile(path)));
        QVERIFY(QFileInfo(path).isDir());
    }
};

DUSAR_TEST_MAIN(TestVolumeFiles, QCoreApplication)
#include "test_volume_files.moc"
