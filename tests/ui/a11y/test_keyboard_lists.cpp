#include "support/test_env.h"
#include "support/ui_fixture.h"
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
#include "ui/screens/auth/login/login_page.h"
#include "ui/screens/auth/register/register_page.h"
#include "ui/screens/bookmark/bookmarks_screen.h"
#include "ui/screens/books/book_description_dialog.h"
#include "ui/screens/books_and_chapters/bab_view.h"
#include "ui/screens/books_and_chapters/books_and_chapters.h"
#include "ui/screens/books_and_chapters/kitaab_list.h"
#include "ui/screens/global_search/global_search_page.h"
#include "ui/screens/hadith/hadith_view.h"
#include "ui/screens/home/about_app_dialog.h"
#include "ui/screens/home/home_screen.h"
#include "ui/widgets/accessibility.h"
#include "ui/widgets/app_keyboard.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/dialog_keys.h"
#include "ui/widgets/focus_ring.h"
#include "utils/app_localization.h"
#include "utils/interface_text.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

using namespace a11y_walk;

namespace {
BookPayload volume() {
    BookPayload book;
    book.id = 236;
    book.title = QStringLiteral("Саҳиҳул Сарвона");
    book.description = QStringLiteral("Тўпламнинг биринчи жилди.");
    return book;
}

HiveHadith indexed(std::int64_t id, const QString &uz, std::int64_t bookId = 236) {
    return HiveHadith(id, 1, 1, QString::number(id), QStringLiteral("حَدِيثٌ"), QStringLiteral("حديث"),
                      uz, bookId);
}

// The toolkit sends assistive tools nothing unless one is listening: it is told one always is,
// before the application starts (the events are caught below, never sent out).
const bool atListening = qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");

// The focus events assistive tools were sent: the object and the child (-1: the object).
struct FocusReport {
    QObject *object;
    int child;
};
QList<FocusReport> focusReports;
void recordFocus(QAccessibleEvent *event) {
    if (event->type() == QAccessible::Focus)
        focusReports.append({event->object(), event->child()});
}

// Presses key count times on whatever has the focus and names where it went each time.
QStringList walk(int count, bool backwards = false) {
    QStringList names;
    for (int i = 0; i < count; ++i) {
        QWidget *from = QApplication::focusWidget();
        if (!from)
            break;
        if (backwards)
            QTest::keyClick(from, Qt::Key_Backtab, Qt::ShiftModifier);
        else
            QTest::keyClick(from, Qt::Key_Tab);
        names << focusName();
    }
    return names;
}

QWidget *named(QWidget *root, const QString &name) {
    for (QWidget *widget : root->findChildren<QWidget *>())
        if ((widget->focusPolicy() & Qt::TabFocus) && accessibleName(widget) == name)
            return widget;
    return nullptr;
}
} // namespace

class TestKeyboardLists : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void tabWalksBooksAndChaptersRowByRow();
    void rowKeysMoveScrollAndStayInTheList();
    void enterOpensWhatAClickOpens_data();
    void enterOpensWhatAClickOpens();
    void pressActionDoesWhatAClickDoes();
    void focusedRowIsToldToAssistiveTools();
    void ringOnTheRowOnlyAfterKeys();
    void tabWalksBookmarkCardsAndEnterRemoves();
    void tabWalksGlobalSearchResultsAndOut();
    void tabStaysInsideEveryDialog_data();
    void tabStaysInsideEveryDialog();
    void escapeClosesDialogsAndFocusReturns_data();
    void escapeClosesDialogsAndFocusReturns();
    void escapeClosesAboutOpenedFromTheMenu();
    void screenshots_data();
    void screenshots();

private:
    BooksAndChapters *openVolume();
    BookmarksScreen *openBookmarks();
    GlobalSearchPage *openSearch(int extraResults = 0);

    std::unique_ptr<HadithFixture> _ui;
    std::unique_ptr<NavigatorHost> _host;
    std::unique_ptr<AppKeyboard> _keyboard;
};

void TestKeyboardLists::initTestCase() {
    _ui = std::make_unique<HadithFixture>();
    a11y::install();
    FocusRing::install();
    AppLocalization::instance().ensureInitialized();
    NetworkSetup::install();
    if (!di().isRegistered<AuthRepository>())
        di().registerSingleton<AuthRepository>(std::make_shared<AuthRepository>());
    reading_fixture::writeVolume(reading_fixture::documents() + "/236.db");
}

void TestKeyboardLists::init() {
    _ui->setScript(Transliteration::latin);
    _ui->setTheme(ThemeMode::light);
    _host = std::make_unique<NavigatorHost>();
    _keyboard = std::make_unique<AppKeyboard>(_host->navigator);
    _host->show();
    QVERIFY(QTest::qWaitForWindowActive(&_host->window));
}

void TestKeyboardLists::cleanup() {
    QAccessible::installUpdateHandler(nullptr);
    focusReports.clear();
    _keyboard.reset();
    _host.reset();
    flushDeletes();
    BookmarkStore::writeAll({});
}

BooksAndChapters *TestKeyboardLists::openVolume() {
    auto *screen = new BooksAndChapters(volume());
    _host->navigator->push(screen);
    [&] { QTRY_VERIFY(screen->state().selectedKitaab().has_value()); }();
    return screen;
}

BookmarksScreen *TestKeyboardLists::openBookmarks() {
    // Two kitaabs: a heading, two cards, a heading, one card.
    const KalvoraBaabModel baab = sample::baab(10, 4);
    KitaabModel other = sample::kitaab();
    other.id = 99;
    other.uzTitlePlain = QStringLiteral("Илм китоби");
    HadithModel third = sample::second();
    third.id = 777;
    third.hadisNr = QStringLiteral("1100");
    BookmarkModel a = BookmarkModel::fromHadith(sample::first(), 236, baab, sample::kitaab());
    BookmarkModel b = BookmarkModel::fromHadith(sample::second(), 236, baab, sample::kitaab());
    BookmarkModel c = BookmarkModel::fromHadith(third, 236, baab, other);
    c.bookTitle = QStringLiteral("Илм китоби");
    BookmarkStore::writeAll({a, b, c});
    auto *page = new BookmarksScreen;
    _host->navigator->push(page);
    return page;
}

GlobalSearchPage *TestKeyboardLists::openSearch(int extraResults) {
    QList<HiveHadith> sarvona{indexed(1, QStringLiteral("<p>Намоз динининг устунидир.</p>")),
                              indexed(2, QStringLiteral("<p>Рўза қалқондир.</p>")),
                              indexed(3, QStringLiteral("<p>Намоз нурдир.</p>"))};
    for (int i = 0; i < extraResults; ++i)
        sarvona << indexed(100 + i, QStringLiteral("<p>Намоз ҳақида ривоят %1. Намоз вақтида "
                                                   "ўқилади ва намоз ўз вақтида адо этилади.</p>")
                                        .arg(i));
    auto *page = new GlobalSearchPage(
        sarvona, {indexed(50, QStringLiteral("<p>Намоз калити.</p>"), 365)}, {});
    _host->navigator->push(page);
    page->queryField()->setFocus();
    QTest::keyClicks(page->queryField(), "namoz");
    [&] { QTRY_VERIFY(page->resultList()->count() > 0); }();
    return page;
}

void TestKeyboardLists::tabWalksBooksAndChaptersRowByRow() {
    BooksAndChapters *screen = openVolume();
    KitaabList *kitaabs = screen->kitaabList();
    BabView *baabs = screen->babView();
    QCOMPARE(kitaabs->rows().size(), 3);
    QWidget *back = screen->findChild<QWidget *>("backButton");
    back->setFocus(Qt::TabFocusReason);

    // The left pane top to bottom, each kitaab row in turn, then the right pane's switches and
    // each baab entry in turn (the introduction is read, not stopped on).
    const QStringList forward = walk(11);
    const QStringList rows{rowName(kitaabs, 0), rowName(kitaabs, 1), rowName(kitaabs, 2)};
    const QStringList entries{rowName(baabs, 1), rowName(baabs, 2)};
    QVERIFY2(entries.first().contains("Ҳаё") || entries.first().contains("Hayo"),
             qPrintable(forward.join(" → ")));
    const QStringList expected = QStringList{"Qidirish", "Hadis raqami", "Muqaddima"} + rows +
                                 QStringList{"Yozuv: Lotin", "Matn o‘lchami"} + entries +
                                 QStringList{"Orqaga"};
    QCOMPARE(forward, expected);

    // Shift+Tab walks the same way back.
    QStringList backward = walk(10, true);
    QStringList reversed = expected.mid(0, 10);
    std::reverse(reversed.begin(), reversed.end());
    QCOMPARE(backward, reversed);
}

void TestKeyboardLists::rowKeysMoveScrollAndStayInTheList() {
    GlobalSearchPage *page = openSearch(60);
    LazyItemList *list = page->resultList();
    const int count = list->count();
    QVERIFY(count > 40);
    // From the last chip into the list: the first result.
    QWidget *lastChip = page->chip(2);
    lastChip->setFocus(Qt::TabFocusReason);
    QTest::keyClick(lastChip, Qt::Key_Tab);
    QVERIFY(list->hasFocus());
    QCOMPARE(list->currentItem(), 0);

    const auto fullyShown = [list](int item) {
        return list->viewport()->rect().contains(list->itemRect(item));
    };
    // Down walks the rows and keeps the focused one in view; the view follows.
    for (int i = 1; i <= 12; ++i) {
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(list->currentItem(), i);
        QVERIFY2(fullyShown(i), qPrintable(QString::number(i)));
    }
    QVERIFY(list->verticalScrollBar()->value() > 0);
    // End and Home, PageDown takes the row then at the top.
    QTest::keyClick(list, Qt::Key_End);
    QCOMPARE(list->currentItem(), count - 1);
    QVERIFY(fullyShown(count - 1));
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(list->currentItem(), count - 1);
    QTest::keyClick(list, Qt::Key_Home);
    QCOMPARE(list->currentItem(), 0);
    QCOMPARE(list->verticalScrollBar()->value(), 0);
    QTest::keyClick(list, Qt::Key_Up);
    QCOMPARE(list->currentItem(), 0);
    QTest::keyClick(list, Qt::Key_PageDown);
    QVERIFY(list->currentItem() > 0);
    QVERIFY(list->itemRect(list->currentItem()).top() >= -2);
    QVERIFY(list->itemRect(list->currentItem()).top() < list->viewport()->height() / 2);

    // Tab from the last row leaves the list; Shift+Tab comes back to that row.
    QTest::keyClick(list, Qt::Key_End);
    QTest::keyClick(list, Qt::Key_Tab);
    QVERIFY(!list->hasFocus());
    QWidget *after = QApplication::focusWidget();
    QVERIFY(after);
    QTest::keyClick(after, Qt::Key_Backtab, Qt::ShiftModifier);
    QVERIFY(list->hasFocus());
    QCOMPARE(list->currentItem(), count - 1);
    // A new query starts the keyboard at the top again.
    page->queryField()->setFocus();
    QTest::keyClick(page->queryField(), Qt::Key_Backspace);
    QTRY_COMPARE(list->currentItem(), -1);
}

void TestKeyboardLists::enterOpensWhatAClickOpens_data() {
    QTest::addColumn<bool>("space");
    QTest::newRow("enter") << false;
    QTest::newRow("space") << true;
}

void TestKeyboardLists::enterOpensWhatAClickOpens() {
    QFETCH(bool, space);
    const Qt::Key key = space ? Qt::Key_Space : Qt::Key_Return;
    BooksAndChapters *screen = openVolume();
    KitaabList *kitaabs = screen->kitaabList();
    QCOMPARE(screen->state().selectedKitaab()->id, 10);

    // A click on the third row selects its kitaab; Enter on the second does the same for it.
    QTest::mouseClick(kitaabs->viewport(), Qt::LeftButton, {}, kitaabs->rowRect(2).center());
    QTRY_COMPARE(screen->state().selectedKitaab()->id, 30);
    kitaabs->setFocus(Qt::TabFocusReason);
    QCOMPARE(kitaabs->currentItem(), 2); // the clicked row is the keyboard's too
    QTest::keyClick(kitaabs, Qt::Key_Up);
    QCOMPARE(kitaabs->currentItem(), 1);
    QTest::keyClick(kitaabs, key);
    QTRY_COMPARE(screen->state().selectedKitaab()->id, 20);
    QVERIFY(kitaabs->isSelected(1));
    QVERIFY(kitaabs->hasFocus());
    // Enter with a modifier is not the row's.
    QTest::keyClick(kitaabs, Qt::Key_Up);
    QTest::keyClick(kitaabs, key, Qt::ControlModifier);
    QTest::qWait(50);
    QCOMPARE(screen->state().selectedKitaab()->id, 20);

    // Enter on a baab entry opens the hadith view on it, as a click does.
    QTest::keyClick(kitaabs, key);
    QTRY_COMPARE(screen->state().selectedKitaab()->id, 10);
    BabView *baabs = screen->babView();
    baabs->setFocus(Qt::TabFocusReason);
    QTest::keyClick(baabs, Qt::Key_End);
    const int item = baabs->currentItem();
    QVERIFY2(rowName(baabs, item).contains(t(QStringLiteral("2-bob"))),
             qPrintable(rowName(baabs, item)));
    QTest::keyClick(baabs, key);
    QCOMPARE(_host->navigator->depth(), 3);
    auto *opened = qobject_cast<HadithView *>(_host->navigator->top());
    QVERIFY2(opened || _host->navigator->top()->findChild<HadithView *>(),
             _host->navigator->top()->metaObject()->className());
    HadithView *view = opened ? opened : _host->navigator->top()->findChild<HadithView *>();
    QCOMPARE(view->baab().id, 102);
    // The click on the same entry opens the same baab.
    _host->navigator->pop();
    flushDeletes();
    QTest::mouseClick(baabs->viewport(), Qt::LeftButton, {}, baabs->itemRect(item).center());
    QCOMPARE(_host->navigator->depth(), 3);
    HadithView *clicked = _host->navigator->top()->findChild<HadithView *>();
    if (!clicked)
        clicked = qobject_cast<HadithView *>(_host->navigator->top());
    QVERIFY(clicked);
    QCOMPARE(clicked->baab().id, 102);
}

void TestKeyboardLists::pressActionDoesWhatAClickDoes() {
    BooksAndChapters *screen = openVolume();
    QAccessibleInterface *kitaabs = QAccessible::queryAccessibleInterface(screen->kitaabList());
    QAccessibleInterface *row = kitaabs->child(2);
    QVERIFY(row->actionInterface());
    QVERIFY(
        row->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    QVERIFY(row->state().focusable);
    row->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_COMPARE(screen->state().selectedKitaab()->id, 30);

    // The set-focus action makes the row the keyboard's.
    row = kitaabs->child(1);
    row->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
    QVERIFY(screen->kitaabList()->hasFocus());
    QCOMPARE(screen->kitaabList()->currentItem(), 1);
    QVERIFY(row->state().focused);
    QCOMPARE(kitaabs->focusChild(), row);

    // The introduction is no stop and has no action; a baab entry opens its baab.
    row->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_COMPARE(screen->state().selectedKitaab()->id, 20);
    kitaabs->child(0)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_COMPARE(screen->state().selectedKitaab()->id, 10);
    QAccessibleInterface *baabs = QAccessible::queryAccessibleInterface(screen->babView());
    QAccessibleInterface *intro = baabs->child(0);
    QVERIFY(intro->actionInterface()->actionNames().isEmpty());
    QVERIFY(!intro->state().focusable);
    QAccessibleInterface *entry = baabs->child(1);
    QVERIFY(entry->actionInterface()->actionNames().contains(
        QAccessibleActionInterface::pressAction()));
    entry->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(_host->navigator->depth(), 3);
    _host->navigator->pop();
    flushDeletes();

    // A search result reacts to no tap: nothing to press, but it can be focused.
    GlobalSearchPage *page = openSearch();
    QAccessibleInterface *result =
        QAccessible::queryAccessibleInterface(page->resultList())->child(0);
    QCOMPARE(result->actionInterface()->actionNames(),
             QStringList{QAccessibleActionInterface::setFocusAction()});
    QVERIFY(!page->resultList()->activateItem(0));
    _host->navigator->pop();
    flushDeletes();

    // A bookmark card's press removes it, as the tap on its remove action does.
    BookmarksScreen *bookmarks = openBookmarks();
    QAccessibleInterface *cards = QAccessible::queryAccessibleInterface(bookmarks->list());
    QAccessibleInterface *heading = cards->child(0);
    QVERIFY(heading->actionInterface()->actionNames().isEmpty());
    QAccessibleInterface *card = cards->child(1);
    QCOMPARE(card->actionInterface()->localizedActionDescription(
                 QAccessibleActionInterface::pressAction()),
             QStringLiteral("Ўчириш"));
    card->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(bookmarks->bookmarks().size(), 2);
    QCOMPARE(BookmarkStore::readAll().size(), 2);
}

void TestKeyboardLists::focusedRowIsToldToAssistiveTools() {
    BooksAndChapters *screen = openVolume();
    KitaabList *kitaabs = screen->kitaabList();
    QVERIFY(atListening);
    QAccessible::installUpdateHandler(&recordFocus);
    // The toolkit passes events on only while an assistive tool listens (an AT-SPI bus with a
    // screen reader); without one, what a tool would ask (the focused child, the focused state)
    // is still checked.
    const bool listening = QAccessible::isActive();
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(kitaabs);
    QWidget *banner = screen->banner();
    banner->setFocus(Qt::TabFocusReason);
    focusReports.clear();
    // Tab into the list: the list, then its first row, have the focus.
    QTest::keyClick(banner, Qt::Key_Tab);
    QVERIFY(kitaabs->hasFocus());
    QCOMPARE(list->focusChild(), list->child(0));
    QVERIFY(list->child(0)->state().focused);
    if (listening) {
        QTRY_VERIFY(!focusReports.isEmpty() && focusReports.last().child == 0);
        QCOMPARE(focusReports.last().object, kitaabs);
    }
    // Each move tells the new row.
    QTest::keyClick(kitaabs, Qt::Key_Down);
    QCOMPARE(list->focusChild(), list->child(1));
    if (listening) {
        QCOMPARE(focusReports.last().object, kitaabs);
        QCOMPARE(focusReports.last().child, 1);
    }
    QTest::keyClick(kitaabs, Qt::Key_Tab);
    if (listening)
        QCOMPARE(focusReports.last().child, 2);
    QCOMPARE(list->focusChild(), list->child(2));
    QVERIFY(list->child(2)->state().focused);
    QVERIFY(!list->child(1)->state().focused);
    // Out of the list: no row has the focus.
    QTest::keyClick(kitaabs, Qt::Key_Tab);
    QVERIFY(!kitaabs->hasFocus());
    QVERIFY(!list->child(2)->state().focused);
    QCOMPARE(list->focusChild(), nullptr);
}

void TestKeyboardLists::ringOnTheRowOnlyAfterKeys() {
    BooksAndChapters *screen = openVolume();
    KitaabList *kitaabs = screen->kitaabList();
    // A click on a row: focus, no ring.
    QTest::mouseClick(kitaabs->viewport(), Qt::LeftButton, {}, kitaabs->rowRect(1).center());
    QTRY_VERIFY(kitaabs->hasFocus());
    QVERIFY(!kitaabs->focusRingShown());
    // A key: the ring around the row, in the accent colour, and none around the list.
    QTest::keyClick(kitaabs, Qt::Key_Down);
    QVERIFY(kitaabs->focusRingShown());
    QCOMPARE(kitaabs->currentItem(), 2);
    QVERIFY(!FocusRing::instance()->ring());
    const QRectF ring = kitaabs->focusRingRect();
    const QRect row = kitaabs->rowRect(2);
    QVERIFY(ring.contains(QRectF(row).adjusted(1, 0, -1, 0).center()));
    QVERIFY(ring.top() < row.top() && ring.bottom() > row.bottom());
    const QImage image = kitaabs->viewport()->grab().toImage();
    const QColor edge = image.pixelColor(int(ring.center().x()), int(ring.top()));
    QVERIFY2(qAbs(edge.red() - 0xFF) < 8 && qAbs(edge.green() - 0x98) < 24 && edge.blue() < 80,
             qPrintable(edge.name()));
    // The same spot of another row carries none.
    const QRectF other = QRectF(kitaabs->rowRect(0)).adjusted(-3, -3, 3, 3);
    const QColor plain = image.pixelColor(int(other.center().x()), int(other.top()));
    QVERIFY2(!(qAbs(plain.red() - 0xFF) < 8 && qAbs(plain.green() - 0x98) < 24),
             qPrintable(plain.name()));
    // A click anywhere hides it again; leaving the list too.
    QTest::mouseClick(kitaabs->viewport(), Qt::LeftButton, {}, kitaabs->rowRect(2).center());
    QVERIFY(!kitaabs->focusRingShown());
    QTest::keyClick(kitaabs, Qt::Key_Up);
    QVERIFY(kitaabs->focusRingShown());
    screen->searchEdit()->setFocus(Qt::TabFocusReason);
    QVERIFY(!kitaabs->focusRingShown());
}

void TestKeyboardLists::tabWalksBookmarkCardsAndEnterRemoves() {
    BookmarksScreen *page = openBookmarks();
    LazyItemList *list = page->list();
    QCOMPARE(list->count(), 5); // heading, 2 cards, heading, 1 card
    QWidget *last = named(page, t(QStringLiteral("Sunani Kamrabod")));
    if (!last) {
        // The collection selector's last choice, whatever it is named: the last stop before
        // the list.
        const QList<QWidget *> stops = page->findChildren<QWidget *>();
        for (QWidget *widget : stops)
            if ((widget->focusPolicy() & Qt::TabFocus) && widget != list && widget->isVisible())
                last = widget;
    }
    QVERIFY(last);
    last->setFocus(Qt::TabFocusReason);
    QTest::keyClick(last, Qt::Key_Tab);
    // The cards in order, the headings passed over.
    QVERIFY(list->hasFocus());
    QCOMPARE(list->currentItem(), 1);
    QTest::keyClick(list, Qt::Key_Tab);
    QCOMPARE(list->currentItem(), 2);
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(list->currentItem(), 4);
    QTest::keyClick(list, Qt::Key_Up);
    QCOMPARE(list->currentItem(), 2);
    QVERIFY(rowName(list, 2).startsWith(t(QStringLiteral("1048-hadis"))) ||
            rowName(list, 2).contains("1048"));
    // Enter removes the focused card, as the tap on its remove action; the keyboard stays on
    // the card that took its place.
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(page->bookmarks().size(), 2);
    QCOMPARE(BookmarkStore::readAll().size(), 2);
    QVERIFY(list->hasFocus());
    QCOMPARE(list->count(), 4);
    QVERIFY(list->currentItem() == 3);
    QVERIFY(rowName(list, 3).contains("1100"));
    // Tab past the last card leaves the list; Shift+Tab before the first leaves it backwards.
    QTest::keyClick(list, Qt::Key_Tab);
    QVERIFY(!list->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QVERIFY(list->hasFocus());
    QCOMPARE(list->currentItem(), 3);
    QTest::keyClick(list, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(list->currentItem(), 1);
    QTest::keyClick(list, Qt::Key_Backtab, Qt::ShiftModifier);
    QVERIFY(!list->hasFocus());
    QVERIFY(page->isAncestorOf(QApplication::focusWidget()));
}

void TestKeyboardLists::tabWalksGlobalSearchResultsAndOut() {
    GlobalSearchPage *page = openSearch();
    LazyItemList *list = page->resultList();
    QCOMPARE(list->count(), 3);
    page->backButton()->setFocus(Qt::TabFocusReason);
    const QStringList forward = walk(9);
    QStringList expected{"query", "Tozalash"};
    for (int chip = 0; chip < 3; ++chip)
        expected << page->chip(chip)->text();
    for (int row = 0; row < 3; ++row)
        expected << rowName(list, row);
    expected << "Orqaga";
    // The query field is named by the page; compare from the clear button on.
    QCOMPARE(forward.mid(1, 8), expected.mid(1, 8));
    QVERIFY(forward.contains(t(QStringLiteral("Namoz nurdir."))) ||
            forward.join(' ').contains("nurdir"));
    // And back.
    const QStringList backward = walk(8, true);
    QStringList reversed = forward.mid(0, 8);
    std::reverse(reversed.begin(), reversed.end());
    QCOMPARE(backward, reversed);
}

void TestKeyboardLists::tabStaysInsideEveryDialog_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("minStops");
    QTest::newRow("about") << "about" << 1;
    QTest::newRow("sign-in") << "sign-in" << 4;
    QTest::newRow("register") << "register" << 4;
    QTest::newRow("delete question") << "delete question" << 2;
    QTest::newRow("sign-out question") << "sign-out question" << 2;
    QTest::newRow("book description") << "book description" << 1;
}

namespace {
QWidget *makeDialog(const QString &kind, bool *confirmed = nullptr) {
    if (kind == "about")
        return new AboutAppDialog(QStringLiteral("2.0.0"));
    if (kind == "sign-in")
        return new LoginPage;
    if (kind == "register")
        return new RegisterPage;
    if (kind == "delete question")
        return new ConfirmDialog(
            QStringLiteral("Профилни ўчиришни\nхоҳлайсизми?"),
            [confirmed] {
                if (confirmed)
                    *confirmed = true;
            },
            QStringLiteral("assets/svg/trash.svg"));
    if (kind == "sign-out question")
        return new ConfirmDialog(QStringLiteral("Tizimdan chiqish"), [confirmed] {
            if (confirmed)
                *confirmed = true;
        });
    if (kind == "book description")
        return new BookDescriptionDialog(volume());
    return nullptr;
}
} // namespace

void TestKeyboardLists::tabStaysInsideEveryDialog() {
    QFETCH(QString, kind);
    QFETCH(int, minStops);
    BooksAndChapters *screen = openVolume();
    screen->searchEdit()->setFocus(Qt::TabFocusReason);
    QWidget *dialog = makeDialog(kind);
    _host->navigator->showDialog(dialog);
    QTest::qWait(20);
    const QList<QWidget *> stops = dialog_keys::tabStops(dialog);
    QVERIFY2(stops.size() >= minStops, qPrintable(QString::number(stops.size())));
    for (bool backwards : {false, true}) {
        QSet<QWidget *> visited;
        for (int i = 0; i < 2 * int(stops.size()) + 2; ++i) {
            QWidget *from = QApplication::focusWidget();
            QVERIFY(from);
            if (backwards)
                QTest::keyClick(from, Qt::Key_Backtab, Qt::ShiftModifier);
            else
                QTest::keyClick(from, Qt::Key_Tab);
            QWidget *now = QApplication::focusWidget();
            QVERIFY2(now && dialog->isAncestorOf(now),
                     qPrintable(QStringLiteral("%1 left for %2").arg(kind, focusName())));
            visited.insert(now);
        }
        // Every control of the dialog was reached, round and round.
        for (QWidget *stop : stops)
            QVERIFY2(visited.contains(stop), qPrintable(accessibleName(stop)));
    }
    // Stops go back to front as Shift+Tab walks them.
    if (stops.size() > 1) {
        stops.first()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(stops.first(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), stops.last());
        QTest::keyClick(stops.last(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), stops.first());
    }
}

void TestKeyboardLists::escapeClosesDialogsAndFocusReturns_data() {
    tabStaysInsideEveryDialog_data();
}

void TestKeyboardLists::escapeClosesDialogsAndFocusReturns() {
    QFETCH(QString, kind);
    BooksAndChapters *screen = openVolume();
    // The dialog is opened from the keyboard, on the banner.
    QWidget *opener = screen->banner();
    opener->setFocus(Qt::TabFocusReason);
    bool confirmed = false;
    QPointer<QWidget> dialog = makeDialog(kind, &confirmed);
    _host->navigator->showDialog(dialog);
    QVERIFY(!opener->hasFocus());
    // Esc from a control inside the dialog.
    const QList<QWidget *> stops = dialog_keys::tabStops(dialog);
    QVERIFY(!stops.isEmpty());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCOMPARE(_host->navigator->depth(), 2);
    QCOMPARE(_host->navigator->top(), screen);
    flushDeletes();
    QVERIFY(dialog.isNull());
    // Esc answers no: the question's action did not run.
    QVERIFY(!confirmed);
    QCOMPARE(QApplication::focusWidget(), opener);
    // The page stays: one Esc, one dialog.
    QCOMPARE(_host->navigator->top(), screen);
}

void TestKeyboardLists::escapeClosesAboutOpenedFromTheMenu() {
    auto *home = new HomeScreen;
    _host->navigator->pushAndRemoveAll(home);
    flushDeletes();
    QWidget *entry = named(home, QStringLiteral("Dastur haqida"));
    QVERIFY(entry);
    entry->setFocus(Qt::TabFocusReason);
    QTest::keyClick(entry, Qt::Key_Return);
    QTRY_COMPARE(_host->navigator->depth(), 2);
    auto *about = qobject_cast<AboutAppDialog *>(_host->navigator->top());
    QVERIFY(about);
    QVERIFY(about->isAncestorOf(QApplication::focusWidget()) ||
            QApplication::focusWidget() == about);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCOMPARE(_host->navigator->depth(), 1);
    QCOMPARE(_host->navigator->top(), home);
    QCOMPARE(QApplication::focusWidget(), entry);
    // Back from the keyboard: the ring is on the entry again.
    QCOMPARE(FocusRing::instance()->target(), entry);
    // A held Esc does not go on past the dialog (the home screen has nothing to leave anyway;
    // on a pushed page the page stays).
    BooksAndChapters *screen = openVolume();
    screen->banner()->setFocus(Qt::TabFocusReason);
    _host->navigator->showDialog(new AboutAppDialog(QStringLiteral("2.0.0")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QKeyEvent held(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(QApplication::focusWidget(), &held);
    QCOMPARE(_host->navigator->top(), screen);
}

void TestKeyboardLists::screenshots_data() {
    UiFixture::addLookRows();
}

void TestKeyboardLists::screenshots() {
    // The ring on a kitaab row, a baab entry, a bookmark card and a search result.
    const QString suffix = _ui->applyLook();
    BooksAndChapters *screen = openVolume();
    screen->banner()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(screen->banner(), Qt::Key_Tab);
    QTest::keyClick(screen->kitaabList(), Qt::Key_Down);
    QVERIFY(screen->kitaabList()->focusRingShown());
    QTest::qWait(50);
    UiFixture::screenshot(&_host->window, "list_ring_kitaab_" + suffix);
    QTest::keyClick(screen->kitaabList(), Qt::Key_Up);
    QTest::keyClick(screen->kitaabList(), Qt::Key_Return);
    screen->babView()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(screen->babView(), Qt::Key_Down);
    QVERIFY(screen->babView()->focusRingShown());
    QTest::qWait(50);
    UiFixture::screenshot(&_host->window, "list_ring_baab_" + suffix);
    _host->navigator->pop();
    flushDeletes();

    BookmarksScreen *bookmarks = openBookmarks();
    bookmarks->list()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(bookmarks->list(), Qt::Key_Down);
    QVERIFY(bookmarks->list()->focusRingShown());
    QTest::qWait(50);
    UiFixture::screenshot(&_host->window, "list_ring_bookmark_" + suffix);
    _host->navigator->pop();
    flushDeletes();

    GlobalSearchPage *page = openSearch();
    page->resultList()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(page->resultList(), Qt::Key_Down);
    QVERIFY(page->resultList()->focusRingShown());
    QTest::qWait(50);
    UiFixture::screenshot(&_host->window, "list_ring_search_" + suffix);
}

DUSAR_TEST_MAIN(TestKeyboardLists, QApplication)
#include "test_keyboard_lists.moc"
