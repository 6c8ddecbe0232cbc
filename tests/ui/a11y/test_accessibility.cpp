/*
 * Checks what assistive tools are told about the app's screens, dialogs and painted controls, by
 * reading their QAccessible interfaces and sending simulated keys. Most tests ask build() for a
 * screen by name, which puts it on a navigator host made anew for each row, and then compare
 * roles, names, descriptions and states with the sample data. Script, theme and stored bookmarks
 * outlive a single test, so init() and cleanup() bring them back to a known start. Bookmarks have
 * to be stored before the screen that shows them is built, and lists that fill or shrink through
 * the event loop are waited for with the QTRY macros.
 */
#include "support/test_env.h"
#include "support/ui_fixture.h"
#include "ui/a11y/a11y_samples.h"
#include "ui/a11y/a11y_walk.h"
#include "ui/hadith/hadith_fixture.h"
#include "ui/widgets/widget_fixture.h"
#include "unit/reading/reading_fixture.h"

#include "blocs/books_and_chapters/volume_reading_state.h"
#include "data/di/locator.h"
#include "data/models/bookmark_model.h"
#include "data/repositories/auth_repository.h"
#include "data/repositories/bookmark_store.h"
#include "data/repositories/network_setup.h"
#include "db/hive/hive_hadith.h"
#include "engine/plugin_registry.h"
#include "engine/window_service.h"
#include "ui/screens/auth/login/login_page.h"
#include "ui/screens/bookmark/bookmarks_screen.h"
#include "ui/screens/books_and_chapters/bab_view.h"
#include "ui/screens/books_and_chapters/books_and_chapters.h"
#include "ui/screens/books_and_chapters/kitaab_list.h"
#include "ui/screens/global_search/global_search_page.h"
#include "ui/screens/hadith/hadith_list_area.h"
#include "ui/screens/hadith/hadith_view.h"
#include "ui/screens/home/about_app_dialog.h"
#include "ui/screens/home/home_screen.h"
#include "ui/widgets/accessibility.h"
#include "ui/widgets/svg_icon.h"
#include "ui/widgets/tappable.h"
#include "utils/app_localization.h"
#include "utils/interface_text.h"
#include "utils/settings/preferences_store.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

using namespace a11y_walk;

namespace {
using a11y_samples::volume;

// The id also serves as the hadith's printed number. The Arabic is given twice, with and without
// vowel marks, and globalSearchResultsAreItems expects the vowelled form in the description.
HiveHadith indexed(std::int64_t id, const QString &uz, std::int64_t bookId) {
    return HiveHadith(id, 1, 1, QString::number(id), QStringLiteral("حَدِيثٌ"), QStringLiteral("حديث"),
                      uz, bookId);
}

// Names contain spaces themselves, so the bar shows in a failure message where one ends and the
// next begins.
QString join(const QStringList &list) {
    return list.join(QStringLiteral(" | "));
}
} // namespace

// Qt Test runs the private slots as tests: initTestCase once at the start, init and cleanup around
// every test function and every data row. A slot ending in _data is not a test but fills the rows
// for the slot of the same name without that ending, so the two must be renamed together.
class TestAccessibility : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void walkerCatchesANamelessIconButton();
    void everyIconButtonIsNamed_data();
    void everyIconButtonIsNamed();
    void homeTellsItsEntriesAndSwitches();
    void booksAndChaptersExposesKitaabsAndBaabs();
    void hadithCardsExposeTextsAndBookmarkState_data();
    void hadithCardsExposeTextsAndBookmarkState();
    void globalSearchResultsAreItems();
    void bookmarksPageCardsAreItems();
    void dialogsAnnounceTheirTitles_data();
    void dialogsAnnounceTheirTitles();
    void aboutDialogListsEveryShortcut_data();
    void aboutDialogListsEveryShortcut();
    void paintedButtonsRunFromKeyboardAndPressAction();

private:
    // Builds the screen named name on the host's navigator and returns it.
    QWidget *build(const QString &name);

    // Kept for the whole run, so a script or theme set by one test stays in force until init()
    // sets it again.
    std::unique_ptr<HadithFixture> _ui;
    // Replaced for each row; the pointers that build() returns are of use only while this host
    // stands.
    std::unique_ptr<NavigatorHost> _host;
    // Declared before _windowService, which is given its address: members are destroyed in reverse
    // order, so the window outlasts the service.
    QWidget _window;
    // The plugin registry is handed only the raw pointer, so this member keeps the service alive
    // while the tests run.
    std::unique_ptr<dusar::engine::WindowService> _windowService;
};

void TestAccessibility::initTestCase() {
    _ui = std::make_unique<HadithFixture>();
    a11y::install();
    // The sign-in dialog: the translation tables and the account service (never reached here).
    AppLocalization::instance().ensureInitialized();
    NetworkSetup::install();
    // An account service that is already registered is kept; the locator gets a new one only when
    // it has none.
    if (!di().isRegistered<AuthRepository>())
        di().registerSingleton<AuthRepository>(std::make_shared<AuthRepository>());
    // Written once and shared by all rows, so a test that changed this file would affect the ones
    // after it.
    reading_fixture::writeVolume(reading_fixture::documents() + "/236.db");
    // Tied to _window and not to the host's window, because the host is replaced for every row
    // while this registration stays.
    _windowService = std::make_unique<dusar::engine::WindowService>(&_window);
    dusar::engine::PluginRegistry::current().registerService(dusar::engine::kWindowManagerPlugin,
                                                             _windowService.get());
}

// Runs before each row. The expected names are mostly Latin and "Mavzu: Kun" belongs to the light
// theme, while homeTellsItsEntriesAndSwitches ends in Cyrillic and dark; without this reset the
// next test would start that way.
void TestAccessibility::init() {
    _ui->setScript(Transliteration::latin);
    _ui->setTheme(ThemeMode::light);
    _host = std::make_unique<NavigatorHost>();
    _host->show();
}

// The host goes first, then the deletions it left pending are carried out, and only then is the
// store emptied, so a bookmark written for one row is not found by the next.
void TestAccessibility::cleanup() {
    _host.reset();
    flushDeletes();
    BookmarkStore::writeAll({});
}

// Pages are pushed and dialogs are shown over the host's page. The tests cast the result with
// static_cast to the class they expect, so a name and the class built for it here must change
// together. An unknown name gives nullptr, which everyIconButtonIsNamed checks for.
QWidget *TestAccessibility::build(const QString &name) {
    Navigator *navigator = _host->navigator;
    if (name == "home") {
        auto *home = new HomeScreen;
        navigator->push(home);
        return home;
    }
    if (name == "books and chapters") {
        auto *screen = new BooksAndChapters(volume());
        navigator->push(screen);
        // QTRY_VERIFY leaves the enclosing function with a bare return when it fails, which would
        // not compile in a function that returns a pointer; the lambda takes that return instead.
        // After a timeout the test is marked as failed, but build() still goes on and returns the
        // screen.
        [&] { QTRY_VERIFY(screen->state().selectedKitaab().has_value()); }();
        return screen;
    }
    if (name == "hadith view") {
        // The baab carries a preface and two hadiths, which is where the three list items (1 + 2)
        // in hadithCardsExposeTextsAndBookmarkState come from.
        auto *view = new HadithView(sample::baab(10, 4, QStringLiteral("<p>Муқаддима</p>")),
                                    sample::kitaab(), {sample::first(), sample::second()},
                                    std::nullopt, 236);
        navigator->push(view);
        return view;
    }
    if (name == "global search") {
        // The first text alone contains "Намоз", and it is stored in Cyrillic with markup, so a
        // Latin query has to match across scripts.
        auto *page = new GlobalSearchPage(
            {indexed(1, QStringLiteral("<p>Намоз динининг устунидир.</p>"), 236),
             indexed(2, QStringLiteral("<p>Рўза қалқондир.</p>"), 236)},
            {indexed(3, QStringLiteral("<p>Илм излаш фарздир.</p>"), 365)}, {});
        navigator->push(page);
        return page;
    }
    if (name == "bookmarks") {
        // Stored before the screen is constructed, so the bookmark is there whenever the screen
        // first reads the store.
        BookmarkStore::writeAll({BookmarkModel::fromHadith(sample::first(), 236,
                                                           sample::baab(10, 4), sample::kitaab())});
        auto *page = new BookmarksScreen;
        navigator->push(page);
        return page;
    }
    if (name == "sign-in dialog") {
        auto *dialog = new LoginPage;
        navigator->showDialog(dialog);
        return dialog;
    }
    if (name == "about dialog") {
        auto *dialog = new AboutAppDialog(QStringLiteral("2.0.0"));
        navigator->showDialog(dialog);
        return dialog;
    }
    return nullptr;
}

// The other tests take an empty result from namelessButtons as success, which means something only
// if the walker does report a control without a name.
void TestAccessibility::walkerCatchesANamelessIconButton() {
    // The walker itself: a picture button without a name, and a painted tap target without one,
    // are both reported; once named, neither is.
    QWidget root;
    auto *icon = new QToolButton(&root);
    // An object name is not an accessible name: it only lets the report be matched to the widget,
    // which still counts as nameless.
    icon->setObjectName("pictureOnly");
    icon->setIcon(QIcon(SvgIcon::render("assets/svg/search.svg", QSize(20, 20), std::nullopt)));
    auto *painted =
        new Tappable<SvgIcon>([] {}, QStringLiteral("assets/svg/close-circle.svg"), &root);
    painted->setObjectName("paintedOnly");
    // The counterexample: a tool button with text gets its accessible name from that text, so of
    // the three controls only two may be reported.
    auto *texted = new QToolButton(&root);
    texted->setText("Matn");

    const QStringList found = namelessButtons(&root);
    QCOMPARE(found.size(), 2);
    QVERIFY2(found.join(' ').contains("pictureOnly"), qPrintable(join(found)));
    QVERIFY2(found.join(' ').contains("paintedOnly"), qPrintable(join(found)));

    a11y::setName(icon, QStringLiteral("Qidirish"));
    a11y::setName(painted, QStringLiteral("Yopish"));
    QCOMPARE(namelessButtons(&root), QStringList());
}

// Each list is a minimum and not the full set: further named buttons on a screen do not fail the
// row. The names are those of the Latin script and the light theme that init() sets.
void TestAccessibility::everyIconButtonIsNamed_data() {
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("home") << "home"
                          << QStringList{"Kitoblar", "Dastur haqida", "Mavzu: Kun", "Kirish",
                                         "Yangilash"};
    QTest::newRow("books and chapters")
        << "books and chapters" << QStringList{"Orqaga", "Tozalash", "Muqaddima", "Matn o‘lchami"};
    QTest::newRow("hadith view") << "hadith view"
                                 << QStringList{"Orqaga", "Matn o‘lchami", "To‘liq ekran"};
    QTest::newRow("global search") << "global search" << QStringList{"Orqaga", "Tozalash"};
    // With no expected names, this row checks only that no button on the page is nameless.
    QTest::newRow("bookmarks") << "bookmarks" << QStringList{};
    QTest::newRow("sign-in dialog")
        << "sign-in dialog" << QStringList{"Yopish", "Parolni ko‘rsatish"};
    QTest::newRow("about dialog") << "about dialog" << QStringList{"Yopish"};
}

// Two separate checks: no button may lack a name, and each expected name must belong to a control
// with a button or tab role. The second one catches a control that has vanished or lost its role,
// which the first would pass over.
void TestAccessibility::everyIconButtonIsNamed() {
    QFETCH(QString, screen);
    QFETCH(QStringList, names);
    QWidget *root = build(screen);
    QVERIFY(root);
    const QStringList nameless = namelessButtons(root);
    QVERIFY2(nameless.isEmpty(), qPrintable(join(nameless)));

    // The expected controls are there, under their names, as buttons.
    QStringList buttonNames;
    const QList<QWidget *> widgets = root->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
        // Widgets without an interface are skipped. PageTab counts as well because the home menu
        // entries, such as "Kitoblar", report that role.
        if (iface &&
            (iface->role() == QAccessible::Button || iface->role() == QAccessible::PushButton ||
             iface->role() == QAccessible::PageTab))
            buttonNames << iface->text(QAccessible::Name);
    }
    for (const QString &name : names)
        QVERIFY2(buttonNames.contains(name), qPrintable(name + " not in " + join(buttonNames)));
}

void TestAccessibility::homeTellsItsEntriesAndSwitches() {
    QWidget *home = build("home");
    const QList<Node> nodes = tree(home);
    const QStringList tabs = namesOf(nodes, QAccessible::PageTab);
    // Compared as a whole list, so the order and the number of menu entries matter; the buttons
    // below are only looked up by name.
    QCOMPARE(tabs,
             (QStringList{"Kitoblar", "Dusar kalvora o‘quvchilariga", "Xatcho‘p", "Roviylar"}));
    for (const Node &node : nodes)
        if (node.role == QAccessible::PageTab) {
            QVERIFY(node.state.checkable);
            // On a fresh home screen "Kitoblar" is the open entry, and it alone may be checked.
            // The state flag is a one-bit integer field, so it is cast to give QCOMPARE two values
            // of type bool.
            QCOMPARE(bool(node.state.checked), node.name == "Kitoblar");
        }
    const QStringList buttons = namesOf(nodes, QAccessible::Button);
    QVERIFY2(buttons.contains("Dastur haqida"), qPrintable(join(buttons)));
    QVERIFY2(buttons.contains("Yozuv: Lotin"), qPrintable(join(buttons)));

    // The names follow the script and the theme.
    _ui->setScript(Transliteration::cyrillic);
    _ui->setTheme(ThemeMode::dark);
    // The same home widget is walked again without being rebuilt, so the new names must have been
    // taken on in place.
    const QList<Node> after = tree(home);
    QVERIFY2(namesOf(after, QAccessible::PageTab).contains("Китоблар"),
             qPrintable(join(namesOf(after, QAccessible::PageTab))));
    QVERIFY2(namesOf(after, QAccessible::Button).contains("Мавзу: Тун"),
             qPrintable(join(namesOf(after, QAccessible::Button))));
    QVERIFY2(namesOf(after, QAccessible::Button).contains("Ёзув: Кирилл"),
             qPrintable(join(namesOf(after, QAccessible::Button))));
}

// Follows the left list from parent to child and back, then the right pane, and finally narrows
// the left list by a search to see that its children keep up with its rows.
void TestAccessibility::booksAndChaptersExposesKitaabsAndBaabs() {
    auto *screen = static_cast<BooksAndChapters *>(build("books and chapters"));
    QAccessibleInterface *kitaabs = QAccessible::queryAccessibleInterface(screen->kitaabList());
    QVERIFY(kitaabs);
    QCOMPARE(kitaabs->role(), QAccessible::List);
    QCOMPARE(kitaabs->childCount(), screen->kitaabList()->rows().size());
    QAccessibleInterface *first = kitaabs->child(0);
    QVERIFY(first);
    // A row must be reachable in both directions: the list gives it as child 0, and the row names
    // the list as its parent and is found there at index 0.
    QCOMPARE(first->role(), QAccessible::ListItem);
    QCOMPARE(first->parent(), kitaabs);
    QCOMPARE(kitaabs->indexOfChild(first), 0);
    QCOMPARE(first->text(QAccessible::Name),
             a11y::plainText(screen->kitaabList()->rows().first().html));
    // Checked stands for the selected kitaab. build() has already waited for a selection, which
    // falls on the first row; the next line needs the sample volume to have at least two.
    QVERIFY(first->state().checked);
    QVERIFY(!kitaabs->child(1)->state().checked);
    QVERIFY(!first->rect().isEmpty());
    // Valid indexes run from 0 to childCount() - 1, and one past the end must give null.
    QVERIFY(!kitaabs->child(kitaabs->childCount()));

    QAccessibleInterface *baabs = QAccessible::queryAccessibleInterface(screen->babView());
    QCOMPARE(baabs->role(), QAccessible::List);
    // A lower bound, since the pane may expose items besides its baab entries. For the same reason
    // the count line is searched for in all the names together and not at a fixed index.
    QVERIFY(baabs->childCount() >= screen->babView()->entries().size());
    QStringList names;
    for (int i = 0; i < baabs->childCount(); ++i)
        names << baabs->child(i)->text(QAccessible::Name);
    QVERIFY2(names.join(' ').contains(screen->babView()->entries().first().countLine),
             qPrintable(join(names)));

    // A search that leaves fewer kitaabs: the list tells the new count, and a child beyond it is
    // no longer valid.
    QAccessibleInterface *last = kitaabs->child(kitaabs->childCount() - 1);
    screen->searchEdit()->setFocus();
    QTest::keyClicks(screen->searchEdit(), "zzzzzz");
    // Both sides are read again on each try and also agree before the filter has run; the wait for
    // the shorter list happens in the next check.
    QTRY_COMPARE(kitaabs->childCount(), int(screen->kitaabList()->rows().size()));
    // The interface was fetched before the search and is kept on purpose: a tool may still hold a
    // row that has gone, and must be able to tell so from isValid().
    QTRY_VERIFY(!last->isValid());
}

// The trailing space in the number is part of the expected text, because the test joins the pieces
// without adding a separator.
void TestAccessibility::hadithCardsExposeTextsAndBookmarkState_data() {
    QTest::addColumn<Transliteration>("script");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("uzbek");
    QTest::newRow("latin") << Transliteration::latin << "1047-hadis. "
                           << "Abdulloh ibn Yusuf aytdi";
    QTest::newRow("cyrillic") << Transliteration::cyrillic << "1047-ҳадис. "
                              << "Абдуллоҳ ибн Юсуф айтди";
}

void TestAccessibility::hadithCardsExposeTextsAndBookmarkState() {
    QFETCH(Transliteration, script);
    QFETCH(QString, number);
    QFETCH(QString, uzbek);
    // The first hadith is bookmarked before the view reads the stored bookmarks.
    BookmarkStore::writeAll(
        {BookmarkModel::fromHadith(sample::first(), 236, sample::baab(10, 4), sample::kitaab())});
    // Set before the view is built, so this test covers a view that opens in the script, while
    // dialogsAnnounceTheirTitles covers a change while the dialog is open.
    _ui->setScript(script);
    auto *view = static_cast<HadithView *>(build("hadith view"));
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(view->listArea());
    QCOMPARE(list->role(), QAccessible::List);
    // The preface, then the two cards.
    QCOMPARE(list->childCount(), 3);
    QVERIFY(list->child(0)
                ->text(QAccessible::Name)
                .contains(script == Transliteration::latin ? "Muqaddima" : "Муқаддима"));
    QAccessibleInterface *bookmarked = list->child(1);
    QAccessibleInterface *other = list->child(2);
    // For the Latin row the name must begin "1047-hadis. 12. Abdulloh ibn Yusuf aytdi": the number
    // column, then "12. ", then the start of the text.
    QVERIFY2(bookmarked->text(QAccessible::Name).startsWith(number + "12. " + uzbek),
             qPrintable(bookmarked->text(QAccessible::Name)));
    // The texts are stored as HTML; a "<" here would mean that tags are read aloud.
    QVERIFY(!bookmarked->text(QAccessible::Name).contains('<'));
    QVERIFY2(bookmarked->text(QAccessible::Description).contains("حَدَّثَنَا"),
             qPrintable(bookmarked->text(QAccessible::Description)));
    QVERIFY(bookmarked->state().checkable);
    QVERIFY(bookmarked->state().checked);
    // A card without a bookmark is still checkable, so a tool can tell "not bookmarked" from
    // "cannot be bookmarked".
    QVERIFY(other->state().checkable);
    QVERIFY(!other->state().checked);
}

void TestAccessibility::globalSearchResultsAreItems() {
    auto *page = static_cast<GlobalSearchPage *>(build("global search"));
    page->queryField()->setFocus();
    QTest::keyClicks(page->queryField(), "namoz");
    // The results arrive after the typing, so the list is given time to fill before its interface
    // is read.
    QTRY_VERIFY(page->resultList()->count() > 0);
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(page->resultList());
    QCOMPARE(list->role(), QAccessible::List);
    QCOMPARE(list->childCount(), page->resultList()->count());
    QVERIFY(list->childCount() > 0);
    QStringList names;
    for (int i = 0; i < list->childCount(); ++i)
        names << list->child(i)->text(QAccessible::Name);
    // The stored "<p>Намоз динининг устунидир.</p>" must come out without tags and in Latin
    // letters. The whole item is compared, so extra text in the name would fail.
    QVERIFY2(names.contains("Namoz dinining ustunidir."), qPrintable(join(names)));
    // All the indexed hadiths carry the same Arabic, so this holds whichever result comes first.
    QCOMPARE(list->child(0)->text(QAccessible::Description), QStringLiteral("حَدِيثٌ"));
    QCOMPARE(QAccessible::queryAccessibleInterface(page->queryField())->role(),
             QAccessible::EditableText);
}

void TestAccessibility::bookmarksPageCardsAreItems() {
    auto *page = static_cast<BookmarksScreen *>(build("bookmarks"));
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(page->list());
    QCOMPARE(list->role(), QAccessible::List);
    QCOMPARE(list->childCount(), page->list()->count());
    // The list may hold items other than cards, so the card is recognised by its number. Without
    // this flag the test would pass when no card is found, as the checks inside the condition
    // would never run.
    bool card = false;
    for (int i = 0; i < list->childCount(); ++i) {
        QAccessibleInterface *item = list->child(i);
        QVERIFY(!item->text(QAccessible::Name).isEmpty());
        if (item->text(QAccessible::Name).startsWith("1047-hadis. ")) {
            card = true;
            QVERIFY(item->state().checked);
            QVERIFY(item->text(QAccessible::Name).contains("Abdulloh ibn Yusuf"));
            QVERIFY(item->text(QAccessible::Description).contains("حَدَّثَنَا"));
        }
    }
    QVERIFY(card);
}

// The last column is the close button's name in the row's script, so each dialog is tried with
// both wordings.
void TestAccessibility::dialogsAnnounceTheirTitles_data() {
    QTest::addColumn<QString>("screen");
    QTest::addColumn<Transliteration>("script");
    QTest::addColumn<QString>("close");
    QTest::newRow("about, latin") << "about dialog" << Transliteration::latin << "Yopish";
    QTest::newRow("about, cyrillic") << "about dialog" << Transliteration::cyrillic << "Ёпиш";
    QTest::newRow("sign-in, latin") << "sign-in dialog" << Transliteration::latin << "Yopish";
    QTest::newRow("sign-in, cyrillic") << "sign-in dialog" << Transliteration::cyrillic << "Ёпиш";
}

void TestAccessibility::dialogsAnnounceTheirTitles() {
    QFETCH(QString, screen);
    QFETCH(Transliteration, script);
    QFETCH(QString, close);
    // Built in Latin, as init() leaves it. The Cyrillic rows therefore test a real change, while
    // the Latin rows set the script that is already in force.
    QWidget *dialog = build(screen);
    // The script changes while the dialog is open: the names follow.
    _ui->setScript(script);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(dialog);
    QCOMPARE(iface->role(), QAccessible::Dialog);
    const QString title = iface->text(QAccessible::Name);
    QVERIFY(!title.isEmpty());
    // The exact title is compared for the about dialog only; for the sign-in dialog it is enough
    // that the title is not empty.
    if (screen == "about dialog")
        QCOMPARE(title, script == Transliteration::latin ? QStringLiteral("Dastur haqida")
                                                         : QStringLiteral("Дастур ҳақида"));
    const QStringList buttons = namesOf(tree(dialog), QAccessible::Button);
    QVERIFY2(buttons.contains(close), qPrintable(join(buttons)));
}

void TestAccessibility::aboutDialogListsEveryShortcut_data() {
    QTest::addColumn<Transliteration>("script");
    QTest::newRow("latin") << Transliteration::latin;
    QTest::newRow("cyrillic") << Transliteration::cyrillic;
}

// Works in two directions: every entry of shortcuts() must be visible in the dialog, and a fixed
// list of keys must be present in shortcuts().
void TestAccessibility::aboutDialogListsEveryShortcut() {
    QFETCH(Transliteration, script);
    _ui->setScript(script);
    auto *dialog = static_cast<AboutAppDialog *>(build("about dialog"));
    // The line break keeps the end of one text and the start of the next from forming a match
    // together.
    const QString shown = dialog->shownTexts().join('\n');
    const QList<AboutAppDialog::Shortcut> shortcuts = AboutAppDialog::shortcuts();
    QStringList keys;
    for (const AboutAppDialog::Shortcut &shortcut : shortcuts) {
        keys << shortcut.keys;
        // The keys read the same in both scripts; what they do follows the script.
        QVERIFY2(shown.contains(shortcut.keys), qPrintable(shortcut.keys));
        const QString action = AboutAppDialog::shownAction(shortcut);
        QVERIFY2(shown.contains(action), qPrintable(action));
        // A name kept in both scripts is shown as it stands.
        QVERIFY2(shortcut.name.isEmpty() || action.contains(shortcut.name), qPrintable(action));
    }
    // The loop above cannot notice an entry missing from shortcuts(), since it goes through that
    // same list; these keys are written out so that a dropped one fails here. They are decoded as
    // UTF-8 because of the arrows.
    for (const char *key :
         {"Ctrl+F", "Esc", "Alt+", "Ctrl+G", "Ctrl+←", "Ctrl+→", "PageUp", "PageDown", "Home",
          "End", "Ctrl+C", "Ctrl+Shift+C", "Ctrl+D", "Ctrl+E", "Ctrl+P", "Ctrl+Plus", "Ctrl+Minus"})
        QVERIFY2(keys.join(' ').contains(QString::fromUtf8(key)), key);
    // The Latin wording must be absent too, so a dialog that showed both scripts would not pass.
    if (script == Transliteration::cyrillic) {
        QVERIFY(shown.contains(QStringLiteral("Орқага қайтиш")));
        QVERIFY(!shown.contains(QStringLiteral("Orqaga qaytish")));
    }
}

void TestAccessibility::paintedButtonsRunFromKeyboardAndPressAction() {
    // A painted tap target: Tab reaches it, Enter and Space run it, and so does the press action
    // of its accessible interface.
    QWidget window;
    int taps = 0;
    auto *target = new Tappable<SvgIcon>([&taps] { ++taps; },
                                         QStringLiteral("assets/svg/close-circle.svg"), &window);
    a11y::setName(target, QStringLiteral("Yopish"));
    // Tab focus only: clicking the target does not move the focus to it.
    QCOMPARE(target->focusPolicy(), Qt::TabFocus);
    // The key is sent straight to the widget, so the window need not be shown. Return brings taps
    // to 1 and Space to 2; Ctrl+Return leaves it at 2, and the press action makes it 3.
    QTest::keyClick(target, Qt::Key_Return);
    QTest::keyClick(target, Qt::Key_Space);
    QCOMPARE(taps, 2);
    // A key with a modifier is not the button's.
    QTest::keyClick(target, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(taps, 2);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(target);
    QCOMPARE(iface->role(), QAccessible::Button);
    QVERIFY(iface->actionInterface());
    // Tools look up an action by name before they run it, so the press action has to be listed as
    // well as work.
    QVERIFY(iface->actionInterface()->actionNames().contains(
        QAccessibleActionInterface::pressAction()));
    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(taps, 3);
}

// The class with Q_OBJECT is defined in a .cpp file, so its generated moc code is included below,
// after the definition it needs.
DUSAR_TEST_MAIN(TestAccessibility, QApplication)
#include "test_accessibility.moc"
