// The lazily laid-out list: only what shows is measured before a frame, the rest is refined in
// the background without moving what the reader looks at, and taps reach the right item.
#include "support/test_env.h"
#include "support/ui_fixture.h"

#include "ui/widgets/lazy_item_list.h"

#include <QApplication>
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
    int extra = 0; // added to every real height, to change the look of all items

    static double realHeight(int index) { return 60 + (index * 37) % 121; }

    int count() const override { return items; }
    double estimateHeight(int, double) const override { return 50; }
    double measure(int index, double width) override {
        widths << width;
        measured.insert(index);
        return realHeight(index) + extra;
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

DUSAR_TEST_MAIN(TestLazyItemList, QApplication)
#include "test_lazy_item_list.moc"
