// The file of the last places read: a file that cannot be read is set aside before a place is
// written, never overwritten, so the places it held can still be got back.
#include "support/test_env.h"

#include "utils/files/local_files.h"
#include "utils/settings/reading_places.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {
QByteArray bytesOf(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void write(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}
} // namespace

class TestReadingPlacesFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void unreadableFileIsSetAsideNotOverwritten_data();
    void unreadableFileIsSetAsideNotOverwritten();
    void readableFileKeepsTheOtherPlaces();
    void forgettingLeavesAnUnreadableFileAlone();
    void placesThatCannotBeWrittenAreReportedOnce();
};

void TestReadingPlacesFile::unreadableFileIsSetAsideNotOverwritten_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("cut short") << QByteArray(
        R"({"236":{"kitaab":1,"baab":2,"hadith":3},"365":{"ki)");
    QTest::newRow("not JSON") << QByteArray("\x00\x01 written by something else", 28);
    QTest::newRow("not an object") << QByteArray(R"([{"kitaab":1}])");
}

void TestReadingPlacesFile::unreadableFileIsSetAsideNotOverwritten() {
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString path = dir.filePath(ReadingPlaces::kFileName);
    write(path, content);
    ReadingPlaces places(path);
    QCOMPARE(places.place(236), std::nullopt);

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot be read; set aside as .*aside"));
    QVERIFY(places.remember(366, ReadingPlace{4, 5, 6}));
    // The unreadable bytes are kept whole beside the new file.
    QCOMPARE(bytesOf(ReadingPlaces::asidePath(path)), content);
    QCOMPARE(places.place(366), (ReadingPlace{4, 5, 6}));
    // The next place joins the new file; the set-aside copy stays as it was.
    QVERIFY(places.remember(236, ReadingPlace{1, 2, 9}));
    QCOMPARE(places.place(366), (ReadingPlace{4, 5, 6}));
    QCOMPARE(bytesOf(ReadingPlaces::asidePath(path)), content);
}

void TestReadingPlacesFile::readableFileKeepsTheOtherPlaces() {
    QTemporaryDir dir;
    const QString path = dir.filePath(ReadingPlaces::kFileName);
    ReadingPlaces places(path);
    QVERIFY(places.remember(236, ReadingPlace{1, 2, 3}));
    QVERIFY(places.remember(365, ReadingPlace{7, 0, 8}));
    QVERIFY(places.forget(236));
    QCOMPARE(places.place(236), std::nullopt);
    QCOMPARE(places.place(365), (ReadingPlace{7, 0, 8}));
    QVERIFY(!QFile::exists(ReadingPlaces::asidePath(path)));
}

void TestReadingPlacesFile::forgettingLeavesAnUnreadableFileAlone() {
    QTemporaryDir dir;
    const QString path = dir.filePath(ReadingPlaces::kFileName);
    const QByteArray content(R"({"236":{"kitaab":1,"baab":2,"hadith":3},)");
    write(path, content);
    ReadingPlaces places(path);
    QVERIFY(places.forget(236));
    QCOMPARE(bytesOf(path), content);
    QVERIFY(!QFile::exists(ReadingPlaces::asidePath(path)));
}

void TestReadingPlacesFile::placesThatCannotBeWrittenAreReportedOnce() {
    QTemporaryDir dir;
    // A plain file where the folder should be: nothing can be written there.
    const QString folder = dir.filePath("support");
    write(folder, "not a folder");
    const QString path = folder + "/" + ReadingPlaces::kFileName;
    ReadingPlaces places(path);
    QSignalSpy told(&dusar::files::unwritableNotices(),
                    &dusar::files::UnwritableNotices::firstReported);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(path) +
                                                          " could not be written"));
    QVERIFY(!places.remember(236, ReadingPlace{1, 2, 3}));
    // The reader scrolls on: every place fails, and nothing more is said.
    QVERIFY(!places.remember(236, ReadingPlace{1, 2, 4}));
    QVERIFY(!places.remember(236, ReadingPlace{1, 2, 5}));
    QCOMPARE(told.size(), 1);
    QVERIFY(dusar::files::takeUnwritableNotice());
    QVERIFY(!dusar::files::takeUnwritableNotice());
}

DUSAR_TEST_MAIN(TestReadingPlacesFile, QCoreApplication)
#include "test_reading_places_file.moc"
