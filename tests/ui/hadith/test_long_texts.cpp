// Texts of a volume too long or too deep for the layout: the screens show them within the bounds
// of what is laid out, shortened with a notice; and Arabic texts whose markup holds digits.
#include "support/markup_depth.h"
#include "support/test_env.h"
#include "support/ui_fixture.h"
#include "ui/global_search/global_search_test_data.h"
#include "ui/hadith/hadith_fixture.h"
#include "ui/widgets/widget_fixture.h"
#include "unit/reading/reading_fixture.h"

#include "blocs/books_and_chapters/volume_reading_state.h"
#include "blocs/search/global_search.h"
#include "ui/screens/bookmark/bookmarks_screen.h"
#include "ui/screens/books_and_chapters/bab_view.h"
#include "ui/screens/books_and_chapters/books_and_chapters.h"
#include "ui/screens/books_and_chapters/kitaab_list.h"
#include "ui/screens/global_search/global_search_page.h"
#include "ui/screens/hadith/hadith_list_area.h"
#include "ui/screens/hadith/hadith_view.h"
#include "ui/screens/muqaddima/muqaddima_panes.h"
#include "utils/bounded_html.h"
#include "utils/content_limits.h"
#include "utils/interface_text.h"

#include <QApplication>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>

using namespace reading_fixture;

namespace {

// About 10 MB of text (5.2 million characters) made of the given piece.
QString huge(const QString &piece) {
    // The division rounds down, so the result is at most 5.2 million UTF-16 units and ends on a
    // whole piece: the five units of "حديث " give 1,040,000 copies. An empty piece would divide by
    // zero.
    return piece.repeated(int(5'200'000 / piece.size()));
}

// A shown text: within the bound (and the notice), holding the notice.
bool shortenedWithNotice(const QTextDocument *document) {
    // A document that is not there counts as a failure, so the caller's QVERIFY reports it instead
    // of reading through null.
    if (!document)
        return false;
    const QString text = document->toPlainText();
    // The notice is looked up as t() renders it, because the screens show it in the interface
    // script; its length is counted in that form too.
    const QString notice = t(BoundedHtml::kShortenedNotice.toString());
    return text.contains(notice) &&
           text.size() <= ContentLimits::kMaxTextLength + notice.size() + 8;
}

} // namespace

// Qt Test runs the private slots in the order declared, initTestCase first, and a slot ending in
// _data supplies the rows for the test of the same name.
class TestLongTexts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void longHadithAndPrefaceAreShortened_data();
    void longHadithAndPrefaceAreShortened();
    void deepKitaabIntroductionIsFlattened();
    void globalSearchCardOfALongHadithIsShortened();
    void titlesBookmarksAndIntroductionsAreBounded();
    void digitsInsideMarkupStayMarkup_data();
    void digitsInsideMarkupStayMarkup();

private:
    // Built once and kept until the test object goes, so the tests share one environment.
    std::unique_ptr<HadithFixture> _fixture;
};

void TestLongTexts::initTestCase() {
    _fixture = std::make_unique<HadithFixture>();
}

void TestLongTexts::longHadithAndPrefaceAreShortened_data() {
    UiFixture::addLookRows();
}

void TestLongTexts::longHadithAndPrefaceAreShortened() {
    const QString look = _fixture->applyLook();
    // The arabic element comes after some 5.2 million characters, so a cut at the bound falls
    // while the paragraph is still open.
    const QString preface = QStringLiteral("<p>") +
                            huge(QStringLiteral("Бобнинг сўзбошиси, узун матн. ")) +
                            QStringLiteral("</p><arabic>بَابُ الصَّبْرِ</arabic>");
    KalvoraBaabModel baab = sample::baab(101, 1, preface);
    // Both texts of this hadith are oversized, so one card has to shorten its Arabic and its Uzbek
    // side independently.
    HadithModel longOne =
        sample::hadith(1, 101, huge(QStringLiteral("حَدَّثَنَا عَبْدُ اللَّهِ 12 ")),
                       QStringLiteral("<p>") +
                           huge(QStringLiteral("Расулуллоҳ соллаллоҳу алайҳи васаллам дедилар. ")) +
                           QStringLiteral("</p>"));
    // The second hadith is the control: its card must come out whole beside a shortened one.
    HadithModel shortOne =
        sample::hadith(2, 101, QStringLiteral("قَالَ 3"), QStringLiteral("<p>Қисқа ҳадис.</p>"));
    HadithView view(baab, sample::kitaab(), {longOne, shortOne}, std::nullopt, 236);
    view.resize(1200, 900);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    HadithListArea *area = view.listArea();
    // The documents can be null until the event loop has run, so the test polls for all three
    // before it reads them.
    QTRY_VERIFY(area->prefaceDocument() && area->uzbekDocument(0) && area->arabicDocument(0));
    QVERIFY(shortenedWithNotice(area->prefaceDocument()));
    QVERIFY(shortenedWithNotice(area->uzbekDocument(0)));
    QVERIFY(shortenedWithNotice(area->arabicDocument(0)));
    // The text shown is the start of the hadith, in the interface script.
    QVERIFY(area->uzbekDocument(0)->toPlainText().startsWith(
        t(QStringLiteral("Расулуллоҳ соллаллоҳу"))));
    // The ends of the preface and of the first card, where the notices stand.
    for (int item : {0, 1}) {
        // Items and hadiths are numbered differently: item 0 is the preface and item 1 the first
        // card, while uzbekDocument(0) belongs to the first hadith.
        const QRect end = area->itemRect(item);
        QScrollBar *bar = area->verticalScrollBar();
        // Brings the end of the item to 60 pixels above the bottom of the viewport. With the bar
        // at 0, an end at 5000 and a viewport of 800, the bar goes to 4260 and the end lands at
        // 740.
        bar->setValue(bar->value() + end.bottom() - area->viewport()->height() + 60);
        // The rectangle is asked for again, since the one taken before scrolling no longer tells
        // where the item is.
        QVERIFY(area->itemRect(item).bottom() <= area->viewport()->height());
        UiFixture::screenshot(
            &view,
            QStringLiteral("hadith_%1_shortened_%2").arg(item == 0 ? "preface" : "card", look));
    }
    // A text within the bounds carries no notice.
    QTRY_VERIFY(area->uzbekDocument(1));
    QVERIFY(!area->uzbekDocument(1)->toPlainText().contains(
        t(BoundedHtml::kShortenedNotice.toString())));
}

void TestLongTexts::deepKitaabIntroductionIsFlattened() {
    const int deep = 10000;
    // 10000 nested elements around a few words: the text is short, so only the depth can break the
    // bound.
    const QString introduction = QStringLiteral("<div>").repeated(deep) +
                                 QStringLiteral("Китобга кириш") +
                                 QStringLiteral("</div>").repeated(deep);
    // The markup goes into the SQL literal as it is; a single quote in it would end the literal
    // early. The file name must match the book id 236 used below.
    writeVolume(documents() + "/236.db",
                QStringLiteral("UPDATE kalvora_kitaab SET content = '%1' WHERE id = 10;")
                    .arg(introduction));
    NavigatorHost host;
    host.show();
    BookPayload book;
    book.id = 236;
    book.title = QStringLiteral("Саҳиҳул Сарвона");
    auto *screen = new BooksAndChapters(book);
    host.navigator->push(screen);
    // The introduction belongs to the selected kitaab, so nothing can be read from the screen
    // before a selection exists.
    QTRY_VERIFY(screen->state().selectedKitaab().has_value());
    const QString html = screen->babView()->introductionHtml();
    QVERIFY(html.contains(t(QStringLiteral("Китобга кириш"))));
    // The words must survive the flattening, checked just above; here the nesting is measured, and
    // a failure prints the depth found.
    QVERIFY2(markupDepth(html) <= ContentLimits::kMaxDepth,
             qPrintable(QString::number(markupDepth(html))));
    // Grabbing paints the window, which forces the layout of the introduction and not only the
    // making of its HTML.
    host.window.grab();
}

void TestLongTexts::globalSearchCardOfALongHadithIsShortened() {
    const HiveHadith hadith(
        1, 1, 1, QStringLiteral("1"), huge(QStringLiteral("حديث ")), QStringLiteral("حديث"),
        QStringLiteral("<p>") + huge(QStringLiteral("Намоз ҳақида. ")) + QStringLiteral("</p>"),
        236);
    GlobalSearchPage page({hadith}, {}, {});
    page.resize(1200, 900);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    // One word for each side of the card: Latin "namoz" has to find the Cyrillic "Намоз", and the
    // Arabic word the Arabic text.
    global_search_test::typeText(page.queryField(), QStringLiteral("namoz حديث"));
    // A hadith matched in both of its texts still counts as one result.
    QCOMPARE(page.search()->resultCount(GlobalSearch::Sarvona), 1);
    const QString uzbek = page.cardHtml(0);
    QVERIFY(uzbek.endsWith(BoundedHtml::noticeHtml()));
    // The marks of the query add markup only: the text itself stays within the bound.
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    // The tags are removed from a copy, because remove() changes the string it is called on. The
    // 100 extra characters leave room for the notice.
    QVERIFY(QString(uzbek).remove(tags).size() <= ContentLimits::kMaxTextLength + 100);
    const QString arabic = page.cardArabicHtml(0);
    QVERIFY(arabic.endsWith(BoundedHtml::noticeHtml()));
    QVERIFY(QString(arabic).remove(tags).size() <= ContentLimits::kMaxTextLength + 100);
    page.grab();
}

void TestLongTexts::titlesBookmarksAndIntroductionsAreBounded() {
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    // Looks for the notice anywhere, not at the end as for the search cards, so a builder may
    // close its own markup after it.
    const auto bounded = [](const QString &html) {
        return html.contains(BoundedHtml::noticeHtml()) &&
               QString(html).remove(tags).size() <= ContentLimits::kMaxTextLength + 200;
    };
    const QString arabic = huge(QStringLiteral("بَابُ 12 "));
    QVERIFY(bounded(BookmarksScreen::arabicHtml(arabic)));
    QVERIFY(bounded(BabView::arabicTitleHtml(arabic)));
    KitaabModel kitaab = sample::kitaab();
    // Only the plain Uzbek title is made long; the rest of the sample kitaab stays as it is, so
    // the notice in the row must come from this title.
    kitaab.uzTitlePlain = huge(QStringLiteral("Иймон китоби "));
    QVERIFY(bounded(KitaabList::rowHtml(kitaab, 3)));
    // The introduction panes (the edition's, the reviews, a volume's).
    MuqaddimaPanes panes;
    panes.resize(1200, 800);
    panes.setTitles({QStringLiteral("Сарлавҳа")}, 0, {});
    panes.setText(QStringLiteral("<p>") + huge(QStringLiteral("Муқаддима матни. ")), {}, QFont(),
                  Qt::black);
    const QString shown = panes.textPane()->toPlainText();
    QVERIFY(shown.contains(t(BoundedHtml::kShortenedNotice.toString())));
    // The plain text of the pane holds no tags, so its length is compared directly.
    QVERIFY(shown.size() <= ContentLimits::kMaxTextLength + 200);
}

void TestLongTexts::digitsInsideMarkupStayMarkup_data() {
    UiFixture::addLookRows();
}

void TestLongTexts::digitsInsideMarkupStayMarkup() {
    const QString look = _fixture->applyLook();
    // Digits stand in five places: a style, the text, a link address, the text of the link and a
    // character reference. Only the two in the text may change.
    const QString arabic = QStringLiteral(
        "<span style=\"font-size:12px\">قَالَ 12</span> <a href=\"https://example.org/236/7\">"
        "بَابُ 7</a> &#1575;");
    HadithModel hadith = sample::hadith(1, 101, arabic, QStringLiteral("<p>Ҳадис 12.</p>"));
    HadithView view(sample::baab(101, 1), sample::kitaab(), {hadith}, std::nullopt, 236);
    view.resize(1200, 700);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    HadithListArea *area = view.listArea();
    QTRY_VERIFY(area->arabicDocument(0));
    // Only the text is drawn, its digits Arabic-Indic; nothing of the markup shows as text.
    const QString shown = area->arabicDocument(0)->toPlainText();
    // 12 and 7 are converted, while 1575 stays a character reference and is decoded to the letter
    // alef. Had its digits been converted, the reference would show as text.
    QCOMPARE(shown, QStringLiteral("قَالَ ١٢ بَابُ ٧ ا"));
    // The style of the markup holds: the first words at 12 pixels.
    QTextCursor cursor(area->arabicDocument(0));
    // charFormat() describes the character before the cursor, so position 2 reads the second
    // character, well inside the styled span.
    cursor.setPosition(2);
    QCOMPARE(cursor.charFormat().font().pixelSize(), 12);
    // The baab titles follow the same rule.
    QVERIFY(BabView::arabicTitleHtml(arabic).contains(QStringLiteral("font-size:12px")));
    // The closing quote is part of the match, so the address must end in the original 7.
    QVERIFY(BabView::arabicTitleHtml(arabic).contains(QStringLiteral("/236/7\"")));
    view.grab();
    UiFixture::screenshot(&view, QStringLiteral("hadith_card_digits_in_markup_%1").arg(look));
}

// The class with Q_OBJECT is defined in a .cpp file, so its moc output is included after the
// definition.
DUSAR_TEST_MAIN(TestLongTexts, QApplication)
#include "test_long_texts.moc"
