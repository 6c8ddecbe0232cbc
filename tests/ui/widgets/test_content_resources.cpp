// Book content may draw only what the program ships: every rich-text view refuses pictures,
// backgrounds and style sheets named by a local path, a file address or a network share.
#include "support/test_env.h"
#include "support/ui_fixture.h"
#include "ui/hadith/hadith_fixture.h"
#include "ui/widgets/widget_fixture.h"
#include "unit/reading/reading_fixture.h"

#include "blocs/books_and_chapters/volume_reading_state.h"
#include "ui/screens/books_and_chapters/bab_view.h"
#include "ui/screens/books_and_chapters/books_and_chapters.h"
#include "ui/screens/books_and_chapters/kitaab_list.h"
#include "ui/screens/hadith/hadith_list_area.h"
#include "ui/screens/muqaddima/muqaddima_panes.h"
#include "ui/widgets/content_document.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QTextBrowser>

using namespace reading_fixture;

namespace {

// Fills the test picture. magentaPixels() accepts near matches, so slight changes of colour from
// scaling or drawing still count.
const QColor kMagenta(0xFF, 0x00, 0xFF);

// Pixels of the picture's colour: a picture that was loaded shows thousands.
int magentaPixels(const QImage &image) {
    // A grab may come in another format; only with 32 bits per pixel can a scan line be read as an
    // array of QRgb.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            if (qRed(line[x]) > 240 && qGreen(line[x]) < 20 && qBlue(line[x]) > 240)
                ++count;
    }
    return count;
}

// A grab renders the widget together with its children, so one call covers a whole pane or window.
int magentaPixels(QWidget *widget) {
    return magentaPixels(widget->grab().toImage());
}

int magentaPixels(QTextDocument &document) {
    // Gives the text a width to wrap to, the same as the canvas below.
    document.setTextWidth(600);
    QImage image(600, 600, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, and some of them could count as magenta.
    image.fill(Qt::white);
    QPainter painter(&image);
    document.documentLayout()->draw(&painter, {});
    // Drawing has to be finished before the image is read, and the painter would otherwise stay
    // active until the function returns.
    painter.end();
    return magentaPixels(image);
}

// BabBook: a kitaab whose introduction, title and baab title name the picture.
QString volumeSql(const QString &html) {
    // The HTML lands inside SQL string literals, where a single quote is written twice: it's
    // becomes it''s. The one arg() call below fills all three %1 places.
    QString quoted = html;
    quoted.replace(u'\'', QStringLiteral("''"));
    return QStringLiteral(
               "UPDATE kalvora_kitaab SET content = '<p>Кириш</p>%1', "
               "uz_title_plain = 'Иймон %1 китоби' WHERE id = 10;\n"
               "UPDATE kalvora_baab SET uz_title_plain = '1-БОБ. %1 Ҳаё' WHERE id = 101;\n")
        .arg(quoted);
}

} // namespace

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
    void shippedPicturesStillShow();

private:
    // Shared by the _data slots of the picture tests. It is not a slot itself, so QTest does not
    // run it as a test.
    void pictureRows();
    std::unique_ptr<HadithFixture> _ui;
    // Absolute path of the picture, set in initTestCase() before any data function builds rows
    // from it.
    QString _picture;
};

void TestContentResources::initTestCase() {
    _ui = std::make_unique<HadithFixture>();
    // A large magenta picture on the local disk, outside the assets folder.
    _picture = QDir(QDir::homePath()).filePath(QStringLiteral("picture.png"));
    // image.save() does not create missing folders.
    QDir().mkpath(QDir::homePath());
    QImage image(400, 400, QImage::Format_RGB32);
    image.fill(kMagenta);
    // If the file were missing, nothing could ever be drawn and every refusal test would pass
    // without proving anything.
    QVERIFY(image.save(_picture));
}

void TestContentResources::pictureRows() {
    QTest::addColumn<QString>("html");
    const QString path = _picture;
    // The same file as an address with a scheme, since a check on plain paths alone would not
    // catch this form.
    const QString url = QUrl::fromLocalFile(_picture).toString();
    QTest::newRow("img by path") << QStringLiteral("<img src=\"%1\">").arg(path);
    QTest::newRow("img by file address") << QStringLiteral("<img src=\"%1\">").arg(url);
    // Starts with the allowed folder name, then climbs to the root, where further .. steps change
    // nothing, and goes down the picture's absolute path.
    QTest::newRow("img climbing out of assets")
        << QStringLiteral("<img src=\"assets/../../../../../../../../..%1\">").arg(path);
    // The non-breaking spaces and line breaks give the paragraph some height; an empty one would
    // leave little background to paint.
    QTest::newRow("css background")
        << QStringLiteral("<p style=\"background-image: url(%1)\">&nbsp;<br>&nbsp;<br>&nbsp;</p>")
               .arg(path);
    QTest::newRow("table background")
        << QStringLiteral("<table background=\"%1\" width=\"300\" height=\"300\"><tr><td>"
                          "&nbsp;<br>&nbsp;<br>&nbsp;<br>&nbsp;</td></tr></table>")
               .arg(url);
}

void TestContentResources::onlyShippedNamesLoad_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("shipped");
    // Only the name is judged for the accepted rows: load() is not called on them, so the qrc
    // picture need not exist.
    QTest::newRow("asset") << "assets/images/logoTavrin.png" << true;
    QTest::newRow("qrc address") << "qrc:/qt-project.org/any.png" << true;
    QTest::newRow("absolute path") << "/etc/passwd" << false;
    QTest::newRow("file address") << "file:///etc/passwd" << false;
    // A file address with a host part names another machine, so loading it could reach out over
    // the network.
    QTest::newRow("network share") << "file://host/share/picture.png" << false;
    QTest::newRow("unc path") << "//host/share/picture.png" << false;
    QTest::newRow("windows drive") << "C:/Windows/win.ini" << false;
    QTest::newRow("web address") << "https://example.com/picture.png" << false;
    QTest::newRow("data address") << "data:image/png;base64,iVBORw0KGgo=" << false;
    QTest::newRow("relative outside assets") << "picture.png" << false;
    // A test of the leading assets/ alone would accept this name, so the dots have to be taken
    // into account.
    QTest::newRow("out of assets by dots") << "assets/../../../../etc/passwd" << false;
}

void TestContentResources::onlyShippedNamesLoad() {
    QFETCH(QString, name);
    QFETCH(bool, shipped);
    // The names go through QUrl first, which changes what is judged: the drive letter in
    // C:/Windows/win.ini becomes the scheme "c", and //host/share/picture.png gets a host but no
    // scheme.
    QCOMPARE(content_resources::isShipped(QUrl(name)), shipped);
    if (!shipped)
        QVERIFY(content_resources::load(QUrl(name)).isNull());
}

void TestContentResources::theFixturePictureIsDrawableAtAll_data() {
    pictureRows();
}

void TestContentResources::theFixturePictureIsDrawableAtAll() {
    // The refusals below mean something only if Qt would draw the picture when allowed.
    QFETCH(QString, html);
    // A plain QTextDocument stands in for a view without any refusal: it loads local files by
    // itself.
    QTextDocument plain;
    plain.setHtml(html);
    if (QString(QTest::currentDataTag()) == QLatin1String("img climbing out of assets"))
        return; // a relative name is resolved against no base at all by a plain document
    // Drawn whole, the 400 by 400 picture gives 160,000 pixels and the 300 by 300 table 90,000, so
    // 1000 leaves wide room for borders and line heights.
    QVERIFY(magentaPixels(plain) > 1000);
}

void TestContentResources::contentDocumentRefuses_data() {
    pictureRows();
}

void TestContentResources::contentDocumentRefuses() {
    QFETCH(QString, html);
    ContentDocument document;
    // The ordinary paragraph in front makes this a document with content of its own, as a book's
    // text would be.
    document.setHtml(QStringLiteral("<p>Матн</p>") + html);
    QCOMPARE(magentaPixels(document), 0);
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
    // The grab should show panes that are laid out and on screen, since a count of 0 from an
    // unfinished window would mean nothing.
    QVERIFY(QTest::qWaitForWindowExposed(&panes));
    QCOMPARE(magentaPixels(&panes), 0);
    // A link in the text is not followed into the file.
    panes.textPane()->setSource(QUrl::fromLocalFile(_picture));
    QCOMPARE(magentaPixels(&panes), 0);
}

void TestContentResources::hadithCardsAndPrefaceRefuse_data() {
    pictureRows();
}

void TestContentResources::hadithCardsAndPrefaceRefuse() {
    QFETCH(QString, html);
    HadithListArea area;
    area.resize(1000, 2000);
    // A copy of the sample, so the picture can be appended to its text. The same HTML also goes
    // into the preface below, and one grab checks both.
    HadithModel hadith = sample::first();
    hadith.uzContent += html;
    area.setContent(QStringLiteral("<p>Сўзбоши</p>") + html, {hadith}, std::nullopt);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    QCOMPARE(magentaPixels(&area), 0);
}

void TestContentResources::kitaabIntroductionAndTitlesRefuse_data() {
    pictureRows();
}

void TestContentResources::kitaabIntroductionAndTitlesRefuse() {
    QFETCH(QString, html);
    // Has to be written before the screen is made. The 236 in the file name is the book id given
    // below, and the volume carries the picture in its introduction and both titles.
    writeVolume(documents() + "/236.db", volumeSql(html));
    NavigatorHost host;
    host.show();
    BookPayload book;
    book.id = 236;
    book.title = QStringLiteral("Саҳиҳул Сарвона");
    auto *screen = new BooksAndChapters(book);
    host.navigator->push(screen);
    // The volume may arrive later through the event loop; a grab taken before a kitaab is selected
    // would find no magenta simply because nothing is shown.
    QTRY_VERIFY(screen->state().selectedKitaab().has_value());
    // The SQL wrote Кириш, so finding its Latin form shows that the changed introduction really
    // reached the view.
    QVERIFY(screen->babView()->introductionHtml().contains(QStringLiteral("Kirish")));
    QCOMPARE(magentaPixels(&host.window), 0);
}

void TestContentResources::shippedPicturesStillShow() {
    // The counterpart of the refusals: a loader that turned down everything would pass all of them
    // but fail here.
    ContentDocument document;
    document.setHtml(QStringLiteral("<img src=\"assets/images/logoTavrin.png\" width=\"50\">"));
    document.setTextWidth(600);
    QVERIFY(document.size().height() >= 50);
    QVERIFY(!content_resources::load(QUrl(QStringLiteral("assets/images/logoTavrin.png")))
                 .toByteArray()
                 .isEmpty());
}

DUSAR_TEST_MAIN(TestContentResources, QApplication)
#include "test_content_resources.moc"
