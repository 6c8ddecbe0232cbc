// Hadith cards laid out ahead of need, a piece at a time, are the cards laid out on demand: the
// same heights and the same pixels; a piece made for a text size, script or width that has
// changed since is never shown; and the reader's place stays put while the pieces are made.
#include "hadith_fixture.h"
#include "support/test_env.h"

#include "ui/screens/hadith/hadith_cards.h"
#include "ui/screens/hadith/hadith_list_area.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

#include <memory>

namespace {

constexpr double kWidth = 900;

// A baab of cards of very different lengths: a long card is the one worth laying out in pieces.
QList<HadithModel> cards(int count) {
    QList<HadithModel> list;
    for (int i = 0; i < count; ++i) {
        const HadithModel base = i % 2 ? sample::second() : sample::first();
        QString arabic = base.arContent;
        QString uzbek = base.uzContent;
        for (int k = 0; k < (i * 7) % 13; ++k) {
            arabic += QStringLiteral(" ") + base.arContent;
            uzbek += QStringLiteral(" ") + base.uzContent;
        }
        list.append(sample::hadith(2000 + i, 10, arabic, uzbek));
    }
    return list;
}

// The item painted alone into an image of its size.
QImage painted(HadithCards &cards, int item, double height, double width = kWidth) {
    QImage image(QSize(int(width), int(std::ceil(height))), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    const QRectF rect(0, 0, width, height);
    cards.paint(painter, item, rect, rect);
    return image;
}

// Lays the item out the way the list's background pass does: piece by piece, then measured.
double laidOutAhead(HadithCards &cards, int item, int *pieces = nullptr) {
    int count = 0;
    while (cards.prepareStep(item, kWidth))
        ++count;
    if (pieces)
        *pieces = count;
    return cards.measure(item, kWidth);
}

// The font pixel sizes of the document's text runs.
QSet<int> pixelSizes(const QTextDocument *document) {
    QSet<int> sizes;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().isValid())
                sizes.insert(it.fragment().charFormat().font().pixelSize());
    return sizes;
}

} // namespace

class TestHadithCardsLayout : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { _fixture = std::make_unique<HadithFixture>(); }
    void init();
    void cardLaidOutAheadMatchesOnDemand_data();
    void cardLaidOutAheadMatchesOnDemand();
    void settingsChangedWhilePendingAreNotShown_data();
    void settingsChangedWhilePendingAreNotShown();
    void listLaysCardsOutAheadLikeOnDemand();
    void readersPlaceStaysWhileCardsAreLaidOutAhead();
    void paintedAgainAfterAChangeIsAFreshCard_data();
    void paintedAgainAfterAChangeIsAFreshCard();

private:
    std::unique_ptr<HadithFixture> _fixture;
};

void TestHadithCardsLayout::init() {
    _fixture->setScript(Transliteration::cyrillic);
    _fixture->setTheme(ThemeMode::light);
    _fixture->sizes()->increment(5.0);
    _fixture->sizes()->uzIncrement(3.0);
}

void TestHadithCardsLayout::cardLaidOutAheadMatchesOnDemand_data() {
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("highlight");
    QTest::newRow("short card") << 0 << QString();
    QTest::newRow("long card") << 6 << QString();
    QTest::newRow("long card with a search") << 9 << QStringLiteral("ният");
}

void TestHadithCardsLayout::cardLaidOutAheadMatchesOnDemand() {
    QFETCH(int, item);
    QFETCH(QString, highlight);
    const std::optional<QString> search =
        highlight.isEmpty() ? std::nullopt : std::optional<QString>(highlight);
    HadithCards ahead;
    ahead.setContent({}, cards(12), search);
    HadithCards onDemand;
    onDemand.setContent({}, cards(12), search);

    int pieces = 0;
    const double aheadHeight = laidOutAhead(ahead, item, &pieces);
    // Built and wrapped, for each of the two texts; nothing left once measured.
    QCOMPARE(pieces, 4);
    QVERIFY(!ahead.prepareStep(item, kWidth));
    const double onDemandHeight = onDemand.measure(item, kWidth);
    QVERIFY(onDemandHeight > 0);
    QCOMPARE(aheadHeight, onDemandHeight);
    QCOMPARE(ahead.arabicDocument(item)->toHtml(), onDemand.arabicDocument(item)->toHtml());
    QCOMPARE(ahead.uzbekDocument(item)->toHtml(), onDemand.uzbekDocument(item)->toHtml());
    QCOMPARE(painted(ahead, item, aheadHeight), painted(onDemand, item, onDemandHeight));
}

void TestHadithCardsLayout::paintedAgainAfterAChangeIsAFreshCard_data() {
    QTest::addColumn<QString>("change");
    QTest::newRow("nothing: painted twice") << QString();
    QTest::newRow("narrower") << "width";
    QTest::newRow("Arabic size") << "arabic";
    QTest::newRow("Uzbek size") << "uzbek";
    QTest::newRow("script") << "script";
}

// A card keeps its shaped text between frames; once painted, a new width, size or script lays
// it out again and it paints as a card laid out only for the new settings.
void TestHadithCardsLayout::paintedAgainAfterAChangeIsAFreshCard() {
    QFETCH(QString, change);
    const int item = 6;
    HadithCards kept;
    kept.setContent({}, cards(8), QStringLiteral("ният"));
    const double firstHeight = kept.measure(item, kWidth);
    const QImage first = painted(kept, item, firstHeight);

    double width = kWidth;
    if (change == QLatin1String("width"))
        width = kWidth - 260;
    else if (change == QLatin1String("arabic"))
        _fixture->sizes()->increment(4.0);
    else if (change == QLatin1String("uzbek"))
        _fixture->sizes()->uzIncrement(4.6);
    else if (change == QLatin1String("script"))
        _fixture->setScript(Transliteration::latin);

    const double height = kept.measure(item, width);
    const QImage again = painted(kept, item, height, width);
    HadithCards fresh;
    fresh.setContent({}, cards(8), QStringLiteral("ният"));
    const double freshHeight = fresh.measure(item, width);
    QCOMPARE(height, freshHeight);
    QCOMPARE(again, painted(fresh, item, freshHeight, width));
    if (change.isEmpty())
        QCOMPARE(again, first);
    else
        QVERIFY(again != first);
}

void TestHadithCardsLayout::settingsChangedWhilePendingAreNotShown_data() {
    QTest::addColumn<int>("piecesBefore");
    QTest::addColumn<QString>("change");
    // Pieces made before the change: the Arabic text built (1), wrapped (2), and the Uzbek text
    // built (3) or wrapped too (4).
    QTest::newRow("Arabic size after the Arabic text is built") << 1 << "arabic";
    QTest::newRow("Arabic size after every piece") << 4 << "arabic";
    QTest::newRow("Uzbek size after the Uzbek text is built") << 3 << "uzbek";
    QTest::newRow("script after every piece") << 4 << "script";
    QTest::newRow("width after the Arabic text is wrapped") << 2 << "width";
}

void TestHadithCardsLayout::settingsChangedWhilePendingAreNotShown() {
    QFETCH(int, piecesBefore);
    QFETCH(QString, change);
    HadithCards pending;
    pending.setContent({}, cards(8), std::nullopt);
    const int item = 6;
    for (int i = 0; i < piecesBefore; ++i)
        QVERIFY(pending.prepareStep(item, kWidth));

    double width = kWidth;
    if (change == QLatin1String("arabic"))
        _fixture->sizes()->increment(4.0);
    else if (change == QLatin1String("uzbek"))
        _fixture->sizes()->uzIncrement(4.6);
    else if (change == QLatin1String("script"))
        _fixture->setScript(Transliteration::latin);
    else
        width = kWidth - 200;

    HadithCards fresh;
    fresh.setContent({}, cards(8), std::nullopt);
    const double expected = fresh.measure(item, width);
    QCOMPARE(pending.measure(item, width), expected);
    QCOMPARE(pixelSizes(pending.arabicDocument(item)), pixelSizes(fresh.arabicDocument(item)));
    QCOMPARE(pixelSizes(pending.uzbekDocument(item)), pixelSizes(fresh.uzbekDocument(item)));
    QCOMPARE(pending.uzbekDocument(item)->toPlainText(), fresh.uzbekDocument(item)->toPlainText());
    QCOMPARE(pending.arabicDocument(item)->textWidth(), fresh.arabicDocument(item)->textWidth());
    QCOMPARE(pending.uzbekDocument(item)->textWidth(), fresh.uzbekDocument(item)->textWidth());
}

void TestHadithCardsLayout::listLaysCardsOutAheadLikeOnDemand() {
    // One list lays its cards out in its background passes, the other only on demand.
    HadithListArea ahead;
    ahead.resize(1000, 700);
    ahead.setContent({}, cards(40), std::nullopt);
    ahead.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ahead));
    QTRY_VERIFY_WITH_TIMEOUT(ahead.allMeasured(), 30000);

    HadithListArea onDemand;
    onDemand.resize(1000, 700);
    onDemand.setContent({}, cards(40), std::nullopt);
    for (int i = 0; i < onDemand.cardCount(); ++i)
        onDemand.ensureMeasured(i);
    QVERIFY(onDemand.allMeasured());

    QCOMPARE(ahead.contentHeight(), onDemand.contentHeight());
    for (int i = 0; i < ahead.cardCount(); ++i)
        QCOMPARE(ahead.cardRect(i).height(), onDemand.cardRect(i).height());
    for (int card : {0, 17, 39}) {
        ahead.scrollToCard(card);
        onDemand.scrollToCard(card);
        QCOMPARE(ahead.viewport()->grab().toImage(), onDemand.viewport()->grab().toImage());
    }
}

void TestHadithCardsLayout::readersPlaceStaysWhileCardsAreLaidOutAhead() {
    HadithListArea list;
    list.resize(1000, 700);
    list.setContent({}, cards(60), std::nullopt);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    // Into the middle while most cards are estimates: the cards above get their real heights in
    // the background, and the card at the top must not move.
    list.verticalScrollBar()->setValue(list.verticalScrollBar()->maximum() / 2);
    const int top = list.itemAt(QPoint(400, 30));
    QVERIFY(top > 5);
    const int topY = list.itemRect(top).top();
    QTRY_VERIFY_WITH_TIMEOUT(list.allMeasured(), 30000);
    // Within the rounding of a scroll bar of whole pixels.
    QCOMPARE(list.itemAt(QPoint(400, 30)), top);
    QVERIFY2(qAbs(list.itemRect(top).top() - topY) <= 1,
             qPrintable(QStringLiteral("%1 -> %2").arg(topY).arg(list.itemRect(top).top())));

    // A new size: every card is an estimate again and is laid out anew, in pieces, for the new
    // size; the top card stays where it is and shows the new size.
    _fixture->sizes()->increment(4.0);
    const int topAfter = list.itemAt(QPoint(400, 30));
    QVERIFY(topAfter >= 0);
    const int topAfterY = list.itemRect(topAfter).top();
    QVERIFY(!list.allMeasured());
    QTRY_VERIFY_WITH_TIMEOUT(list.allMeasured(), 30000);
    QVERIFY2(
        qAbs(list.itemRect(topAfter).top() - topAfterY) <= 1,
        qPrintable(QStringLiteral("%1 -> %2").arg(topAfterY).arg(list.itemRect(topAfter).top())));
    // Arabic size 4: the text at 28 pixels and its digits at 20, nothing left at size 5.
    for (int card = 0; card < list.cardCount(); card += 7)
        QCOMPARE(pixelSizes(list.arabicDocument(card)), (QSet<int>{20, 28}));
}

DUSAR_TEST_MAIN(TestHadithCardsLayout, QApplication)
#include "test_hadith_cards_layout.moc"
