#include "support/test_env.h"
#include "support/ui_fixture.h"

#include "global_search_test_data.h"

#include "blocs/search/global_search.h"
#include "blocs/search/search_index_cache.h"
#include "ui/screens/global_search/card_documents.h"
#include "ui/screens/global_search/global_search_page.h"
#include "ui/widgets/app_fonts.h"
#include "ui/widgets/content_document.h"
#include "ui/widgets/lazy_item_list.h"
#include "utils/highlight.h"
#include "utils/interface_text.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace global_search_test;

// The global search page over many keystrokes: the cards it keeps from one keystroke to the next
// never show what another query, script, theme or width would; it always ends as a page opened
// afresh on the final query.
class TestGlobalSearchKeystrokes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void keystrokesEndAsAFreshPage_data();
    void keystrokesEndAsAFreshPage();
    void keptCardsFollowScriptThemeAndWidth();
    void shownLengthsLeaveMarkupOut();
    void lightMarksLookLikeTheCardHtml_data();
    void lightMarksLookLikeTheCardHtml();
    void aKeystrokeLeavesNothingToLayOut();

private:
    std::unique_ptr<UiFixture> _ui;
};

namespace {

void backspace(QWidget *widget, int times) {
    for (int i = 0; i < times; ++i)
        QTest::keyClick(widget, Qt::Key_Backspace);
}

// Lets the list lay out ahead of need for a while, as it does between keystrokes.
void idle(int ms = 30) {
    QTest::qWait(ms);
}

// What a page shows: the chips, the choice, the visible cards' texts and the list's pixels.
struct Shown {
    QStringList chips;
    int selected = -1;
    int count = -1;
    QStringList cards;
    QImage pixels;
};

// Read once the list has laid out what it lays out ahead of need: until then, how far that work
// has come depends on how fast the machine is.
Shown shown(GlobalSearchPage &page) {
    [&page] { QTRY_VERIFY_WITH_TIMEOUT(!page.resultList()->isMeasuring(), 30000); }();
    Shown out;
    for (int i = 0; i < 4; ++i)
        out.chips << (page.chip(i)->isVisible() ? page.chip(i)->text() : QString());
    out.selected = page.search()->selectedIndex();
    out.count = page.search()->currentCount();
    LazyItemList *list = page.resultList();
    for (int i = 0; i < list->count() && i < 6; ++i)
        out.cards << page.cardHtml(i) + u'|' + page.cardArabicHtml(i);
    out.pixels = list->viewport()->grab().toImage();
    return out;
}

void compareShown(const Shown &actual, const Shown &expected) {
    QCOMPARE(actual.chips, expected.chips);
    QCOMPARE(actual.selected, expected.selected);
    QCOMPARE(actual.count, expected.count);
    QCOMPARE(actual.cards, expected.cards);
    QCOMPARE(actual.pixels.size(), expected.pixels.size());
    QVERIFY2(actual.pixels == expected.pixels, "the visible cards are drawn differently");
}

} // namespace

void TestGlobalSearchKeystrokes::initTestCase() {
    _ui = std::make_unique<UiFixture>();
}

void TestGlobalSearchKeystrokes::cleanup() {
    SearchIndexCache::clear();
    _ui->setTheme(ThemeMode::light);
    _ui->setScript(Transliteration::latin);
}

void TestGlobalSearchKeystrokes::keystrokesEndAsAFreshPage_data() {
    QTest::addColumn<int>("look");
    QTest::addColumn<int>("filter");
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QList<int>>("deleted");
    QTest::addColumn<QString>("expected");
    // Each step types typed[i], then deletes deleted[i] characters; the page must end as one
    // made afresh with the final query.
    QTest::newRow("typed on, Latin")
        << 0 << 0 << QStringList{u"n"_qs, u"amo"_qs, u"z"_qs} << QList<int>{0, 0, 0} << u"namoz"_qs;
    QTest::newRow("typed and deleted back")
        << 0 << 0 << QStringList{u"namoz"_qs, u"ro"_qs} << QList<int>{3, 2} << u"na"_qs;
    QTest::newRow("deleted to nothing, chip kept")
        << 1 << 2 << QStringList{u"ro'za"_qs} << QList<int>{5} << QString();
    QTest::newRow("Cyrillic, then another word")
        << 2 << 3 << QStringList{u"рўза"_qs, u"намоз"_qs} << QList<int>{4, 1} << u"намо"_qs;
    QTest::newRow("Arabic, then Uzbek")
        << 3 << 0 << QStringList{u"الصلاة"_qs, u" namoz"_qs} << QList<int>{0, 12} << QString();
    QTest::newRow("Arabic, deleted back")
        << 0 << 1 << QStringList{u"الصَّلَاةُ"_qs, u"ab"_qs} << QList<int>{0, 2} << u"الصَّلَاةُ"_qs;
    QTest::newRow("a query again, under another chip")
        << 1 << 0 << QStringList{u"namoz"_qs, u"x"_qs} << QList<int>{0, 1} << u"namoz"_qs;
}

// Cards kept from earlier keystrokes are used again; whatever the sequence, the page then shows
// exactly what a page opened on the final query shows.
void TestGlobalSearchKeystrokes::keystrokesEndAsAFreshPage() {
    QFETCH(int, look);
    QFETCH(int, filter);
    QFETCH(QStringList, typed);
    QFETCH(QList<int>, deleted);
    QFETCH(QString, expected);
    _ui->setTheme(kLooks[size_t(look)].first);
    _ui->setScript(kLooks[size_t(look)].second);
    const auto lists = [] {
        QList<HiveHadith> first = collection(236, 30, 1);
        first.append(arabicCollection(236, 500));
        QList<HiveHadith> third = collection(366, 20, 200);
        third.append(arabicCollection(366, 700));
        return std::array<QList<HiveHadith>, 3>{first, collection(365, 25, 100), third};
    }();
    GlobalSearchPage page(lists[0], lists[1], lists[2]);
    page.resize(1000, 700);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QTest::mouseClick(page.chip(filter), Qt::LeftButton);
    for (qsizetype step = 0; step < typed.size(); ++step) {
        typeText(page.queryField(), typed[step]);
        idle();
        backspace(page.queryField(), deleted[step]);
        idle();
    }
    QCOMPARE(page.queryField()->text(), expected);
    // The chip chosen again after the last query: the same as choosing it before typing.
    QTest::mouseClick(page.chip(filter), Qt::LeftButton);
    idle();

    GlobalSearchPage fresh(lists[0], lists[1], lists[2]);
    fresh.resize(1000, 700);
    fresh.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fresh));
    QTest::mouseClick(fresh.chip(filter), Qt::LeftButton);
    typeText(fresh.queryField(), expected);
    idle();
    compareShown(shown(page), shown(fresh));
    UiFixture::screenshot(
        &page,
        QStringLiteral("global_search_after_keys_%1_%2")
            .arg(lookName(look))
            .arg(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_').remove(u',')));
}

// A card laid out for one query, script, theme or width is never shown for another: each change
// ends as a page opened in that look.
void TestGlobalSearchKeystrokes::keptCardsFollowScriptThemeAndWidth() {
    const std::array<QList<HiveHadith>, 3> lists{collection(236, 12, 1), collection(365, 12, 100),
                                                 collection(366, 12, 200)};
    const auto freshShown = [&lists](const QString &query, int width) {
        GlobalSearchPage fresh(lists[0], lists[1], lists[2]);
        fresh.resize(width, 700);
        fresh.show();
        typeText(fresh.queryField(), query);
        idle();
        return shown(fresh);
    };
    GlobalSearchPage page(lists[0], lists[1], lists[2]);
    page.resize(1000, 700);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    typeText(page.queryField(), u"namoz"_qs);
    idle();
    backspace(page.queryField(), 1);
    idle();
    typeText(page.queryField(), u"z"_qs);
    idle();
    compareShown(shown(page), freshShown(u"namoz"_qs, 1000));

    _ui->setScript(Transliteration::cyrillic);
    idle();
    QVERIFY(page.cardHtml(0).contains(u"Намоз"_qs));
    compareShown(shown(page), freshShown(u"namoz"_qs, 1000));

    _ui->setTheme(ThemeMode::dark);
    idle();
    compareShown(shown(page), freshShown(u"namoz"_qs, 1000));

    page.resize(760, 700);
    idle();
    compareShown(shown(page), freshShown(u"namoz"_qs, 760));

    // Back to the first look and width: the cards of then are not the ones shown now.
    _ui->setTheme(ThemeMode::light);
    _ui->setScript(Transliteration::latin);
    page.resize(1000, 700);
    idle();
    compareShown(shown(page), freshShown(u"namoz"_qs, 1000));
}

// The lengths the list guesses card heights from, read without decoding the texts.
void TestGlobalSearchKeystrokes::shownLengthsLeaveMarkupOut() {
    QList<HiveHadith> list{hadith(1, u"<p>Намоз <b>ва</b> рўза.</p>"_qs, 236),
                           hadith(2, u"намоз"_qs, 236)};
    list.append(arabicCollection(236, 10));
    GlobalSearch search(list, {}, {});
    search.updateResults(u"намоз"_qs);
    QCOMPARE(search.currentCount(), 4);
    QCOMPARE(search.currentShownLength(0, CollectionSearchIndex::Texts::uzbek),
             int(QStringLiteral("Намоз ва рўза.").size()));
    QCOMPARE(search.currentShownLength(1, CollectionSearchIndex::Texts::uzbek), 5);
    search.updateResults(u"الصلاة namoz"_qs);
    QCOMPARE(search.currentCount(), 2);
    QCOMPARE(search.currentOrigin(0), (GlobalSearch::Origin{0, 2}));
    QCOMPARE(search.currentShownLength(0, CollectionSearchIndex::Texts::arabic),
             int(list[2].arContent.text().size()));
}

void TestGlobalSearchKeystrokes::lightMarksLookLikeTheCardHtml_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<bool>("arabic");
    QTest::newRow("a word") << u"Расулуллоҳ намоз ҳақида дедилар: «Намоз динининг устунидир.»"_qs
                            << u"намоз"_qs << false;
    QTest::newRow("one letter, marked everywhere")
        << u"Ким намоз ўқиса, бекор қолмас. Эрта туриб масжидга борди."_qs << u"а"_qs << false;
    QTest::newRow("Latin, with markup")
        << u"<p>Abu <b>Hurayra</b> roziyallohu<br>anhudan.</p>"_qs << u"hu"_qs << false;
    QTest::newRow("Arabic") << u"عَنْ أَبِي هُرَيْرَةَ قَالَ: الصَّلَاةُ عِمَادُ الدِّينِ"_qs << u"الصلاة"_qs << true;
    // Plain texts are laid out without HTML; where HTML would read the text otherwise than as
    // written, the card still has to look as the HTML does.
    QTest::newRow("Latin, one letter, at both ends, a space at the end")
        << u"Abu Hurayra roziyallohu anhu rivoyat qildi: namoz vaqti kirdi va u turdi a "_qs
        << u"a"_qs << false;
    QTest::newRow("э read as е, capitals")
        << u"Эрта ЭРТА эрта ерта Ерта."_qs << u"ерта"_qs << false;
    QTest::newRow("a space in front") << u" намоз ва намоз"_qs << u"намоз"_qs << false;
    QTest::newRow("two spaces") << u"намоз  ва  намоз"_qs << u"ва"_qs << false;
    QTest::newRow("a line break") << u"намоз ва\nнамоз ўқиди"_qs << u"намоз"_qs << false;
    QTest::newRow("a no-break space") << u"намоз\u00a0ва намоз"_qs << u"ва"_qs << false;
    QTest::newRow("a reference") << u"намоз &amp; рўза"_qs << u"рўза"_qs << false;
}

void TestGlobalSearchKeystrokes::lightMarksLookLikeTheCardHtml() {
    // The cards are laid out from marks in light markup, or from plain text with the marks as
    // formats; they must draw exactly what the card HTML (the marks as bold orange spans) draws.
    QFETCH(QString, text);
    QFETCH(QString, needle);
    QFETCH(bool, arabic);
    const auto drawDocument = [](std::unique_ptr<QTextDocument> document) {
        document->setTextWidth(300);
        QImage image(300, int(std::ceil(document->size().height())),
                     QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette.setColor(QPalette::Text, Qt::black);
        document->documentLayout()->draw(&painter, context);
        return image;
    };
    const auto draw = [arabic, drawDocument](const QString &html) {
        return drawDocument(arabic ? arabicCardDocument(html, 20, 18, Qt::black)
                                   : uzbekCardDocument(html));
    };
    const QString spans =
        arabic ? Highlight::emphasiseArabic(text, needle) : Highlight::emphasise(text, needle);
    const QString light = arabic
                              ? Highlight::wrapArabic(text, needle, Highlight::kSearchDrawOpenTag,
                                                      Highlight::kSearchDrawCloseTag)
                              : Highlight::wrap(text, needle, Highlight::kSearchDrawOpenTag,
                                                Highlight::kSearchDrawCloseTag);
    QVERIFY(spans != text);
    const QImage expected = draw(spans);
    QCOMPARE(draw(light), expected);
    if (!arabic)
        QCOMPARE(drawDocument(markedUzbekCardDocument(text, needle)), expected);
    // The marks show: the same text unmarked draws otherwise.
    QVERIFY(draw(text) != expected);
}

// A keystroke's frame must not wait behind the work done ahead of need (which runs on the next
// turn of the event loop): whatever the keystroke shows or hides is laid out before its handling
// returns, with no event loop run in between.
void TestGlobalSearchKeystrokes::aKeystrokeLeavesNothingToLayOut() {
    GlobalSearchPage page(collection(236, 30, 1), collection(365, 30, 100),
                          collection(366, 30, 200));
    page.resize(1000, 700);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QVERIFY(!page.clearButton()->isVisible());
    const int fieldRight = page.queryField()->geometry().right();
    QTest::keyClick(page.queryField(), Qt::Key_N);
    QVERIFY(page.clearButton()->isVisible());
    // The field has already made room for the clear button beside it.
    QVERIFY2(page.queryField()->geometry().right() < page.clearButton()->geometry().left(),
             "the field and the clear button are not laid out yet");
    QVERIFY(page.queryField()->geometry().right() < fieldRight);
    // And back: the clear button gone, the field as wide as before.
    QTest::keyClick(page.queryField(), Qt::Key_Backspace);
    QVERIFY(!page.clearButton()->isVisible());
    QCOMPARE(page.queryField()->geometry().right(), fieldRight);
}

DUSAR_TEST_MAIN(TestGlobalSearchKeystrokes, QApplication)
#include "test_global_search_keystrokes.moc"
