// A reader's first minutes, walked in a real window on the X display with the real start-up, the
// secret store and the publisher stand-in: every menu page in turn and back to the library, the
// global search typed into as soon as it opens, a volume opened and a baab read and left, the
// About dialog at the smallest window, the account menu opened and closed. Clicks and keys are
// real X events (xdotool). The walk is made in each of the four looks, switched through the app
// bar as a reader switches them, and each step checks what the screen shows.
#include "../../unit/library/library_test_support.h"
#include "support/child_process.h"
#include "support/real_window.h"
#include "support/stub_sign_in.h"
#include "support/test_env.h"
#include "support/x_input.h"

#include "blocs/books_and_chapters/volume_reading_state.h"
#include "blocs/lang_cubit/language_cubit.h"
#include "blocs/search/global_search.h"
#include "core/bloc_registry.h"
#include "core/wait_for.h"
#include "db/hive/box_store.h"
#include "db/hive/hive_service.h"
#include "ui/screens/auth/account_button/logged_in_button.h"
#include "ui/screens/auth/account_menu_entry.h"
#include "ui/screens/books/book_item.h"
#include "ui/screens/books/books_screen.h"
#include "ui/screens/books_and_chapters/bab_view.h"
#include "ui/screens/books_and_chapters/books_and_chapters.h"
#include "ui/screens/global_search/global_search_page.h"
#include "ui/screens/hadith/hadith_list_area.h"
#include "ui/screens/hadith/hadith_view.h"
#include "ui/screens/hadith/hadith_view_overlay.h"
#include "ui/screens/home/about_app_button.h"
#include "ui/screens/home/about_app_dialog.h"
#include "ui/screens/home/custom_app_bar.h"
#include "ui/screens/home/home_screen.h"
#include "ui/screens/home/menu_bar_widget.h"
#include "ui/screens/home/menu_buttons.h"
#include "ui/widgets/language_switch.h"
#include "ui/widgets/moon_to_sun_animation.h"
#include "utils/constants/theme/custom_theme.h"
#include "utils/navigation/my_navigator.h"
#include "utils/navigation/navigator.h"
#include "utils/network/dio_options.h"
#include "utils/network/http_client.h"
#include "utils/settings/shared_pref.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <cstdlib>

using namespace library_test;

using namespace x_input;

namespace {
// Milliseconds. The waiting macros poll and go on as soon as their condition holds, so this bound
// costs time only when a step fails.
constexpr int kWait = 60000;

// Does nothing unless DUSAR_SCREENSHOT_DIR is set. The pictures are for looking at; no check reads
// them, so a picture that cannot be saved does not stop the walk.
void screenshot(QWidget *window, const QString &name) {
    const QString dir = qEnvironmentVariable("DUSAR_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    window->grab().save(dir + "/walk_" + name + ".png");
}

// The part of widget that its ancestors up to the window leave showing.
QRect shownPart(QWidget *widget, QWidget *window) {
    // Starts from the whole widget in window coordinates and cuts it by each ancestor in turn,
    // then by the window itself. A label 200 wide at x = 900 in a window 1000 wide comes out 100
    // wide, so a result smaller than the widget means that something clips it.
    QRect shown(widget->mapTo(window, QPoint()), widget->size());
    for (QWidget *up = widget->parentWidget(); up && up != window; up = up->parentWidget())
        shown &= QRect(up->mapTo(window, QPoint()), up->size());
    return shown & window->rect();
}
} // namespace

// The steps are plain members called from walkInEveryLook, not test slots of their own. A failing
// QVERIFY returns only from the function it stands in, so callers ask QTest::currentTestFailed()
// before they go on.
class TestReaderWalk : public QObject {
    Q_OBJECT

private:
    // Declared before _stub, so it is destroyed after it: the folder outlives the process that was
    // started with it.
    QTemporaryDir _volumes;
    std::unique_ptr<StubProcess> _stub;
    RealWindow _real;
    // Size of tile 365 at the first start, set once in walkInEveryLook. libraryWhole measures
    // against it, so it must be set before any step runs.
    QSize _tileSize;

    Navigator *navigator() const { return navigationService().navigationKey; }
    // Screens are searched for again on each call, so no pointer is kept across page changes. The
    // result is null while the window has no such screen.
    HomeScreen *home() const { return _real.window.findChild<HomeScreen *>(); }
    BooksScreen *library() const { return _real.window.findChild<BooksScreen *>(); }

    // Needs a library on screen, since library() is dereferenced unchecked. Gives null when no
    // tile has the id.
    BookItem *tile(std::int64_t id) const {
        for (BookItem *item : library()->tiles())
            if (item->payload().id == id)
                return item;
        return nullptr;
    }

    // The library is on screen with every tile at its full size.
    void libraryWhole(const QString &when) {
        // Has to come first: the lines below dereference library(). The macro evaluates its
        // expression anew at each poll, so a library created meanwhile is found.
        QTRY_VERIFY_WITH_TIMEOUT(library() && library()->isVisible(), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(library()->body(), BooksScreen::Body::grid, kWait);
        // Three tiles for the three volumes that initTestCase makes: 236, 365 and 366.
        QTRY_COMPARE_WITH_TIMEOUT(library()->tiles().size(), 3, kWait);
        // Full size: as at the first start, give or take the rounding of a changed look.
        const auto whole = [this](BookItem *item) {
            // With a first width of 300, anything from 298 to 302 passes; a tile squeezed to 290
            // fails.
            return std::abs(item->width() - _tileSize.width()) <= 2 &&
                   std::abs(item->height() - _tileSize.height()) <= 2;
        };
        for (BookItem *item : library()->tiles()) {
            QTRY_VERIFY2_WITH_TIMEOUT(
                whole(item),
                qPrintable(
                    QStringLiteral("%1: %2x%3").arg(when).arg(item->width()).arg(item->height())),
                kWait);
            QVERIFY2(item->isVisible(), qPrintable(when));
        }
    }

    // Entry 0 is the library and entries 1 to 3 are the other pages. Each round goes out to one
    // page and back, so the library is checked after every single switch and not just at the end.
    void walkTheMenu(const QString &look) {
        MenuButtons *entries = home()->menuBar()->buttons();
        for (int page = 1; page < 4; ++page) {
            MenuEntry *entry = entries->entry(page);
            QVERIFY(clickCentre(entry));
            QTRY_COMPARE_WITH_TIMEOUT(home()->currentIndex(), page, kWait);
            QTRY_VERIFY_WITH_TIMEOUT(home()->currentPage()->isVisible(), kWait);
            // Passes whether the library was destroyed or merely hidden by the page switch.
            QVERIFY(!library() || !library()->isVisible());
            screenshot(&_real.window, QStringLiteral("page%1_%2").arg(page).arg(look));
            QVERIFY(clickCentre(entries->entry(0)));
            QTRY_COMPARE_WITH_TIMEOUT(home()->currentIndex(), 0, kWait);
            libraryWhole(QStringLiteral("back from page %1").arg(page));
            // A failure inside libraryWhole ends only that call; without this check the loop would
            // go on clicking in a broken window.
            if (QTest::currentTestFailed())
                return;
        }
        screenshot(&_real.window, "library_" + look);
    }

    void searchAsSoonAsItOpens(const QString &look) {
        QWidget *button = home()->appBar()->searchButton();
        QTRY_VERIFY_WITH_TIMEOUT(button->isVisible(), kWait);
        QVERIFY(clickCentre(button));
        // Polls until the top screen is a search page; the cast is then repeated to keep the
        // pointer, which the macro does not hand out.
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<GlobalSearchPage *>(navigator()->top()), kWait);
        auto *page = qobject_cast<GlobalSearchPage *>(navigator()->top());
        QTRY_VERIFY_WITH_TIMEOUT(page->isVisible(), kWait);
        // No click into the field: the reader just types.
        QVERIFY(xdotool({"type", "--delay", "20", "namoz"}));
        // Proves that the field had the focus from the start: keys sent too early would be lost
        // and leave, say, "moz" here.
        QTRY_COMPARE_WITH_TIMEOUT(page->queryField()->text(), QStringLiteral("namoz"), kWait);
        // Results need an indexed volume, which walkInEveryLook has waited for before the first
        // step.
        QTRY_VERIFY_WITH_TIMEOUT(page->search()->currentCount() > 0, kWait);
        screenshot(&_real.window, "search_" + look);
        QVERIFY(clickCentre(page->backButton()));
        QTRY_COMPARE_WITH_TIMEOUT(navigator()->topName(), QStringLiteral("/home"), kWait);
        libraryWhole("back from the search");
    }

    // Relies on volume 365 being downloaded already: the tile's main button then opens the volume,
    // where on the first click it started the download.
    void readABaab(const QString &look) {
        QVERIFY(clickCentre(tile(365)->mainButton()));
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<BooksAndChapters *>(navigator()->top()), kWait);
        auto *volume = qobject_cast<BooksAndChapters *>(navigator()->top());
        QTRY_VERIFY_WITH_TIMEOUT(volume->state().selectedKitaab().has_value(), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(!volume->babView()->entries().isEmpty(), kWait);
        // The position reaches (0, 0) once the screen fills its place, so the screenshot does not
        // catch it halfway.
        QTRY_COMPARE_WITH_TIMEOUT(volume->pos(), QPoint(0, 0), kWait);
        screenshot(&_real.window, "volume_" + look);
        // Opened by a direct call, unlike the clicks around it; this step does not cover the
        // pointer on a baab's row.
        volume->babView()->openEntry(0);
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<HadithViewOverlay *>(navigator()->top()), kWait);
        auto *reading = qobject_cast<HadithViewOverlay *>(navigator()->top());
        QTRY_VERIFY_WITH_TIMEOUT(reading->view()->listArea()->isVisible(), kWait);
        // Slid in all the way, covering the screen it came over.
        QTRY_COMPARE_WITH_TIMEOUT(reading->pos(), QPoint(0, 0), kWait);
        QVERIFY(!reading->view()->hadiths().isEmpty());
        QVERIFY(!reading->titleLabel()->text().isEmpty());
        screenshot(&_real.window, "baab_" + look);
        QVERIFY(pressKey("Escape"));
        // Compares with the pointer from before the reading: the first Escape must bring back the
        // same volume screen, and the second one leaves it for the library.
        QTRY_COMPARE_WITH_TIMEOUT(navigator()->top(), static_cast<QWidget *>(volume), kWait);
        QVERIFY(pressKey("Escape"));
        QTRY_COMPARE_WITH_TIMEOUT(navigator()->topName(), QStringLiteral("/home"), kWait);
        libraryWhole("back from the volume");
    }

    void aboutAtTheSmallestWindow(const QString &look) {
        // Put back at the end of the step, because _tileSize was measured at this window size and
        // libraryWhole would otherwise compare against a narrower layout.
        const QSize before = _real.window.size();
        _real.window.resize(_real.window.minimumSize());
        // Pins the minimum size to 1000 x 700 and waits for it, so the layout is judged at that
        // size and not during the resize.
        QTRY_COMPARE_WITH_TIMEOUT(_real.window.size(), QSize(1000, 700), kWait);
        QVERIFY(clickCentre(home()->menuBar()->aboutButton()));
        QTRY_VERIFY_WITH_TIMEOUT(_real.window.findChild<AboutAppDialog *>(), kWait);
        auto *about = _real.window.findChild<AboutAppDialog *>();
        QTRY_VERIFY_WITH_TIMEOUT(about->panel()->isVisible(), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(about->panel()->geometry().isValid(), kWait);
        screenshot(&_real.window, "about_" + look);
        // Every text of the dialog shows whole, or lies in a part that scrolls to it.
        QVERIFY(_real.window.rect().contains(shownPart(about->panel(), &_real.window)));
        for (QLabel *label : about->findChildren<QLabel *>()) {
            if (!label->isVisibleTo(about) || label->text().isEmpty())
                continue;
            bool scrolls = false;
            // Looks up through all ancestors for a scroll area. A label inside one may be cut off
            // at the moment, since the reader can scroll to it.
            for (QWidget *up = label->parentWidget(); up && !scrolls; up = up->parentWidget())
                scrolls = qobject_cast<QScrollArea *>(up) != nullptr;
            if (scrolls)
                continue;
            // A label of 400 x 20 with its last 10 pixels cut off shows 390 x 20 and fails.
            QCOMPARE(shownPart(label, &_real.window).size(), label->size());
        }
        QVERIFY(pressKey("Escape"));
        // A closed dialog may be gone or only hidden; either counts as closed.
        QTRY_VERIFY_WITH_TIMEOUT(!_real.window.findChild<AboutAppDialog *>() ||
                                     !_real.window.findChild<AboutAppDialog *>()->isVisible(),
                                 kWait);
        _real.window.resize(before);
        QTRY_COMPARE_WITH_TIMEOUT(_real.window.size(), before, kWait);
        libraryWhole("after the About dialog");
    }

    void accountMenu(const QString &look) {
        // The account button is of this type only for a signed-in reader, which the values saved
        // in initTestCase bring about.
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<LoggedInButton *>(home()->appBar()->accountButton()),
                                 kWait);
        auto *account = qobject_cast<LoggedInButton *>(home()->appBar()->accountButton());
        QVERIFY(clickCentre(account));
        QTRY_VERIFY_WITH_TIMEOUT(account->menu() && account->menu()->isVisible(), kWait);
        QVERIFY(account->menu()->signOutEntry()->isVisible());
        screenshot(&_real.window, "account_" + look);
        QVERIFY(pressKey("Escape"));
        QTRY_VERIFY_WITH_TIMEOUT(!account->menu()->isVisible(), kWait);
        libraryWhole("after the account menu");
    }

    // Switches the look through the app bar, as a reader does.
    void switchTo(bool dark, Transliteration script) {
        CustomAppBar *bar = home()->appBar();
        // The switch toggles, so a click when the theme is already right would turn it to the
        // wrong one.
        if ((myTheme().isDark()) != dark) {
            QVERIFY(clickCentre(bar->themeSwitch()));
            QTRY_COMPARE_WITH_TIMEOUT(myTheme().isDark(), dark, kWait);
        }
        LanguageCubit *language = BlocRegistry::current()->get<LanguageCubit>();
        if (language->state() != script) {
            LanguageSwitch *choice = bar->languageSwitch();
            QVERIFY(clickCentre(choice));
            QTRY_VERIFY_WITH_TIMEOUT(choice->menu()->isVisible(), kWait);
            // value() gives null for an index the menu does not have, which the next check reports
            // instead of crashing.
            QAction *wanted =
                choice->menu()->actions().value(script == Transliteration::latin ? 0 : 1);
            QVERIFY(wanted);
            // A menu action is not a widget and has no centre of its own to click, so its
            // rectangle is asked of the menu.
            QVERIFY(clickAt(choice->menu(), choice->menu()->actionGeometry(wanted).center()));
            QTRY_COMPARE_WITH_TIMEOUT(language->state(), script, kWait);
        }
    }

private Q_SLOTS:
    void initTestCase() {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs an X display (scripts/test provides one)");
        QVERIFY(_volumes.isValid());
        QVERIFY(makeVolume(_volumes.filePath("236.db"), 2, 30, 1));
        // The 120 is the count that walkInEveryLook later waits for in the tolmirBox box; change
        // both together.
        QVERIFY(makeVolume(_volumes.filePath("365.db"), 4, 120, 7));
        QVERIFY(makeVolume(_volumes.filePath("366.db"), 2, 30, 3));
        // The volumes must exist by now, since the process gets their folder at its start, and its
        // addresses can be used only once it has started.
        _stub =
            std::make_unique<StubProcess>(QStringList{"--test-mode", "--volumes", _volumes.path()});
        QVERIFY(_stub->started());
        pointAt(_stub->siteUrl());
        QCOMPARE(signInDemoAt(_stub->apiUrl()), QStringLiteral("test-token-1"));
        // The signed-in reader, as a sign-in leaves it.
        dusar::waitFor(
            SharedPref::save(QString::fromLatin1(SharedPref::kTokenKey), "test-token-1"));
        dusar::waitFor(SharedPref::save(QStringLiteral("username"), "demo@kalvora.example"));
        dusar::waitFor(SharedPref::save(QStringLiteral("first_name"), "Nodira"));
    }

    void cleanupTestCase() {
        // The reader closes while its server still runs. _stub is null when initTestCase ended
        // before creating it, as on a skip.
        _real.close();
        if (_stub)
            QCOMPARE(_stub->stop(), 0);
    }

    void walkInEveryLook() {
        _real.open(kWait);
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY_WITH_TIMEOUT(library(), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(library()->body(), BooksScreen::Body::grid, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(library()->tiles().size(), 3, kWait);
        // The saved token has to be loaded before the download click below.
        QTRY_VERIFY_WITH_TIMEOUT(!BookItem::sharedToken().isEmpty(), kWait);
        _tileSize = tile(365)->size();
        // Guards the reference itself: if the tiles were squeezed at the first start, every later
        // comparison would agree with the wrong size.
        QVERIFY2(
            _tileSize.width() > 150 && _tileSize.height() > 150,
            qPrintable(QStringLiteral("%1x%2").arg(_tileSize.width()).arg(_tileSize.height())));

        // One volume downloaded and indexed, so that the search and the reading have content.
        QVERIFY(clickCentre(tile(365)->mainButton()));
        // The button's look shows that the download is done; the box then fills up to all 120
        // entries before anything searches or reads.
        QTRY_COMPARE_WITH_TIMEOUT(tile(365)->mainButton()->look(), BookMainButton::Look::read,
                                  kWait);
        QTRY_COMPARE_WITH_TIMEOUT(BoxStore::instance().box(HiveService::tolmirBox)->length(), 120,
                                  kWait);

        // Ordered so that each look after the first differs from the one before in a single
        // setting: theme, then script, then theme again.
        const struct {
            bool dark;
            Transliteration script;
            const char *name;
        } looks[] = {{false, Transliteration::latin, "light_latin"},
                     {true, Transliteration::latin, "dark_latin"},
                     {true, Transliteration::cyrillic, "dark_cyrillic"},
                     {false, Transliteration::cyrillic, "light_cyrillic"}};
        for (const auto &look : looks) {
            const QString name = QString::fromLatin1(look.name);
            switchTo(look.dark, look.script);
            if (QTest::currentTestFailed())
                return;
            libraryWhole("after switching to " + name);
            if (QTest::currentTestFailed())
                return;
            // Every step starts from the library and returns to it, so they can follow one another
            // in one session.
            for (auto step : {&TestReaderWalk::walkTheMenu, &TestReaderWalk::searchAsSoonAsItOpens,
                              &TestReaderWalk::readABaab, &TestReaderWalk::aboutAtTheSmallestWindow,
                              &TestReaderWalk::accountMenu}) {
                (this->*step)(name);
                // Stops the whole walk, as the next step could not count on the library being on
                // screen. The picture shows the window as the failure left it.
                if (QTest::currentTestFailed()) {
                    screenshot(&_real.window, "failed_" + name);
                    return;
                }
            }
        }
    }
};

// A QApplication, because this test shows widgets in its own process.
DUSAR_TEST_MAIN(TestReaderWalk, QApplication)
#include "test_reader_walk.moc"
