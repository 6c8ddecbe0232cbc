/*
 * Drives the search page through its own widgets, with typed keys and mouse clicks, and checks the
 * result in the search state, the chip labels, the card HTML and the painted pixels. Many tests
 * take a look number from 0 to 3, which picks a theme and script pair out of kLooks. The hadith
 * lists are built in the test and handed to the page's constructor, so no book has to be
 * downloaded. One fixture is shared by the whole run, and cleanup() brings it back to the light
 * theme and Latin script between tests.
 */
#include "support/test_env.h"
#include "support/ui_fixture.h"

#include "global_search_test_data.h"

#include "blocs/downloaded_books_bloc/downloaded_books_bloc.h"
#include "blocs/search/global_search.h"
#include "blocs/search/search_index_cache.h"
#include "ui/screens/global_search/global_search_button.h"
#include "ui/screens/global_search/global_search_page.h"
#include "ui/screens/home/custom_app_bar.h"
#include "ui/widgets/lazy_item_list.h"
#include "utils/extensions/string_extensions.h"
#include "utils/highlight.h"
#include "utils/interface_text.h"
#include "utils/navigation/my_navigator.h"
#include "utils/navigation/navigator.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

// The global search page as the reader uses it, looked at in both themes and scripts.
class TestGlobalSearchPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test finds these slots by name: initTestCase() runs once before the tests, cleanup()
    // after each test function and data row, and a slot ending in _data supplies the rows for its
    // namesake.
    void initTestCase();
    void cleanup();
    void appBarButtonShownWithNothingDownloaded();
    void typingGoesToTheQueryOnceTheMagnifierOpensThePage_data();
    void typingGoesToTheQueryOnceTheMagnifierOpensThePage();
    void nothingIndexedShowsOnlyTheHint_data();
    void nothingIndexedShowsOnlyTheHint();
    void typingUpdatesChipsAndCards_data();
    void typingUpdatesChipsAndCards();
    void clearButtonEmptiesEveryCount();
    void chipsFilterAndKeepTheirChoice();
    void badges_data();
    void badges();
    void onlyVisibleCardsAreLaidOut();
    void chipsNeverOverlap_data();
    void chipsNeverOverlap();
    void arabicQueryShowsTheMarkedArabicText_data();
    void arabicQueryShowsTheMarkedArabicText();

private:
    // Shared by all tests, so a theme or script set in one would carry over into the next if
    // cleanup() did not reset it.
    std::unique_ptr<UiFixture> _ui;
};

using namespace global_search_test;

void TestGlobalSearchPage::initTestCase() {
    _ui = std::make_unique<UiFixture>();
}

// Qt Test runs this after a failed check as well, where the test function has returned early, so
// the tests need no reset of their own at the end.
void TestGlobalSearchPage::cleanup() {
    // Different tests build different texts for the same book ids (236 with 3 texts, with 4000,
    // with Arabic ones), so nothing cached for one may reach the next.
    SearchIndexCache::clear();
    _ui->setTheme(ThemeMode::light);
    // Tests such as clearButtonEmptiesEveryCount() expect Latin labels without setting a script
    // themselves.
    _ui->setScript(Transliteration::latin);
}

void TestGlobalSearchPage::appBarButtonShownWithNothingDownloaded() {
    // No box is open: the register loads three empty lists, and the button is there.
    CustomAppBar bar;
    bar.resize(800, 80);
    bar.show();
    // The cast gives null for a button of another class, so the check below covers the type as
    // well as the presence.
    auto *button = qobject_cast<GlobalSearchButton *>(bar.searchButton());
    QVERIFY(button);
    // Waited for before the lists are read: earlier they could be empty merely because loading had
    // not finished.
    QTRY_VERIFY(std::holds_alternative<DownloadedBooksLoaded>(
        _ui->registry().get<DownloadedBooksBloc>()->state()));
    QTRY_VERIFY(button->isVisible());
    for (const QList<HiveHadith> &list : button->lists())
        QVERIFY(list.isEmpty());
}

// The two rows reach the page by different routes: a real click on the magnifier, or a page with
// prepared lists pushed straight onto the navigator.
void TestGlobalSearchPage::typingGoesToTheQueryOnceTheMagnifierOpensThePage_data() {
    QTest::addColumn<bool>("indexed");
    QTest::newRow("nothing indexed") << false;
    QTest::newRow("collections indexed") << true;
}

void TestGlobalSearchPage::typingGoesToTheQueryOnceTheMagnifierOpensThePage() {
    // The reader presses the magnifier with the mouse and types at once, without clicking into
    // the field: the letters are the query.
    QFETCH(bool, indexed);
    QWidget window;
    window.resize(1200, 760);
    // Declared after its parent window, so it is destroyed first and leaves the window's children
    // before the window deletes them. In the other order the window would delete an object on the
    // stack.
    Navigator navigator({}, &window);
    navigator.setGeometry(window.rect());
    navigationService().navigationKey = &navigator;
    auto *home = new QWidget;
    // A rival for the keyboard: if the page did not take the focus when it opens, the typed
    // letters would land here.
    auto *elsewhere = new QLineEdit(home);
    auto *button = new GlobalSearchButton(_ui->registry().get<DownloadedBooksBloc>(), home);
    button->move(300, 10);
    navigator.push(home);
    window.show();
    window.activateWindow();
    // Keyboard focus is reported only for the active window, so the focus checks below mean
    // nothing before this.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTRY_VERIFY(button->isVisible());
    // Puts the focus in the wrong place on purpose, and the next line makes sure that it is there
    // before the page opens.
    elsewhere->setFocus(Qt::MouseFocusReason);
    QCOMPARE(QApplication::focusWidget(), elsewhere);

    if (indexed)
        // As the magnifier opens it, over the lists of indexed collections.
        navigator.push(new GlobalSearchPage(collection(236, 3, 1), collection(365, 2, 100),
                                            collection(366, 3, 200)));
    else
        QTest::mouseClick(button, Qt::LeftButton);
    auto *page = qobject_cast<GlobalSearchPage *>(navigator.top());
    QVERIFY(page);
    // The focus may move in a later turn of the event loop, so it is polled. The cast is there
    // because the comparison needs the same pointer type on both sides.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(page->queryField()));
    QVERIFY(page->queryField()->hasFocus());

    // Sent to whichever widget has the focus rather than to the query field by name, so the text
    // ends up where a reader's typing would.
    typeText(QApplication::focusWidget(), QStringLiteral("namoz"));
    QCOMPARE(page->queryField()->text(), QStringLiteral("namoz"));
    QVERIFY(elsewhere->text().isEmpty());
    // Without indexed collections the letters still reach the field, but there is nothing to find.
    if (indexed)
        QVERIFY(page->resultList()->count() > 0);
    // The navigator is a local, so the service must let go of its address before the function
    // ends.
    navigationService().navigationKey = nullptr;
}

void TestGlobalSearchPage::nothingIndexedShowsOnlyTheHint_data() {
    QTest::addColumn<int>("look");
    for (int look = 0; look < 4; ++look)
        QTest::newRow(qPrintable(lookName(look))) << look;
}

void TestGlobalSearchPage::nothingIndexedShowsOnlyTheHint() {
    QFETCH(int, look);
    // Each entry of kLooks is a pair: the theme first, the script second.
    _ui->setTheme(kLooks[size_t(look)].first);
    _ui->setScript(kLooks[size_t(look)].second);
    GlobalSearchPage page({}, {}, {});
    page.resize(1200, 760);
    page.show();
    QVERIFY(page.downloadHint()->isVisible());
    QVERIFY(!page.resultList()->isVisible());
    const QString expected =
        kLooks[size_t(look)].second == Transliteration::latin
            ? u"Qidirish uchun kitob yuklab olingan bo‘lishi kerak.\nIltimos, kerakli kitobni yuklab olin"_qs
            : u"Қидириш учун китоб юклаб олинган бўлиши керак.\nИлтимос, керакли китобни юклаб олинг."_qs;
    // Only the first 20 characters are compared: "Qidirish uchun kitob" in Latin, and in Cyrillic
    // the same words up to the first letter of the fourth.
    QVERIFY2(page.downloadHint()->text().startsWith(expected.left(20)),
             qPrintable(page.downloadHint()->text()));
    // The compared beginning stops short of the line break, so that is checked separately.
    QVERIFY(page.downloadHint()->text().contains(u'\n'));
    // A query must not replace the hint with an empty result list.
    typeText(page.queryField(), QStringLiteral("namoz"));
    QVERIFY(page.downloadHint()->isVisible());
    UiFixture::screenshot(&page, QStringLiteral("global_search_nothing_%1").arg(lookName(look)));
}

// Makes 16 rows, four looks by four chips. Chip 0 stands for all collections, chips 1 to 3 for one
// each.
void TestGlobalSearchPage::typingUpdatesChipsAndCards_data() {
    QTest::addColumn<int>("look");
    QTest::addColumn<int>("filter");
    for (int look = 0; look < 4; ++look)
        for (int filter = 0; filter < 4; ++filter)
            QTest::newRow(qPrintable(lookName(look) + QStringLiteral("_chip%1").arg(filter)))
                << look << filter;
}

void TestGlobalSearchPage::typingUpdatesChipsAndCards() {
    QFETCH(int, look);
    QFETCH(int, filter);
    const bool latin = kLooks[size_t(look)].second == Transliteration::latin;
    _ui->setTheme(kLooks[size_t(look)].first);
    _ui->setScript(kLooks[size_t(look)].second);
    GlobalSearchPage page(collection(236, 3, 1), collection(365, 2, 100), collection(366, 3, 200));
    page.resize(1200, 760);
    page.show();
    QVERIFY(!page.clearButton()->isVisible());
    // The two spellings differ in script and in case, yet the counts expected below are the same
    // for both.
    typeText(page.queryField(), latin ? QStringLiteral("Namoz") : QStringLiteral("НАМОЗ"));
    QVERIFY(page.clearButton()->isVisible());
    // "Namoz" is in the first and third text of each collection.
    QCOMPARE(page.search()->resultCount(GlobalSearch::Sarvona), 2);
    // This collection has just two texts and the word is in the first, hence 1 where the others
    // have 2.
    QCOMPARE(page.search()->resultCount(GlobalSearch::Tolmir), 1);
    QCOMPARE(page.search()->resultCount(GlobalSearch::Kamrabod), 2);
    QTest::mouseClick(page.chip(filter), Qt::LeftButton);
    QCOMPARE(page.search()->selectedIndex(), filter);
    // Chip 0 adds up the collections, 2 + 1 + 2 = 5. Chip 2 leaves the one match of its
    // collection, chips 1 and 3 leave two.
    const int shown = filter == 0 ? 5 : filter == 2 ? 1 : 2;
    QCOMPARE(page.search()->currentCount(), shown);
    const QString all = latin ? QStringLiteral("Barchasi (%1)") : QStringLiteral("Барчаси (%1)");
    // The first chip's number follows the selection and not the grand total: with chip 2 chosen it
    // reads "Barchasi (1)", not 5.
    QCOMPARE(page.chip(0)->text(), all.arg(shown));
    // A collection's chip keeps its own count whichever chip is selected.
    QCOMPARE(page.chip(2)->text(),
             latin ? QStringLiteral("Sahihi Tolmir (1)") : QStringLiteral("Саҳиҳи Толмир (1)"));
    // The first card: the query as shown, emphasised, outside the tags.
    const QString html = page.cardHtml(0);
    QVERIFY2(html.contains(Highlight::kSearchOpenTag), qPrintable(html));
    QVERIFY(html.startsWith(u"<p>"_qs));
    // Nothing but the wrapping was added: the shown text itself is intact.
    QString unwrapped = html;
    // remove() changes the string in place and returns it, so the two calls chain on the same
    // copy.
    unwrapped.remove(Highlight::kSearchOpenTag.toString())
        .remove(Highlight::kSearchCloseTag.toString());
    // The stored text goes through t() to get the script on show. Equality then proves that the
    // marking neither lost nor changed a character.
    QCOMPARE(unwrapped, t(page.search()->currentAt(0).uzContent));
    // Runs the event loop for a moment, so that pending layout and painting are done before the
    // picture is taken.
    QTest::qWait(20);
    UiFixture::screenshot(
        &page, QStringLiteral("global_search_results_%1_chip%2").arg(lookName(look)).arg(filter));
}

void TestGlobalSearchPage::arabicQueryShowsTheMarkedArabicText_data() {
    QTest::addColumn<int>("look");
    for (int look = 0; look < 4; ++look)
        QTest::newRow(qPrintable(lookName(look))) << look;
}

// A query in Arabic letters, typed with vowel signs, finds the texts with and without them; each
// card shows the Arabic text with the match marked above the Uzbek text. A mixed query marks its
// Uzbek word in the Uzbek text too; an Uzbek query shows no Arabic text.
void TestGlobalSearchPage::arabicQueryShowsTheMarkedArabicText() {
    QFETCH(int, look);
    _ui->setTheme(kLooks[size_t(look)].first);
    _ui->setScript(kLooks[size_t(look)].second);
    GlobalSearchPage page(arabicCollection(236, 1), arabicCollection(365, 100),
                          arabicCollection(366, 200));
    page.resize(1200, 760);
    page.show();
    typeText(page.queryField(), u"الصَّلَاةُ"_qs);
    // All three texts of each collection have to match, whether or not they are written with the
    // vowel signs that the query has.
    for (int c = 0; c < GlobalSearch::kCollections; ++c)
        QCOMPARE(page.search()->resultCount(c), 3);
    const QString open = Highlight::kSearchOpenTag.toString();
    const QString close = Highlight::kSearchCloseTag.toString();
    // The expected value is the whole card text with each occurrence of the word wrapped, so a
    // missing mark and a stray one both fail.
    QCOMPARE(page.cardArabicHtml(0),
             StringExtensions::arabicCardText(page.search()->currentAt(0).arContent)
                 .replace(u"الصَّلَاةُ"_qs, open + u"الصَّلَاةُ"_qs + close));
    // Found in the text without vowel signs, marked in the text with them.
    QVERIFY2(page.cardArabicHtml(1).contains(open + u"الصَّلَاةَ"_qs + close),
             qPrintable(page.cardArabicHtml(1)));
    // The mark encloses the spelling in the text, here without vowel signs, and not the spelling
    // in the query.
    QVERIFY2(page.cardArabicHtml(2).contains(open + u"الصلاة"_qs + close),
             qPrintable(page.cardArabicHtml(2)));
    // Digits as every card shows them, the match still marked.
    QVERIFY(page.cardArabicHtml(2).contains(u"<span class=\"numbers\">١٢</span>"_qs));
    // An Arabic word alone leaves the Uzbek text of the card unmarked.
    QVERIFY(!page.cardHtml(0).contains(open));
    QTest::qWait(20);
    UiFixture::screenshot(&page, QStringLiteral("global_search_arabic_%1").arg(lookName(look)));

    page.queryField()->clear();
    typeText(page.queryField(), u"الصلاة namoz"_qs);
    // Adding the Uzbek word narrows the three matches to two: a text with the Arabic word alone no
    // longer counts.
    QCOMPARE(page.search()->resultCount(GlobalSearch::Sarvona), 2);
    QVERIFY(page.cardArabicHtml(0).contains(open + u"الصَّلَاةُ"_qs + close));
    // The query word is lower-case Latin, while the mark goes round the capitalised word in
    // whichever script the card shows.
    QVERIFY2(page.cardHtml(0).contains(open + t(u"Намоз"_qs) + close),
             qPrintable(page.cardHtml(0)));
    QTest::qWait(20);
    UiFixture::screenshot(&page,
                          QStringLiteral("global_search_arabic_mixed_%1").arg(lookName(look)));

    page.queryField()->clear();
    typeText(page.queryField(), u"namoz"_qs);
    QCOMPARE(page.search()->resultCount(GlobalSearch::Sarvona), 2);
    QCOMPARE(page.cardArabicHtml(0), QString());
}

void TestGlobalSearchPage::clearButtonEmptiesEveryCount() {
    GlobalSearchPage page(collection(236, 3, 1), collection(365, 2, 100), collection(366, 3, 200));
    page.resize(1200, 760);
    page.show();
    typeText(page.queryField(), QStringLiteral("namoz"));
    // Makes sure there is something to clear, 2 + 1 + 2 matches, so that the zeros below come from
    // the button.
    QCOMPARE(page.search()->currentCount(), 5);
    QTest::mouseClick(page.clearButton(), Qt::LeftButton);
    QCOMPARE(page.queryField()->text(), QString());
    QVERIFY(!page.clearButton()->isVisible());
    QCOMPARE(page.search()->currentCount(), 0);
    QCOMPARE(page.chip(0)->text(), QStringLiteral("Barchasi (0)"));
    QCOMPARE(page.chip(1)->text(), QStringLiteral("Sahihul Sarvona (0)"));
    QCOMPARE(page.chip(2)->text(), QStringLiteral("Sahihi Tolmir (0)"));
    QCOMPARE(page.chip(3)->text(), QStringLiteral("Sunani Kamrabod (0)"));
    // The cards have to leave the list too, not just the counts.
    QCOMPARE(page.resultList()->contentHeight(), 0);
    // White space alone: no clear button, though it is searched for.
    typeText(page.queryField(), QStringLiteral("  "));
    QVERIFY(!page.clearButton()->isVisible());
}

void TestGlobalSearchPage::chipsFilterAndKeepTheirChoice() {
    // A collection with nothing indexed has no chip.
    GlobalSearchPage page(collection(236, 3, 1), {}, collection(366, 3, 200));
    page.resize(1200, 760);
    page.show();
    QVERIFY(page.chip(1)->isVisible());
    // The chip is hidden but its number stays taken: the third collection is still chip 3, so code
    // using chip numbers need not know which collections are empty.
    QVERIFY(!page.chip(2)->isVisible());
    QVERIFY(page.chip(3)->isVisible());
    // Chosen before anything is typed: the new results must arrive under this choice instead of
    // going back to chip 0.
    QTest::mouseClick(page.chip(3), Qt::LeftButton);
    typeText(page.queryField(), QStringLiteral("ro'za"));
    QCOMPARE(page.search()->selectedIndex(), 3);
    QCOMPARE(page.chip(0)->text(), QStringLiteral("Barchasi (1)"));
    QCOMPARE(page.chip(3)->text(), QStringLiteral("Sunani Kamrabod (1)"));
    // The ids of this collection start at 200, so 201 is its second text. Position 0 counts within
    // the filtered results, not within all of them.
    QCOMPARE(page.search()->currentAt(0).id, 201);
    // The selected chip is told apart by this colour in its style sheet.
    QVERIFY(page.chip(3)->styleSheet().contains(u"#faa74a"_qs));
    QVERIFY(!page.chip(0)->styleSheet().contains(u"#faa74a"_qs));
}

void TestGlobalSearchPage::badges_data() {
    QTest::addColumn<qint64>("bookId");
    QTest::addColumn<QString>("letter");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("236") << qint64(236) << "S" << QColor(0x00, 0x4E, 0x2E);
    QTest::newRow("365") << qint64(365) << "T" << QColor(0x15, 0x46, 0x67);
    QTest::newRow("366") << qint64(366) << "K" << QColor(0x8F, 0x4C, 0x35);
    // A book id that is none of the three gets the letter and colour of 366.
    QTest::newRow("other") << qint64(7) << "K" << QColor(0x8F, 0x4C, 0x35);
}

void TestGlobalSearchPage::badges() {
    QFETCH(qint64, bookId);
    QFETCH(QString, letter);
    QFETCH(QColor, colour);
    QCOMPARE(QString(GlobalSearchPage::badgeLetter(bookId)), letter);
    QCOMPARE(GlobalSearchPage::badgeColour(bookId), colour);
    // Painted: the badge's middle has the colour.
    GlobalSearchPage page({}, {hadith(1, u"намоз"_qs, bookId)}, {});
    page.resize(1000, 600);
    page.show();
    // The hadith sits in the second list for each row, so the painted badge has to follow its book
    // id and not the list it came in.
    typeText(page.queryField(), QStringLiteral("namoz"));
    QCoreApplication::processEvents();
    const QImage image = page.resultList()->viewport()->grab().toImage();
    const QRectF card = page.resultList()->itemRect(0);
    // The sampled point lies du::w(24) plus du::w(4) in from the card's left and top edges,
    // rounded to whole pixels.
    const QPoint corner(qRound(card.left() + du::w(24) + du::w(4)),
                        qRound(card.top() + du::w(24) + du::w(4)));
    // A grabbed image is in device pixels: at a ratio of 2 the point (28, 28) is read at (56, 56).
    // Comparing rgb() values leaves out how QColor stores the colour inside.
    QCOMPARE(image.pixelColor(corner * image.devicePixelRatio()).rgb(), colour.rgb());
}

void TestGlobalSearchPage::onlyVisibleCardsAreLaidOut() {
    // The looks are looped over here and not given as data rows, so cleanup() does not run between
    // them and each pass sets both theme and script.
    for (int look = 0; look < 4; ++look) {
        _ui->setTheme(kLooks[size_t(look)].first);
        _ui->setScript(kLooks[size_t(look)].second);
        // The first ids are far enough apart for 4000 texts each: 1 to 4000, 10000 to 13999 and
        // 20000 to 23999.
        GlobalSearchPage page(collection(236, 4000, 1), collection(365, 4000, 10000),
                              collection(366, 4000, 20000));
        page.resize(1200, 760);
        page.show();
        typeText(page.queryField(), QStringLiteral("a"));
        // The letter is in every text, so all 3 x 4000 cards are results, the worst case for
        // layout.
        QCOMPARE(page.search()->currentCount(), 12000);
        // Grabbing paints at once, without waiting for the event loop, and the painting is what
        // lays out the cards in view.
        page.resultList()->grab();
        const int firstFrame = laidOut(page.resultList());
        // The lower bound guards against a frame that painted no card, which would pass the upper
        // one.
        QVERIFY2(firstFrame > 0 && firstFrame < 20, qPrintable(QString::number(firstFrame)));
        QScrollBar *bar = page.resultList()->verticalScrollBar();
        for (int step = 0; step < 10; ++step) {
            bar->setValue(bar->value() + bar->pageStep());
            page.resultList()->grab();
        }
        // A jump over thousands of cards, none of which may be laid out just for being passed.
        bar->setValue(bar->maximum() / 2);
        page.resultList()->grab();
        // Twelve frames have been painted by now: the first, ten pages and the middle. Under 120
        // cards means fewer than ten a frame on average, out of 12000.
        QVERIFY2(laidOut(page.resultList()) < 120,
                 qPrintable(QString::number(laidOut(page.resultList()))));
        // A card scrolled to stays at the top while the cards below it are laid out.
        page.resultList()->scrollToItem(6000);
        page.resultList()->grab();
        QCOMPARE(page.resultList()->itemRect(6000).top(), 0);
        // The picture as the reader sees it: the window shown, the chips' row laid out and the
        // scroll bar placed, which take turns of the event loop that the checks above did not
        // give them.
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCoreApplication::processEvents();
        UiFixture::screenshot(&page,
                              QStringLiteral("global_search_long_scrolled_%1").arg(lookName(look)));
    }
}

void TestGlobalSearchPage::chipsNeverOverlap_data() {
    QTest::addColumn<int>("look");
    QTest::addColumn<int>("perCollection");
    QTest::addColumn<int>("pageWidth");
    QTest::newRow("short counts, wide") << 0 << 3 << 1200;
    // Long labels are the hard case: 12000 on the first chip and 4000 on each of the others.
    QTest::newRow("long counts, wide") << 0 << 4000 << 1200;
    QTest::newRow("long counts, narrow") << 1 << 4000 << 760;
    QTest::newRow("long counts, Cyrillic dark") << 3 << 4000 << 1000;
}

void TestGlobalSearchPage::chipsNeverOverlap() {
    QFETCH(int, look);
    QFETCH(int, perCollection);
    QFETCH(int, pageWidth);
    _ui->setTheme(kLooks[size_t(look)].first);
    _ui->setScript(kLooks[size_t(look)].second);
    GlobalSearchPage page(collection(236, perCollection, 1), collection(365, perCollection, 10000),
                          collection(366, perCollection, 20000));
    page.resize(pageWidth, 760);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    typeText(page.queryField(), QStringLiteral("a"));
    QCOMPARE(page.search()->currentCount(), 3 * perCollection);
    // The chips change width with their new labels, and the row is laid out again in a later turn
    // of the event loop.
    QTest::qWait(20);
    // Starts below zero so that the first chip may begin at 0.
    int previousRight = -1;
    for (int i = 0; i < 4; ++i) {
        QPushButton *chip = page.chip(i);
        QVERIFY(chip->isVisible());
        const QRect geometry = chip->geometry();
        // Each chip starts after the one before it and is wide enough for its label.
        QVERIFY2(geometry.left() > previousRight,
                 qPrintable(QStringLiteral("chip %1 starts at %2, the one before ends at %3")
                                .arg(i)
                                .arg(geometry.left())
                                .arg(previousRight)));
        // The bare text width without padding, so this is the least a chip needs to show its label
        // uncut.
        const int label = QFontMetrics(chip->font()).horizontalAdvance(chip->text());
        QVERIFY2(geometry.width() >= label,
                 qPrintable(QStringLiteral("chip %1 is %2 wide for a label of %3")
                                .arg(i)
                                .arg(geometry.width())
                                .arg(label)));
        previousRight = geometry.right();
    }
    UiFixture::screenshot(&page, QStringLiteral("global_search_chips_%1_%2_%3")
                                     .arg(lookName(look))
                                     .arg(perCollection)
                                     .arg(pageWidth));
}

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// here, after the definition.
DUSAR_TEST_MAIN(TestGlobalSearchPage, QApplication)
#include "test_global_search_page.moc"
