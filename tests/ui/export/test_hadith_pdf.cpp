// Hadiths as a PDF: a baab's and the bookmarks', read back with poppler's tools; the top bars'
// "PDF" buttons and the progress of a long baab.
#include "../hadith/hadith_fixture.h"
#include "export_targets.h"
#include "support/pdf_text.h"
#include "support/test_env.h"

#include "blocs/hadith_notes/hadith_notes.h"
#include "data/repositories/bookmark_store.h"
#include "data/repositories/hadith_note_store.h"
#include "ui/export/export_actions.h"
#include "ui/export/hadith_pdf.h"
#include "ui/screens/bookmark/bookmarks_screen.h"
#include "ui/screens/hadith/hadith_view.h"
#include "ui/widgets/snack_bar.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// A hadith of about a third of a page, with its number in its text.
HadithModel numbered(int number) {
    // The id is 5000 plus the number, so numbered(1) is hadith 5001, the one bookmarksWithNotes()
    // puts a note on. A single arg() fills both places of %1 in the Uzbek text; the closing "Рақам
    // 1." is the marker tests search for to tell one hadith from another.
    HadithModel hadith = sample::hadith(
        5000 + number, 10,
        QStringLiteral("%1 - حَدَّثَنَا عَبْدُ اللَّهِ بْنُ يُوسُفَ قَالَ أَخْبَرَنَا مَالِكٌ").arg(number),
        QStringLiteral("<p><b>%1.</b> Абдуллоҳ ибн Юсуф айтди. Ният амалнинг бошидир. Бирор "
                       "киши ўзи учун яхши кўрган нарсани биродари учун ҳам яхши кўрмагунча "
                       "мўмин бўлмайди. Рақам %1.</p>")
            .arg(number));
    // References in the document use this field, so it must agree with the number in the text:
    // number 1 is looked for as "1-hadis".
    hadith.hadisNr = QString::number(number);
    return hadith;
}

// Numbers start at 1, so the last hadith carries the count itself; longBaabShowsItsProgress() uses
// that to find the end of the document.
QList<HadithModel> numberedBaab(int count) {
    QList<HadithModel> hadiths;
    for (int i = 1; i <= count; ++i)
        hadiths.append(numbered(i));
    return hadiths;
}

void savePages(const QString &file, const QString &name, int pages) {
    // Pictures are made just when the environment names a folder for them; otherwise a test run
    // leaves none behind.
    const QString dir = qEnvironmentVariable("DUSAR_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    for (int page = 1; page <= pages; ++page)
        pdf_text::pagePicture(file, page, dir + QStringLiteral("/%1_page%2").arg(name).arg(page));
}

// The export of a baab of count hadiths to path from host, taking one step between two turns of
// the event loop, so that it is still under way when the test looks.
PdfExport *startSlowExport(QWidget *host, int count, const QString &path) {
    PdfExport *job =
        ExportActions::exportPdf(host,
                                 HadithPdf::baabDocument(236, sample::kitaab(), sample::baab(10, 1),
                                                         numberedBaab(count), true),
                                 path);
    // Set before the event loop turns again, so the steps that arrive through it already use the
    // zero slice.
    job->setSliceMilliseconds(0);
    return job;
}

// Chooses path in the export's file dialog, then waits for the export that the choice starts
// under owner to end; finished holds what it reported.
void saveThroughDialog(QFileDialog *dialog, const QString &path, QWidget *owner,
                       QVariantList &finished) {
    // The result comes back through a reference because QVERIFY can return only from a void
    // function. A failure here ends just this helper, so callers look at currentTestFailed()
    // before they read finished.
    dialog->selectFile(path);
    // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so the file
    // dialog's own handling of the chosen path still runs.
    static_cast<QDialog *>(dialog)->accept();
    // Accepting must create the job at once, as a child of owner. The spy is then attached before
    // the event loop runs again, so the end of the export is not missed.
    PdfExport *job = owner->findChild<PdfExport *>();
    QVERIFY(job);
    QSignalSpy spy(job, &PdfExport::finished);
    QVERIFY(spy.wait());
    // The first value is whether the export succeeded, the second its message.
    finished = spy.first();
}

} // namespace

class TestHadithPdf : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void baab_data();
    void baab();
    void emptyBaab_data();
    void emptyBaab();
    void aLongHadithRunsOverPages();
    void unwritableTarget_data();
    void unwritableTarget();
    void topBarButton_data();
    void topBarButton();
    void longBaabShowsItsProgress();
    void cancelLeavesTheTarget();
    void bookmarksWithNotes_data();
    void bookmarksWithNotes();

private:
    std::unique_ptr<HadithFixture> _fixture;
    // Shared by the tests and removed with the test object. Tests use file names of their own, so
    // one does not read another's document.
    QTemporaryDir _folder;
};

void TestHadithPdf::initTestCase() {
    _fixture = std::make_unique<HadithFixture>();
    // poppler-utils (scripts/setup) reads the documents back.
    const QString version = pdf_text::run(QStringLiteral("pdfinfo"), {QStringLiteral("-v")});
    // A result starting with '<' stands for a tool that could not be run. Checking it here stops
    // the run with that text, since Qt Test skips the test functions when initTestCase() fails.
    QVERIFY2(!version.startsWith(u'<'), qPrintable(version));
}

// Tests with look rows change theme and script through applyLook(); the others rely on light and
// Latin.
void TestHadithPdf::init() {
    _fixture->setTheme(ThemeMode::light);
    _fixture->setScript(Transliteration::latin);
}

// The source text from numbered() is Cyrillic, so the Latin row also checks its transliteration.
// The reference column stops just before the hadith number, which the test adds.
void TestHadithPdf::baab_data() {
    QTest::addColumn<bool>("latin");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("uzbek");
    QTest::addColumn<QString>("reference");
    QTest::newRow("latin") << true << "Sahihul Sarvona 1-kitob. Vahiyning boshlanishi kitobi"
                           << "Abdulloh ibn Yusuf aytdi. Niyat amalning boshidir."
                           << "Sahihul Sarvona, 1-kitob (Vahiyning boshlanishi kitobi), 1-bob, ";
    QTest::newRow("cyrillic") << false << "Саҳиҳул Сарвона 1-китоб. Ваҳийнинг бошланиши китоби"
                              << "Абдуллоҳ ибн Юсуф айтди. Ният амалнинг бошидир."
                              << "Саҳиҳул Сарвона, 1-китоб (Ваҳийнинг бошланиши китоби), 1-боб, ";
}

// Every hadith's text, number and reference can be read back, with the page numbers; the fonts
// are the program's own, embedded.
void TestHadithPdf::baab() {
    QFETCH(bool, latin);
    QFETCH(QString, heading);
    QFETCH(QString, uzbek);
    QFETCH(QString, reference);
    // At about a third of a page each, twelve hadiths need several pages, and they bring in a
    // number of two digits for the Arabic digit check.
    const QList<HadithModel> hadiths = numberedBaab(12);
    // The flag is written as a digit, giving baab_1.pdf for Latin and baab_0.pdf for Cyrillic, so
    // the rows do not overwrite each other.
    const QString file = _folder.filePath(QStringLiteral("baab_%1.pdf").arg(latin));
    const QString message = HadithPdf::write(
        HadithPdf::baabDocument(236, sample::kitaab(), sample::baab(10, 1), hadiths, latin), file);
    // An empty message means the document was written; a failure returns the text for the reader.
    QCOMPARE(message, QString());
    const int pages = pdf_text::pageCount(file);
    QVERIFY2(pages >= 2, qPrintable(QString::number(pages)));
    const QString text = pdf_text::text(file);
    QVERIFY2(text.startsWith(heading), qPrintable(text.left(200)));
    // The sentence stands once in each hadith, so an equal count shows that none was dropped or
    // printed twice.
    QCOMPARE(text.count(uzbek), hadiths.size());
    for (int number = 1; number <= hadiths.size(); ++number) {
        // The hyphen closes the number: "1-" after the reference cannot be satisfied by hadith 12.
        QVERIFY2(text.contains(reference + QStringLiteral("%1-").arg(number)),
                 qPrintable(QString::number(number)));
        // The space and the full stop fence the number in, so " 1." is not found inside " 11.".
        QVERIFY(text.contains(QStringLiteral(" %1.").arg(number)));
    }
    // The number of every page, under it.
    for (int page = 1; page <= pages; ++page)
        QVERIFY2(pdf_text::pageText(file, page)
                     .remove(u' ')
                     .endsWith(QStringLiteral("%1/%2").arg(page).arg(pages)),
                 qPrintable(pdf_text::pageText(file, page).right(40)));
    // The Arabic text is there, its digits as the cards show them.
    QVERIFY(text.contains(QString(QChar(0x0661)) + QChar(0x0662))); // ١٢
    const QStringList wanted{QStringLiteral("Poppins"), QStringLiteral("AmiriQuran")};
    // Names are compared with contains() because an embedded subset usually has a tag in front of
    // the font's name.
    const QList<std::pair<QString, bool>> fonts = pdf_text::fonts(file);
    for (const QString &family : wanted)
        QVERIFY2(std::any_of(fonts.begin(), fonts.end(),
                             [&](const auto &font) { return font.first.contains(family); }),
                 qPrintable(family));
    // Only the program's own fonts, each embedded.
    for (const auto &[name, embedded] : fonts) {
        QVERIFY2(embedded, qPrintable(name));
        QVERIFY2(name.contains(QStringLiteral("Poppins")) ||
                     name.contains(QStringLiteral("Montserrat")) ||
                     name.contains(QStringLiteral("AmiriQuran")),
                 qPrintable(name));
    }
    // Poppins has no Cyrillic letters, so a Cyrillic document must bring in Montserrat as well.
    if (latin == false)
        QVERIFY(std::any_of(fonts.begin(), fonts.end(), [](const auto &font) {
            return font.first.contains(QStringLiteral("Montserrat"));
        }));
    savePages(file, latin ? QStringLiteral("pdf_baab_latin") : QStringLiteral("pdf_baab_cyrillic"),
              pages);
}

void TestHadithPdf::emptyBaab_data() {
    QTest::addColumn<bool>("latin");
    QTest::addColumn<QString>("said");
    QTest::newRow("latin") << true << "Ushbu bobda hadis keltirilmagan.";
    QTest::newRow("cyrillic") << false << "Ушбу бобда ҳадис кэлтирилмаган.";
}

// One page with the heading and the line that the baab has no hadiths.
void TestHadithPdf::emptyBaab() {
    QFETCH(bool, latin);
    QFETCH(QString, said);
    const QString file = _folder.filePath(QStringLiteral("empty_%1.pdf").arg(latin));
    QCOMPARE(
        HadithPdf::write(
            HadithPdf::baabDocument(236, sample::kitaab(), sample::baab(10, 7), {}, latin), file),
        QString());
    // An empty list must still make a page, not a document without pages or an error.
    QCOMPARE(pdf_text::pageCount(file), 1);
    const QString text = pdf_text::text(file);
    QVERIFY2(text.contains(said), qPrintable(text));
    // The blanks are removed first because the text read back may have some around the slash.
    QVERIFY(QString(text).remove(u' ').endsWith(QStringLiteral("1/1")));
    savePages(file,
              latin ? QStringLiteral("pdf_empty_latin") : QStringLiteral("pdf_empty_cyrillic"), 1);
}

// A hadith longer than a page goes on over the next pages, no line lost or cut.
void TestHadithPdf::aLongHadithRunsOverPages() {
    HadithModel hadith = numbered(1);
    QString uzbek;
    // Numbered sentences make a gap visible: a line lost at a page break would take at least one
    // number with it.
    for (int i = 1; i <= 400; ++i)
        uzbek += QStringLiteral("Гап %1 тугади. ").arg(i);
    hadith.uzContent = QStringLiteral("<p>") + uzbek + QStringLiteral("</p>");
    const QString file = _folder.filePath(QStringLiteral("long.pdf"));
    QCOMPARE(HadithPdf::write(HadithPdf::baabDocument(236, sample::kitaab(), sample::baab(10, 1),
                                                      {hadith, numbered(2)}, true),
                              file),
             QString());
    const int pages = pdf_text::pageCount(file);
    // The text has to cross at least two page breaks, so a page filled entirely from the middle of
    // a hadith is covered too.
    QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
    const QString text = pdf_text::text(file);
    for (int i = 1; i <= 400; ++i)
        QVERIFY2(text.contains(QStringLiteral("Gap %1 tugadi.").arg(i)),
                 qPrintable(QString::number(i)));
    // The hadith after the long one must still be printed, so the layout has to carry on from
    // where the long text ended.
    QVERIFY(text.contains(QStringLiteral("Raqam 2.")));
    savePages(file, QStringLiteral("pdf_long"), 2);
}

void TestHadithPdf::unwritableTarget_data() {
    export_targets::addUnwritableRows(QStringLiteral("baab.pdf"));
    // The parent folders are missing here, and the export is expected to report that and not to
    // create them.
    QTest::newRow("no such folder") << QStringLiteral("missing/deeper/baab.pdf");
}

void TestHadithPdf::unwritableTarget() {
    QFETCH(QString, target);
    // Runs again for each row on the same folder, which does no harm: plain.txt is emptied once
    // more and the existing folder is kept.
    QVERIFY(export_targets::makeUnwritable(_folder.path()));
    const QString path = _folder.filePath(target);
    const HadithPdf::Document document =
        HadithPdf::baabDocument(236, sample::kitaab(), sample::baab(10, 1), numberedBaab(3), true);
    const QString message = HadithPdf::write(document, path);
    // The message has to name the full path, so the reader can see which file could not be
    // written.
    QVERIFY2(message.startsWith(QStringLiteral("Faylni yozib bo‘lmadi: ") + path),
             qPrintable(message));

    // From a screen: the reader is told in the snack bar.
    QWidget host;
    host.resize(800, 600);
    host.show();
    PdfExport *job = ExportActions::exportPdf(&host, document, path);
    // Attached after the export was started, so even a failure must be reported through the event
    // loop and not from within exportPdf().
    QSignalSpy finished(job, &PdfExport::finished);
    QVERIFY(finished.wait());
    QCOMPARE(finished.first().at(0).toBool(), false);
    // The job and the direct call to write() got the same document and path, so their messages
    // must be identical.
    QCOMPARE(finished.first().at(1).toString(), message);
    QVERIFY(SnackBar::current());
    QCOMPARE(SnackBar::current()->text(), message);
}

void TestHadithPdf::topBarButton_data() {
    UiFixture::addLookRows();
}

// The hadith view's "PDF" asks where to save, then writes the shown baab in the reader's script.
void TestHadithPdf::topBarButton() {
    QFETCH(Transliteration, script);
    // The look is applied before the view is built, so the view is created in the row's script and
    // theme. The returned name, such as light_latin, keeps the rows' pictures and files apart.
    const QString look = _fixture->applyLook();
    HadithView view(sample::baab(10, 1), sample::kitaab(), {sample::first(), sample::second()},
                    std::nullopt, 236);
    view.resize(1200, 700);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QAbstractButton *button = view.findChild<QAbstractButton *>(QStringLiteral("pdfButton"));
    QVERIFY(button);
    QVERIFY(button->isVisible());
    QCOMPARE(button->text(), QStringLiteral("PDF"));
    UiFixture::screenshot(&view, QStringLiteral("hadith_view_pdf_") + look);

    // The click must return with the dialog open. A dialog that blocked until it was closed would
    // keep the test from going on to choose a file.
    button->click();
    QFileDialog *dialog = view.findChild<QFileDialog *>(QStringLiteral("exportFileDialog"));
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->isVisible());
    // The proposed name is made of the volume, the kitaab's number and the baab's number: 236, 1
    // and 1. value(0) gives an empty string if nothing is selected, so the check fails without
    // reading past the list.
    QVERIFY(dialog->selectedFiles().value(0).endsWith(QStringLiteral("bob-236-1-1.pdf")));
    const QString path = _folder.filePath(QStringLiteral("view_%1.pdf").arg(look));
    QVariantList finished;
    saveThroughDialog(dialog, path, &view, finished);
    // The helper's QVERIFY ended only the helper; going on would read from an empty finished list.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(finished.at(0).toBool(), true);
    const QString text = pdf_text::text(path);
    QVERIFY2(text.contains(script == Transliteration::latin ? QStringLiteral("Abdulloh ibn Yusuf")
                                                            : QStringLiteral("Абдуллоҳ ибн Юсуф")),
             qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("1048-")));
    QVERIFY(SnackBar::current()->text().contains(path));
}

// A long baab is written in steps: the progress bar shows and moves, the event loop runs in
// between (the steps arrive through it), and the document is whole at the end.
void TestHadithPdf::longBaabShowsItsProgress() {
    QWidget host;
    host.resize(800, 600);
    host.show();
    // Taken as a multiple of the limit, so the document stays long enough for a progress bar if
    // the limit is changed.
    const int count = 3 * ExportActions::kLongDocument;
    const QString path = _folder.filePath(QStringLiteral("progress.pdf"));
    PdfExport *job = startSlowExport(&host, count, path);
    // Both spies are attached after the start, which is early enough because the steps wait for
    // the event loop.
    QSignalSpy progress(job, &PdfExport::progressChanged);
    QSignalSpy finished(job, &PdfExport::finished);
    auto *dialog = host.findChild<QDialog *>(QStringLiteral("pdfProgress"));
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->isVisible());
    auto *bar = dialog->findChild<QProgressBar *>(QStringLiteral("pdfProgressBar"));
    QVERIFY(bar);
    QVERIFY(progress.wait());
    // Under way: the bar follows.
    QCOMPARE(bar->value(), progress.last().at(0).toInt());
    // Strictly between 0 and 100 proves the export was caught half way; one written in a single go
    // would not leave such a value.
    QVERIFY(bar->value() > 0);
    QVERIFY(bar->value() < 100);
    UiFixture::screenshot(dialog, QStringLiteral("pdf_progress"));
    // One step for each turn of the event loop is slow, so the wait is far longer than the usual
    // five seconds.
    QVERIFY(finished.wait(60000));
    QVERIFY(progress.count() >= 2);
    // Equal values are allowed in a row, since a small step may not change the whole percentage,
    // but the bar must not go back.
    for (int i = 1; i < progress.count(); ++i)
        QVERIFY(progress.at(i).at(0).toInt() >= progress.at(i - 1).at(0).toInt());
    QCOMPARE(finished.first().at(0).toBool(), true);
    // Polled because the dialog may be deleted a little after the export reports its end.
    QTRY_VERIFY(!host.findChild<QDialog *>(QStringLiteral("pdfProgress")));
    const QString text = pdf_text::text(path);
    // The last hadith's number equals the count, so finding it shows the document was written to
    // the end.
    QVERIFY(text.contains(QStringLiteral("Raqam %1.").arg(count)));

    // A short one goes without a bar.
    PdfExport *shortJob = ExportActions::exportPdf(
        &host,
        HadithPdf::baabDocument(236, sample::kitaab(), sample::baab(10, 1), numberedBaab(2), true),
        _folder.filePath(QStringLiteral("short.pdf")));
    // Looked for before the event loop runs again, while the short export has not yet reported its
    // end; the bar is absent from the start, not merely closed already.
    QVERIFY(!host.findChild<QDialog *>(QStringLiteral("pdfProgress")));
    QSignalSpy shortFinished(shortJob, &PdfExport::finished);
    QVERIFY(shortFinished.wait());
}

// The bar's cancel stops the export; a file that was there stays as it was.
void TestHadithPdf::cancelLeavesTheTarget() {
    const QString path = _folder.filePath(QStringLiteral("kept.pdf"));
    QFile kept(path);
    QVERIFY(kept.open(QIODevice::WriteOnly));
    kept.write("earlier");
    kept.close();
    QWidget host;
    host.resize(800, 600);
    host.show();
    // Twice the limit is enough to get the bar with its cancel button, and the zero slice leaves
    // time to press it.
    PdfExport *job = startSlowExport(&host, 2 * ExportActions::kLongDocument, path);
    QSignalSpy progress(job, &PdfExport::progressChanged);
    QSignalSpy finished(job, &PdfExport::finished);
    auto *dialog = host.findChild<QDialog *>(QStringLiteral("pdfProgress"));
    QVERIFY(dialog);
    // Cancelling waits for the first progress, so the export has truly begun. The target must
    // still be untouched then, which rules out writing straight into it.
    QVERIFY(progress.wait());
    dialog->findChild<QPushButton *>(QStringLiteral("pdfCancel"))->click();
    QVERIFY(finished.wait());
    // A cancelled export still reports finished, with false, so whoever waits for its end is not
    // left waiting.
    QCOMPARE(finished.first().at(0).toBool(), false);
    // The file is opened again to read what is on the disk now, not what was written through it
    // earlier.
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("earlier"));
}

void TestHadithPdf::bookmarksWithNotes_data() {
    UiFixture::addLookRows();
}

// The bookmarks page's "PDF": the chosen collection's bookmarks with their notes, a note's markup
// shown as text.
void TestHadithPdf::bookmarksWithNotes() {
    QFETCH(Transliteration, script);
    const QString look = _fixture->applyLook();
    const bool latin = script == Transliteration::latin;
    // Hadiths 1 and 3 are bookmarked in volume 236 and hadith 2 in volume 365. The page opens on
    // the first collection, so its document must hold 1 and 3 without 2.
    QList<BookmarkModel> stored{
        BookmarkModel::fromHadith(numbered(1), 236, sample::baab(10, 4), sample::kitaab()),
        BookmarkModel::fromHadith(numbered(2), 365, sample::baab(10, 5), sample::kitaab()),
        BookmarkModel::fromHadith(numbered(3), 236, sample::baab(10, 6), sample::kitaab())};
    BookmarkStore::writeAll(stored);
    // Notes are kept in a file, so one from an earlier row would spoil the check that there are
    // none yet.
    QVERIFY(HadithNoteStore(HadithNoteStore::programPath()).removeAll());
    BookmarksScreen page;
    page.resize(1200, 800);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QAbstractButton *button = page.findChild<QAbstractButton *>(QStringLiteral("pdfButton"));
    QVERIFY(button);
    QVERIFY(button->isVisible());
    UiFixture::screenshot(&page, QStringLiteral("bookmarks_pdf_") + look);

    // Before a note is written there are none; then the page's own notes go with the bookmarks.
    QVERIFY(page.pdfDocument().entries.value(0).note.isEmpty());
    QVERIFY(page.notes()->setNote(5001, QStringLiteral("Muhim <b>eslatma</b>")));
    // The document is asked for again because it is put together at the time of the call; the
    // earlier one had no note.
    const HadithPdf::Document document = page.pdfDocument();
    QCOMPARE(document.entries.size(), 2);
    QCOMPARE(document.latin, latin);

    // Ctrl+P on the page does what the button does.
    page.activateWindow();
    // The shortcut needs the page to have the keyboard focus in an active window.
    page.setFocus();
    QTRY_VERIFY(page.hasFocus());
    QTest::keyClick(&page, Qt::Key_P, Qt::ControlModifier);
    // A QPointer turns null when the dialog is deleted, which is how its disappearance is noticed
    // below.
    QPointer<QFileDialog> asked = page.findChild<QFileDialog *>(QStringLiteral("exportFileDialog"));
    QVERIFY(asked);
    QTRY_VERIFY(asked->isVisible());
    // "PDF" reads the same in both scripts.
    QCOMPARE(asked->windowTitle(), latin ? QStringLiteral("PDF sifatida saqlash")
                                         : QStringLiteral("PDF сифатида сақлаш"));
    // The rejected dialog must be gone before the button is clicked, or the search by name could
    // find it in place of the new one.
    asked->reject();
    // The dialog deletes itself once closed.
    QTRY_VERIFY(!asked);

    button->click();
    QFileDialog *dialog = page.findChild<QFileDialog *>(QStringLiteral("exportFileDialog"));
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->isVisible());
    const QString path = _folder.filePath(QStringLiteral("bookmarks_%1.pdf").arg(look));
    QVariantList finished;
    saveThroughDialog(dialog, path, &page, finished);
    if (QTest::currentTestFailed())
        return;
    const QString text = pdf_text::text(path);
    // The label follows the reader's script, while the note stays in the letters it was typed in.
    // Its <b> must be read back as typed and not turn into bold text.
    QVERIFY2(text.contains(latin ? QStringLiteral("Izoh: Muhim <b>eslatma</b>")
                                 : QStringLiteral("Изоҳ: Muhim <b>eslatma</b>")),
             qPrintable(text));
    QVERIFY(text.contains(latin ? QStringLiteral("Raqam 1.") : QStringLiteral("Рақам 1.")));
    QVERIFY(text.contains(latin ? QStringLiteral("Raqam 3.") : QStringLiteral("Рақам 3.")));
    // Hadith 2 is bookmarked in the other collection, so its marker must be missing.
    QVERIFY(!text.contains(latin ? QStringLiteral("Raqam 2.") : QStringLiteral("Рақам 2.")));
    QVERIFY(
        text.contains(latin ? QStringLiteral("4-bob, 1-hadis") : QStringLiteral("4-боб, 1-ҳадис")));
    // One look is enough for the page pictures; the text checks run for the others as well.
    if (look == QLatin1String("light_latin"))
        savePages(path, QStringLiteral("pdf_bookmarks_latin"), 1);
    BookmarkStore::writeAll({});

    // A collection without bookmarks says so.
    BookmarkStore::writeAll(stored);
    BookmarksScreen other;
    const QString empty = _folder.filePath(QStringLiteral("none.pdf"));
    HadithPdf::Document none = other.pdfDocument();
    none.entries.clear();
    // No stored bookmark belongs to volume 366, so filtering leaves nothing, and the write must
    // still succeed with a page that says so.
    QCOMPARE(HadithPdf::write(HadithPdf::bookmarksDocument(366, stored, latin), empty), QString());
    QVERIFY(pdf_text::text(empty).contains(latin
                                               ? QStringLiteral("Ushbu kitobda xatchop olinmagan")
                                               : QStringLiteral("Ушбу китобда хатчоп олинмаган")));
    // The store is shared through the program, so it is emptied for whatever runs next.
    BookmarkStore::writeAll({});
}

DUSAR_TEST_MAIN(TestHadithPdf, QApplication)
#include "test_hadith_pdf.moc"
