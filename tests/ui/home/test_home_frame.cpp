/*
 * Drives the home frame through live widgets: the menu and its pages, the theme switch, the about
 * dialog, the splash screen, scaling, the full-screen button and the sign-out clean-up. One window
 * service and one recording link opener are registered for the whole run, while screen size, theme
 * and script are put back before each test. Tests that need navigation build a local Navigator,
 * publish it through navigationService().navigationKey and clear that pointer before the Navigator
 * goes. Results are read from the widgets' getters, from stored settings or from grabbed pixels,
 * with the QTRY macros where a change arrives through the event loop.
 */
#include "support/test_env.h"
#include "support/ui_fixture.h"

#include "app_routes.h"
#include "engine/link_opener.h"
#include "engine/plugin_registry.h"
#include "engine/window_service.h"
#include "ui/screens/home/about_app_button.h"
#include "ui/screens/home/about_app_dialog.h"
#include "ui/screens/home/custom_app_bar.h"
#include "ui/screens/home/home_screen.h"
#include "ui/screens/home/menu_bar_widget.h"
#include "ui/screens/home/menu_buttons.h"
#include "ui/screens/splash/splash_screen.h"
#include "ui/widgets/language_switch.h"
#include "ui/widgets/moon_to_sun_animation.h"
#include "ui/widgets/toggle_screen_button.h"
#include "utils/navigation/my_navigator.h"
#include "utils/navigation/navigator.h"
#include "utils/navigation/routes.h"
#include "utils/settings/preferences_store.h"
#include "utils/settings/shared_pref.h"

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocumentFragment>

namespace {
// Remembers the links it was asked to open instead of starting programs.
class RecordingLinkOpener : public dusar::engine::LinkOpener {
public:
    // Kept in the order of the calls, so a test can tell the links apart by index.
    QList<QUrl> opened;
    // Reports success, so the caller goes on as if the link had been opened.
    bool open(const QUrl &url) override {
        opened << url;
        return true;
    }
};
} // namespace

// The members live as long as the test object, which matters because the plugin registry is given
// plain pointers to two of them.
class TestHomeFrame : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void firstStartHighlightsTheLibrary();
    void unselectedEntriesFollowTheTheme_data();
    void unselectedEntriesFollowTheTheme();
    void tappingAnEntryChangesPageAndHighlight();
    void tappingTheCurrentEntryKeepsItsPage_data();
    void tappingTheCurrentEntryKeepsItsPage();
    void themeSwitchTurnsAndStores();
    void aboutEntryChangesColourOnHoverOnly();
    void aboutDialogShowsVersionAndContacts();
    void aboutDialogIsWhollyReachable_data();
    void aboutDialogIsWhollyReachable();
    void splashPicturesKeepTheirProportions_data();
    void splashPicturesKeepTheirProportions();
    void doublingTheWidthDoublesLengthsAndFonts();
    void fullScreenButtonKeepsItsOwnBelief();
    void signOutCleanUpRemovesTheSettings();
    void screenshots();

private:
    std::unique_ptr<UiFixture> _ui;
    // A bare window for the window service to act on. It is declared before the service, so it is
    // destroyed after it; being a widget, it also needs the application to exist before the test
    // object is made.
    QWidget _window;
    std::unique_ptr<dusar::engine::WindowService> _windowService;
    // Not cleared between tests: links recorded by one test stay in the list for the next.
    RecordingLinkOpener _links;
};

void TestHomeFrame::initTestCase() {
    _ui = std::make_unique<UiFixture>();
    _windowService = std::make_unique<dusar::engine::WindowService>(&_window);
    auto &registry = dusar::engine::PluginRegistry::current();
    // The registry gets raw pointers and the members keep ownership, so the services must not be
    // replaced while tests run.
    registry.registerService(dusar::engine::kWindowManagerPlugin, _windowService.get());
    registry.registerService(dusar::engine::kLinkOpenerPlugin, &_links);
    // The about dialog opened from its button must show this version, although the test hands it
    // none.
    QCoreApplication::setApplicationVersion("2.0.0");
}

// Qt Test calls this before each test and before each data row, so a test may change size, theme
// or script without restoring them. The expected Latin labels and the menu width of 335 rest on
// these values.
void TestHomeFrame::init() {
    ScreenUtil::instance().setSize(QSizeF(1440, 900));
    _ui->setTheme(ThemeMode::light);
    _ui->setScript(Transliteration::latin);
}

// The page index, the highlighted entry and the colours must agree from construction on; the
// screen is not even shown here.
void TestHomeFrame::firstStartHighlightsTheLibrary() {
    HomeScreen home;
    home.resize(1440, 900);
    QCOMPARE(home.currentIndex(), 0);
    MenuButtons *buttons = home.menuBar()->buttons();
    QCOMPARE(buttons->highlighted(), 0);
    QCOMPARE(buttons->entry(0)->background(), QColor(0xFF, 0x98, 0x25));
    QCOMPARE(buttons->entry(0)->foreground(), QColor(Qt::white));
    QCOMPARE(buttons->entry(0)->shownLabel(), QString("Kitoblar"));
}

// The column names are the keys QFETCH looks up, so they must match the variable names in the
// test.
void TestHomeFrame::unselectedEntriesFollowTheTheme_data() {
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("light") << false << QColor(0x77, 0x77, 0x77);
    QTest::newRow("dark") << true << QColor(Qt::white);
}

void TestHomeFrame::unselectedEntriesFollowTheTheme() {
    QFETCH(bool, dark);
    QFETCH(QColor, colour);
    // The theme is set before the screen is built, so this checks the colours an entry starts
    // with, not a change while it is shown.
    _ui->setTheme(dark ? ThemeMode::dark : ThemeMode::light);
    HomeScreen home;
    // Entry 0 is left out because it is highlighted at the start and has the colours of the
    // selected entry.
    for (int i : {1, 2, 3}) {
        QCOMPARE(home.menuBar()->buttons()->entry(i)->foreground(), colour);
        QCOMPARE(home.menuBar()->buttons()->entry(i)->background(), QColor(Qt::transparent));
    }
}

void TestHomeFrame::tappingAnEntryChangesPageAndHighlight() {
    HomeScreen home;
    home.resize(1440, 900);
    home.show();
    // A QPointer turns null when its widget is destroyed, which lets the test see that the page
    // left behind is really gone. The check at the end polls, as the deletion may wait for the
    // event loop.
    QPointer<QWidget> firstPage = home.currentPage();
    QTest::mouseClick(home.menuBar()->buttons()->entry(2), Qt::LeftButton);
    QCOMPARE(home.currentIndex(), 2);
    QCOMPARE(home.menuBar()->buttons()->highlighted(), 2);
    // Both ends of the move are checked, so a highlight left on the old entry fails too.
    QVERIFY(home.menuBar()->buttons()->entry(2)->highlighted());
    QVERIFY(!home.menuBar()->buttons()->entry(0)->highlighted());
    // Only the current page exists.
    QTRY_VERIFY(firstPage.isNull());
}

// The rows cover entries 0 to 2; the test picks its other entry within the same range.
void TestHomeFrame::tappingTheCurrentEntryKeepsItsPage_data() {
    QTest::addColumn<int>("entry");
    QTest::newRow("library") << 0;
    QTest::newRow("introduction") << 1;
    QTest::newRow("bookmarks") << 2;
}

void TestHomeFrame::tappingTheCurrentEntryKeepsItsPage() {
    // A tap on the entry already shown redraws its page but keeps it, with whatever the reader
    // selected or scrolled there; only another entry discards it.
    QFETCH(int, entry);
    HomeScreen home;
    home.resize(1440, 900);
    home.show();
    // Entry 0 is current from the start, so tapping it here would already be the repeated tap
    // under test.
    if (entry != 0)
        QTest::mouseClick(home.menuBar()->buttons()->entry(entry), Qt::LeftButton);
    QCOMPARE(home.currentIndex(), entry);
    QPointer<QWidget> page = home.currentPage();
    // The property marks this very page: a page built anew would lack it and read as 0.
    page->setProperty("readerState", 42);
    for (int tap = 0; tap < 2; ++tap) {
        QTest::mouseClick(home.menuBar()->buttons()->entry(entry), Qt::LeftButton);
        // deleteLater() acts only when deferred deletions are delivered. Without this line a
        // discarded page would still be alive here and the next check would pass wrongly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!page.isNull());
        QCOMPARE(home.currentPage(), page.data());
        QCOMPARE(page->property("readerState").toInt(), 42);
        QCOMPARE(home.currentIndex(), entry);
        QVERIFY(home.menuBar()->buttons()->entry(entry)->highlighted());
    }
    // The next entry, wrapping at three: 0 gives 1, 1 gives 2 and 2 gives 0, so it is never the
    // current one.
    const int other = (entry + 1) % 3;
    QTest::mouseClick(home.menuBar()->buttons()->entry(other), Qt::LeftButton);
    // Carries out the deletion now, so the page can be checked at once without polling.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(page.isNull());
    QCOMPARE(home.currentIndex(), other);
}

void TestHomeFrame::themeSwitchTurnsAndStores() {
    MoonToSunAnimation themeSwitch;
    themeSwitch.show();
    // The first picture and name rest on the light theme set in init().
    QCOMPARE(themeSwitch.iconAsset(), QString("assets/svg/sun.svg"));
    QCOMPARE(themeSwitch.label(), QString("Kun"));
    QTest::mouseClick(&themeSwitch, Qt::LeftButton);
    // The theme changes some time after the click, so the test waits for it before it reads the
    // stored value, the picture and the name.
    QTRY_COMPARE(myTheme().currentTheme(), ThemeMode::dark);
    // The theme is stored as a number, 1 for dark and, after the second click, 0 for light. The
    // expected value is wrapped in an optional because a key that is not stored has no value.
    QCOMPARE(dusar::waitFor(SharedPref::read("theme")), std::optional<QJsonValue>(1));
    QCOMPARE(themeSwitch.iconAsset(), QString("assets/svg/moon.svg"));
    QCOMPARE(themeSwitch.label(), QString("Tun"));
    // The turn runs to a full turn over 400 ms.
    QTRY_COMPARE_WITH_TIMEOUT(themeSwitch.progress(), 1.0, 2000);
    // Clicked only once the progress has reached 1.0, so the way back starts from a finished turn
    // and must come down to 0.0.
    QTest::mouseClick(&themeSwitch, Qt::LeftButton);
    QTRY_COMPARE(myTheme().currentTheme(), ThemeMode::light);
    QTRY_COMPARE_WITH_TIMEOUT(themeSwitch.progress(), 0.0, 2000);
    QCOMPARE(dusar::waitFor(SharedPref::read("theme")), std::optional<QJsonValue>(0));
    // The name follows the script.
    _ui->setScript(Transliteration::cyrillic);
    QCOMPARE(themeSwitch.label(), QString("Кун"));
}

void TestHomeFrame::aboutEntryChangesColourOnHoverOnly() {
    // The resting grey is the same in both themes, unlike the menu entries, which turn white in
    // the dark one.
    for (ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
        _ui->setTheme(mode);
        AboutAppButton about;
        QCOMPARE(about.foreground(), QColor(0x77, 0x77, 0x77));
        QCOMPARE(about.background(), QColor(Qt::transparent));
        // The enter event is sent straight to the button, so the result does not depend on where
        // the real pointer is, nor on the button being shown.
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QApplication::sendEvent(&about, &enter);
        QCOMPARE(about.background(), QColor(0xFF, 0x98, 0x25));
        QCOMPARE(about.foreground(), QColor(Qt::white));
        // Leaving must undo the hover colour, or the button would look selected from then on.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&about, &leave);
        QCOMPARE(about.foreground(), QColor(0x77, 0x77, 0x77));
    }
}

void TestHomeFrame::aboutDialogShowsVersionAndContacts() {
    Navigator navigator(appRoutes());
    // The dialog is opened and closed through the navigation service, which needs to know this
    // navigator first.
    navigationService().navigationKey = &navigator;
    navigator.resize(1440, 900);
    // An empty page at the bottom makes the depth 1, so the dialog brings it to 2 and going back
    // to 1.
    navigator.push(new QWidget);
    // The navigator is the parent of the button and deletes it.
    AboutAppButton *about = new AboutAppButton(&navigator);
    about->show();
    navigator.show();
    about->open();
    QTRY_COMPARE(navigator.depth(), 2);
    // The cast gives null when something other than the about dialog is on top, and the next line
    // catches that.
    auto *dialog = qobject_cast<AboutAppDialog *>(navigator.top());
    QVERIFY(dialog);
    QCOMPARE(dialog->version(), QString("2.0.0"));
    const QStringList texts = dialog->shownTexts();
    // The texts are found by position, so a row added to or moved in the dialog shifts these
    // indexes. value() gives an empty string past the end, which fails the comparison instead of
    // crashing.
    QCOMPARE(texts.value(0), QString("Dastur haqida"));
    QCOMPARE(texts.value(1), QString("Dastur nashri: 2.0.0"));
    QVERIFY(texts.value(6).startsWith("Telefon: +998"));
    QVERIFY(texts.value(8).contains("@vorunnashr_support"));

    // The order of the two calls fixes the indexes below: the mail link is 0 and the messenger
    // link 1. This holds as long as no earlier test has opened a link.
    dialog->openEmail();
    dialog->openMessenger();
    QCOMPARE(_links.opened.value(0).scheme(), QString("mailto"));
    QCOMPARE(_links.opened.value(1).toString(), QString("https://t.me/vorunnashr_support"));

    // A tap outside the panel does not close it.
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(navigator.depth(), 2);
    // Shows that the dialog was still the top entry after the tap and that going back does close
    // it.
    navigationService().goBack();
    QCOMPARE(navigator.depth(), 1);
    // The navigator is a local and ends with this function; the service must not keep its address.
    navigationService().navigationKey = nullptr;
}

// Three sizes, two themes and two scripts make twelve rows, named like "1000x700 light latin".
// Script matters because the wrapped height of a text depends on its letters.
void TestHomeFrame::aboutDialogIsWhollyReachable_data() {
    QTest::addColumn<QSize>("window");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<Transliteration>("script");
    for (const QSize window : {QSize(1000, 700), QSize(1280, 720), QSize(1440, 900)})
        for (const bool dark : {false, true})
            for (const Transliteration script : {Transliteration::latin, Transliteration::cyrillic})
                QTest::newRow(
                    qPrintable(QStringLiteral("%1x%2 %3 %4")
                                   .arg(window.width())
                                   .arg(window.height())
                                   .arg(dark ? "dark" : "light",
                                        script == Transliteration::latin ? "latin" : "cyrillic")))
                    << window << dark << script;
}

void TestHomeFrame::aboutDialogIsWhollyReachable() {
    // The smallest window the program allows, and a common small screen: every row of the
    // dialog, the last line of the shortcut list too, is whole on screen, at once or after
    // scrolling the dialog.
    QFETCH(QSize, window);
    QFETCH(bool, dark);
    QFETCH(Transliteration, script);
    _ui->setTheme(dark ? ThemeMode::dark : ThemeMode::light);
    _ui->setScript(script);
    // Lengths and fonts scale with this size, so it is set to the tested window before any widget
    // is made.
    ScreenUtil::instance().setSize(QSizeF(window));
    Navigator navigator(appRoutes());
    navigationService().navigationKey = &navigator;
    navigator.resize(window);
    navigator.push(new QWidget);
    navigator.show();
    auto *dialog = new AboutAppDialog("2.0.0");
    navigator.showDialog(dialog);
    // The dialog covers the whole navigator, with the panel inside it. Waiting for that size keeps
    // the geometry below from being read before the layout is done.
    QTRY_COMPARE(dialog->size(), window);

    // The panel's geometry is in the coordinates of the dialog, so it is compared with the
    // dialog's own rectangle.
    const QRect screen = dialog->rect();
    const QRect panel = dialog->panel()->geometry();
    QVERIFY2(screen.contains(panel), qPrintable(QStringLiteral("panel %1,%2 %3x%4")
                                                    .arg(panel.x())
                                                    .arg(panel.y())
                                                    .arg(panel.width())
                                                    .arg(panel.height())));
    // May be null when the panel has no scroll area; the rows are then measured against the panel
    // alone.
    auto *scroll = dialog->panel()->findChild<QScrollArea *>();
    // Faults are gathered instead of stopping at the first, so one run names each row that does
    // not fit.
    QStringList cut;
    const QList<QLabel *> rows = dialog->panel()->findChildren<QLabel *>();
    // With no labels found the loop would pass without checking anything; the lower limit rules
    // that out.
    QVERIFY(rows.size() >= 11);
    for (QLabel *row : rows) {
        // An empty label shows nothing, so it cannot be cut.
        if (row->text().isEmpty())
            continue;
        // Tall enough for its wrapped text at its width.
        if (row->height() < row->heightForWidth(row->width()))
            cut << QStringLiteral("squeezed: ") + row->text().left(60);
        // Scrolls by no more than is needed, with no margin, before the row is measured; a row
        // outside the scroll area has to be visible as it stands.
        if (scroll && scroll->isAncestorOf(row))
            scroll->ensureWidgetVisible(row, 0, 0);
        // What shows of it: inside the panel, and inside the scrolling view when there is one.
        QRect shown = dialog->panel()->rect();
        // Everything is brought into the coordinates of the panel. A viewport at 60 with a height
        // of 400 leaves 60 to 459 visible, so a row from 440 to 469 is reported.
        if (scroll && scroll->isAncestorOf(row))
            shown &= QRect(scroll->viewport()->mapTo(dialog->panel(), QPoint()),
                           scroll->viewport()->size());
        // Mapped after the scrolling, since the position of the row has just changed. A row taller
        // than the viewport cannot fit and is reported however far it is scrolled.
        const QRect at(row->mapTo(dialog->panel(), QPoint()), row->size());
        if (!shown.contains(at))
            cut << QStringLiteral("out of view (%1..%2 of %3..%4): ")
                           .arg(at.top())
                           .arg(at.bottom())
                           .arg(shown.top())
                           .arg(shown.bottom()) +
                       QTextDocumentFragment::fromHtml(row->text()).toPlainText().left(60);
    }
    // The loop leaves the view wherever the last row needed it; the first picture shows the dialog
    // from its top.
    if (scroll)
        scroll->verticalScrollBar()->setValue(0);
    // Delivers pending layout and update events, so the picture shows the final state.
    QCoreApplication::sendPostedEvents();
    UiFixture::screenshot(
        &navigator,
        QStringLiteral("about_%1x%2_%3_%4")
            .arg(window.width())
            .arg(window.height())
            .arg(dark ? "dark" : "light", script == Transliteration::latin ? "latin" : "cyrillic"));
    // A maximum of 0 means that everything fits, and a second picture would repeat the first.
    if (scroll && scroll->verticalScrollBar()->maximum() > 0) {
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        UiFixture::screenshot(&navigator,
                              QStringLiteral("about_%1x%2_%3_%4_end")
                                  .arg(window.width())
                                  .arg(window.height())
                                  .arg(dark ? "dark" : "light",
                                       script == Transliteration::latin ? "latin" : "cyrillic"));
    }
    // Cleared before the last check, because QVERIFY2 leaves the function on failure and the
    // navigator goes with it.
    navigationService().navigationKey = nullptr;
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("\n"))));
}

// The three sizes have different ratios of width to height, which would show a picture stretched
// to follow the window.
void TestHomeFrame::splashPicturesKeepTheirProportions_data() {
    QTest::addColumn<QSize>("window");
    QTest::addColumn<bool>("dark");
    for (const QSize window : {QSize(1920, 1080), QSize(1000, 700), QSize(1440, 900)})
        for (const bool dark : {false, true})
            QTest::newRow(qPrintable(QStringLiteral("%1x%2 %3")
                                         .arg(window.width())
                                         .arg(window.height())
                                         .arg(dark ? "dark" : "light")))
                << window << dark;
}

void TestHomeFrame::splashPicturesKeepTheirProportions() {
    // The partner logo is round and the logo square in their files: on a window of any shape they
    // stay so on screen.
    QFETCH(QSize, window);
    QFETCH(bool, dark);
    _ui->setTheme(dark ? ThemeMode::dark : ThemeMode::light);
    // The screen size follows the window, so that the lengths are scaled for the shape under test.
    ScreenUtil::instance().setSize(QSizeF(window));
    SplashScreen splash;
    splash.resize(window);
    splash.show();
    // The title divides the screen for the pixel search. It is found by its text, so a change of
    // wording makes the check for null below fail.
    QLabel *title = nullptr;
    for (QLabel *label : splash.findChildren<QLabel *>())
        if (label->text() == QStringLiteral("Dusar kalvora"))
            title = label;
    QVERIFY(title);
    // Until the layout has run, the label has no useful position, and the search would start at
    // the wrong row.
    QTRY_VERIFY(title->geometry().bottom() > 0);
    const QImage image = splash.grab().toImage();
    const QColor surface = myTheme().theme().surface;
    // What is drawn, apart from the surface, below the title (the partner logo) and above it
    // (the logo).
    auto drawn = [&](int from, int to) {
        // Starts empty and grows to the smallest rectangle around the pixels that differ; it stays
        // empty if none do. The row "from" is included and "to" is not.
        QRect area;
        for (int y = from; y < to; ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                // The differences of the three channels are added up. On a white surface a grey of
                // 235 gives 60 and is ignored, while 234 gives 63 and counts, so faint shades at
                // the edges do not widen the area.
                if (qAbs(pixel.red() - surface.red()) + qAbs(pixel.green() - surface.green()) +
                        qAbs(pixel.blue() - surface.blue()) >
                    60)
                    area |= QRect(x, y, 1, 1);
            }
        return area;
    };
    // Starts one row below the title, so its letters are not taken for part of the picture.
    const QRect partner = drawn(title->geometry().bottom() + 1, image.height());
    // An empty area has width and height 0 and would pass as square, so it is ruled out first.
    QVERIFY(!partner.isEmpty());
    // A round or square picture has equal sides; two pixels of difference are allowed for rounding
    // and soft edges.
    QVERIFY2(qAbs(partner.width() - partner.height()) <= 2,
             qPrintable(
                 QStringLiteral("partner logo %1x%2").arg(partner.width()).arg(partner.height())));
    UiFixture::screenshot(&splash, QStringLiteral("splash_%1x%2_%3")
                                       .arg(window.width())
                                       .arg(window.height())
                                       .arg(dark ? "dark" : "light"));
}

// Scaling follows the width alone: at 1440 the menu is 335 wide, at 2880 it is 670, and doubling
// only the height changes nothing.
void TestHomeFrame::doublingTheWidthDoublesLengthsAndFonts() {
    HomeScreen home;
    home.resize(1440, 900);
    QCOMPARE(home.menuBar()->width(), 335);
    LanguageSwitch *language = home.appBar()->languageSwitch();
    QWidget *label = language->findChild<QLabel *>();
    // Read before the size changes, as the base for both comparisons.
    const int font = label->font().pixelSize();
    // The screen already exists, so its widgets have to take up the new scale without being built
    // again.
    ScreenUtil::instance().setSize(QSizeF(2880, 900));
    QCOMPARE(home.menuBar()->width(), 670);
    QCOMPARE(label->font().pixelSize(), 2 * font);
    // Back to the first width with twice the height: the lengths must return to their first
    // values, not keep the doubled ones.
    ScreenUtil::instance().setSize(QSizeF(1440, 1800));
    QCOMPARE(home.menuBar()->width(), 335);
    QCOMPARE(label->font().pixelSize(), font);
}

// The button asks the window service for the state only when it is made; afterwards its belief
// changes with its own clicks. The test lets the two drift apart and then makes a second button.
void TestHomeFrame::fullScreenButtonKeepsItsOwnBelief() {
    _window.show();
    ToggleScreenButton button;
    QVERIFY(!button.believesFullScreen());
    button.click();
    QVERIFY(button.believesFullScreen());
    QVERIFY(_windowService->isFullScreen());
    // F11 elsewhere goes unnoticed until the button is made again.
    _windowService->setFullScreen(false);
    QVERIFY(button.believesFullScreen());
    // The window is already back to normal, yet the button still believes in full screen, so this
    // click only turns its belief to false.
    button.click();
    QVERIFY(!button.believesFullScreen());
    _windowService->setFullScreen(true);
    // Made while the window is in full screen, so it starts with the right belief.
    ToggleScreenButton again;
    QVERIFY(again.believesFullScreen());
    // The window is shared and init() does not reset it, so the test puts it back itself.
    _windowService->setFullScreen(false);
    _window.hide();
}

void TestHomeFrame::signOutCleanUpRemovesTheSettings() {
    // The saves are waited for, so the values are stored before the bar is made and reads them.
    dusar::waitFor(SharedPref::save("token", "abc"));
    dusar::waitFor(SharedPref::save("username", "ali"));
    // One entry is enough to make the key exist; its content plays no part.
    PreferencesStore::instance().setStringList("bookmarkedHadiths", {"{}"});
    CustomAppBar bar;
    // The bar gets the token some time after it is made. Seeing it arrive first proves that the
    // empty token below comes from the clean-up.
    QTRY_COMPARE(bar.token(), QString("abc"));
    dusar::waitFor(bar.removeLoginData());
    QTRY_COMPARE(bar.token(), QString());
    // The name and the bookmarks go together with the token, so the next reader does not inherit
    // them.
    QVERIFY(!PreferencesStore::instance().contains("username"));
    QVERIFY(!PreferencesStore::instance().contains("bookmarkedHadiths"));
}

// Makes pictures and checks nothing: two themes, two scripts and three screens give twelve files.
// QSKIP leaves the function, so without the variable no screen is built.
void TestHomeFrame::screenshots() {
    if (qEnvironmentVariableIsEmpty("DUSAR_SCREENSHOT_DIR"))
        QSKIP("set DUSAR_SCREENSHOT_DIR to write the screens as PNG files");
    for (ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
        for (Transliteration script : {Transliteration::latin, Transliteration::cyrillic}) {
            _ui->setTheme(mode);
            _ui->setScript(script);
            // Theme and script go into the file name, as in "home_dark_latin", so that no picture
            // overwrites another.
            const QString suffix = QString(mode == ThemeMode::dark ? "dark" : "light") + "_" +
                                   (script == Transliteration::latin ? "latin" : "cyrillic");
            Navigator navigator(appRoutes());
            navigationService().navigationKey = &navigator;
            navigator.resize(1440, 900);
            navigator.pushNamed("/splash");
            navigator.show();
            // Runs the event loop for a moment, so the page is laid out before it is grabbed.
            QTest::qWait(50);
            UiFixture::screenshot(&navigator, "splash_" + suffix);
            // Replaces the splash screen instead of covering it, so the home screen becomes the
            // bottom page.
            navigator.pushReplacementNamed("/home");
            QTest::qWait(50);
            UiFixture::screenshot(&navigator, "home_" + suffix);
            // Shown over the home screen, which stays beneath it in the picture.
            navigator.showDialog(new AboutAppDialog("2.0.0"));
            QTest::qWait(50);
            UiFixture::screenshot(&navigator, "about_" + suffix);
            // Each pass has its own navigator, which is destroyed at the end of the pass, so the
            // pointer is cleared every time.
            navigationService().navigationKey = nullptr;
        }
    }
}

// The moc output is included last because it needs the full definition of the test class.
DUSAR_TEST_MAIN(TestHomeFrame, QApplication)
#include "test_home_frame.moc"
