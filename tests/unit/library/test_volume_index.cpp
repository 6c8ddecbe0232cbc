// Loading volumes into the search index and emptying their boxes, as the library tiles do.
#include "library_test_support.h"
#include "support/test_env.h"

#include "blocs/books/volume_index.h"
#include "blocs/downloaded_books_bloc/downloaded_books_bloc.h"
#include "core/wait_for.h"
#include "db/db_helper_desktop.h"
#include "db/hive/box_store.h"
#include "db/hive/hive_service.h"

#include <QFile>
#include <QMap>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <vector>

using namespace library_test;

namespace {
// The file name is the volume's id, so 365 gives 365.db in the documents folder. Tests swap or
// remove a volume by working on this path.
QString volumeFile(std::int64_t id) {
    return documents() + QStringLiteral("/%1.db").arg(id);
}

qsizetype boxLength(const QString &box) {
    return BoxStore::instance().box(box)->length();
}

// The hadith count of a volume file, read directly.
qsizetype hadithCount(const QString &path) {
    return DbHelperDesktop::readVolumeHadiths(path).size();
}

// A file that cannot be opened gives empty bytes, the same as an empty file. A caller comparing
// contents must first check that there are some.
QByteArray fileBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The records of the box as its file gives them when it is opened again.
QList<HiveHadith> reopened(const QString &box) {
    // The box is closed before the reopening so that the records returned come from its file and
    // not from what it held in memory.
    dusar::waitFor(BoxStore::instance().box(box)->close());
    dusar::waitFor(HiveService().reopenBoxes());
    return HiveService().getHiveHadiths(box);
}

// The prefix keeps the master volumes apart from the copies: init() removes 365.db but leaves
// kept-365.db alone.
QString kept(const QString &name) {
    return documents() + QStringLiteral("/kept-") + name;
}
} // namespace

class TestVolumeIndex : public QObject {
    Q_OBJECT

private:
    void place(std::int64_t id, const QString &source) {
        // QFile::copy does not overwrite, so an earlier copy has to go first. The result is
        // ignored because usually there is none.
        QFile::remove(volumeFile(id));
        QVERIFY(QFile::copy(source, volumeFile(id)));
    }

private Q_SLOTS:
    // The master volumes are written once, and place() copies them into position, so a test may
    // delete or replace its copy freely. The boxes have to be opened here because init(), which Qt
    // Test runs before each test and each data row, already empties them.
    void initTestCase() {
        QVERIFY(makeVolume(kept("236.db"), 2, 40, 1));
        QVERIFY(makeVolume(kept("365.db"), 3, 120, 2));
        QVERIFY(makeVolume(kept("366.db"), 1, 10, 3));
        dusar::waitFor(HiveService::initIn(documents()));
    }

    // Gives each case empty boxes and no volume files. interruptedLoadLeavesAConsistentBox also
    // calls it directly, once per delay.
    void init() {
        for (const QString &box :
             {HiveService::sarvonaBox, HiveService::tolmirBox, HiveService::kamrabodBox})
            dusar::waitFor(HiveService().deleteBox(box));
        for (const std::int64_t id : {236, 365, 366, 1001})
            QFile::remove(volumeFile(id));
    }

    void boxOfTheThreeCollections_data() {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("box");
        QTest::newRow("236") << qint64(236) << HiveService::sarvonaBox;
        QTest::newRow("365") << qint64(365) << HiveService::tolmirBox;
        QTest::newRow("366") << qint64(366) << HiveService::kamrabodBox;
        // An empty box name stands for "no box": the test turns a missing result into an empty
        // text before comparing.
        QTest::newRow("other") << qint64(1001) << QString();
        QTest::newRow("zero") << qint64(0) << QString();
    }

    void boxOfTheThreeCollections() {
        QFETCH(qint64, id);
        QFETCH(QString, box);
        QCOMPARE(VolumeIndex::boxOf(id).value_or(QString()), box);
    }

    void loadFillsTheBoxAndTellsTheRegister() {
        place(365, kept("365.db"));
        DownloadedBooksBloc downloaded;
        QList<qsizetype> tolmirSizes;
        // Only loaded states are noted, with the size they carry. The comparison with a
        // one-element list further down therefore asks for exactly one such state, already holding
        // the full count.
        connect(&downloaded, &BlocBase::stateChanged, &downloaded, [&] {
            if (const auto *loaded = std::get_if<DownloadedBooksLoaded>(&downloaded.state()))
                tolmirSizes << loaded->tolmir.size();
        });
        dusar::waitFor(VolumeIndex::loadToHive(365, &downloaded));
        const qsizetype count = hadithCount(kept("365.db"));
        QVERIFY(count > 0);
        QCOMPARE(boxLength(HiveService::tolmirBox), count);
        // The id chooses the box: loading 365 must leave the box of 236 untouched.
        QCOMPARE(boxLength(HiveService::sarvonaBox), 0);
        QTRY_COMPARE(tolmirSizes, QList<qsizetype>{count});
        const QList<HiveHadith> stored = HiveService().getHiveHadiths(HiveService::tolmirBox);
        for (const HiveHadith &hadith : stored)
            QCOMPARE(hadith.bookId, qint64(365));

        // A second load finds the box filled and leaves it.
        LogCapture log;
        // The log capture starts after the first load, so the message can only come from this one.
        dusar::waitFor(VolumeIndex::loadToHive(365, &downloaded));
        QCOMPARE(boxLength(HiveService::tolmirBox), count);
        QVERIFY2(log.contains(QStringLiteral("tolmirBox is already loaded.")),
                 qPrintable(log.lines().join(" | ")));
    }

    // A volume downloaded again as another edition, with as many hadiths: the box holds the
    // texts of the file in place, not those of the file it was filled from.
    void replacedVolumeIsIndexedAgain() {
        // Same shape as the first edition, other texts. Because the counts are equal, a check that
        // compared only the number of records would take the box for up to date.
        QVERIFY(makeVolume(kept("365-other.db"), 3, 120, 9));
        const QList<HadithModel> first = DbHelperDesktop::readVolumeHadiths(kept("365.db"));
        const QList<HadithModel> other = DbHelperDesktop::readVolumeHadiths(kept("365-other.db"));
        QCOMPARE(other.size(), first.size());
        QVERIFY(other.first().uzContent != first.first().uzContent);

        place(365, kept("365.db"));
        dusar::waitFor(VolumeIndex::loadToHive(365, nullptr));
        QCOMPARE(HiveService().getHiveHadiths(HiveService::tolmirBox).first().uzContent.text(),
                 first.first().uzContent);

        // The file is replaced while the box is still filled from the first edition; the next load
        // has to notice the difference by itself.
        place(365, kept("365-other.db"));
        DownloadedBooksBloc downloaded;
        dusar::waitFor(VolumeIndex::loadToHive(365, &downloaded));
        // Keyed by id, so the check does not depend on the order in which the box returns its
        // records.
        QMap<qint64, QString> expected;
        for (const HadithModel &hadith : other)
            expected.insert(hadith.id, hadith.uzContent);
        // The elements of a braced list are evaluated from left to right: the records in memory
        // are taken first, then the box is closed and read back from its file. Leftovers of the
        // first edition in the file would show up in the second pass.
        for (const QList<HiveHadith> &held : {HiveService().getHiveHadiths(HiveService::tolmirBox),
                                              reopened(HiveService::tolmirBox)}) {
            QCOMPARE(held.size(), expected.size());
            for (const HiveHadith &hadith : held)
                QCOMPARE(hadith.uzContent.text(), expected.value(hadith.id));
        }
        // The register hears of the new contents.
        QTRY_VERIFY(std::holds_alternative<DownloadedBooksLoaded>(downloaded.state()));

        // The same file again: left as it is.
        LogCapture log;
        // The box has been closed and reopened since it was filled, yet it must still be
        // recognised as belonging to the file in place.
        dusar::waitFor(VolumeIndex::loadToHive(365, nullptr));
        QVERIFY2(log.contains(QStringLiteral("tolmirBox is already loaded.")),
                 qPrintable(log.lines().join(" | ")));
    }

    // The open volume of a reading screen stays the open volume while another volume is loaded
    // into the index.
    void loadingDoesNotSwapTheOpenVolume() {
        place(236, kept("236.db"));
        place(365, kept("365.db"));
        // The order matters: 236 is opened first, then 365 is loaded. A load that went through the
        // shared open volume would make getHadisList return the hadiths of 365 afterwards.
        dusar::waitFor(DbHelperDesktop::openBbById(236));
        const QList<HadithModel> before = DbHelperDesktop::getHadisList();
        dusar::waitFor(VolumeIndex::loadToHive(365, nullptr));
        QCOMPARE(boxLength(HiveService::tolmirBox), hadithCount(kept("365.db")));
        const QList<HadithModel> after = DbHelperDesktop::getHadisList();
        QCOMPARE(after.size(), before.size());
        QCOMPARE(after.first().id, before.first().id);
        // The count is also taken from the file itself, so two equally wrong lists before and
        // after would not pass.
        QCOMPARE(after.size(), hadithCount(kept("236.db")));
        // The open volume is shared by the process and would outlast this test, while the next
        // init() removes 236.db.
        dusar::waitFor(DbHelperDesktop::closeDatabase());
    }

    void threeLoadsAtOnceEachFillTheirBox() {
        place(236, kept("236.db"));
        place(365, kept("365.db"));
        place(366, kept("366.db"));
        int done = 0;
        // A coroutine lambda reaches its captures through the lambda object, so run has to outlive
        // the loads. It does, because the test waits below until all four are done.
        const auto run = [&done](std::int64_t id) -> QCoro::Task<> {
            co_await VolumeIndex::loadToHive(id, nullptr);
            ++done;
        };
        // A QCoro task starts at the call and goes on after the returned object is dropped, so
        // these loads overlap instead of running one after the other.
        run(236);
        run(365);
        run(366);
        // The same volume again while its loading runs: nothing more is read or written.
        run(365);
        // Four, not three: the repeated load of 365 has to finish too, even though it has nothing
        // to fill.
        QTRY_COMPARE(done, 4);
        QCOMPARE(boxLength(HiveService::sarvonaBox), hadithCount(kept("236.db")));
        QCOMPARE(boxLength(HiveService::tolmirBox), hadithCount(kept("365.db")));
        QCOMPARE(boxLength(HiveService::kamrabodBox), hadithCount(kept("366.db")));
    }

    void missingFileEmptiesItsBox() {
        place(366, kept("366.db"));
        dusar::waitFor(VolumeIndex::loadToHive(366, nullptr));
        QVERIFY(boxLength(HiveService::kamrabodBox) > 0);
        // Removed outside the program.
        QVERIFY(QFile::remove(volumeFile(366)));
        DownloadedBooksBloc downloaded;
        QSignalSpy changes(&downloaded, &BlocBase::stateChanged);
        // A missing file is not treated as an error: the load empties the box, since its records
        // no longer belong to any volume, and tells the register.
        dusar::waitFor(VolumeIndex::loadToHive(366, &downloaded));
        QCOMPARE(boxLength(HiveService::kamrabodBox), 0);
        // The box file must be empty as well, or the old records would return at the next opening.
        QCOMPARE(QFileInfo(BoxStore::instance().box(HiveService::kamrabodBox)->path()).size(), 0);
        QTRY_VERIFY(std::holds_alternative<DownloadedBooksLoaded>(downloaded.state()));
    }

    void otherVolumesAreNeverIndexed() {
        // A readable volume under an id that has no box: it is the id, not the state of the file,
        // that keeps it out of the index.
        place(1001, kept("365.db"));
        DownloadedBooksBloc downloaded;
        QSignalSpy changes(&downloaded, &BlocBase::stateChanged);
        dusar::waitFor(VolumeIndex::loadToHive(1001, &downloaded));
        for (const QString &box :
             {HiveService::sarvonaBox, HiveService::tolmirBox, HiveService::kamrabodBox})
            QCOMPARE(boxLength(box), 0);
        // Gives a late signal time to arrive before the absence of signals is checked.
        QTest::qWait(50);
        QCOMPARE(changes.count(), 0);
        dusar::waitFor(VolumeIndex::emptyBox(1001, &downloaded));
        QTest::qWait(50);
        QCOMPARE(changes.count(), 0);
    }

    void unreadableVolumeIsLoggedAndNothingIsSent() {
        QFile file(volumeFile(236));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file exists but is no database. Unlike a missing file, this must be logged and must
        // not reach the register.
        file.write("<html>not a volume</html>");
        file.close();
        DownloadedBooksBloc downloaded;
        QSignalSpy changes(&downloaded, &BlocBase::stateChanged);
        LogCapture log;
        dusar::waitFor(VolumeIndex::loadToHive(236, &downloaded));
        QCOMPARE(boxLength(HiveService::sarvonaBox), 0);
        QTest::qWait(50);
        QCOMPARE(changes.count(), 0);
        bool logged = false;
        for (const QString &line : log.lines())
            logged = logged || line.startsWith(QLatin1String("Error loading to Hive: "));
        QVERIFY2(logged, qPrintable(log.lines().join(" | ")));
    }

    // The box holds one record per hadith of the volume with its fields, in id order, and its
    // file holds their frames in the volume's order; the reopened file gives the same.
    void loadedBoxHoldsTheVolumesHadiths() {
        place(236, kept("236.db"));
        dusar::waitFor(VolumeIndex::loadToHive(236, nullptr));
        const QList<HadithModel> volume = DbHelperDesktop::readVolumeHadiths(kept("236.db"));
        QVERIFY(!volume.isEmpty());
        QList<HiveHadith> expected;
        for (const HadithModel &hadith : volume)
            expected << HiveHadith::fromHadith(hadith, 236);
        // The box returns its records by id, which need not be the order of the volume, so the
        // expected list is sorted the same way.
        std::sort(expected.begin(), expected.end(),
                  [](const HiveHadith &a, const HiveHadith &b) { return a.id < b.id; });
        QVERIFY(HiveService().getHiveHadiths(HiveService::sarvonaBox) == expected);

        std::vector<std::pair<qint64, qint64>> frames; // offset, id
        const auto box = BoxStore::instance().box(HiveService::sarvonaBox);
        // Each entry knows where its frame lies in the file. Sorting the pairs by offset recovers
        // the order of writing: id 7 at offset 0 and id 3 at offset 90 give 7, 3, although the box
        // lists 3 before 7.
        for (const auto &[key, entry] : box->entries())
            frames.emplace_back(entry.offset, qint64(std::get<quint32>(key)));
        std::sort(frames.begin(), frames.end());
        QList<qint64> fileOrder, volumeOrder;
        for (const auto &frame : frames)
            fileOrder << frame.second;
        for (const HadithModel &hadith : volume)
            volumeOrder << hadith.id;
        QCOMPARE(fileOrder, volumeOrder);

        QVERIFY(reopened(HiveService::sarvonaBox) == expected);
    }

    void interruptedLoadLeavesAConsistentBox_data() {
        QTest::addColumn<QString>("interruption");
        QTest::addColumn<bool>("mayStayFilled");
        QTest::newRow("volume deleted and box emptied") << QStringLiteral("delete") << false;
        // Clearing the box leaves the volume file in place, so a load still under way may rightly
        // fill the box afterwards. After a deletion or a sign-out the box has to end empty.
        QTest::newRow("box cleared") << QStringLiteral("clear") << true;
        QTest::newRow("signed out") << QStringLiteral("sign-out") << false;
    }

    // Whenever the interruption lands (before, during or after the reading, or while the fill
    // is being written), the box ends empty or holding the whole volume, and its file says the
    // same as its memory.
    void interruptedLoadLeavesAConsistentBox() {
        QFETCH(QString, interruption);
        QFETCH(bool, mayStayFilled);
        const qsizetype count = hadithCount(kept("365.db"));
        for (const int delayMs : {0, 1, 5, 20}) {
            // Each delay starts from an empty box and a fresh copy, since the round before may
            // have deleted the volume or filled the box.
            init();
            place(365, kept("365.db"));
            bool done = false;
            // The flag is passed as a parameter and not captured: the lambda is a temporary that
            // is gone after this statement, while parameters live in the coroutine's frame until
            // it ends.
            [](bool &finished) -> QCoro::Task<> {
                co_await VolumeIndex::loadToHive(365, nullptr);
                finished = true;
            }(done);
            // With a delay of 0 the event loop does not run here, so the interruption starts
            // before the load can go on from its first wait.
            if (delayMs > 0)
                QTest::qWait(delayMs);
            if (interruption == QLatin1String("delete")) {
                // The file goes first, then the box. Emptied the other way round, the box could be
                // filled again from a file about to disappear.
                QVERIFY(QFile::remove(volumeFile(365)));
                dusar::waitFor(VolumeIndex::emptyBox(365, nullptr));
            } else if (interruption == QLatin1String("clear")) {
                dusar::waitFor(HiveService().deleteBox(HiveService::tolmirBox));
            } else {
                dusar::waitFor(HiveService().deleteAllBoxes());
            }
            // An interrupted load still has to finish; its caller must not be left waiting.
            QTRY_VERIFY(done);
            // Signing out closes the boxes, so they are opened again before the length is asked
            // for.
            dusar::waitFor(HiveService().reopenBoxes());
            const qsizetype held = boxLength(HiveService::tolmirBox);
            // A box holding only part of the volume fails in every row, and a full one passes only
            // where mayStayFilled allows it.
            QVERIFY2(held == 0 || (mayStayFilled && held == count),
                     qPrintable(QStringLiteral("%1 entries after %2 ms").arg(held).arg(delayMs)));
            const QList<HiveHadith> inMemory = HiveService().getHiveHadiths(HiveService::tolmirBox);
            QVERIFY(reopened(HiveService::tolmirBox) == inMemory);
        }
    }

    // Loading again after the box was emptied gives the same box and the same file, once.
    void secondLoadAfterEmptyingReplacesTheFirst() {
        place(365, kept("365.db"));
        dusar::waitFor(VolumeIndex::loadToHive(365, nullptr));
        const QString path = BoxStore::instance().box(HiveService::tolmirBox)->path();
        const QByteArray first = fileBytes(path);
        const QList<HiveHadith> firstHadiths = HiveService().getHiveHadiths(HiveService::tolmirBox);
        QVERIFY(!first.isEmpty());
        dusar::waitFor(VolumeIndex::emptyBox(365, nullptr));
        QCOMPARE(boxLength(HiveService::tolmirBox), 0);
        dusar::waitFor(VolumeIndex::loadToHive(365, nullptr));
        QCOMPARE(boxLength(HiveService::tolmirBox), hadithCount(kept("365.db")));
        // Compared byte for byte: frames left over from the first load, or written twice, would
        // change the file even if the records read back were equal.
        QCOMPARE(fileBytes(path), first);
        QVERIFY(HiveService().getHiveHadiths(HiveService::tolmirBox) == firstHadiths);
    }

    void emptyingAClosedBoxIsLoggedAndSendsNothing() {
        // Sign-out closes the boxes until the next start; this case runs last.
        dusar::waitFor(HiveService().deleteAllBoxes());
        DownloadedBooksBloc downloaded;
        QSignalSpy changes(&downloaded, &BlocBase::stateChanged);
        LogCapture log;
        // Emptying a closed box must return normally: the problem goes to the log, and the
        // register hears nothing because nothing changed.
        dusar::waitFor(VolumeIndex::emptyBox(365, &downloaded));
        QTest::qWait(50);
        QCOMPARE(changes.count(), 0);
        QVERIFY(!log.lines().isEmpty());
        // The volume is in place and readable, so it is the closed box alone that keeps the
        // records from appearing.
        place(365, kept("365.db"));
        dusar::waitFor(VolumeIndex::loadToHive(365, &downloaded));
        QVERIFY(HiveService().getHiveHadiths(HiveService::tolmirBox).isEmpty());
    }
};

DUSAR_TEST_MAIN(TestVolumeIndex, QCoreApplication)
#include "test_volume_index.moc"
