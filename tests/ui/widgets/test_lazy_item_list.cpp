// The lazily laid-out list: only what shows is measured before a frame, the rest is refined in
// the background without moving what the reader looks at, and taps reach the right item.
#include "support/test_env.h"
#include "support/ui_fixture.h"

#include "ui/widgets/lazy_item_list.h"

#include <QApplication>
#include <QHash>
#include <QPainter>
#include <QScrollBar>
#include <QSet>
#include <QTest>

namespace {

// Items estimated at 50 px whose real heights vary between 60 and 180 px.
class FakeItems : public LazyItemDelegate {
public:
    int items = 200;
    QSet<int> measured;
    QList<int> taps;
    int extra = 0;               // added to every real height, to change the look of all items
    bool exactEstimates = false; // estimates that are the real heights

    static double realHeight(int index) { return 60 + (index * 37) % 121; }
    // Heights that are not whole pixels, as laid-out text has.
    static double fractionalHeight(int index) { return realHeight(index) + 0.37 * (index % 3); }
    bool fractional = false;

    int count() const override { return items; }
    double estimateHeight(int index, double) const override {
        return exactEstimates ? realHeight(index) + extra : 50;
    }
    double measure(int index, double width) override {
        widths << width;
        measured.insert(index);
        order << index;
        return (fractional ? fractionalHeight(index) : realHeight(index)) + extra;
    }
    void paint(QPainter &painter, int index, const QRectF &rect, const QRectF &) override {
        painted << index;
        painter.fillRect(rect, Qt::darkGreen);
    }
    bool isTapTarget(int index, QPointF pos, QSizeF) const override {
        return index % 2 == 0 && pos.y() < 30;
    }
    void tapped(int index, QPointF, QSizeF) override { taps << index; }

    QList<double> widths;
    QList<int> painted;
    QList<int> order; // of measure() calls
};

// Items that take three pieces of preparation each before measuring them is quick.
class StagedItems : public FakeItems {
public:
    static constexpr int kPieces = 3;
    QHash<int, int> prepared;
    QHash<int, int> preparedWhenMeasured;
    QList<int> preparedAfterMeasuring;
    int measuredTwice = 0;

    bool prepareStep(int index, double) override {
        if (measured.contains(index))
            preparedAfterMeasuring << index;
        if (prepared.value(index) >= kPieces)
            return false;
        ++prepared[index];
        return true;
    }
    double measure(int index, double width) override {
        measuredTwice += preparedWhenMeasured.contains(index) ? 1 : 0;
        preparedWhenMeasured.insert(index, prepared.value(index));
        prepared[index] = kPieces; // what was not prepared is done now
        return FakeItems::measure(index, width);
    }
};

// Items whose guesses come in one pass: every item a height of its own, which the one-by-one
// guess does not give.
class BatchEstimatedItems : public FakeItems {
public:
    mutable int batches = 0;
    mutable int singles = 0;
    static double guess(int index) { return 40 + (index % 7) * 10; }

    double estimateHeight(int, double) const override {
        ++singles;
        return 999;
    }
    void estimateHeights(int first, double, std::span<double> heights) const override {
        ++batches;
        for (std::size_t i = 0; i < heights.size(); ++i)
            heights[i] = guess(first + int(i));
    }
};

} // namespace

class TestLazyItemList : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { _ui = std::make_unique<UiFixture>(); }
    void onlyVisibleItemsAreLaidOutBeforeTheFirstFrame();
    void backgroundPassesMeasureEverythingKeepingTheTopItem();
    void itemRectsFollowRealHeightsAndSpacing();
    void tapsReachTheTappedItem_data();
    void tapsReachTheTappedItem();
    void reloadKeepsTheTopItemAndResetGoesToTheTop();
    void invalidateAllMeasuresAgainAtTheSamePlace();
    void scrollToItemPutsItsTopAtTheTopMargin();
    void backgroundPassGoesNextToTheViewFirst();
    void costlyItemsArePreparedInPiecesAhead();
    void viewDoesNotCreepWithFractionalHeights();
    void guessesComeInOnePass();
    void nearViewOnlyLaysOutWhatComesNear();

private:
    std::unique_ptr<UiFixture> _ui;
};

void TestLazyItemList::onlyVisibleItemsAreLaidOutBeforeTheFirstFrame() {
    FakeItems items;
    LazyItemList list;
    list.resize(400, 300);
    list.setDelegate(&items);
    list.show();
    items.measured.clear();
    list.reset();
    // Only the items that may show are laid out before the event loop runs: the six whose
    // estimated 50 px put them within the 300 px view.
    QVERIFY(items.measured.contains(0));
    QCOMPARE(items.measured.size(), 6);
    QVERIFY(!list.allMeasured());
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QVERIFY(!items.painted.isEmpty());
    for (int index : std::as_const(items.painted))
        QVERIFY(list.isMeasured(index));
    QCOMPARE(items.widths.first(), list.itemWidth());
}

void TestLazyItemList::backgroundPassesMeasureEverythingKeepingTheTopItem() {
    FakeItems items;
    LazyItemList list;
    list.resize(400, 300);
    list.setDelegate(&items);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    // Scroll into the middle while most heights are still estimates.
    list.verticalScrollBar()->setValue(3000);
    const int top = list.itemAt(QPoint(10, 1));
    QVERIFY(top > 10);
    const int topY = list.itemRect(top).top();
    QTRY_VERIFY(list.allMeasured());
    QCOMPARE(items.measured.size(), 200);
    // Items above changed from 50 to their real heights: the top item stayed where it was.
    QCOMPARE(list.itemRect(top).top(), topY);
    double total = 0;
    for (int i = 0; i < 200; ++i)
        total += FakeItems::realHeight(i);
    QCOMPARE(list.contentHeight(), int(std::ceil(total)));
}

void TestLazyItemList::itemRectsFollowRealHeightsAndSpacing() {
    FakeItems items;
    items.items = 3;
    LazyItemList list;
    list.setSpacing({10, 20, 8, 5});
    list.resize(400, 600);
    list.setDelegate(&items);
    QCOMPARE(list.itemRect(0), QRect(8, 10, int(list.itemWidth()), 60));
    QCOMPARE(list.itemRect(1).top(), 10 + 60 + 5);
    QCOMPARE(list.itemRect(1).height(), int(FakeItems::realHeight(1)));
    QCOMPARE(list.contentHeight(),
             int(10 + 60 + 5 + FakeItems::realHeight(1) + 5 + FakeItems::realHeight(2) + 20));
    QCOMPARE(list.itemAt(QPoint(100, 12)), 0);
    QCOMPARE(list.itemAt(QPoint(100, 72)), -1); // the gap
    QCOMPARE(list.itemAt(QPoint(3, 12)), -1);   // the side margin
}

void TestLazyItemList::tapsReachTheTappedItem_data() {
    QTest::addColumn<int>("item");
    QTest::addColumn<int>("dy");
    QTest::addColumn<QList<int>>("taps");
    QTest::newRow("target of an even item") << 2 << 10 << QList<int>{2};
    QTest::newRow("below the target") << 2 << 45 << QList<int>{};
    QTest::newRow("odd item has none") << 3 << 10 << QList<int>{};
}

void TestLazyItemList::tapsReachTheTappedItem() {
    QFETCH(int, item);
    QFETCH(int, dy);
    QFETCH(QList<int>, taps);
    FakeItems items;
    LazyItemList list;
    list.resize(400, 800);
    list.setDelegate(&items);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    const QRect rect = list.itemRect(item);
    const QPoint at(rect.left() + 20, rect.top() + dy);
    QTest::mouseMove(list.viewport(), at);
    QCOMPARE(list.viewport()->cursor().shape(),
             taps.isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(items.taps, taps);
}

void TestLazyItemList::reloadKeepsTheTopItemAndResetGoesToTheTop() {
    FakeItems items;
    LazyItemList list;
    list.resize(400, 300);
    list.setDelegate(&items);
    list.show();
    QTRY_VERIFY(list.allMeasured());
    list.scrollToItem(40);
    const QRect before = list.itemRect(40);
    list.reload();
    QCOMPARE(list.itemRect(40).top(), before.top());
    QVERIFY(list.verticalScrollBar()->value() > 0);
    // Fewer items than the top one: back to the top.
    items.items = 10;
    list.reload();
    QCOMPARE(list.verticalScrollBar()->value(), 0);
    items.items = 200;
    list.reload();
    list.scrollToItem(40);
    list.reset();
    QCOMPARE(list.verticalScrollBar()->value(), 0);
    QCOMPARE(list.itemRect(0).top(), 0);
}

void TestLazyItemList::invalidateAllMeasuresAgainAtTheSamePlace() {
    FakeItems items;
    LazyItemList list;
    list.resize(400, 300);
    list.setDelegate(&items);
    list.show();
    QTRY_VERIFY(list.allMeasured());
    list.scrollToItem(60);
    const int top = list.itemRect(60).top();
    items.extra = 25;
    items.measured.clear();
    list.invalidateAll();
    QVERIFY(!list.allMeasured());
    QCOMPARE(list.itemRect(60).top(), top);
    QCOMPARE(list.itemRect(60).height(), int(FakeItems::realHeight(60) + 25));
    QTRY_VERIFY(list.allMeasured());
    QCOMPARE(items.measured.size(), 200);
    QCOMPARE(list.itemRect(60).top(), top);
}

void TestLazyItemList::scrollToItemPutsItsTopAtTheTopMargin() {
    FakeItems items;
    LazyItemList list;
    list.setSpacing({12, 0, 0, 4});
    list.resize(400, 300);
    list.setDelegate(&items);
    list.show();
    list.scrollToItem(120);
    QCOMPARE(list.itemRect(120).top(), 12);
    list.scrollToItem(0);
    QCOMPARE(list.itemRect(0).top(), 12);
}

void TestLazyItemList::backgroundPassGoesNextToTheViewFirst() {
    FakeItems items;
    items.exactEstimates = true; // so that what shows is known before anything is measured
    LazyItemList list;
    list.resize(400, 300);
    list.setDelegate(&items);
    list.show();
    // Into the middle before any background pass ran: only the items on screen are laid out.
    list.verticalScrollBar()->setValue(8000);
    const int top = list.itemAt(QPoint(10, 1));
    const int last = list.itemAt(QPoint(10, 299));
    QVERIFY(top > 40);
    QVERIFY(last >= top && last < 150);
    QVERIFY(!list.isMeasured(top - 1));
    QVERIFY(!list.isMeasured(last + 1));
    const int measuredBefore = int(items.measured.size());
    items.order.clear();
    QTRY_VERIFY(list.allMeasured());
    QCOMPARE(items.order.size(), 200 - measuredBefore);
    QCOMPARE(QSet<int>(items.order.begin(), items.order.end()).size(), items.order.size());
    // First what scrolling down reaches next, nearest first, then what is just above, then the
    // rest in order.
    QCOMPARE(items.order.mid(0, 3), (QList<int>{last + 1, last + 2, last + 3}));
    QVERIFY(items.order.indexOf(top - 1) < items.order.indexOf(top - 2));
    QVERIFY(items.order.indexOf(top - 1) < items.order.indexOf(20));
    QVERIFY(items.order.indexOf(last + 3) < items.order.indexOf(top - 1));
    QVERIFY(items.order.indexOf(top - 20) < items.order.indexOf(last + 40));
    QVERIFY(items.order.indexOf(20) < items.order.indexOf(top - 20));
}

void TestLazyItemList::costlyItemsArePreparedInPiecesAhead() {
    StagedItems items;
    LazyItemList list;
    list.resize(400, 300);
    list.setDelegate(&items);
    list.show();
    // What shows first is laid out at once, with nothing prepared.
    const QList<int> onScreen = items.order;
    QVERIFY(!onScreen.isEmpty());
    for (int item : onScreen)
        QCOMPARE(items.preparedWhenMeasured.value(item, -1), 0);
    QTRY_VERIFY(list.allMeasured());
    QCOMPARE(items.preparedWhenMeasured.size(), 200);
    QCOMPARE(items.measuredTwice, 0);
    // Everything else by the background pass, each item after all of its pieces, and no piece
    // made for an item already measured.
    for (auto it = items.preparedWhenMeasured.cbegin(); it != items.preparedWhenMeasured.cend();
         ++it)
        if (!onScreen.contains(it.key()))
            QVERIFY2(it.value() == StagedItems::kPieces,
                     qPrintable(QStringLiteral("item %1 measured after %2 pieces")
                                    .arg(it.key())
                                    .arg(it.value())));
    QVERIFY(items.preparedAfterMeasuring.isEmpty());
}

void TestLazyItemList::viewDoesNotCreepWithFractionalHeights() {
    // Every background pass keeps the top item in place on a scroll bar of whole pixels: the
    // rounding must not add up over the passes.
    FakeItems items;
    items.fractional = true;
    items.items = 400;
    LazyItemList list;
    list.resize(400, 300);
    list.setDelegate(&items);
    list.show();
    list.verticalScrollBar()->setValue(15000);
    const int top = list.itemAt(QPoint(10, 1));
    QVERIFY(top > 100);
    const QRectF before = list.itemRect(top);
    QTRY_VERIFY(list.allMeasured());
    QVERIFY(qAbs(list.itemRect(top).top() - before.top()) <= 1);
}

void TestLazyItemList::guessesComeInOnePass() {
    BatchEstimatedItems items;
    LazyItemList list;
    list.resize(400, 300);
    list.setDelegate(&items);
    list.show();
    items.batches = 0;
    items.measured.clear();
    list.reset();
    QCOMPARE(items.batches, 1);
    QCOMPARE(items.singles, 0);
    // Every item not laid out yet stands at its own guess, below the laid-out ones.
    double top = 0;
    int checked = 0;
    for (int index = 0; index < items.items; ++index) {
        const QRect rect = list.itemRect(index);
        if (!list.isMeasured(index)) {
            QCOMPARE(rect.height(), int(BatchEstimatedItems::guess(index)));
            ++checked;
        }
        top += rect.height();
    }
    QVERIFY(checked > 150);
    QCOMPARE(list.contentHeight(), int(std::ceil(top)));
    // A new look guesses everything again, once.
    list.invalidateAll();
    QCOMPARE(items.batches, 2);
    QCOMPARE(items.singles, 0);
}

void TestLazyItemList::nearViewOnlyLaysOutWhatComesNear() {
    // Items of 60-180 px guessed at 50 in a 300 px view: the pass lays out those within two
    // views below and one above, then rests until the view moves.
    FakeItems items;
    items.items = 2000;
    LazyItemList list;
    list.resize(400, 300);
    list.setMeasureNearViewOnly(true);
    list.setDelegate(&items);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QTRY_VERIFY(list.isMeasured(6));
    QTest::qWait(100);
    const qsizetype nearTop = items.measured.size();
    QVERIFY2(nearTop < 40, qPrintable(QString::number(nearTop)));
    QVERIFY(!list.allMeasured());
    // Each began within three views of the top when it was chosen, as the heights known then
    // placed it; laying out the ones before it moved it down by at most an item.
    for (int index : std::as_const(items.measured))
        QVERIFY2(list.itemRect(index).top() < 3 * 300 + 180, qPrintable(QString::number(index)));
    // Scrolled far down: what is near the new view is laid out, above it too, and the pass
    // rests again.
    QScrollBar *bar = list.verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    const int top = list.itemAt(QPoint(200, 1));
    QVERIFY(top > 500);
    QTRY_VERIFY(list.isMeasured(top + 4));
    QTRY_VERIFY(list.isMeasured(top - 1));
    QTest::qWait(100);
    const qsizetype afterScroll = items.measured.size();
    QTest::qWait(100);
    QCOMPARE(items.measured.size(), afterScroll);
    QVERIFY(!list.isMeasured(top - 100));
    QVERIFY(!list.isMeasured(top + 100));
}

DUSAR_TEST_MAIN(TestLazyItemList, QApplication)
#include "test_lazy_item_list.moc"
