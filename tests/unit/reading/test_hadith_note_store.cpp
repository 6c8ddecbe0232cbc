/*
 * Checks that notes written for a hadith in a collection come back from disk, first through
 * HadithNoteStore and then through the HadithNotes model that adds change and failure signals. The
 * tests share one temporary folder, and the note file is removed after each test function and data
 * row, so a case starts without notes. Persistence is proved by opening a second store on the same
 * path instead of asking the object that wrote. The failure cases put a plain file where the store
 * needs a folder, which makes the write fail whatever the permissions are.
 */
#include "support/test_env.h"

#include "blocs/hadith_notes/hadith_notes.h"
#include "core/logging.h"
#include "data/repositories/hadith_note_store.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {
// Only the nine permission bits are kept, so the result compares directly with an octal literal
// such as 0600. A path that cannot be examined gives -1, which no real mode equals, so a missing
// file fails the comparison.
int mode(const QString &path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

// One setNote() call. A data row lists several, and writes() makes them in that order, which
// matters for the rows that replace or remove a note.
struct Write {
    qint64 collection;
    qint64 hadith;
    QString text;
};
} // namespace
// The macro has to stand at global scope, outside the unnamed namespace. The list travels through
// Qt's metatype system between the data column and QFETCH.
Q_DECLARE_METATYPE(QList<Write>)

class TestHadithNoteStore : public QObject {
    Q_OBJECT

    QTemporaryDir _dir;
    // Nothing in this class creates the "support" folder, so a successful write also shows that
    // the store makes the missing folder itself.
    QString path() const { return _dir.filePath("support/hadith_notes.db"); }

private Q_SLOTS:
    // Qt Test calls this after each test function and, for writes(), after each row. Only the file
    // goes; the folder stays. Removing a file that was never made just returns false, which is
    // ignored here.
    void cleanup() { QFile::remove(path()); }

    void writes_data();
    void writes();
    void survivesReopening();
    void fileIsTheReadersAlone();
    void unwritableFolderIsReported();
    void removeAllTakesEveryNote();
    void notesModelStoresThenShows();
    void notesModelKeepsWhatIsStoredWhenAWriteFails();
    void programFileSitsBesideTheBookmarks();
};

void TestHadithNoteStore::writes_data() {
    QTest::addColumn<QList<Write>>("writes");
    QTest::addColumn<QString>("note");      // of hadith 1021 in collection 365 afterwards
    QTest::addColumn<QString>("neighbour"); // of hadith 1021 in collection 236 afterwards
    QTest::newRow("set") << QList<Write>{{365, 1021, "Niyat haqida"}} << "Niyat haqida"
                         << "";
    QTest::newRow("replace") << QList<Write>{{365, 1021, "birinchi"}, {365, 1021, "ikkinchi"}}
                             << "ikkinchi"
                             << "";
    QTest::newRow("empty removes") << QList<Write>{{365, 1021, "bor"}, {365, 1021, ""}} << ""
                                   << "";
    // Text made only of whitespace counts as no note: " \n\t " removes the stored "bor" just as ""
    // does.
    QTest::newRow("blank removes") << QList<Write>{{365, 1021, "bor"}, {365, 1021, " \n\t "}} << ""
                                   << "";
    // Removing a note that was never stored still has to succeed, because writes() verifies the
    // result of each setNote().
    QTest::newRow("empty for no note") << QList<Write>{{365, 1021, ""}} << ""
                                       << "";
    QTest::newRow("collections apart")
        << QList<Write>{{365, 1021, "365 niki"}, {236, 1021, "236 niki"}} << "365 niki"
        << "236 niki";
    QTest::newRow("removal in one collection only")
        << QList<Write>{{365, 1021, "365 niki"}, {236, 1021, "236 niki"}, {236, 1021, ""}}
        << "365 niki"
        << "";
    QTest::newRow("markup kept as text")
        << QList<Write>{{365, 1021, "<b>qalin</b> <img src='/etc/passwd'> &amp; 'q' \"d\""}}
        << "<b>qalin</b> <img src='/etc/passwd'> &amp; 'q' \"d\""
        << "";
    // The neighbour's "qoldi" is the witness: if the text were run as part of the statement, the
    // other collection's note would be lost or the write would fail.
    QTest::newRow("quotes that would end a statement")
        << QList<Write>{{365, 1021, "x'); DELETE FROM note; --"}, {236, 1021, "qoldi"}}
        << "x'); DELETE FROM note; --"
        << "qoldi";
    QTest::newRow("lines and other scripts")
        << QList<Write>{{365, 1021, "Бир\nikki\nثلاثة"}} << "Бир\nikki\nثلاثة"
        << "";
}

void TestHadithNoteStore::writes() {
    QFETCH(QList<Write>, writes);
    QFETCH(QString, note);
    QFETCH(QString, neighbour);
    HadithNoteStore store(path());
    for (const Write &write : writes)
        QVERIFY(store.setNote(write.collection, write.hadith, write.text));
    QCOMPARE(store.note(365, 1021), note);
    QCOMPARE(store.note(236, 1021), neighbour);
    // Hadith 1022 is never written, so this catches a lookup that ignores the hadith number.
    QCOMPARE(store.note(365, 1022), QString());
    QCOMPARE(store.notesOf(365).value(1021), note);
    // A removed note must leave no entry at all. The value() check above cannot tell, since it
    // returns an empty string for both a missing key and an empty note.
    QCOMPARE(store.notesOf(365).contains(1021), !note.isEmpty());
}

void TestHadithNoteStore::survivesReopening() {
    {
        // The inner scope destroys this store before the next one opens the same path, so the
        // notes can only come from the file.
        HadithNoteStore store(path());
        QVERIFY(store.setNote(366, 7, "ertaga o‘qiyman"));
        QVERIFY(store.setNote(366, 8, "ikkinchi"));
    }
    HadithNoteStore again(path());
    QCOMPARE(again.note(366, 7), "ertaga o‘qiyman");
    QCOMPARE(again.notesOf(366).size(), 2);
}

void TestHadithNoteStore::fileIsTheReadersAlone() {
    HadithNoteStore store(path());
    QVERIFY(store.setNote(236, 1, "x"));
    QCOMPARE(mode(path()), 0600);
    // The folder is checked as well as the file: 0700 leaves group and others no way to enter it.
    QCOMPARE(mode(QFileInfo(path()).absolutePath()), 0700);
}

void TestHadithNoteStore::unwritableFolderIsReported() {
    // A file where the folder should be: no owner's mode lets the store in.
    const QString blocker = _dir.filePath("blocked");
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    HadithNoteStore store(blocker + "/hadith_notes.db");
    // Both warnings must be announced before the call that logs them, and the test fails if either
    // never arrives.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("notes in .*blocked.* could not be"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(".*blocked.*"));
    QVERIFY(!store.setNote(236, 1, "x"));
    // After the failed write, reads give empty results, the same as for a hadith without a note.
    QCOMPARE(store.note(236, 1), QString());
    QVERIFY(store.notesOf(236).isEmpty());
}

void TestHadithNoteStore::removeAllTakesEveryNote() {
    HadithNoteStore store(path());
    QVERIFY(store.setNote(236, 1, "a"));
    QVERIFY(store.setNote(365, 2, "b"));
    // A second store on the same file does the removal while the first is still open, so the first
    // must not go on answering from notes it remembers.
    HadithNoteStore other(path());
    QVERIFY(other.removeAll());
    QCOMPARE(store.note(236, 1), QString());
    QVERIFY(store.notesOf(365).isEmpty());
    // With no file and no folder there is nothing to remove, and that counts as success.
    QVERIFY(HadithNoteStore(_dir.filePath("never/made.db")).removeAll());
}

void TestHadithNoteStore::notesModelStoresThenShows() {
    HadithNotes notes(236, path());
    QSignalSpy changed(&notes, &HadithNotes::changed);
    QVERIFY(notes.setNote(5, "birinchi"));
    QCOMPARE(changed.count(), 1);
    // The signal's first argument is the hadith number, held as std::int64_t; the spy stores it as
    // a QVariant.
    QCOMPARE(changed.at(0).at(0).value<std::int64_t>(), 5);
    QCOMPARE(notes.note(5), "birinchi");
    QCOMPARE(HadithNoteStore(path()).note(236, 5), "birinchi");
    notes.setCollection(365);
    // Hadith 5 has a note in collection 236 only. Switching to 365 must hide it, and switching
    // back must bring it out again.
    QVERIFY(!notes.hasNote(5));
    notes.setCollection(236);
    QCOMPARE(notes.note(5), "birinchi");
    QVERIFY(notes.setNote(5, ""));
    QVERIFY(!notes.hasNote(5));
    QCOMPARE(HadithNoteStore(path()).note(236, 5), QString());
}

void TestHadithNoteStore::notesModelKeepsWhatIsStoredWhenAWriteFails() {
    const QString blocker = _dir.filePath("blocked-model");
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // Set up before the model is constructed, so that a warning logged as early as its constructor
    // would be matched too.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("notes in .* could not be"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(".*blocked-model.*"));
    HadithNotes notes(236, blocker + "/hadith_notes.db");
    QSignalSpy failed(&notes, &HadithNotes::writeFailed);
    QSignalSpy changed(&notes, &HadithNotes::changed);
    QVERIFY(!notes.setNote(5, "yo‘qoladi"));
    // A failed write emits writeFailed once and changed not at all, so a listener never redraws
    // for a note that was not stored.
    QCOMPARE(failed.count(), 1);
    QCOMPARE(changed.count(), 0);
    QVERIFY(!notes.hasNote(5));
}

void TestHadithNoteStore::programFileSitsBesideTheBookmarks() {
    QCOMPARE(QFileInfo(HadithNoteStore::programPath()).fileName(), "hadith_notes.db");
    QVERIFY(HadithNoteStore::programPath().contains("dusarkalvora"));
}

// The class with Q_OBJECT is declared in this source file, so the generated .moc has to be
// included at its end for the program to link.
DUSAR_TEST_MAIN(TestHadithNoteStore, QCoreApplication)
#include "test_hadith_note_store.moc"
