/*
 * Opens the screen of one volume over small databases written for the tests, acts on it by clicks,
 * taps and keystrokes, and checks both panes, the pages it leads to and the selection of volumes.
 * A test pushes a screen onto the navigator of a fresh host, waits until the load has selected a
 * kitaab and then works on the two lists. Searching is debounced, so results are read after the
 * pending search has run. The screen redraws with what it already has laid out, and the later
 * tests hold that result against a newly opened screen, down to the pixels.
 */
#include "support/test_env.h"
#include "support/ui_fixture.h"
#include "ui/widgets/widget_fixture.h"
#include "unit/reading/reading_fixture.h"

#include "blocs/books_and_chapters/volume_reading_state.h"
#include "db/db_helper_desktop.h"
#include "ui/screens/books_and_chapters/bab_view.h"
#include "ui/screens/books_and_chapters/book_selection.h"
#include "ui/screens/books_and_chapters/books_and_chapters.h"
#include "ui/screens/books_and_chapters/kitaab_list.h"
#include "ui/screens/hadith/hadith_view.h"
#include "ui/screens/hadith/hadith_view_overlay.h"
#include "ui/screens/muqaddima/book_muqaddima_screen.h"
#include "utils/settings/slider_value.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace reading_fixture;

namespace {
// Kitaab 40 (number 4): baab 12 holds the hadiths numbered 7 to 12, baab 13 only hadith 7,
// baab 14 none; the three show every form of the count line.
const char *kCountsKitaab = R"(
INSERT INTO kalvora_kitaab VALUES (40, 'كتاب', 'Ўн икки китоби', ' Ўн икки китоби ', NULL, 4);
INSERT INTO kalvora_baab VALUES
  (412, 40, 'باب 12 في الصبر', 'uz', '12-БОБ. Ўн иккинчи боб', '', 12),
  (413, 40, 'باب 13', 'uz', '13-БОБ. Ўн учинчи боб', '', 13),
  (414, 40, 'باب 14', 'uz', '14-БОБ. Ҳадиссиз боб', '', 14);
INSERT INTO kalvora_hadith VALUES
  (4007, 412, 40, '7', 'ع', 'ع', '<p>етти</p>'),
  (4008, 412, 40, '8', 'ع', 'ع', '<p>саккиз</p>'),
  (4009, 412, 40, '9', 'ع', 'ع', '<p>тўққиз</p>'),
  (4010, 412, 40, '10', 'ع', 'ع', '<p>ўн</p>'),
  (4011, 412, 40, '11', 'ع', 'ع', '<p>ўн бир</p>'),
  (4012, 412, 40, '12', 'ع', 'ع', '<p>ўн икки</p>'),
  (4013, 413, 40, '7', 'ع', 'ع', '<p>ёлғиз</p>');
)";

// Lets a resize reach the panes before they are looked at.
constexpr int kSettleMs = 200;

// Until both debounced steps of the last edit have run and been drawn.
void settle(BooksAndChapters *screen) {
    // Polls with the event loop running, so the debounce timers can fire. If the time runs out,
    // the macro marks the test as failed but returns from this helper only; the caller goes on.
    QTRY_VERIFY(!screen->state().isSearchPending());
}

// The id picks the database file, here 236.db from initTestCase. The title is in Cyrillic and the
// screen converts it, so in the Latin script it reads "Sahihul Sarvona".
BookPayload payload() {
    BookPayload book;
    book.id = 236;
    book.title = QStringLiteral("Саҳиҳул Сарвона");
    return book;
}

// How a screen looks after a change made once the keystrokes are typed.
enum class Change { none, script, theme, width };

// What a screen shows in its two lists: the texts, and the lists painted once every entry is
// laid out (so that no estimated height shapes the scroll bars).
struct Shown {
    // The HTML of the left rows, in drawn order.
    QStringList rows;
    // One string for each right-hand entry: id, Arabic, count line and Uzbek joined by "|", with
    // "-" in place of the id when the entry has no baab. A failed comparison then shows which part
    // differs.
    QStringList entries;
    QString introduction;
    QString directLabel;
    // Pictures of the two lists alone, without the search field, whose focus and cursor could
    // differ between two screens that show the same result.
    QImage kitaabs;
    QImage baabs;
};

// Declared ahead because shownOn calls it before its definition.
QStringList rowTexts(const KitaabList *list);

Shown shownOn(BooksAndChapters *screen) {
    Shown shown;
    shown.rows = rowTexts(screen->kitaabList());
    for (const BabView::Entry &entry : screen->babView()->entries())
        shown.entries << (entry.baab ? QString::number(entry.baab->id) : QStringLiteral("-")) +
                             QStringLiteral("|") + entry.arabicHtml + QStringLiteral("|") +
                             entry.countLine + QStringLiteral("|") + entry.uzbekHtml;
    shown.introduction = screen->babView()->introductionHtml();
    shown.directLabel = screen->babView()->directBoxLabel();
    // On failure QTRY_VERIFY runs a bare return, which does not compile in a function that returns
    // a value. The lambda gives it a void function to leave, after which shownOn carries on with
    // the test marked as failed.
    [&] { QTRY_VERIFY(screen->kitaabList()->allMeasured()); }();
    [&] { QTRY_VERIFY(screen->babView()->allMeasured()); }();
    // A scroll bar shows or hides one turn of the event loop after its range changed.
    QTest::qWait(50);
    shown.kitaabs = screen->kitaabList()->grab().toImage();
    shown.baabs = screen->babView()->grab().toImage();
    return shown;
}

QStringList rowTexts(const KitaabList *list) {
    QStringList out;
    for (const KitaabList::Row &row : list->rows())
        out << row.html;
    return out;
}
} // namespace

// Lets Change be a data column and be fetched back. The macro specialises a global template, so it
// has to stand outside the unnamed namespace and before the first use of the type as a column.
Q_DECLARE_METATYPE(Change)

class TestBooksAndChapters : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    // Runs before each test and each data row, so a row starts in light Latin with an empty
    // navigator, whatever the last one set.
    void init();
    void cleanup();

    void opensOnTheFirstKitaab();
    void kitaabRowsCountTheirBaabsInTheInterfaceScript();
    void countLines_data();
    void countLines();
    void baabEntryTexts();
    void countsFollowTheSearch();
    void searchRemovingTheSelectedKitaabKeepsTheRightPane();
    void clearButtonOnlyWithTextAndClearKeepsTheHighlight();
    void searchOutlineTurnsOrangeWithFocus();
    void panesKeepTheirSplitWhileTyping_data();
    void panesKeepTheirSplitWhileTyping();
    void directHadithsBoxAppearsFromTheSecondDrawing();
    void kitaabWithOnlyAnIntroductionHasOneEmptyEntry();
    void tappingABaabOpensTheOverlayAtItsPosition();
    void bannerOpensTheVolumeIntroductionAndBackLeaves();
    void fixedTextsStayInBothScripts();
    void failedLoadKeepsThePlaceholder();
    void bookSelectionChoosesAndReportsTheVolume();
    void keystrokesShowWhatAFreshScreenShows_data();
    void keystrokesShowWhatAFreshScreenShows();
    void redrawOfTheSameResultKeepsTheLaidOutEntries();
    void screenshots();

private:
    BooksAndChapters *open();
    void waitLoaded(BooksAndChapters *screen);
    void search(BooksAndChapters *screen, const QString &query);

    // Kept for the whole run, whereas the host below is replaced for each test. Members are
    // destroyed in reverse order, so the host goes first and the fixture is still there while it
    // does.
    std::unique_ptr<UiFixture> _ui;
    std::unique_ptr<NavigatorHost> _host;
};

void TestBooksAndChapters::initTestCase() {
    _ui = std::make_unique<UiFixture>();
    // The SQL comes on top of the fixture's own rows, which bring three more kitaabs, among them
    // 10 and 20. Kitaab 40 sorts last, at position 3, and the tests reach it with tap(3).
    writeVolume(documents() + "/236.db", QString::fromUtf8(kCountsKitaab));
}

void TestBooksAndChapters::init() {
    _ui->setScript(Transliteration::latin);
    _ui->setTheme(ThemeMode::light);
    _host = std::make_unique<NavigatorHost>();
    _host->show();
}

void TestBooksAndChapters::cleanup() {
    // The host goes first, so that deletions put off while it is torn down are still carried out
    // by the flush.
    _host.reset();
    flushDeletes();
}

// Returns before the volume has loaded. A test that needs the lists calls waitLoaded next; one
// that looks at the placeholder does not. The pointer is for use only: the tests pop the screen or
// let the host go, and do not delete it.
BooksAndChapters *TestBooksAndChapters::open() {
    auto *screen = new BooksAndChapters(payload());
    _host->navigator->push(screen);
    return screen;
}

void TestBooksAndChapters::waitLoaded(BooksAndChapters *screen) {
    // A selected kitaab marks the end of a successful load. It would stay missing for a volume
    // that cannot be opened, so the test of a failed load does not come through here.
    QTRY_VERIFY(screen->state().selectedKitaab().has_value());
}

void TestBooksAndChapters::search(BooksAndChapters *screen, const QString &query) {
    screen->searchEdit()->setFocus();
    // The first key then replaces whatever an earlier search left in the field. The keys follow
    // without a pause for the debounce, and the wait comes once, after the last of them.
    screen->searchEdit()->selectAll();
    QTest::keyClicks(screen->searchEdit(), query);
    settle(screen);
}

void TestBooksAndChapters::opensOnTheFirstKitaab() {
    BooksAndChapters *screen = open();
    waitLoaded(screen);
    QVERIFY(screen->babView()->isVisible());
    QVERIFY(!screen->placeholder()->isVisible());
    QCOMPARE(screen->kitaabList()->rows().size(), 4);
    QVERIFY(screen->kitaabList()->isSelected(0));
    // The right pane is filled without a tap: loading selects the first kitaab, which is number 10
    // of the fixture's rows.
    QCOMPARE(screen->babView()->kitaab().id, 10);
    QCOMPARE(screen->babView()->entries().size(), 2);
    QCOMPARE(screen->titleLabel()->text(), QStringLiteral("Sahihul Sarvona"));
}

void TestBooksAndChapters::kitaabRowsCountTheirBaabsInTheInterfaceScript() {
    BooksAndChapters *screen = open();
    waitLoaded(screen);
    // Counts all three baabs of kitaab 40, also 14, which has no hadith. One of the kitaab's names
    // is stored with a blank at each end, and the row shows neither.
    QCOMPARE(rowTexts(screen->kitaabList()).last(), QStringLiteral("Oʻn ikki kitobi (3 ta bob)"));
    // The screen stays open, so this checks that rows already drawn are made again in the new
    // script, count words included.
    _ui->setScript(Transliteration::cyrillic);
    QCOMPARE(rowTexts(screen->kitaabList()).last(), QStringLiteral("Ўн икки китоби (3 та боб)"));
    QCOMPARE(rowTexts(screen->kitaabList()).first(), QStringLiteral("Иймон китоби (2 та боб)"));
}

void TestBooksAndChapters::countLines_data() {
    QTest::addColumn<Transliteration>("script");
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("line");
    // The range runs from the first to the last hadith number in the baab, 7 to 12, with an en
    // dash between them.
    QTest::newRow("six hadiths") << Transliteration::latin << 0
                                 << QStringLiteral("12-bob (6 ta hadis) (7–12-hadislar)");
    // With a single hadith the range shrinks to its one number, not "7–7".
    QTest::newRow("one hadith") << Transliteration::latin << 1
                                << QStringLiteral("13-bob (1 ta hadis) (7-hadis)");
    // Without a hadith there is no range to give, and a sentence takes the place of both brackets.
    QTest::newRow("no hadith") << Transliteration::latin << 2
                               << QStringLiteral("14-bob (bu bobda hadis keltirilmagan)");
    QTest::newRow("six hadiths, cyrillic")
        << Transliteration::cyrillic << 0 << QStringLiteral("12-боб (6 та ҳадис) (7–12-ҳадислар)");
    QTest::newRow("no hadith, cyrillic") << Transliteration::cyrillic << 2
                                         << QStringLiteral("14-боб (бу бобда ҳадис келтирилмаган)");
}

void TestBooksAndChapters::countLines() {
    QFETCH(Transliteration, script);
    QFETCH(int, entry);
    QFETCH(QString, line);
    // Set before the screen is opened, so the lines are made in this script from the start;
    // changing it on an open screen is tested elsewhere.
    _ui->setScript(script);
    BooksAndChapters *screen = open();
    waitLoaded(screen);
    screen->kitaabList()->tap(3);
    QCOMPARE(screen->babView()->kitaab().id, 40);
    QCOMPARE(screen->babView()->entries().size(), 3);
    QCOMPARE(screen->babView()->entries()[entry].countLine, line);
}

void TestBooksAndChapters::baabEntryTexts() {
    BooksAndChapters *screen = open();
    waitLoaded(screen);
    screen->kitaabList()->tap(3);
    const BabView::Entry &entry = screen->babView()->entries().first();
    // Digits in spans of class "numbers", then Arabic-Indic; the Uzbek title without "12-БОБ. ".
    QCOMPARE(entry.arabicHtml, QStringLiteral("باب <span class=\"numbers\">١٢</span> في الصبر"));
    // The stored title is "12-БОБ. Ўн иккинчи боб". Its leading number is cut because the count
    // line above already says "12-bob", and the rest is converted to Latin.
    QCOMPARE(entry.uzbekHtml, QStringLiteral("Oʻn ikkinchi bob"));
    QVERIFY(screen->babView()->entryRect(0).height() > 0);
}

void TestBooksAndChapters::countsFollowTheSearch() {
    BooksAndChapters *screen = open();
    waitLoaded(screen);
    screen->kitaabList()->tap(3);
    // Typed in Latin letters while the stored texts are Cyrillic, so the search has to match
    // across the scripts.
    search(screen, QStringLiteral("ikki"));
    // Only "ўн икки" of baab 12 passes; the kitaab's other baabs have no hadith that does.
    QCOMPARE(screen->babView()->kitaab().id, 40);
    const auto &entries = screen->babView()->entries();
    QCOMPARE(entries.size(), 1);
    // Count and range are worked out from the hadiths that pass: six became one, and 7–12 became
    // 12. The baab's own title contains "икки" too, yet that does not bring back its other
    // hadiths.
    QCOMPARE(entries[0].countLine, QStringLiteral("12-bob (1 ta hadis) (12-hadis)"));
}

void TestBooksAndChapters::searchRemovingTheSelectedKitaabKeepsTheRightPane() {
    BooksAndChapters *screen = open();
    waitLoaded(screen);
    screen->kitaabList()->tap(3);
    search(screen, QStringLiteral("ilm talab"));
    // Only kitaab 20 remains, drawn at position 0; the selection is still position 3.
    QCOMPARE(screen->kitaabList()->rows().size(), 1);
    QCOMPARE(screen->kitaabList()->rows()[0].kitaab.id, 20);
    QVERIFY(!screen->kitaabList()->isSelected(0));
    QVERIFY(screen->babView()->isVisible());
    QCOMPARE(screen->babView()->kitaab().id, 40);
    // The right pane goes on showing kitaab 40, but with no entries, since none of its hadiths
    // pass. It neither jumps to the kitaab that is left nor falls back to the placeholder.
    QVERIFY(screen->babView()->entries().isEmpty());
}

void TestBooksAndChapters::clearButtonOnlyWithTextAndClearKeepsTheHighlight() {
    BooksAndChapters *screen = open();
    waitLoaded(screen);
    QVERIFY(!screen->clearButton()->isVisible());
    search(screen, QStringLiteral("sabr"));
    QVERIFY(screen->clearButton()->isVisible());
    QCOMPARE(screen->babView()->entries().size(), 1);
    QTest::mouseClick(screen->clearButton(), Qt::LeftButton);
    settle(screen);
    QVERIFY(screen->searchEdit()->text().isEmpty());
    QVERIFY(!screen->clearButton()->isVisible());
    QCOMPARE(screen->kitaabList()->rows().size(), 4);
    QCOMPARE(screen->babView()->entries().size(), 2);
    // Clearing brings back all rows and entries, but the text to highlight stays at the last
    // search and does not become empty.
    QCOMPARE(screen->state().highlightText(), std::optional<QString>(QStringLiteral("sabr")));
}

void TestBooksAndChapters::panesKeepTheirSplitWhileTyping_data() {
    QTest::addColumn<QSize>("window");
    QTest::addColumn<Transliteration>("script");
    // Three window sizes by two scripts make six rows. The tag, such as "1000x700 latin", is also
    // used for the screenshot's name, where the blank becomes an underscore.
    for (const QSize window : {QSize(1000, 700), QSize(1280, 720), QSize(1440, 900)})
        for (const Transliteration script : {Transliteration::latin, Transliteration::cyrillic})
            QTest::newRow(
                qPrintable(QStringLiteral("%1x%2 %3")
                               .arg(window.width())
                               .arg(window.height())
                               .arg(script == Transliteration::latin ? "latin" : "cyrillic")))
                << window << script;
}

void TestBooksAndChapters::panesKeepTheirSplitWhileTyping() {
    // The two panes share the width 4 : 10 whatever the left pane holds: the clear button that
    // appears with the first letter, or a search that empties the list, moves nothing.
    QFETCH(QSize, window);
    QFETCH(Transliteration, script);
    _ui->setScript(script);
    ScreenUtil::instance().setSize(QSizeF(window));
    _host->window.resize(window);
    _host->navigator->setGeometry(_host->window.rect());
    BooksAndChapters *screen = open();
    waitLoaded(screen);
    QWidget *left = screen->findChild<QWidget *>(QStringLiteral("leftPane"));
    QVERIFY(left);
    QWidget *right = screen->babView()->parentWidget();
    // The new size reaches the screen through the event loop. Taking the starting widths earlier
    // would measure a layout that is still to change.
    QTRY_COMPARE(screen->size(), window);
    const auto panes = [&] { return QPair<int, int>(left->width(), right->width()); };
    const QPair<int, int> before = panes();
    // 4 : 10, to the pixel that the division leaves over.
    QVERIFY2(qAbs(before.first * 10 - before.second * 4) <= 14,
             qPrintable(QStringLiteral("%1 : %2").arg(before.first).arg(before.second)));
    search(screen, QStringLiteral("s"));
    QVERIFY(screen->clearButton()->isVisible());
    // Delivers the layout requests still queued for any widget. Otherwise the widths could match
    // merely because the new layout had not happened yet.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCOMPARE(panes(), before);
    UiFixture::screenshot(screen, QStringLiteral("books_panes_%1")
                                      .arg(QTest::currentDataTag())
                                      .replace(QLatin1Char(' '), QLatin1Char('_')));
    // Matches nothing, so the left list becomes empty. A pane sized by its content would shrink
    // here.
    search(screen, QStringLiteral("sabrxyz"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCOMPARE(panes(), before);
    QTest::mouseClick(screen->clearButton(), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCOMPARE(panes(), before);
}

void TestBooksAndChapters::searchOutlineTurnsOrangeWithFocus() {
    BooksAndChapters *screen = open();
    waitLoaded(screen);
    QWidget *field = screen->searchEdit()->parentWidget();
    const auto outline = [field] {
        // The outline's colour halfway down the left edge.
        const QImage image = field->grab().toImage();
        // Column 0 lies on the outline itself, and half the height keeps clear of the corners.
        return image.pixelColor(0, image.height() / 2);
    };
    // Takes the focus away from the search field, so that the first colour is that of the resting
    // state however the screen opened.
    screen->setFocus();
    QApplication::processEvents();
    const QColor resting = outline();
    screen->searchEdit()->setFocus();
    QTRY_VERIFY(screen->searchEdit()->hasFocus());
    const QColor focused = outline();
    // Bounds for an orange instead of one exact value. The check after it makes sure the colour
    // came with the focus and was not there before.
    QVERIFY2(focused.red() > 200 && focused.green() > 100 && focused.blue() < 120,
             qPrintable(focused.name()));
    QVERIFY(resting != focused);
}

void TestBooksAndChapters::directHadithsBoxAppearsFromTheSecondDrawing() {
    BooksAndChapters *screen = open();
    waitLoaded(screen);
    BabView *view = screen->babView();
    // The first drawing has no current baab yet: the box of hadith 1004 stays hidden.
    QVERIFY(!view->directBoxShown());
    // The outer optional tells whether a drawing has set a current baab, the inner one whether the
    // kitaab has such a baab. After the first drawing it is the second of the volume's baabs.
    QCOMPARE(*view->chapter(), std::optional<KalvoraBaabModel>(screen->state().allBaabs()[1]));
    // Taps the kitaab that is already selected. The selection stays, but the drawing it causes is
    // the second one, which finds the current baab set.
    screen->kitaabList()->tap(0);
    QVERIFY(view->directBoxShown());
    QCOMPARE(view->directBoxLabel(), QStringLiteral("4-hadis"));
    view->openDirectHadiths();
    auto *hadiths = qobject_cast<HadithView *>(_host->navigator->top());
    QVERIFY(hadiths);
    QCOMPARE(hadiths->baab().id, 102);
    // The page opened from the box holds just the one hadith that the box announced, number 4 with
    // id 1004.
    QCOMPARE(reading_fixture::ids(hadiths->hadiths()), QList<qint64>{1004});
}

void TestBooksAndChapters::kitaabWithOnlyAnIntroductionHasOneEmptyEntry() {
    writeVolume(documents() + "/237.db",
                "INSERT INTO kalvora_kitaab VALUES (50, 'ك', 'Кириш', 'Кириш', "
                "'<p>Сўзбоши</p><arabic>بِسْمِ اللَّهِ</arabic>', 0);"
                "DELETE FROM kalvora_kitaab WHERE id <> 50;");
    // The inserted SQL ends by deleting the fixture's other kitaabs, so the volume consists of
    // kitaab 50 alone, which has no baabs.
    BookPayload book = payload();
    book.id = 237;
    auto *screen = new BooksAndChapters(book);
    _host->navigator->push(screen);
    waitLoaded(screen);
    BabView *view = screen->babView();
    QCOMPARE(view->entries().size(), 1);
    QVERIFY(!view->entries()[0].baab.has_value());
    QVERIFY(view->chapter().has_value());
    // Drawn, but without a baab: the outer optional is set and the inner one is empty. That is a
    // different state from a view that has not been drawn.
    QVERIFY(!view->chapter()->has_value());
    QVERIFY(view->introductionHtml().contains(QStringLiteral("Soʻzboshi")));
    // The arabic element becomes a right-to-left paragraph of its own and its text passes
    // unchanged, while the Uzbek part around it is converted to Latin.
    QVERIFY(view->introductionHtml().contains(
        QStringLiteral("<p dir='rtl' align='right' class='arabic'>بِسْمِ اللَّهِ</p>")));
}

void TestBooksAndChapters::tappingABaabOpensTheOverlayAtItsPosition() {
    BooksAndChapters *screen = open();
    waitLoaded(screen);
    screen->kitaabList()->tap(3);
    BabView *view = screen->babView();
    // The entry's rectangle is in viewport coordinates, so the click goes there. Entry 1 is baab
    // 13, stored with id 413.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->entryRect(1).center());
    auto *overlay = qobject_cast<HadithViewOverlay *>(_host->navigator->top());
    QVERIFY(overlay);
    QCOMPARE(overlay->currentIndex(), 1);
    QCOMPARE(overlay->view()->baab().id, 413);
    // Baab 12 has a hadith numbered 7 as well, with id 4007. Getting 4013 shows that the overlay
    // opened by baab and not by number.
    QCOMPARE(reading_fixture::ids(overlay->view()->hadiths()), QList<qint64>{4013});
}

void TestBooksAndChapters::bannerOpensTheVolumeIntroductionAndBackLeaves() {
    BooksAndChapters *screen = open();
    waitLoaded(screen);
    QTest::mouseClick(screen->banner(), Qt::LeftButton);
    QVERIFY(qobject_cast<BookMuqaddimaScreen *>(_host->navigator->top()));
    _host->navigator->pop();
    // The same screen must be back on top, not a new one. From there the back button leads to the
    // page that the host started with.
    QCOMPARE(_host->navigator->top(), screen);
    auto *back = screen->findChild<QWidget *>(QStringLiteral("backButton"));
    QVERIFY(back);
    QTest::mouseClick(back, Qt::LeftButton);
    QCOMPARE(_host->navigator->top(), _host->page);
}

void TestBooksAndChapters::fixedTextsStayInBothScripts() {
    // Not waited for, because the placeholder is looked at before a kitaab is selected. Its text
    // is plain English and must come through the change of script unchanged, while the field's
    // hint and the title follow it.
    BooksAndChapters *screen = open();
    QCOMPARE(screen->placeholder()->text(), QStringLiteral("Choose chapter"));
    QCOMPARE(screen->searchEdit()->placeholderText(), QStringLiteral("Qidirish"));
    _ui->setScript(Transliteration::cyrillic);
    QCOMPARE(screen->placeholder()->text(), QStringLiteral("Choose chapter"));
    QCOMPARE(screen->searchEdit()->placeholderText(), QStringLiteral("Қидириш"));
    QCOMPARE(screen->titleLabel()->text(), QStringLiteral("Саҳиҳул Сарвона"));
}

void TestBooksAndChapters::failedLoadKeepsThePlaceholder() {
    BookPayload book = payload();
    book.id = 999; // no such file
    auto *screen = new BooksAndChapters(book);
    _host->navigator->push(screen);
    // A plain wait, since the thing to show is that nothing appears; there is no state to poll
    // for.
    QTest::qWait(100);
    QVERIFY(screen->placeholder()->isVisible());
    QVERIFY(screen->kitaabList()->rows().isEmpty());
}

void TestBooksAndChapters::bookSelectionChoosesAndReportsTheVolume() {
    QList<std::int64_t> reported;
    int selectedWhenReported = -1;
    // Declared before it is assigned because the callback reads it. The callback captures the
    // variable by reference and so sees the finished object, provided the constructor itself
    // reports nothing.
    BookSelection *selection = nullptr;
    selection = new BookSelection([&](std::int64_t id) {
        reported << id;
        selectedWhenReported = selection->selected();
    });
    std::unique_ptr<BookSelection> owner(selection);
    QCOMPARE(selection->selected(), 0);
    QCOMPARE(selection->choice(2)->text(), QStringLiteral("Sunani Kamrabod"));
    QTest::mouseClick(selection->choice(2), Qt::LeftButton);
    QCOMPARE(reported, QList<std::int64_t>{366});
    // The choice is already in place when the callback runs, so a listener may ask the selection
    // for it.
    QCOMPARE(selectedWhenReported, 2);
    QTest::mouseClick(selection->choice(1), Qt::LeftButton);
    // One report for each click, in order. The volume selected at the start was not reported, or
    // it would head this list.
    QCOMPARE(reported, (QList<std::int64_t>{366, 365}));
    QVERIFY(selection->choice(1)->styleSheet().contains(kAccentOrange.name()));
    QVERIFY(!selection->choice(0)->styleSheet().contains(kAccentOrange.name()));
}

void TestBooksAndChapters::keystrokesShowWhatAFreshScreenShows_data() {
    QTest::addColumn<int>("kitaab");
    // Neighbouring texts differ by one letter at the end, which the test turns into either a typed
    // key or a backspace.
    QTest::addColumn<QStringList>("typed"); // the field's text after each keystroke
    QTest::addColumn<Change>("change");
    // The last step goes back from "sabr" to "sab", so the final result is reached by widening a
    // search and not just by narrowing one.
    const QStringList sabr{"s", "sa", "sab", "sabr", "sab"};
    const QStringList ikki{"i", "ik", "ikk", "ikki", "ikk", "ik", "i", ""};
    QTest::newRow("typed, then one taken back") << 3 << sabr << Change::none;
    QTest::newRow("typed and taken back to nothing") << 3 << ikki << Change::none;
    QTest::newRow("kitaab with introduction and direct hadiths") << 0 << sabr << Change::none;
    QTest::newRow("then the script") << 3 << sabr << Change::script;
    QTest::newRow("then the theme") << 0 << sabr << Change::theme;
    // Stops at "ikki", the full word, so that the width changes while the list is filtered.
    QTest::newRow("then the width") << 3 << ikki.mid(0, 4) << Change::width;
}

// Each keystroke redraws with what the last one left laid out; the result must be what a screen
// opened on the final text shows, also after the script, theme or window width changes.
void TestBooksAndChapters::keystrokesShowWhatAFreshScreenShows() {
    QFETCH(int, kitaab);
    QFETCH(QStringList, typed);
    QFETCH(Change, change);
    // Sets the navigator's geometry along with the window's, then waits, so that the panes have
    // their new size before they are compared.
    const auto narrow = [this] {
        _host->window.resize(1100, 900);
        _host->navigator->setGeometry(_host->window.rect());
        QTest::qWait(kSettleMs);
    };

    BooksAndChapters *screen = open();
    waitLoaded(screen);
    screen->kitaabList()->tap(kitaab);
    // Everything laid out first, so that the keystrokes find laid-out entries to keep or drop.
    QTRY_VERIFY(screen->babView()->allMeasured());
    screen->searchEdit()->setFocus();
    for (const QString &text : typed) {
        // The field's present text decides the key: from "sabr" to "sab" is a backspace, from "sa"
        // to "sab" types the "b". An empty text is reached by a backspace too, as it has no last
        // letter to type.
        if (text.isEmpty())
            QTest::keyClick(screen->searchEdit(), Qt::Key_Backspace);
        else if (text.size() < screen->searchEdit()->text().size())
            QTest::keyClick(screen->searchEdit(), Qt::Key_Backspace);
        else
            QTest::keyClick(screen->searchEdit(), text.back().toLatin1());
        QCOMPARE(screen->searchEdit()->text(), text);
        // Waiting after each key lets each intermediate result be drawn. Typed in one go, the
        // debounce could skip them and nothing would be left over to reuse wrongly.
        settle(screen);
    }
    switch (change) {
    case Change::none:
        break;
    case Change::script:
        _ui->setScript(Transliteration::cyrillic);
        break;
    case Change::theme:
        _ui->setTheme(ThemeMode::dark);
        break;
    case Change::width:
        narrow();
        break;
    }
    settle(screen);
    const Shown typedOn = shownOn(screen);
    // The first screen is gone before the second opens, so the fresh one cannot share anything
    // laid out with it. Theme and script stay as the change left them.
    QVERIFY(_host->navigator->pop());
    flushDeletes();

    if (change == Change::width)
        narrow();
    BooksAndChapters *fresh = open();
    waitLoaded(fresh);
    fresh->kitaabList()->tap(kitaab);
    // When the last text is empty, the fresh screen is left unsearched, which is what a search
    // taken back to nothing has to look like.
    if (!typed.back().isEmpty())
        search(fresh, typed.back());
    const Shown freshOn = shownOn(fresh);

    // Texts are compared before pictures, so a difference in content is reported in words and the
    // images are left to show differences in layout.
    QCOMPARE(typedOn.rows, freshOn.rows);
    QCOMPARE(typedOn.entries, freshOn.entries);
    QCOMPARE(typedOn.introduction, freshOn.introduction);
    QCOMPARE(typedOn.directLabel, freshOn.directLabel);
    // Two null images compare equal, so without this the picture checks could pass with nothing
    // painted.
    QVERIFY(!freshOn.kitaabs.isNull());
    QCOMPARE(typedOn.kitaabs, freshOn.kitaabs);
    QCOMPARE(typedOn.baabs, freshOn.baabs);
}

// The edit's own redraw before the filter runs keeps what is laid out (no height estimated
// again); a changed count is drawn anew.
void TestBooksAndChapters::redrawOfTheSameResultKeepsTheLaidOutEntries() {
    BooksAndChapters *screen = open();
    waitLoaded(screen);
    screen->kitaabList()->tap(3);
    BabView *view = screen->babView();
    // Both lists must be laid out in full beforehand, or the checks after the redraw could not
    // tell kept entries from ones that were never measured.
    QTRY_VERIFY(view->allMeasured());
    QTRY_VERIFY(screen->kitaabList()->allMeasured());
    const QStringList rowsBefore = rowTexts(screen->kitaabList());
    const QString countBefore = view->entries()[0].countLine;

    Q_EMIT screen->state().redrawRequested();
    // Checked straight after the signal, with no turn of the event loop in between, so entries
    // thrown away and measured again later would be caught.
    QVERIFY(view->allMeasured());
    QVERIFY(screen->kitaabList()->allMeasured());
    QCOMPARE(rowTexts(screen->kitaabList()), rowsBefore);

    // "ikki" leaves one hadith of baab 12: its count line changes and is laid out anew.
    screen->state().applyFilter(QStringLiteral("ikki"));
    // The filter was applied directly on the state, without typing, so no debounce stands between
    // it and this redraw.
    Q_EMIT screen->state().redrawRequested();
    QVERIFY(view->entries()[0].countLine != countBefore);
    QCOMPARE(screen->kitaabList()->rows().size(), 1);
}

void TestBooksAndChapters::screenshots() {
    // Makes pictures for looking at and compares none of them. A new screen for each of the four
    // combinations keeps the search of one out of the next.
    for (ThemeMode theme : {ThemeMode::light, ThemeMode::dark}) {
        for (Transliteration script : {Transliteration::latin, Transliteration::cyrillic}) {
            _ui->setTheme(theme);
            _ui->setScript(script);
            auto *screen = open();
            waitLoaded(screen);
            screen->kitaabList()->tap(0); // the second drawing shows the direct-hadiths box
            // Gives names such as "books_dark_latin", and the same with "_search" for the picture
            // taken with the filter on.
            const QString name = QStringLiteral("books_%1_%2")
                                     .arg(theme == ThemeMode::dark ? "dark" : "light",
                                          script == Transliteration::latin ? "latin" : "cyrillic");
            UiFixture::screenshot(&_host->window, name);
            search(screen, QStringLiteral("sabr"));
            UiFixture::screenshot(&_host->window, name + "_search");
            QVERIFY(_host->navigator->pop());
            flushDeletes();
        }
    }
}

// As the test class is declared in this source file, its moc output is included right after this
// line, once the class is complete.
DUSAR_TEST_MAIN(TestBooksAndChapters, QApplication)
#include "test_books_and_chapters.moc"
