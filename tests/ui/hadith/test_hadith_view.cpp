// The hadith view: the fonts its cards are rendered with, the underlined search, the script, the
// bookmark button and the empty baab.
#include "hadith_fixture.h"
#include "support/test_env.h"

#include "data/models/bookmark_model.h"
#include "data/repositories/bookmark_store.h"
#include "ui/screens/hadith/hadith_list_area.h"
#include "ui/screens/hadith/hadith_view.h"
#include "utils/extensions/string_extensions.h"
#include "utils/interface_text.h"
#include "utils/settings/preferences_store.h"

#include <QApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

#include <memory>

namespace {

// Neighbouring characters with the same format form one fragment in Qt, so a new run starts where
// the format changes or a new block begins.
struct Run {
    QString text;
    QTextCharFormat format;
};

// Every text run of document with its character format.
QList<Run> runs(const QTextDocument *document) {
    QList<Run> result;
    // Blocks are the paragraphs and fragments the pieces inside them. An empty block has no
    // fragment and adds no run.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().isValid())
                result.append({it.fragment().text(), it.fragment().charFormat()});
    return result;
}

// Qt answers -1 for a font sized in points, so text styled that way fails the size checks.
int pixelSize(const QTextCharFormat &format) {
    return format.font().pixelSize();
}

bool hasDigit(const QString &text) {
    // Covers the Arabic-Indic digits U+0660 to U+0669 as well as the ASCII ones. Being static, the
    // pattern is built once.
    static const QRegularExpression digits(QStringLiteral("[\\x{0660}-\\x{0669}0-9]"));
    return text.contains(digits);
}

// The underlined pieces of document, in order.
QStringList underlined(const QTextDocument *document) {
    // A match gives one piece while its format is uniform. A format change inside it would split
    // it and break the comparison with the expected list.
    QStringList pieces;
    for (const Run &run : runs(document))
        if (run.format.fontUnderline())
            pieces.append(run.text);
    return pieces;
}

} // namespace

// Each test builds its own view with makeView, after choosing the script, sizes and stored
// bookmarks it needs, and inspects the text documents of the list area instead of pixels where it
// can. The fixture is shared, so init puts its settings back before each test and data row, and
// cleanup drops the stored bookmarks.
class TestHadithView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void fontSizes_data();
    void fontSizes();
    void prefaceRules();
    void sizeChangeRedrawsOpenView();
    void highlight_data();
    void highlight();
    void latinScript();
    void bookmarkToggle();
    void bookmarkKeysLoadedAtCreation();
    void emptyBaab_data();
    void emptyBaab();
    void backTitle();

private:
    // Without the optional arguments the view has no search to underline and an empty preface.
    std::unique_ptr<HadithView> makeView(QList<HadithModel> hadiths,
                                         std::optional<QString> highlight = std::nullopt,
                                         QString preface = {});
    std::unique_ptr<HadithFixture> _fixture;
};

void TestHadithView::initTestCase() {
    _fixture = std::make_unique<HadithFixture>();
}

// The starting sizes mean 7 x 5 = 35 pixels for Arabic and 7 x 3 = 21 for Uzbek. Tests that set no
// sizes themselves rely on these numbers.
void TestHadithView::init() {
    _fixture->setScript(Transliteration::cyrillic);
    _fixture->setTheme(ThemeMode::light);
    _fixture->sizes()->increment(5.0);
    _fixture->sizes()->uzIncrement(3.0);
}

// A view reads the bookmarks when it is created, so records left here would show up in the next
// test's cards.
void TestHadithView::cleanup() {
    PreferencesStore::instance().remove(QString::fromLatin1(BookmarkStore::kKey));
}

std::unique_ptr<HadithView> TestHadithView::makeView(QList<HadithModel> hadiths,
                                                     std::optional<QString> highlight,
                                                     QString preface) {
    // The view belongs to baab 10, number 4, in volume 236. The bookmark tests find these again as
    // bobNumber 4 and as the 236 in the key.
    auto view =
        std::make_unique<HadithView>(sample::baab(10, 4, std::move(preface)), sample::kitaab(),
                                     std::move(hadiths), std::move(highlight), 236);
    // The size and the show come before the view is returned, so tests can ask for card rectangles
    // and click on them at once.
    view->resize(1440, 836);
    view->show();
    return view;
}

void TestHadithView::fontSizes_data() {
    QTest::addColumn<double>("arabic");
    QTest::addColumn<double>("uzbek");
    QTest::addColumn<int>("arabicPx");
    QTest::addColumn<int>("digitPx");
    QTest::addColumn<int>("uzbekPx");
    // Body text is 7 pixels per unit of size and the Arabic digits are 5, rounded to whole pixels.
    // For 4.0 that is 28 and 20; in the last row 3.4 gives 23.8, so 24, and 17, while 4.6 gives
    // 32.2, so 32.
    QTest::newRow("arabic 4.0, uzbek 3.0") << 4.0 << 3.0 << 28 << 20 << 21;
    QTest::newRow("smallest") << 3.0 << 3.0 << 21 << 15 << 21;
    QTest::newRow("largest") << 5.0 << 5.0 << 35 << 25 << 35;
    QTest::newRow("slider step 3.4 / 4.6") << 3.4 << 4.6 << 24 << 17 << 32;
}

void TestHadithView::fontSizes() {
    QFETCH(double, arabic);
    QFETCH(double, uzbek);
    QFETCH(int, arabicPx);
    QFETCH(int, digitPx);
    QFETCH(int, uzbekPx);
    // Set before the view is built, so this test covers the first layout;
    // sizeChangeRedrawsOpenView covers a change afterwards.
    _fixture->sizes()->increment(arabic);
    _fixture->sizes()->uzIncrement(uzbek);
    QCOMPARE(SliderValue::bodyPixels(arabic), arabicPx);
    QCOMPARE(SliderValue::digitPixels(arabic), digitPx);

    auto view = makeView({sample::first()});
    QTextDocument *ar = view->listArea()->arabicDocument(0);
    int digitRuns = 0;
    int textRuns = 0;
    for (const Run &run : runs(ar)) {
        // Blank runs are skipped, because the spacing around the number belongs to neither of the
        // two styles checked below.
        if (run.text.trimmed().isEmpty())
            continue;
        QVERIFY2(!run.text.contains(QRegularExpression(QStringLiteral("[0-9]"))),
                 "ASCII digits left in the Arabic text");
        // hasDigit would also accept ASCII digits, but the check above has ruled them out, so
        // these are Arabic-Indic ones.
        if (hasDigit(run.text)) {
            ++digitRuns;
            QCOMPARE(pixelSize(run.format), digitPx);
            QCOMPARE(run.format.font().family(), QStringLiteral("Poppins"));
            QCOMPARE(run.format.fontWeight(), 600);
        } else {
            ++textRuns;
            QCOMPARE(pixelSize(run.format), arabicPx);
            QCOMPARE(run.format.font().family(), QStringLiteral("MeQuran"));
        }
    }
    // The sample's number must form a single run. A digit with a different format would split it
    // and raise the count.
    QCOMPARE(digitRuns, 1);
    QVERIFY(textRuns >= 1);
    for (QTextBlock block = ar->begin(); block.isValid(); block = block.next()) {
        QCOMPARE(block.blockFormat().layoutDirection(), Qt::RightToLeft);
        // The line height follows the body size: 3 x 28 = 84 pixels at size 4.0.
        QCOMPARE(block.blockFormat().lineHeight(), 3.0 * arabicPx);
    }

    QTextDocument *uz = view->listArea()->uzbekDocument(0);
    const QList<Run> uzRuns = runs(uz);
    // Without this an empty document would pass, since the loop would have nothing to check.
    QVERIFY(!uzRuns.isEmpty());
    for (const Run &run : uzRuns) {
        QCOMPARE(pixelSize(run.format), uzbekPx);
        QCOMPARE(run.format.font().family(), QStringLiteral("Poppins"));
    }
}

void TestHadithView::prefaceRules() {
    // Sizes 4.0 and 3.0 account for the fixed numbers below: 28 pixels and a line height of 84 for
    // the Arabic, 21 pixels for the Uzbek.
    _fixture->sizes()->increment(4.0);
    _fixture->sizes()->uzIncrement(3.0);
    // One preface mixes both kinds of text. The part inside the arabic tag must get the Arabic
    // font and direction, and the paragraph the Uzbek font.
    const QString content =
        QStringLiteral("<p>Бобнинг муқаддимаси.</p><arabic>بَابُ كَيْفَ كَانَ</arabic>");
    auto view = makeView({sample::first()}, std::nullopt, content);
    QVERIFY(view->listArea()->hasPreface());
    QTextDocument *preface = view->listArea()->prefaceDocument();
    QVERIFY(preface);
    // The font checks sit inside branches, so a text that never turned up would go unnoticed. The
    // flags make its absence a failure.
    bool sawArabic = false;
    bool sawUzbek = false;
    for (QTextBlock block = preface->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.text().contains(QStringLiteral("بَابُ"))) {
                sawArabic = true;
                QCOMPARE(block.blockFormat().layoutDirection(), Qt::RightToLeft);
                QCOMPARE(block.blockFormat().lineHeight(), 84.0);
                QCOMPARE(fragment.charFormat().font().family(), QStringLiteral("MeQuran"));
                QCOMPARE(pixelSize(fragment.charFormat()), 28);
            } else if (fragment.text().contains(QStringLiteral("муқаддимаси"))) {
                sawUzbek = true;
                QCOMPARE(fragment.charFormat().font().family(), QStringLiteral("Poppins"));
                QCOMPARE(pixelSize(fragment.charFormat()), 21);
            }
        }
    }
    QVERIFY(sawArabic);
    QVERIFY(sawUzbek);

    // A blank preface shows no box.
    auto blank = makeView({sample::first()}, std::nullopt, QStringLiteral("  \n "));
    QVERIFY(!blank->listArea()->hasPreface());
}

void TestHadithView::sizeChangeRedrawsOpenView() {
    auto view = makeView({sample::first(), sample::second()});
    HadithListArea *list = view->listArea();
    // The last run is body text and not the number: at size 5.0 it has 35 pixels, where digits
    // would have 25.
    QCOMPARE(pixelSize(runs(list->arabicDocument(1)).constLast().format), 35);
    const int atStart = list->cardRect(0).height();

    // Each change reaches the open view at once: new fonts, new card heights.
    _fixture->sizes()->increment(3.0);
    // There is no event processing between the change and this check, so the documents must be
    // rebuilt within the call itself.
    QCOMPARE(pixelSize(runs(list->arabicDocument(1)).constLast().format), 21);
    // Kept as the new baseline, because the next change enlarges the Uzbek text and must make the
    // card grow from here.
    const int smallerArabic = list->cardRect(0).height();
    QVERIFY2(smallerArabic < atStart, qPrintable(QString::number(smallerArabic)));
    _fixture->sizes()->uzIncrement(5.0);
    QCOMPARE(pixelSize(runs(list->uzbekDocument(0)).constFirst().format), 35);
    QVERIFY(list->cardRect(0).height() > smallerArabic);
    // The stored sizes follow.
    QCOMPARE(PreferencesStore::instance().getDouble(QStringLiteral("value")), 3.0);
    QCOMPARE(PreferencesStore::instance().getDouble(QStringLiteral("uzValue")), 5.0);
}

void TestHadithView::highlight_data() {
    QTest::addColumn<std::optional<QString>>("query");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("none") << std::optional<QString>() << QStringList();
    // A query of a single character underlines nothing, although the letter occurs in the text.
    QTest::newRow("one character") << std::optional<QString>(QStringLiteral("н")) << QStringList();
    // The match ignores case, but each piece keeps the spelling it has in the text.
    QTest::newRow("every case") << std::optional<QString>(QStringLiteral("ният"))
                                << QStringList{QStringLiteral("НИЯТ"), QStringLiteral("ният"),
                                               QStringLiteral("Ният")};
    // The query is taken literally. Read as a pattern, the parentheses would be a group and would
    // be missing from the match.
    QTest::newRow("parentheses and dots literal")
        << std::optional<QString>(QStringLiteral("(с.а.в.)"))
        << QStringList{QStringLiteral("(с.а.в.)")};
    QTest::newRow("dot is no wildcard")
        << std::optional<QString>(QStringLiteral("с.а.б")) << QStringList();
    // The query is matched in the script on display, so a Latin query finds the same three words
    // in Cyrillic text.
    QTest::newRow("Latin query, Cyrillic script")
        << std::optional<QString>(QStringLiteral("niyat"))
        << QStringList{QStringLiteral("НИЯТ"), QStringLiteral("ният"), QStringLiteral("Ният")};
}

void TestHadithView::highlight() {
    QFETCH(std::optional<QString>, query);
    QFETCH(QStringList, expected);
    auto view = makeView({sample::first()}, query);
    HadithListArea *list = view->listArea();
    QCOMPARE(underlined(list->uzbekDocument(0)), expected);
    // The generated HTML is checked beside the laid-out document: one opening tag for each
    // underlined piece.
    QCOMPARE(list->uzbekHtml(0).count(QStringLiteral("<u style=")), expected.size());
    QVERIFY(underlined(list->arabicDocument(0)).isEmpty());
    for (const Run &run : runs(list->uzbekDocument(0)))
        if (run.format.fontUnderline()) {
            QCOMPARE(run.format.foreground().color(), QColor(QStringLiteral("orange")));
            QCOMPARE(run.format.fontWeight(), int(QFont::Bold));
        }
}

void TestHadithView::latinScript() {
    _fixture->setScript(Transliteration::latin);
    const QString content = QStringLiteral("<p>Бобнинг муқаддимаси.</p><arabic>بَابُ</arabic>");
    // The query is Cyrillic while the cards are shown in Latin, the reverse of the last highlight
    // row. It still has to find its three matches.
    auto view = makeView({sample::first()}, QStringLiteral("ният"), content);
    HadithListArea *list = view->listArea();
    const QString uzText = list->uzbekDocument(0)->toPlainText();
    QVERIFY2(uzText.contains(QStringLiteral("Abdulloh ibn Yusuf")), qPrintable(uzText));
    QVERIFY(!uzText.contains(QStringLiteral("Абдуллоҳ")));
    QCOMPARE(
        underlined(list->uzbekDocument(0)),
        (QStringList{QStringLiteral("NIYAT"), QStringLiteral("niyat"), QStringLiteral("Niyat")}));
    // The Arabic text and the preface stay as stored.
    QTextDocument stored;
    // The expected text goes through the same preparation and HTML parsing as the card's, so the
    // comparison is between plain texts and does not depend on styling.
    stored.setHtml(StringExtensions::arabicCardText(sample::first().arContent));
    QCOMPARE(list->arabicDocument(0)->toPlainText(), stored.toPlainText());
    QVERIFY(list->prefaceDocument()->toPlainText().contains(QStringLiteral("Бобнинг муқаддимаси")));

    // A switch back redraws the open view in Cyrillic.
    _fixture->setScript(Transliteration::cyrillic);
    // The Latin text is not the source here: the Cyrillic comes back as stored, and the search is
    // underlined in it again.
    QVERIFY(list->uzbekDocument(0)->toPlainText().contains(QStringLiteral("Абдуллоҳ")));
    QCOMPARE(underlined(list->uzbekDocument(0)).size(), 3);
}

void TestHadithView::bookmarkToggle() {
    PreferencesStore &store = PreferencesStore::instance();
    const QString key = QString::fromLatin1(BookmarkStore::kKey);
    // An entry that cannot be read as a bookmark. Adding and removing others must leave it in the
    // store unchanged.
    const QString broken = QStringLiteral("{\"hadithId\": \"not a number\"}");
    store.setStringList(key, {broken});

    auto view = makeView({sample::first(), sample::second()});
    HadithListArea *list = view->listArea();
    // t gives the label in the current script, so the check holds for the Cyrillic set in init.
    QCOMPARE(list->bookmarkLabel(0), t(QStringLiteral("Saqlash")));

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->bookmarkButtonRect(0).center());
    // The key joins the volume and the hadith id, here 236 and 1047.
    QVERIFY(view->bookmarkKeys().contains(QStringLiteral("236_1047")));
    QCOMPARE(list->bookmarkLabel(0), t(QStringLiteral("Saqlangan")));
    QCOMPARE(list->bookmarkLabel(1), t(QStringLiteral("Saqlash")));
    QStringList texts = store.getStringList(key);
    // The new record is added after the unreadable one, which keeps its place at the front.
    QCOMPARE(texts.size(), 2);
    QCOMPARE(texts.first(), broken);
    const auto stored = BookmarkModel::fromJsonText(texts.last());
    QVERIFY(stored);
    QCOMPARE(stored->hadithId, 1047);
    QCOMPARE(stored->mainBookId, std::optional<std::int64_t>(236));
    QCOMPARE(stored->uzContent, sample::first().uzContent);
    // The Uzbek text is stored as it came, but the Arabic is stored in the form prepared for the
    // card.
    QCOMPARE(stored->arContent, StringExtensions::arabicCardText(sample::first().arContent));
    QCOMPARE(stored->bobNumber, 4);
    QCOMPARE(stored->bookTitle, sample::kitaab().uzTitlePlain.value());
    QCOMPARE(stored->hadisNumber, QStringLiteral("1047"));

    // A second copy of the same bookmark made elsewhere: the next tap removes both.
    texts.append(texts.last());
    // The store is changed behind the open view, so the next click has to work on the stored list
    // and not on what the view remembers. Removing just one copy would bring the bookmark back
    // when the view is next opened.
    store.setStringList(key, texts);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->bookmarkButtonRect(0).center());
    QVERIFY(!view->bookmarkKeys().contains(QStringLiteral("236_1047")));
    QCOMPARE(list->bookmarkLabel(0), t(QStringLiteral("Saqlash")));
    QCOMPARE(store.getStringList(key), QStringList{broken});

    // A tap outside the button changes nothing.
    const QRect card = list->cardRect(1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, card.topLeft() + QPoint(30, 30));
    QCOMPARE(store.getStringList(key), QStringList{broken});
}

void TestHadithView::bookmarkKeysLoadedAtCreation() {
    const QString key = QString::fromLatin1(BookmarkStore::kKey);
    // The two records differ in the volume alone, 365 against 236, so the label can tell them
    // apart just by that part of the key.
    BookmarkModel other =
        BookmarkModel::fromHadith(sample::second(), 365, sample::baab(10, 4), sample::kitaab());
    BookmarkModel mine =
        BookmarkModel::fromHadith(sample::second(), 236, sample::baab(10, 4), sample::kitaab());
    // The entry that is not JSON has to be passed over without upsetting the loading of the rest.
    PreferencesStore::instance().setStringList(
        key, {QString::fromUtf8(other.toJsonText()), QStringLiteral("not json")});
    auto view = makeView({sample::first(), sample::second()});
    // The same hadith bookmarked in another collection is another bookmark.
    QCOMPARE(view->listArea()->bookmarkLabel(1), t(QStringLiteral("Saqlash")));

    // Written straight to the store, past the open view, which goes on with the keys it read at
    // its creation. A view made afterwards shows the bookmark.
    PreferencesStore::instance().setStringList(key, {QString::fromUtf8(mine.toJsonText())});
    QCOMPARE(view->listArea()->bookmarkLabel(1), t(QStringLiteral("Saqlash"))); // not reloaded
    auto reopened = makeView({sample::first(), sample::second()});
    QCOMPARE(reopened->listArea()->bookmarkLabel(1), t(QStringLiteral("Saqlangan")));
    // The other card is checked as well, so a view that marked everything would fail.
    QCOMPARE(reopened->listArea()->bookmarkLabel(0), t(QStringLiteral("Saqlash")));
}

void TestHadithView::emptyBaab_data() {
    QTest::addColumn<Transliteration>("script");
    QTest::addColumn<QString>("message");
    QTest::newRow("latin") << Transliteration::latin
                           << QStringLiteral("Ushbu bobda hadis keltirilmagan.");
    // The engine turns every Latin e outside "ye" into э.
    QTest::newRow("cyrillic") << Transliteration::cyrillic
                              << QStringLiteral("Ушбу бобда ҳадис кэлтирилмаган.");
}

void TestHadithView::emptyBaab() {
    QFETCH(Transliteration, script);
    QFETCH(QString, message);
    _fixture->setScript(script);
    // No hadiths at all, so the list shows its message in place of cards, in the script chosen
    // above.
    auto view = makeView({});
    QCOMPARE(view->listArea()->cardCount(), 0);
    QCOMPARE(view->listArea()->emptyMessage(), message);
    // Drawn in red.
    const QImage shot = view->listArea()->viewport()->grab().toImage();
    // The text is looked for by colour in the top 200 rows at most. Glyph edges blend with the
    // background, so just clearly red pixels count, and more than 50 of them rule out a stray one.
    int red = 0;
    for (int y = 0; y < std::min(shot.height(), 200); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            red += (c.red() > 200 && c.green() < 110 && c.blue() < 110) ? 1 : 0;
        }
    QVERIFY2(red > 50, "no red text painted");
}

void TestHadithView::backTitle() {
    auto view = makeView({sample::first()});
    // Found by object name, so renaming the label in the view breaks this test. The same goes for
    // topBar below.
    auto *title = view->findChild<QLabel *>(QStringLiteral("backTitle"));
    QVERIFY(title);
    QCOMPARE(title->text(), QStringLiteral("Ортга қайтиш"));
    QCOMPARE(title->palette().color(QPalette::WindowText), QColor(0xFF, 0x87, 0x01));
    _fixture->setScript(Transliteration::latin);
    // The title follows the script in the open view, with no new view and no event processing in
    // between.
    QCOMPARE(title->text(), QStringLiteral("Ortga qaytish"));
    QCOMPARE(view->findChild<QWidget *>(QStringLiteral("topBar"))->height(), 64);
}

DUSAR_TEST_MAIN(TestHadithView, QApplication)
#include "test_hadith_view.moc"
