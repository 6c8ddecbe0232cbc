/*
 * Checks that a note typed, saved, emptied or cancelled on a hadith card ends up the same on
 * screen and in the note store. Notes written through store() reach a view built afterwards by
 * makeView(), and notes saved in the editor are read back through store(). The two sides meet at
 * HadithNoteStore::programPath(), so notes are shared state: cleanup() empties the store after
 * every test or data row. Notes meant to be there from the start must be stored before makeView()
 * is called.
 */
#include "hadith_fixture.h"
#include "support/test_env.h"

#include "blocs/hadith_notes/hadith_notes.h"
#include "core/wait_for.h"
#include "data/repositories/hadith_note_store.h"
#include "data/repositories/main_repository.h"
#include "data/repositories/singleton.h"
#include "engine/platform_folders.h"
#include "ui/screens/hadith/hadith_cards.h"
#include "ui/screens/hadith/hadith_list_area.h"
#include "ui/screens/hadith/hadith_note_editor.h"
#include "ui/screens/hadith/hadith_view.h"
#include "utils/interface_text.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <memory>

// Notes on the hadith cards: "Izoh" opens an editor under the card, the saved note shows under
// the Uzbek text as plain text, an empty one removes it, and a note outlives its volume.
class TestHadithNotes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void cardShowsItsNoteUnderTheUzbekText_data();
    void cardShowsItsNoteUnderTheUzbekText();
    void editorOpensUnderTheCardAndSaves();
    void emptyNoteRemovesItAndCancelKeepsIt();
    void noteOutlivesItsVolume();
    void looks_data();
    void looks();

private:
    std::unique_ptr<HadithView> makeView();
    // Made once in initTestCase(), so the text sizes set there last for the whole run, while
    // cleanup() puts theme and script back after each row.
    std::unique_ptr<HadithFixture> _fixture;
};

namespace {
// Built at the first call, not at program start, so the path is asked for only once a test is
// running. The same object then serves every test.
HadithNoteStore &store() {
    static HadithNoteStore notes(HadithNoteStore::programPath());
    return notes;
}

QString documents(const QString &name) {
    return QDir(dusar::engine::PlatformFolders::documents()).filePath(name);
}
} // namespace

void TestHadithNotes::initTestCase() {
    _fixture = std::make_unique<HadithFixture>();
    _fixture->sizes()->increment(5.0);
    _fixture->sizes()->uzIncrement(3.0);
}

void TestHadithNotes::cleanup() {
    // Runs after each data row too. Without it the next row's card would already have a note, and
    // the height measured "without" one would be wrong.
    QVERIFY(store().removeAll());
    _fixture->setTheme(ThemeMode::light);
    _fixture->setScript(Transliteration::latin);
}

// Card 0 is sample::first() and card 1 is sample::second(), both in collection 236; the tests rely
// on these indexes. The caller owns the view, which goes away with the returned pointer.
std::unique_ptr<HadithView> TestHadithNotes::makeView() {
    auto view = std::make_unique<HadithView>(sample::baab(10, 4), sample::kitaab(),
                                             QList<HadithModel>{sample::first(), sample::second()},
                                             std::nullopt, 236);
    // The fixed width keeps line wrapping equal between two views, so their card heights can be
    // compared.
    view->resize(1440, 836);
    view->show();
    return view;
}

void TestHadithNotes::cardShowsItsNoteUnderTheUzbekText_data() {
    QTest::addColumn<QString>("note");
    QTest::newRow("plain") << QStringLiteral("Niyat haqidagi hadis, ertaga yodlayman.");
    // Read as rich text, the tags would vanish and &amp; would become &, so the comparison with
    // the raw string would fail.
    QTest::newRow("markup shown as text")
        << QStringLiteral("<b>qalin</b> <img src='/etc/hostname'> <a href='x'>havola</a> &amp;");
    // The note has to come back unchanged, line break included, so its Cyrillic half must not be
    // transliterated.
    QTest::newRow("lines and scripts") << QStringLiteral("Биринчи қатор\nikkinchi qator");
}

void TestHadithNotes::cardShowsItsNoteUnderTheUzbekText() {
    QFETCH(QString, note);
    // The same card without a note, for its height.
    qint64 without = 0;
    {
        // This view lives only inside the block: it is gone before the note is stored, and the
        // second view is built with the note already there.
        auto view = makeView();
        without = view->listArea()->cardRect(0).height();
        QVERIFY(!view->listArea()->noteDocument(0));
    }
    QVERIFY(store().setNote(236, sample::first().id, note));
    // The same hadith id as card 1 but under collection 365, which shows that a note is looked up
    // by collection and id together.
    QVERIFY(store().setNote(365, sample::second().id, "boshqa to‘plamniki"));
    auto view = makeView();
    HadithListArea *list = view->listArea();
    QTextDocument *shown = list->noteDocument(0);
    // QVERIFY leaves the test when it fails, so the lines below never follow a null pointer.
    QVERIFY(shown);
    QCOMPARE(shown->toPlainText(), note);
    // Plain text: no picture, link or weight of its own, whatever the note holds.
    for (QTextBlock block = shown->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            QVERIFY(!format.isImageFormat());
            QVERIFY(!format.isAnchor());
            QVERIFY(format.fontWeight() <= QFont::Normal);
        }
    // Under the Uzbek text: the card grows by the gap and the note, the button row stays last.
    const double gap = HadithCards::Metrics::current().textGap;
    // The document's height may be fractional while the card's is in whole pixels, hence the
    // tolerance of one. With 300 without a note, a gap of 12 and a note of 24.5, the sum is 336.5,
    // and both 336 and 337 pass.
    QVERIFY(qAbs(list->cardRect(0).height() - (without + gap + shown->size().height())) <= 1.0);
    QVERIFY(list->uzbekDocument(0));
    QVERIFY(list->bookmarkButtonRect(0).top() >= list->cardRect(0).bottom() - 80);
    // A screen reader hears the note after the card's texts.
    QVERIFY(list->delegate()->accessibleItem(0).description.endsWith(note));
    // The other card's hadith has a note in another collection only.
    QVERIFY(!list->noteDocument(1));
}

void TestHadithNotes::editorOpensUnderTheCardAndSaves() {
    auto view = makeView();
    HadithListArea *list = view->listArea();
    // One editor serves the list and exists while hidden, so this pointer stays usable across
    // opening, saving and reopening.
    HadithNoteEditor *editor = list->noteEditor();
    QVERIFY(!editor->isVisible());
    const QRect noteButton = list->noteButtonRect(0);
    QVERIFY(!noteButton.intersects(list->bookmarkButtonRect(0)));
    // The click goes to the viewport at the button's rectangle, because the list is asked for a
    // rectangle here and not for a button widget.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, noteButton.center());
    QCOMPARE(list->noteEditorCard(), 0);
    QTRY_VERIFY(editor->isVisible());
    // Both sides are evaluated again on every try, so the check waits until the editor has settled
    // where the list wants it.
    QTRY_COMPARE(editor->geometry(), list->noteEditorRect());
    // Under the card's box (below its buttons), above the next card.
    QVERIFY(editor->geometry().top() > list->bookmarkButtonRect(0).bottom());
    // The next card has to move down to make room; it is not covered by the editor.
    QVERIFY(editor->geometry().bottom() < list->cardRect(1).top());
    QCOMPARE(editor->text(), QString());
    QCOMPARE(editor->saveButton()->text(), t(QStringLiteral("Saqlash")));

    QTest::keyClicks(editor->textEdit(), QStringLiteral("Yangi izoh <i>x</i>"));
    QCOMPARE(store().note(236, sample::first().id), QString()); // typing stores nothing
    // The checks that follow do not wait: hiding the editor, resetting the card index to -1 and
    // storing the note must all be done when the click returns.
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    QVERIFY(!editor->isVisible());
    QCOMPARE(list->noteEditorCard(), -1);
    QCOMPARE(store().note(236, sample::first().id), "Yangi izoh <i>x</i>");
    // A new store object on the same path must find the note too, so the result does not rest on
    // what store() holds in memory.
    QCOMPARE(HadithNoteStore(HadithNoteStore::programPath()).note(236, sample::first().id),
             "Yangi izoh <i>x</i>");
    QVERIFY(list->noteDocument(0));
    QCOMPARE(list->noteDocument(0)->toPlainText(), "Yangi izoh <i>x</i>");

    // Opening again shows the note to change; "Izoh" on the open card closes its editor.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->noteButtonRect(0).center());
    QTRY_VERIFY(editor->isVisible());
    QCOMPARE(editor->text(), "Yangi izoh <i>x</i>");
    // The rectangle is asked for again because the saved note made the card taller and moved its
    // button row down.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->noteButtonRect(0).center());
    QVERIFY(!editor->isVisible());
}

void TestHadithNotes::emptyNoteRemovesItAndCancelKeepsIt() {
    QVERIFY(store().setNote(236, sample::second().id, "bor edi"));
    auto view = makeView();
    HadithListArea *list = view->listArea();
    HadithNoteEditor *editor = list->noteEditor();
    QVERIFY(list->noteDocument(1));

    list->openNoteEditor(1);
    QTRY_VERIFY(editor->isVisible());
    editor->textEdit()->selectAll();
    QTest::keyClick(editor->textEdit(), Qt::Key_Delete);
    QTest::mouseClick(editor->cancelButton(), Qt::LeftButton);
    QVERIFY(!editor->isVisible());
    QCOMPARE(store().note(236, sample::second().id), "bor edi");
    QVERIFY(list->noteDocument(1));

    list->openNoteEditor(1);
    QTRY_VERIFY(editor->isVisible());
    // The text emptied before the cancel must not come back as a draft: reopening loads the stored
    // note.
    QCOMPARE(editor->text(), "bor edi");
    editor->textEdit()->selectAll();
    QTest::keyClick(editor->textEdit(), Qt::Key_Delete);
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    QVERIFY(!editor->isVisible());
    QCOMPARE(store().note(236, sample::second().id), QString());
    // note() gives an empty string for a missing note, so the line above cannot tell "removed"
    // from "stored as empty". This one can.
    QVERIFY(!store().notesOf(236).contains(sample::second().id));
    QVERIFY(!list->noteDocument(1));
    QVERIFY(!view->notes()->hasNote(sample::second().id));
}

// Deleting a volume keeps its notes; the hadith shows its note again when the volume is back.
void TestHadithNotes::noteOutlivesItsVolume() {
    // Opening a file for writing does not create missing folders. mkpath also succeeds when the
    // folder is already there.
    QVERIFY(QDir().mkpath(dusar::engine::PlatformFolders::documents()));
    // Stands in for a downloaded volume: only the file's presence counts here, not its content.
    // The file closes when the lambda ends, before the deletion starts.
    const auto putVolume = [] {
        QFile file(documents("236.db"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("volume");
    };
    putVolume();
    QVERIFY(store().setNote(236, sample::first().id, "qaytib keladi"));
    MainRepository repository(Singleton::instance());
    // The deletion has to be finished before the file and the note are looked at.
    dusar::waitFor(repository.deleteVolume(236));
    QVERIFY(!QFile::exists(documents("236.db")));
    QCOMPARE(HadithNoteStore(HadithNoteStore::programPath()).note(236, sample::first().id),
             "qaytib keladi");

    putVolume();
    auto view = makeView();
    QVERIFY(view->listArea()->noteDocument(0));
    QCOMPARE(view->listArea()->noteDocument(0)->toPlainText(), "qaytib keladi");
    // cleanup() clears notes but not the documents folder, so the file is removed here.
    QFile::remove(documents("236.db"));
}

void TestHadithNotes::looks_data() {
    UiFixture::addLookRows();
}

// A card with a note, then the editor open under the other card, in each look.
void TestHadithNotes::looks() {
    // The returned name goes into both file names, so the looks do not overwrite each other's
    // pictures.
    const QString look = _fixture->applyLook();
    QVERIFY(
        store().setNote(236, sample::first().id,
                        QStringLiteral("Niyat haqida: har bir amal niyatga qarab. <b>Muhim</b>")));
    auto view = makeView();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    HadithListArea *list = view->listArea();
    QVERIFY(list->noteDocument(0));
    UiFixture::screenshot(view.get(), QStringLiteral("hadith_note_%1").arg(look));
    list->openNoteEditor(1);
    QTest::keyClicks(list->noteEditor()->textEdit(), QStringLiteral("Ikkinchi hadisga izoh"));
    // Waits for the editor's final place, otherwise the picture could catch it on its way there.
    QTRY_COMPARE(list->noteEditor()->geometry(), list->noteEditorRect());
    UiFixture::screenshot(view.get(), QStringLiteral("hadith_note_editor_%1").arg(look));
    // The expected text goes through t() as well, so the check holds in whichever script the look
    // uses.
    QCOMPARE(list->noteEditor()->cancelButton()->text(), t(QStringLiteral("Yopish")));
}

// The .moc include that follows is needed because a Q_OBJECT class is defined in this .cpp; its
// meta-object code would otherwise be missing at link time.
DUSAR_TEST_MAIN(TestHadithNotes, QApplication)
#include "test_hadith_notes.moc"
