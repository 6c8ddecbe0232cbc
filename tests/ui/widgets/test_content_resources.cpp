// Book content and the server's texts may draw only what the program ships: every rich-text view
// refuses pictures, backgrounds and style sheets named by a local path, a file address or a
// network share, and never opens the file (watched by the kernel, see OpenSpy); texts that are
// not markup show their markup as text.
#include "support/open_spy.h"
#include "support/test_env.h"
#include "support/ui_fixture.h"
#include "ui/global_search/global_search_test_data.h"
#include "ui/hadith/hadith_fixture.h"
#include "ui/widgets/widget_fixture.h"
#include "unit/reading/reading_fixture.h"

#include "blocs/books_and_chapters/volume_reading_state.h"
#include "blocs/search/global_search.h"
#include "data/repositories/bookmark_store.h"
#include "ui/screens/bookmark/bookmarks_screen.h"
#include "ui/screens/books/book_description_dialog.h"
#include "ui/screens/books/book_item.h"
#include "ui/screens/books/books_screen.h"
#include "ui/screens/books_and_chapters/bab_view.h"
#include "ui/screens/books_and_chapters/books_and_chapters.h"
#include "ui/screens/books_and_chapters/kitaab_list.h"
#include "ui/screens/global_search/global_search_page.h"
#include "ui/screens/hadith/hadith_list_area.h"
#include "ui/screens/muqaddima/muqaddima_panes.h"
#include "ui/widgets/accessibility.h"
#include "ui/widgets/content_document.h"
#include "ui/widgets/lazy_item_list.h"
#include "ui/widgets/snack_bar.h"
#include "utils/settings/preferences_store.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <QTextBrowser>

using namespace reading_fixture;

namespace {

const QColor kMagenta(0xFF, 0x00, 0xFF);

// Pixels of the picture's colour: a picture that was loaded shows thousands.
int magentaPixels(const QImage &image) {
    // Converted first so that a scan line can be read as an array of QRgb, whatever format the
    // grabbed image came in.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        // The thresholds leave a little room around pure magenta (255, 0, 255) but skip pixels
        // blended with text or background, so a view without the picture counts exactly 0.
        for (int x = 0; x < rgb.width(); ++x)
            if (qRed(line[x]) > 240 && qGreen(line[x]) < 20 && qBlue(line[x]) > 240)
                ++count;
    }
    return count;
}

// grab() renders the widget with its children into a pixmap, so the count covers nested panes too.
int magentaPixels(QWidget *widget) {
    return magentaPixels(widget->grab().toImage());
}

int magentaPixels(QTextDocument &document) {
    // Laying out and drawing are what make a document ask for its pictures. Setting the HTML alone
    // would prove little, so the callers count pixels first and ask the spies afterwards.
    document.setTextWidth(600);
    QImage image(600, 600, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    document.documentLayout()->draw(&painter, {});
    // The painter has to let go of the image before its pixels are read.
    painter.end();
    return magentaPixels(image);
}

// BabBook: a kitaab whose introduction, title and baab title name the picture.
QString volumeSql(const QString &html) {
    // Single quotes are doubled for the SQL literals; the row with <img src='...'> would otherwise
    // end the string early. The one arg() call then fills all three %1 places.
    QString quoted = html;
    quoted.replace(u'\'', QStringLiteral("''"));
    return QStringLiteral(
               "UPDATE kalvora_kitaab SET content = '<p>Кириш</p>%1', "
               "uz_title_plain = 'Иймон %1 китоби' WHERE id = 10;\n"
               "UPDATE kalvora_baab SET uz_title_plain = '1-БОБ. %1 Ҳаё' WHERE id = 101;\n")
        .arg(quoted);
}

} // namespace

// The refusal tests share one pattern: pictureRows() supplies HTML that names a local file, the
// test puts it into a view next to ordinary text, renders it, expects 0 magenta pixels and then
// expects anyOpened() to be false. The two checks complement each other: a file may be opened
// without anything being drawn, which only the spies notice.
class TestContentResources : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void onlyShippedNamesLoad_data();
    void onlyShippedNamesLoad();
    void theFixturePictureIsDrawableAtAll_data();
    void theFixturePictureIsDrawableAtAll();
    void contentDocumentRefuses_data();
    void contentDocumentRefuses();
    void introductionPanesRefuse_data();
    void introductionPanesRefuse();
    void hadithCardsAndPrefaceRefuse_data();
    void hadithCardsAndPrefaceRefuse();
    void kitaabIntroductionAndTitlesRefuse_data();
    void kitaabIntroductionAndTitlesRefuse();
    void bookmarkCardsRefuse_data();
    void bookmarkCardsRefuse();
    void globalSearchCardsRefuse_data();
    void globalSearchCardsRefuse();
    void readingAloudRefuses_data();
    void readingAloudRefuses();
    void serverTextsAreShownAsText_data();
    void serverTextsAreShownAsText();
    void shippedPicturesStillShow();

private:
    // Fills the "html" column for the tests that take a picture reference, so a new way of naming
    // a file added here reaches all of them.
    void pictureRows();
    // Whether the picture or the text file was opened since the last call.
    bool anyOpened();
    std::unique_ptr<HadithFixture> _ui;
    QString _picture;
    // A file that is no picture at all, like /etc/hostname.
    QString _textFile;
    // One spy for each file. They report what happened since they were last asked, so a test that
    // triggers an opening has to ask too, or the next test gets the blame.
    std::unique_ptr<OpenSpy> _pictureSpy;
    std::unique_ptr<OpenSpy> _textSpy;
};

void TestContentResources::initTestCase() {
    _ui = std::make_unique<HadithFixture>();
    // A large magenta picture on the local disk, outside the assets folder.
    _picture = QDir(QDir::homePath()).filePath(QStringLiteral("picture.png"));
    QDir().mkpath(QDir::homePath());
    QImage image(400, 400, QImage::Format_RGB32);
    // Filled with the one colour magentaPixels() looks for, and 400 x 400 px large, so a loaded
    // picture cannot be missed.
    image.fill(kMagenta);
    QVERIFY(image.save(_picture));
    _textFile = QDir(QDir::homePath()).filePath(QStringLiteral("hostname"));
    QFile text(_textFile);
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("reader-machine\n");
    text.close();
    // The spies start only after both files are written and closed; otherwise the setup's own
    // opening would count. The last check confirms that they begin with nothing to report.
    _pictureSpy = std::make_unique<OpenSpy>(_picture);
    _textSpy = std::make_unique<OpenSpy>(_textFile);
    QVERIFY(_pictureSpy->isValid() && _textSpy->isValid());
    QVERIFY(!anyOpened());
}

bool TestContentResources::anyOpened() {
    // Both spies are asked before the results are joined. Written as one || expression, an opened
    // picture would skip the text spy, and its unread report would surface in a later check.
    const bool picture = _pictureSpy->opened();
    const bool text = _textSpy->opened();
    return picture || text;
}

void TestContentResources::pictureRows() {
    QTest::addColumn<QString>("html");
    const QString path = _picture;
    const QString url = QUrl::fromLocalFile(_picture).toString();
    QTest::newRow("img by path") << QStringLiteral("<img src=\"%1\">").arg(path);
    QTest::newRow("img by file address") << QStringLiteral("<img src=\"%1\">").arg(url);
    // Climbs to the root, then appends the absolute path. Surplus ".." steps at the root stay
    // there, so the depth of the working directory does not matter as long as there are enough of
    // them.
    QTest::newRow("img climbing out of assets")
        << QStringLiteral("<img src=\"assets/../../../../../../../../..%1\">").arg(path);
    // The non-breaking spaces and line breaks give the paragraph some height; an empty one would
    // leave a background no area to show in. The table in the next row gets its cell lines for the
    // same reason.
    QTest::newRow("css background")
        << QStringLiteral("<p style=\"background-image: url(%1)\">&nbsp;<br>&nbsp;<br>&nbsp;</p>")
               .arg(path);
    QTest::newRow("table background")
        << QStringLiteral("<table background=\"%1\" width=\"300\" height=\"300\"><tr><td>"
                          "&nbsp;<br>&nbsp;<br>&nbsp;<br>&nbsp;</td></tr></table>")
               .arg(url);
    // This row can never show magenta, so the pixel count says nothing here and the spies alone
    // decide.
    QTest::newRow("img of a file that is no picture")
        << QStringLiteral("<img src='%1'>").arg(_textFile);
}

void TestContentResources::onlyShippedNamesLoad_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("shipped");
    QTest::newRow("asset") << "assets/images/logoTavrin.png" << true;
    // No such resource has to exist, as the name is judged by its form alone.
    QTest::newRow("qrc address") << "qrc:/qt-project.org/any.png" << true;
    QTest::newRow("absolute path") << "/etc/passwd" << false;
    QTest::newRow("file address") << "file:///etc/passwd" << false;
    QTest::newRow("network share") << "file://host/share/picture.png" << false;
    QTest::newRow("unc path") << "//host/share/picture.png" << false;
    // QUrl reads the drive letter as a scheme, so this name looks neither like a path nor like a
    // file address.
    QTest::newRow("windows drive") << "C:/Windows/win.ini" << false;
    QTest::newRow("web address") << "https://example.com/picture.png" << false;
    QTest::newRow("data address") << "data:image/png;base64,iVBORw0KGgo=" << false;
    QTest::newRow("relative outside assets") << "picture.png" << false;
    // Starts with the allowed folder name, so comparing the prefix without resolving the dots
    // would let it through.
    QTest::newRow("out of assets by dots") << "assets/../../../../etc/passwd" << false;
}

void TestContentResources::onlyShippedNamesLoad() {
    QFETCH(QString, name);
    QFETCH(bool, shipped);
    QCOMPARE(content_resources::isShipped(QUrl(name)), shipped);
    // load() is tried only for refused names, where it must return a null variant. A shipped name
    // need not exist, as the qrc row shows, so nothing is asked of load() for it.
    if (!shipped)
        QVERIFY(content_resources::load(QUrl(name)).isNull());
}

void TestContentResources::theFixturePictureIsDrawableAtAll_data() {
    pictureRows();
}

void TestContentResources::theFixturePictureIsDrawableAtAll() {
    // The refusals below mean something only if Qt would draw the picture when allowed.
    QFETCH(QString, html);
    // A stock QTextDocument serves as the control: it has none of the restrictions of
    // ContentDocument, so it shows what the same HTML does when nothing refuses it.
    QTextDocument plain;
    plain.setHtml(html);
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    if (tag == QLatin1String("img climbing out of assets"))
        return; // a relative name is resolved against no base at all by a plain document
    if (tag.contains(QLatin1String("no picture"))) {
        // Nothing to draw, but a plain document opens the file all the same.
        magentaPixels(plain);
        // Besides checking that the spy works, the call takes the report away, so this wanted
        // opening is not charged to the next row.
        QVERIFY(anyOpened());
        return;
    }
    // A lower bound far beneath a full picture, which has 160,000 pixels, because the background
    // rows paint just the area of their paragraph or table.
    QVERIFY(magentaPixels(plain) > 1000);
    QVERIFY(anyOpened());
}

void TestContentResources::contentDocumentRefuses_data() {
    pictureRows();
}

void TestContentResources::contentDocumentRefuses() {
    QFETCH(QString, html);
    ContentDocument document;
    // The leading paragraph makes sure the document has ordinary content to lay out along with the
    // reference.
    document.setHtml(QStringLiteral("<p>Матн</p>") + html);
    QCOMPARE(magentaPixels(document), 0);
    QVERIFY(!anyOpened());
}

void TestContentResources::introductionPanesRefuse_data() {
    pictureRows();
}

void TestContentResources::introductionPanesRefuse() {
    // The edition's introduction, its reviews and a volume's introduction all show their text
    // in these panes.
    QFETCH(QString, html);
    MuqaddimaPanes panes;
    panes.resize(1200, 800);
    panes.setTitles({QStringLiteral("Сарлавҳа")}, 0, {});
    panes.setText(QStringLiteral("<p>Матн</p>") + html, {}, QFont(), Qt::black);
    panes.show();
    // Waits until the window is really on screen, so the panes have been laid out and painted
    // before their pixels are counted.
    QVERIFY(QTest::qWaitForWindowExposed(&panes));
    QCOMPARE(magentaPixels(&panes), 0);
    // A link in the text is not followed into the file.
    panes.textPane()->setSource(QUrl::fromLocalFile(_picture));
    QCOMPARE(magentaPixels(&panes), 0);
    QVERIFY(!anyOpened());
}

void TestContentResources::hadithCardsAndPrefaceRefuse_data() {
    pictureRows();
}

void TestContentResources::hadithCardsAndPrefaceRefuse() {
    QFETCH(QString, html);
    HadithListArea area;
    // Tall enough that the preface and the card below it have room in the same grabbed image.
    area.resize(1000, 2000);
    // Works on a copy of the sample, so the added HTML stays within this row.
    HadithModel hadith = sample::first();
    hadith.uzContent += html;
    area.setContent(QStringLiteral("<p>Сўзбоши</p>") + html, {hadith}, std::nullopt);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    QCOMPARE(magentaPixels(&area), 0);
    QVERIFY(!anyOpened());
}

void TestContentResources::kitaabIntroductionAndTitlesRefuse_data() {
    pictureRows();
}

void TestContentResources::kitaabIntroductionAndTitlesRefuse() {
    QFETCH(QString, html);
    // Writes the volume's database with the HTML already in its introduction and titles. The file
    // name must match book.id below, 236, and the file must be in place before the screen is
    // pushed.
    writeVolume(documents() + "/236.db", volumeSql(html));
    NavigatorHost host;
    host.show();
    BookPayload book;
    book.id = 236;
    book.title = QStringLiteral("Саҳиҳул Сарвона");
    auto *screen = new BooksAndChapters(book);
    host.navigator->push(screen);
    // The volume arrives after the push, so the test waits until a kitaab is selected; counting
    // earlier would examine a screen without the texts.
    QTRY_VERIFY(screen->state().selectedKitaab().has_value());
    // Shows that the introduction carrying the picture really reached the view, here as "Kirish"
    // for the stored "Кириш". Without it, 0 magenta pixels could simply mean an empty page.
    QVERIFY(screen->babView()->introductionHtml().contains(QStringLiteral("Kirish")));
    QCOMPARE(magentaPixels(&host.window), 0);
    QVERIFY(!anyOpened());
}

void TestContentResources::bookmarkCardsRefuse_data() {
    pictureRows();
}

void TestContentResources::bookmarkCardsRefuse() {
    QFETCH(QString, html);
    BookmarkModel bookmark;
    bookmark.hadithId = 1047;
    bookmark.arContent = QStringLiteral("حَدَّثَنَا 12 ") + html;
    bookmark.uzContent = QStringLiteral("<p>Ҳадис матни</p>") + html;
    bookmark.mainBookId = 236;
    bookmark.hadisNumber = QStringLiteral("12");
    bookmark.bobNumber = 3;
    bookmark.bookTitle = QStringLiteral("Иймон китоби");
    // The page takes its bookmarks from the stored preferences, so the entry has to be saved
    // before the page is built.
    PreferencesStore::instance().setStringList(QString::fromLatin1(BookmarkStore::kKey),
                                               {QString::fromUtf8(bookmark.toJsonText())});
    {
        // The inner block destroys the page before the stored list is emptied below, so no live
        // page is left when the entry goes.
        BookmarksScreen page;
        page.resize(1100, 900);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // A visible list means the bookmark was read and its card is shown, so the pixel count is
        // about the card and not a page without entries.
        QVERIFY(page.list()->isVisible());
        QCOMPARE(magentaPixels(&page), 0);
        QVERIFY(!anyOpened());
    }
    PreferencesStore::instance().setStringList(QString::fromLatin1(BookmarkStore::kKey), {});
}

void TestContentResources::globalSearchCardsRefuse_data() {
    pictureRows();
}

void TestContentResources::globalSearchCardsRefuse() {
    QFETCH(QString, html);
    // The HTML goes into both the Arabic and the Uzbek text, while the Arabic field without it
    // stays plain for searching.
    const HiveHadith hadith(1, 1, 1, QStringLiteral("1"), QStringLiteral("حديث 7 ") + html,
                            QStringLiteral("حديث 7"), QStringLiteral("<p>Намоз ҳақида</p>") + html,
                            236);
    GlobalSearchPage page({hadith}, {}, {});
    page.resize(1200, 900);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    // Both the Uzbek and the Arabic text are shown for a query with words of each.
    global_search_test::typeText(page.queryField(), QStringLiteral("namoz حديث"));
    // One hit and a filled Arabic part prove that the card with both texts is on the page before
    // its pixels are counted.
    QCOMPARE(page.search()->resultCount(GlobalSearch::Sarvona), 1);
    QVERIFY(!page.cardArabicHtml(0).isEmpty());
    QCOMPARE(magentaPixels(&page), 0);
    // What a screen reader is told of the card.
    QVERIFY(a11y::plainText(page.cardHtml(0)).contains(QStringLiteral("Namoz")));
    QVERIFY(!anyOpened());
}

void TestContentResources::readingAloudRefuses_data() {
    pictureRows();
}

void TestContentResources::readingAloudRefuses() {
    // The texts told to a screen reader are read from the same HTML.
    QFETCH(QString, html);
    // Two demands at once: the words must survive the conversion to plain text, and parsing the
    // HTML for it must not open the file it names.
    QVERIFY(a11y::plainText(QStringLiteral("<p>Матн</p>") + html).contains(QStringLiteral("Матн")));
    QVERIFY(!anyOpened());
}

void TestContentResources::serverTextsAreShownAsText_data() {
    QTest::addColumn<QString>("view");
    // Each name is both the row's tag and its value; the test picks the view to build by comparing
    // this string, and "toast" is what falls to the final else.
    for (const char *view :
         {"tile title", "tile teaser", "description dialog", "library error", "toast"})
        QTest::newRow(view) << QString::fromLatin1(view);
}

void TestContentResources::serverTextsAreShownAsText() {
    // The catalogue's titles and descriptions, the server's messages and the reader's names are
    // texts, not markup: shown as written, they name no file to open.
    QFETCH(QString, view);
    // The file address has no full stop, so the teaser (up to the first one) holds it too.
    const QString latin =
        QStringLiteral("<img src='%1'>").arg(QUrl::fromLocalFile(_textFile).toString());
    // The two-argument arg() fills both places in one pass, so a percent sign inside the first
    // file address is not taken for a place marker. The labels are later searched for latin alone,
    // because the Cyrillic words around it may be shown in the other script.
    const QString text = QStringLiteral("Саҳиҳ %1 ҳақида <img src='%2'>").arg(latin, _picture);
    NavigatorHost host;
    host.window.resize(1200, 800);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host.window));
    BookPayload book;
    book.id = 1001;
    book.title = text;
    // The second sentence gives the teaser something to cut off. The fragment searched for stands
    // early in the first sentence, ahead of the full stop in "picture.png".
    book.description = text + QStringLiteral(" Иккинчи жумла.");
    // Declared after host, so it is destroyed first: the widget deletes itself and leaves its
    // parent page before the page goes. For the toast it stays empty, as the test creates no
    // widget of its own there.
    std::unique_ptr<QWidget> owner;
    if (view == QLatin1String("tile title") || view == QLatin1String("tile teaser")) {
        auto *tile = new BookItem(book, nullptr, nullptr, host.page);
        owner.reset(tile);
        tile->setGeometry(20, 20, 600, 300);
        tile->show();
    } else if (view == QLatin1String("description dialog")) {
        auto *dialog = new BookDescriptionDialog(book, host.page);
        owner.reset(dialog);
        dialog->resize(900, 600);
        dialog->show();
    } else if (view == QLatin1String("library error")) {
        // The page shows the message of the catalogue's failure as it came.
        auto *screen = new BooksScreen(nullptr, nullptr, nullptr, host.page);
        owner.reset(screen);
        screen->resize(1000, 700);
        screen->show();
        // The message is put into the label directly, so the check covers how the label treats
        // markup and needs no failing catalogue.
        screen->errorLabel()->setText(text);
        screen->errorLabel()->resize(900, 400);
        screen->errorLabel()->show();
    } else {
        SnackBar::show(text, host.page);
    }
    QCOMPARE(magentaPixels(&host.window), 0);
    QVERIFY(!anyOpened());
    // Every label that shows the text shows its markup as text.
    int showing = 0;
    for (QLabel *label : host.window.findChildren<QLabel *>()) {
        // A plain-text label shows its string as it is. For another format the string is first
        // turned into what a reader would see: escaped markup comes back as the written tag, while
        // a real img tag would vanish and the search would fail.
        const QString shown = label->textFormat() == Qt::PlainText
                                  ? label->text()
                                  : content_resources::plainText(label->text());
        // Labels with other texts, such as captions, are passed over; showing counts those that
        // matter.
        if (!shown.contains(latin))
            continue;
        ++showing;
        QCOMPARE(magentaPixels(label), 0);
    }
    // Guards against an empty success: if no label held the text, the loop above would have
    // checked nothing.
    QVERIFY2(showing > 0, "no label shows the text");
    // Asked again because the loop itself converted and rendered labels, either of which could
    // have opened a file.
    QVERIFY(!anyOpened());
    UiFixture::screenshot(&host.window,
                          QStringLiteral("server_text_%1").arg(view).replace(u' ', u'_'));
}

// The counterpart of the refusals: a view that blocked everything would pass all of them, so here
// a name from the assets folder must load and take up room.
void TestContentResources::shippedPicturesStillShow() {
    ContentDocument document;
    document.setHtml(QStringLiteral("<img src=\"assets/images/logoTavrin.png\" width=\"50\">"));
    document.setTextWidth(600);
    // The image is the document's sole content, so the height of at least 50 has to come from it
    // and not from text.
    QVERIFY(document.size().height() >= 50);
    QVERIFY(!content_resources::load(QUrl(QStringLiteral("assets/images/logoTavrin.png")))
                 .toByteArray()
                 .isEmpty());
}

DUSAR_TEST_MAIN(TestContentResources, QApplication)
#include "test_content_resources.moc"
