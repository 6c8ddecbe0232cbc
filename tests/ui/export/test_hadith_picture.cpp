// A hadith shared as a picture: the rendering on its own, and the card's menu that saves it or
// puts it on the clipboard.
#include "../hadith/hadith_fixture.h"
#include "export_targets.h"
#include "support/test_env.h"

#include "ui/export/export_actions.h"
#include "ui/export/hadith_picture.h"
#include "ui/screens/hadith/hadith_keys.h"
#include "ui/screens/hadith/hadith_view.h"
#include "ui/widgets/snack_bar.h"
#include "utils/constants/theme/custom_theme.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QImageReader>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Order matters in this brace list: Arabic, Uzbek, reference. The first two are both plain
// strings, so swapping them would still compile and draw each text in the other's place.
HadithPicture::Content content(const HadithModel &hadith, const QString &reference) {
    return {hadith.arContent, hadith.uzContent, reference};
}

// Rows of image that hold any pixel other than the background's colour.
int inkedRows(const QImage &image, QRgb background) {
    int rows = 0;
    for (int y = 0; y < image.height(); ++y) {
        // Reading a line as QRgb holds only for an image with 32 bits a pixel. For opaque pixels
        // the value equals what QImage::pixel() returns, and that is where the caller takes the
        // background from.
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (line[x] != background) {
                // A row counts once however much ink it holds, so the result lies between 0 and
                // the image's height.
                ++rows;
                break;
            }
    }
    return rows;
}

} // namespace

// One fixture and one temporary folder serve all the tests, so whatever a test changes in them
// reaches the next one. Theme and script are therefore set back before each test, and the tests
// that write to the folder use file names of their own.
class TestHadithPicture : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void picture_data();
    void picture();
    void heightFollowsTheText_data();
    void heightFollowsTheText();
    void aVeryLongTextIsCut();
    void menuCopiesThePicture();
    void menuSavesThePicture();
    void unwritableTarget_data();
    void unwritableTarget();

private:
    std::unique_ptr<HadithView> view();

    std::unique_ptr<HadithFixture> _fixture;
    QTemporaryDir _folder;
};

void TestHadithPicture::initTestCase() {
    _fixture = std::make_unique<HadithFixture>();
}

// Qt Test calls this before every test function and again before every data row. The tests that
// expect Latin captions without choosing a script, such as "Rasm sifatida saqlash", rely on it.
void TestHadithPicture::init() {
    _fixture->setTheme(ThemeMode::light);
    _fixture->setScript(Transliteration::latin);
}

// The clipboard outlives the test that filled it; emptied here, it cannot hand a picture copied
// earlier to a later check.
void TestHadithPicture::cleanup() {
    QApplication::clipboard()->clear();
}

std::unique_ptr<HadithView> TestHadithPicture::view() {
    // Two hadiths, so 0 and 1 are the indexes that cardMenu() and picture() can be asked for. The
    // number 236 comes back in the file name the save dialog suggests, hadis-236-1047.png.
    auto v = std::make_unique<HadithView>(sample::baab(10, 1), sample::kitaab(),
                                          QList<HadithModel>{sample::first(), sample::second()},
                                          std::nullopt, 236);
    v->resize(1200, 800);
    v->show();
    return v;
}

void TestHadithPicture::picture_data() {
    UiFixture::addLookRows();
}

// In each look and script: 1080 pixels wide, on the look's colours, each text drawn.
void TestHadithPicture::picture() {
    QFETCH(bool, dark);
    QFETCH(Transliteration, script);
    // The returned name of the look goes into the screenshot's file name below, so the rows do not
    // overwrite each other's pictures.
    const QString look = _fixture->applyLook();
    const bool latin = script == Transliteration::latin;
    const HadithModel hadith = sample::first();
    const QString reference = latin ? QStringLiteral("Sahihul Sarvona, 1-kitob, 1-bob, 1047-hadis")
                                    : QStringLiteral("Саҳиҳул Сарвона, 1-китоб, 1-боб, 1047-ҳадис");
    const QImage image = HadithPicture::render(content(hadith, reference), latin, dark);
    QCOMPARE(image.width(), HadithPicture::kWidth);
    QVERIFY(image.height() > 300);
    const AppTheme &theme = dark ? darkTheme() : themeData();
    // The margin shows the look's surface, the card its box colour.
    QCOMPARE(QColor(image.pixel(4, 4)), theme.surface);
    // The point halfway across at row 60 has to lie inside the card but clear of any text, since
    // its colour also serves as the background when inked rows are counted.
    QCOMPARE(QColor(image.pixel(HadithPicture::kWidth / 2, 60)), theme.scaffoldBackground);

    // Each text takes its rows: without it the picture is shorter and has fewer inked rows.
    const QRgb box = image.pixel(HadithPicture::kWidth / 2, 60);
    // Sixty pixels are cut from each side, leaving 1080 - 120 = 960 across. Left in, the margin's
    // surface colour would make every row count as inked wherever it differs from the box colour.
    const int inked =
        inkedRows(image.copy(60, 60, HadithPicture::kWidth - 120, image.height() - 120), box);
    QVERIFY(inked > 100);
    // Each pass empties one of the three texts and keeps the other two, so a text that took no
    // height of its own would fail its pass.
    for (const HadithPicture::Content &without :
         {HadithPicture::Content{{}, hadith.uzContent, reference},
          HadithPicture::Content{hadith.arContent, {}, reference},
          HadithPicture::Content{hadith.arContent, hadith.uzContent, {}}}) {
        const QImage less = HadithPicture::render(without, latin, dark);
        QCOMPARE(less.width(), HadithPicture::kWidth);
        QVERIFY2(less.height() < image.height(),
                 qPrintable(QStringLiteral("%1 < %2").arg(less.height()).arg(image.height())));
    }
    // The script changes what is drawn.
    const QImage other = HadithPicture::render(content(hadith, reference), !latin, dark);
    QVERIFY(other != image);

    const QString dir = qEnvironmentVariable("DUSAR_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        image.save(dir + QStringLiteral("/hadith_picture_") + look + QStringLiteral(".png"));
}

void TestHadithPicture::heightFollowsTheText_data() {
    QTest::addColumn<bool>("latin");
    QTest::newRow("latin") << true;
    QTest::newRow("cyrillic") << false;
}

void TestHadithPicture::heightFollowsTheText() {
    QFETCH(bool, latin);
    const HadithModel hadith = sample::first();
    int last = 0;
    // Arabic text and reference stay the same, so only the Uzbek length moves the height. The
    // comparison is strict: nine copies must come out taller than three, which also means the
    // length limit may not cut the text down to three copies' height.
    for (int times : {1, 3, 9}) {
        QString uzbek;
        for (int i = 0; i < times; ++i)
            uzbek += hadith.uzContent + u' ';
        const QImage image =
            HadithPicture::render({hadith.arContent, uzbek, QStringLiteral("R")}, latin, false);
        QCOMPARE(image.width(), HadithPicture::kWidth);
        QVERIFY(image.height() > last);
        last = image.height();
    }
}

// A text far past what a picture takes ends with the notice that it was shortened.
void TestHadithPicture::aVeryLongTextIsCut() {
    const HadithModel hadith = sample::first();
    QString uzbek;
    while (uzbek.size() < 10 * HadithPicture::kMaxTextLength)
        uzbek += hadith.uzContent + u' ';
    QString atLimit;
    // Stopping one copy early keeps the text under the limit. With a limit of 100 and copies of 30
    // characters including the space, the loop runs while the size is below 70 and ends at 90.
    while (atLimit.size() < HadithPicture::kMaxTextLength - hadith.uzContent.size() - 1)
        atLimit += hadith.uzContent + u' ';
    const QImage cut = HadithPicture::render({{}, uzbek, {}}, true, false);
    const QImage bounded = HadithPicture::render({{}, atLimit, {}}, true, false);
    QCOMPARE(cut.width(), HadithPicture::kWidth);
    // About the height of the text at the limit (plus the notice), far from ten times it.
    QVERIFY2(cut.height() < 2 * bounded.height(),
             qPrintable(QStringLiteral("%1 vs %2").arg(cut.height()).arg(bounded.height())));
}

void TestHadithPicture::menuCopiesThePicture() {
    _fixture->setTheme(ThemeMode::dark);
    auto v = view();
    // Without a parent the menu belongs to this pointer alone; declared after the view, it is also
    // destroyed before it.
    std::unique_ptr<QMenu> menu(v->keys()->cardMenu(1, nullptr));
    QAction *copy = menu->findChild<QAction *>(QStringLiteral("copyPicture"));
    QVERIFY(copy);
    QCOMPARE(copy->text(), QStringLiteral("Rasmni nusxalash"));
    UiFixture::screenshot(menu.get(), QStringLiteral("hadith_card_menu_dark_latin"));
    copy->trigger();
    const QImage copied = QApplication::clipboard()->image();
    QCOMPARE(copied.width(), HadithPicture::kWidth);
    // QImage's comparison fails on differing formats even when the pixels agree, and the clipboard
    // may hand back another format, hence the conversion first.
    QCOMPARE(copied.convertToFormat(QImage::Format_ARGB32_Premultiplied), v->picture(1));
    // The dark surface in the margin shows that the copied picture follows the theme in use, not a
    // fixed light one.
    QCOMPARE(QColor(copied.pixel(4, 4)), darkTheme().surface);

    // The view stays open while the script changes; a menu built afterwards must already carry the
    // Cyrillic captions.
    _fixture->setScript(Transliteration::cyrillic);
    std::unique_ptr<QMenu> cyrillic(v->keys()->cardMenu(0, nullptr));
    QCOMPARE(cyrillic->findChild<QAction *>(QStringLiteral("copyPicture"))->text(),
             QStringLiteral("Расмни нусхалаш"));
    QCOMPARE(cyrillic->findChild<QAction *>(QStringLiteral("savePicture"))->text(),
             QStringLiteral("Расм сифатида сақлаш"));
    UiFixture::screenshot(cyrillic.get(), QStringLiteral("hadith_card_menu_dark_cyrillic"));
}

void TestHadithPicture::menuSavesThePicture() {
    auto v = view();
    std::unique_ptr<QMenu> menu(v->keys()->cardMenu(0, nullptr));
    QAction *save = menu->findChild<QAction *>(QStringLiteral("savePicture"));
    QVERIFY(save);
    QCOMPARE(save->text(), QStringLiteral("Rasm sifatida saqlash"));
    save->trigger();
    // The dialog must exist as a descendant of the view once trigger() returns, and it must not
    // block: with a modal exec() the lines below would not run until it closed.
    QFileDialog *dialog = v->findChild<QFileDialog *>(QStringLiteral("exportFileDialog"));
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->isVisible());
    QVERIFY(dialog->selectedFiles().value(0).endsWith(QStringLiteral("hadis-236-1047.png")));
    const QString path = _folder.filePath(QStringLiteral("shared.png"));
    dialog->selectFile(path);
    // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so the file
    // dialog's own version still runs.
    static_cast<QDialog *>(dialog)->accept();
    // No event loop runs between accepting and this check, so the file has to be written before
    // accept() returns.
    QVERIFY(QFile::exists(path));
    QImageReader reader(path);
    QCOMPARE(reader.format(), QByteArray("png"));
    // PNG loses no pixels, but an image with alpha is read back as ARGB32, so the expected picture
    // is brought to that format before comparing.
    QCOMPARE(reader.read(), v->picture(0).convertToFormat(QImage::Format_ARGB32));
    QVERIFY(SnackBar::current());
    QVERIFY(SnackBar::current()->text().contains(path));
}

void TestHadithPicture::unwritableTarget_data() {
    export_targets::addUnwritableRows(QStringLiteral("picture.png"));
}

void TestHadithPicture::unwritableTarget() {
    QFETCH(QString, target);
    // The folder is shared by the rows, so this preparation runs again on what the previous row
    // left there.
    QVERIFY(export_targets::makeUnwritable(_folder.path()));
    const QString path = _folder.filePath(target);
    auto v = view();
    // The returned message and the snack bar's text must be the same. Only the beginning, up to
    // the path, is fixed; what follows it is left open.
    const QString message = ExportActions::savePicture(v->picture(0), path, v.get());
    QVERIFY(message.startsWith(QStringLiteral("Faylni yozib bo‘lmadi: ") + path));
    QVERIFY(SnackBar::current());
    QCOMPARE(SnackBar::current()->text(), message);
    // A failed save must leave what was already there untouched: the file still a file, the folder
    // still a folder.
    QVERIFY(QFileInfo(_folder.filePath(QStringLiteral("plain.txt"))).isFile());
    QVERIFY(QFileInfo(_folder.filePath(QStringLiteral("folder"))).isDir());

    _fixture->setScript(Transliteration::cyrillic);
    // save() is called here without a view, and its message too has to follow the script in use.
    QVERIFY(HadithPicture::save(v->picture(0), path)
                .startsWith(QStringLiteral("Файлни ёзиб бўлмади: ") + path));
}

DUSAR_TEST_MAIN(TestHadithPicture, QApplication)
#include "test_hadith_picture.moc"
