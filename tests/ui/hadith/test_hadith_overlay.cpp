// The overlay's baab steps, the text-size notifier and its menu, and the screenshots of the
// hadith screens in both themes and both scripts.
#include "hadith_fixture.h"
#include "support/test_env.h"

#include "data/repositories/bookmark_store.h"
#include "ui/screens/hadith/hadith_list_area.h"
#include "ui/screens/hadith/hadith_view.h"
#include "ui/screens/hadith/hadith_view_overlay.h"
#include "ui/widgets/slider_popup_menu_button.h"
#include "utils/interface_text.h"
#include "utils/settings/preferences_store.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <memory>

namespace {

// Indexes 0, 1 and 2 hold ids 10, 11 and 12. Only the first has a preface, so stepping away from
// it must make the preface disappear.
QList<KalvoraBaabModel> threeBaabs() {
    return {sample::baab(10, 1, QStringLiteral("<p>Ният ҳақидаги боб.</p>")), sample::baab(11, 2),
            sample::baab(12, 3)};
}

// Hadiths of baabs 10 and 12 mixed, as a kitaab's list comes.
QList<HadithModel> kitaabHadiths() {
    // Split by baab this gives 1047 and 1049 for baab 10, nothing for baab 11 and 1048 for baab
    // 12. The gap at 11 is what brings up the empty message in the stepping test.
    return {sample::first(10), sample::second(12),
            sample::hadith(1049, 10, QStringLiteral("حَدَّثَنَا 7"), QStringLiteral("Учинчи."))};
}

// The strongest alpha that button paints on a transparent ground.
int strongestAlpha(QWidget *button) {
    QImage image(button->size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; without the fill, leftovers could count as the
    // strongest alpha.
    image.fill(Qt::transparent);
    // The empty flags leave out the window background that render() draws by default. An opaque
    // ground would give 255 for every button, whether enabled or not.
    button->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    int strongest = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            strongest = std::max(strongest, qAlpha(image.pixel(x, y)));
    // The maximum is taken because smoothed edges are weaker than the solid parts. A button with
    // one fully opaque pixel gives 255, and the same button at 40 percent gives 102.
    return strongest;
}

// The size of the document's last text run (the body text in both sample cards).
int lastPixelSize(const QTextDocument *document) {
    // Each fragment overwrites the size, so the last one wins. An empty last block gives 0.
    QTextBlock block = document->lastBlock();
    int size = 0;
    for (auto it = block.begin(); !it.atEnd(); ++it)
        size = it.fragment().charFormat().font().pixelSize();
    return size;
}

} // namespace

class TestHadithOverlay : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    // Qt Test calls init() and cleanup() around every data row, not once per function, so each row
    // starts from the same script, theme and sizes.
    void init();
    void cleanup();

    void sizesInit_data();
    void sizesInit();
    void sizesStored();
    void stepMapping();

    void endButtons_data();
    void endButtons();
    void steppingKeepsView();
    void sizeMenu();

    void screenshots_data();
    void screenshots();

private:
    std::unique_ptr<HadithFixture> _fixture;
};

void TestHadithOverlay::initTestCase() {
    _fixture = std::make_unique<HadithFixture>();
}

void TestHadithOverlay::init() {
    _fixture->setScript(Transliteration::cyrillic);
    _fixture->setTheme(ThemeMode::light);
    // Set again before each row because the size menu test and the screenshots leave other sizes
    // behind.
    _fixture->sizes()->increment(5.0);
    _fixture->sizes()->uzIncrement(3.0);
}

void TestHadithOverlay::cleanup() {
    // Bookmarks outlive the view that made them. If one were left here, toggleBookmark(0) in the
    // next screenshot row would take it off instead of setting it, and the check after it would
    // fail.
    PreferencesStore::instance().remove(QString::fromLatin1(BookmarkStore::kKey));
}

void TestHadithOverlay::sizesInit_data() {
    // An empty optional means that the key is absent, which is a different case from any stored
    // number.
    QTest::addColumn<std::optional<double>>("storedArabic");
    QTest::addColumn<std::optional<double>>("storedUzbek");
    QTest::addColumn<double>("arabic");
    QTest::addColumn<double>("uzbek");
    // With no stored value init() goes to 3.0 for both sizes, although a new SliderValue starts
    // with 5.0 for the Arabic text. The two defaults differ on purpose of the test: loading has to
    // change the value even in this row.
    QTest::newRow("nothing stored")
        << std::optional<double>() << std::optional<double>() << 3.0 << 3.0;
    QTest::newRow("both stored") << std::optional<double>(4.4) << std::optional<double>(3.8) << 4.4
                                 << 3.8;
    QTest::newRow("only arabic") << std::optional<double>(5.0) << std::optional<double>() << 5.0
                                 << 3.0;
    QTest::newRow("only uzbek") << std::optional<double>() << std::optional<double>(4.2) << 3.0
                                << 4.2;
}

void TestHadithOverlay::sizesInit() {
    QFETCH(std::optional<double>, storedArabic);
    QFETCH(std::optional<double>, storedUzbek);
    QFETCH(double, arabic);
    QFETCH(double, uzbek);
    PreferencesStore &store = PreferencesStore::instance();
    // Both keys are cleared first so that an absent value is really absent. With 5.0 left under
    // "value", the "nothing stored" row would read 5.0 and not 3.0.
    store.remove(QStringLiteral("value"));
    store.remove(QStringLiteral("uzValue"));
    if (storedArabic)
        store.setDouble(QStringLiteral("value"), *storedArabic);
    if (storedUzbek)
        store.setDouble(QStringLiteral("uzValue"), *storedUzbek);

    SliderValue sizes;
    QCOMPARE(sizes.value(), 5.0);
    QCOMPARE(sizes.uzValue(), 3.0);
    QSignalSpy changed(&sizes, &SliderValue::changed);
    dusar::waitFor(sizes.init());
    // Loading both sizes reports one change in all, not one per size, and does so even when the
    // Uzbek size stays at 3.0.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(sizes.value(), arabic);
    QCOMPARE(sizes.uzValue(), uzbek);
}

void TestHadithOverlay::sizesStored() {
    SliderValue sizes;
    QSignalSpy changed(&sizes, &SliderValue::changed);
    // Despite its name, increment() sets the size and does not add to it: from 5.0 the call with
    // 4.2 gives 4.2, not 9.2.
    sizes.increment(4.2);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(sizes.value(), 4.2);
    QCOMPARE(sizes.uzValue(), 3.0);
    sizes.uzIncrement(3.6);
    QCOMPARE(changed.size(), 2);
    QCOMPARE(sizes.uzValue(), 3.6);
    QCOMPARE(sizes.value(), 4.2);
    // A later write for the same key replaces the earlier one.
    sizes.increment(4.8);
    // Read without any wait, so a size must be visible in the store as soon as increment()
    // returns.
    QCOMPARE(PreferencesStore::instance().getDouble(QStringLiteral("value")), 4.8);
    QCOMPARE(PreferencesStore::instance().getDouble(QStringLiteral("uzValue")), 3.6);
    // A second object proves the round trip: it starts at its own defaults and gets 4.8 and 3.6
    // only through init().
    SliderValue reread;
    dusar::waitFor(reread.init());
    QCOMPARE(reread.value(), 4.8);
    QCOMPARE(reread.uzValue(), 3.6);
}

// Eleven slider steps cover 3.0 to 5.0 in parts of 0.2, so step 5 is 4.0. Turning the size back
// must give the same step, with none lost to rounding.
void TestHadithOverlay::stepMapping() {
    for (int step = 0; step <= 10; ++step) {
        const double size = SliderPopupMenuButton::sizeForStep(step);
        // Compared with a tolerance because 0.2 has no exact binary form.
        QVERIFY(qAbs(size - (3.0 + 0.2 * step)) < 1e-9);
        QCOMPARE(SliderPopupMenuButton::stepForSize(size), step);
    }
    // Sizes outside the range are held at its ends: 2.0 would work out as step -5 and becomes 0,
    // and 9.0 would be step 30 and becomes 10.
    QCOMPARE(SliderPopupMenuButton::stepForSize(2.0), 0);
    QCOMPARE(SliderPopupMenuButton::stepForSize(9.0), 10);
}

void TestHadithOverlay::endButtons_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<bool>("previousEnabled");
    QTest::addColumn<bool>("nextEnabled");
    QTest::newRow("first baab") << 0 << false << true;
    QTest::newRow("middle baab") << 1 << true << true;
    QTest::newRow("last baab") << 2 << true << false;
}

void TestHadithOverlay::endButtons() {
    QFETCH(int, start);
    QFETCH(bool, previousEnabled);
    QFETCH(bool, nextEnabled);
    HadithViewOverlay overlay(threeBaabs(), sample::kitaab(), kitaabHadiths(), std::nullopt, 236,
                              start);
    overlay.resize(1440, 836);
    overlay.show();
    QCOMPARE(overlay.previousButton()->isEnabled(), previousEnabled);
    QCOMPARE(overlay.nextButton()->isEnabled(), nextEnabled);
    // A disabled button is drawn at 40 percent opacity; an enabled one fully.
    const int previousAlpha = strongestAlpha(overlay.previousButton());
    const int nextAlpha = strongestAlpha(overlay.nextButton());
    // 40 percent of 255 is 102; the margin of 2 allows for rounding while blending.
    QVERIFY2(qAbs(previousAlpha - (previousEnabled ? 255 : 102)) <= 2,
             qPrintable(QString::number(previousAlpha)));
    QVERIFY2(qAbs(nextAlpha - (nextEnabled ? 255 : 102)) <= 2,
             qPrintable(QString::number(nextAlpha)));
    // A disabled button does nothing.
    QTest::mouseClick(overlay.previousButton(), Qt::LeftButton);
    // From index 0 the click changes nothing, from 1 it leads to 0 and from 2 to 1.
    QCOMPARE(overlay.currentIndex(), previousEnabled ? start - 1 : start);
}

void TestHadithOverlay::steppingKeepsView() {
    const QString key = QString::fromLatin1(BookmarkStore::kKey);
    HadithViewOverlay overlay(threeBaabs(), sample::kitaab(), kitaabHadiths(),
                              QStringLiteral("ният"), 236, 0);
    overlay.resize(1440, 836);
    overlay.show();
    // Kept to compare later: stepping must refill this same view, not put a new one in its place.
    HadithView *view = overlay.view();
    QCOMPARE(view->hadiths().size(), 2);
    // Hadith 1049 stays in the list although its text lacks the search word, so the search does
    // not filter the cards.
    QCOMPARE(view->hadiths().at(1).id, 1049);
    QVERIFY(view->listArea()->hasPreface());
    QCOMPARE(overlay.titleLabel()->text(), QStringLiteral("Ваҳийнинг бошланиши китоби. 1-боб."));

    view->toggleBookmark(0);
    // The key joins collection and hadith id: 236 and 1047.
    QVERIFY(view->bookmarkKeys().contains(QStringLiteral("236_1047")));
    // Bookmarks stored meanwhile are not picked up by the open view.
    BookmarkModel elsewhere =
        BookmarkModel::fromHadith(sample::second(12), 236, sample::baab(12, 3), sample::kitaab());
    // Read, extended and written back whole, so the bookmark just set on 1047 stays in the stored
    // list beside the new one.
    QStringList texts = PreferencesStore::instance().getStringList(key);
    texts.append(QString::fromUtf8(elsewhere.toJsonText()));
    PreferencesStore::instance().setStringList(key, texts);

    QTest::mouseClick(overlay.nextButton(), Qt::LeftButton);
    QCOMPARE(overlay.currentIndex(), 1);
    QCOMPARE(overlay.view(), view);
    QCOMPARE(view->baab().id, 11);
    // No hadith belongs to baab 11, so the list has to be emptied, not left with the cards of baab
    // 10.
    QVERIFY(view->hadiths().isEmpty());
    QVERIFY(!view->listArea()->hasPreface());
    QCOMPARE(view->listArea()->emptyMessage(),
             t(QStringLiteral("Ushbu bobda hadis keltirilmagan.")));
    QCOMPARE(overlay.titleLabel()->text(), QStringLiteral("Ваҳийнинг бошланиши китоби. 2-боб."));
    QVERIFY(overlay.previousButton()->isEnabled());
    QVERIFY(overlay.nextButton()->isEnabled());

    // Called directly, without the button, to test the step itself.
    overlay._goToNextBaab();
    QCOMPARE(overlay.currentIndex(), 2);
    QCOMPARE(overlay.view(), view);
    QCOMPARE(view->hadiths().size(), 1);
    QCOMPARE(view->hadiths().first().id, 1048);
    QVERIFY(view->bookmarkKeys().contains(QStringLiteral("236_1047")));
    // Hadith 1048 is bookmarked in the store by now, yet the view does not know it: stepping keeps
    // the keys the view already has and does not read them again.
    QVERIFY(!view->isBookmarked(view->hadiths().first()));
    QVERIFY(!overlay.nextButton()->isEnabled());
    // The step checks the range by itself and does not depend on the button being disabled.
    overlay._goToNextBaab();
    QCOMPARE(overlay.currentIndex(), 2);

    // Three steps back from index 2 go to 1, then 0, and the third has no effect.
    overlay._goToPreviousBaab();
    overlay._goToPreviousBaab();
    overlay._goToPreviousBaab();
    QCOMPARE(overlay.currentIndex(), 0);
    QCOMPARE(overlay.view(), view);
    QVERIFY(view->isBookmarked(view->hadiths().first()));

    _fixture->setScript(Transliteration::latin);
    // The title is rewritten when the script changes, without another step.
    QCOMPARE(overlay.titleLabel()->text(), QStringLiteral("Vahiyning boshlanishi kitobi. 1-bob."));
}

void TestHadithOverlay::sizeMenu() {
    HadithView view(sample::baab(10, 1), sample::kitaab(), {sample::first(), sample::second()},
                    std::nullopt, 236);
    view.resize(1440, 836);
    view.show();
    SliderPopupMenuButton *button = view.sizeButton();
    QVERIFY(button->toolTip().isEmpty());
    // The menu is created by the first click, so the pointer may only be fetched after it.
    QVERIFY(!button->menu());
    QTest::mouseClick(button, Qt::LeftButton);
    QMenu *menu = button->menu();
    QVERIFY(menu);
    QTRY_VERIFY(menu->isVisible());
    const QPoint below = button->mapToGlobal(QPoint(0, 60));
    // Only the top is compared: on a screen narrower than the view the menu may be shifted
    // sideways to fit.
    QCOMPARE(menu->geometry().top(), below.y());

    // The Arabic caption comes first and the Uzbek second. The same labels are read again after
    // the script change, so they must be retitled in place and not replaced.
    const QList<QLabel *> captions = menu->findChildren<QLabel *>();
    QCOMPARE(captions.size(), 2);
    QCOMPARE(captions.at(0)->text(), QStringLiteral("Арабча шрифт ҳажми"));
    // The engine turns every Latin e outside "ye" into э.
    QCOMPARE(captions.at(1)->text(), QStringLiteral("Ўзбэкча шрифт ҳажми"));
    QSlider *arabic = button->arabicSlider();
    QSlider *uzbek = button->uzbekSlider();
    QCOMPARE(arabic->minimum(), 0);
    QCOMPARE(arabic->maximum(), 10);
    // Steps follow from the sizes set in init(): (5.0 - 3.0) / 0.2 = 10, and 3.0 lies at step 0.
    QCOMPARE(arabic->value(), 10); // 5.0
    QCOMPARE(uzbek->value(), 0);   // 3.0
    QVERIFY(arabic->styleSheet().contains(QStringLiteral("#ff9825")));

    // Moving a thumb changes the size at once, and the open view with it.
    arabic->setValue(5);
    // Step 5 gives 3.0 + 5 * 0.2 = 4.0. The pixel sizes expected here and for the Uzbek text are
    // seven times the size: 4.0 gives 28 and 5.0 gives 35.
    QCOMPARE(_fixture->sizes()->value(), 4.0);
    QCOMPARE(lastPixelSize(view.listArea()->arabicDocument(0)), 28);
    uzbek->setValue(10);
    QCOMPARE(_fixture->sizes()->uzValue(), 5.0);
    QCOMPARE(lastPixelSize(view.listArea()->uzbekDocument(0)), 35);
    // And the sliders follow a size changed elsewhere.
    _fixture->sizes()->increment(3.6);
    // (3.6 - 3.0) / 0.2 = 3.
    QCOMPARE(arabic->value(), 3);

    // The captions follow the script while the menu is open.
    _fixture->setScript(Transliteration::latin);
    QCOMPARE(captions.at(0)->text(), QStringLiteral("Arabcha shrift hajmi"));
    menu->close();
}

void TestHadithOverlay::screenshots_data() {
    QTest::addColumn<ThemeMode>("theme");
    QTest::addColumn<Transliteration>("script");
    QTest::newRow("light-latin") << ThemeMode::light << Transliteration::latin;
    QTest::newRow("light-cyrillic") << ThemeMode::light << Transliteration::cyrillic;
    QTest::newRow("dark-latin") << ThemeMode::dark << Transliteration::latin;
    QTest::newRow("dark-cyrillic") << ThemeMode::dark << Transliteration::cyrillic;
}

void TestHadithOverlay::screenshots() {
    QFETCH(ThemeMode, theme);
    QFETCH(Transliteration, script);
    _fixture->setTheme(theme);
    _fixture->setScript(script);
    _fixture->sizes()->increment(4.0);
    _fixture->sizes()->uzIncrement(3.0);
    // The row's name ends each file name, which keeps the four combinations apart.
    const QString tag = QString::fromLatin1(QTest::currentDataTag());

    // The view with a search underlined and the first card bookmarked.
    {
        const QString preface =
            QStringLiteral("<p>Ушбу бобда ният ва амал ҳақидаги ҳадислар келтирилган.</p>"
                           "<arabic>بَابُ مَا جَاءَ فِي النِّيَّةِ</arabic>");
        HadithView view(sample::baab(10, 1, preface), sample::kitaab(),
                        {sample::first(), sample::second()}, QStringLiteral("ният"), 236);
        view.resize(1440, 836);
        view.show();
        view.toggleBookmark(0);
        // Asked with a newly made sample, so the bookmark has to be found by the hadith's data and
        // not by the object in the list.
        QVERIFY(view.isBookmarked(sample::first()));
        QCoreApplication::processEvents(); // scroll bars are shown or hidden by a queued call
        UiFixture::screenshot(&view, QStringLiteral("hadith_view-") + tag);

        // The size menu open, drawn over the view where it appears.
        view.sizeButton()->openMenu();
        QMenu *menu = view.sizeButton()->menu();
        QTRY_VERIFY(menu && menu->isVisible());
        // The test screen is smaller than the view, which moves the menu: draw it where a screen
        // as large as the view would show it.
        QImage shot = view.grab().toImage();
        {
            // The menu is a popup window of its own and is missing from the view's grab, so it is
            // painted in afterwards, 60 pixels below the top of the button.
            const QPoint button = view.sizeButton()->mapTo(&view, QPoint(0, 60));
            // Keeps the menu's right edge inside the picture. For a button at x 1380 and a menu
            // 300 wide in the view of 1440, x becomes 1140.
            const QPoint at(std::min(button.x(), view.width() - menu->width()), button.y());
            // The inner block ends the painter before the image is saved.
            QPainter painter(&shot);
            painter.drawPixmap(at, menu->grab());
        }
        QVERIFY(!shot.isNull());
        const QString dir = qEnvironmentVariable("DUSAR_SCREENSHOT_DIR");
        // With the variable unset the picture is still put together, but no file is written.
        if (!dir.isEmpty())
            QVERIFY(shot.save(dir + QStringLiteral("/size_menu-") + tag + QStringLiteral(".png")));
        menu->close();
    }

    // The overlay at its last baab.
    HadithViewOverlay overlay(threeBaabs(), sample::kitaab(), kitaabHadiths(), std::nullopt, 236,
                              2);
    overlay.resize(1440, 836);
    overlay.show();
    QCoreApplication::processEvents();
    UiFixture::screenshot(&overlay, QStringLiteral("overlay-") + tag);
    // Index 2 is the last of the three baabs, so the picture shows the next button in its disabled
    // state.
    QVERIFY(!overlay.nextButton()->isEnabled());
}

DUSAR_TEST_MAIN(TestHadithOverlay, QApplication)
#include "test_hadith_overlay.moc"
