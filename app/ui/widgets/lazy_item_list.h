#pragma once

#include <QAbstractScrollArea>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTimer>

#include <optional>
#include <span>
#include <vector>

class QPainter;

// What a LazyItemList shows: a number of painted items of varying height. The list asks for a
// cheap estimate of every item, lays out (measures) only the items it is about to show, and
// replaces the remaining estimates a few items per turn of the event loop, the items next to
// the view first, so that an item is usually laid out before it scrolls into view.
class LazyItemDelegate {
public:
    virtual ~LazyItemDelegate();

    virtual int count() const = 0;
    // A guess of the item's height at this width, without laying anything out.
    virtual double estimateHeight(int index, double width) const = 0;
    // The guesses for the items first, first + 1, ..., one per entry of heights. Asked for every
    // item whenever the items change, so a delegate of tens of thousands of items (every result
    // of a search, on each keystroke) can make them in one pass; the default asks
    // estimateHeight() for each.
    virtual void estimateHeights(int first, double width, std::span<double> heights) const;
    // Lays the item out for this width (keeping what it needs to paint) and returns its height.
    virtual double measure(int index, double width) = 0;
    // For items that are costly to lay out: does one piece of what measure() needs for this
    // width and returns whether anything is left to do. The list's background passes call it a
    // piece at a time, starting no piece once a turn's small time budget is spent, until it
    // returns false, then call measure(), which finds the work done. Whatever changes before
    // measure() (width, text size) is measure()'s to check: a piece made for other settings must
    // not be used. The default has nothing to prepare.
    virtual bool prepareStep(int index, double width);
    // Paints a measured item. rect is the item in viewport coordinates; clip is the part of the
    // viewport being painted.
    virtual void paint(QPainter &painter, int index, const QRectF &rect, const QRectF &clip) = 0;
    // Whether pos (relative to the item's top left) lies on something that reacts to a tap; the
    // list shows a pointing hand there and calls tapped() on a click.
    virtual bool isTapTarget(int index, QPointF pos, QSizeF size) const;
    virtual void tapped(int index, QPointF pos, QSizeF size);

    // What assistive tools (screen readers) learn about an item: its name and a longer
    // description, both as shown (in the interface script), and, for an item that is switched
    // on or off (a bookmarked card), that state. The default tells nothing.
    // action names what pressing the item does, as shown, when it is more than opening it (a
    // bookmark card removes the bookmark).
    struct AccessibleItem {
        QString name;
        QString description;
        std::optional<bool> checked;
        QString action = {};
    };
    virtual AccessibleItem accessibleItem(int index);

    // The keyboard, in a list that takes it (LazyItemList::setKeyboardItems). Whether the
    // keyboard stops on the item (a heading or an empty gap is passed over); the default stops on
    // every item.
    virtual bool isKeyboardStop(int index) const;
    // Whether the item reacts to a click, and doing what the click does: run by Enter, Space and
    // the press action of assistive tools. The default item reacts to none.
    virtual bool hasAction(int index) const;
    virtual void activate(int index);
    // The outline the focus ring goes around (rect is the whole item) and its corner radius.
    virtual QRectF focusRect(int index, const QRectF &rect) const;
    virtual double focusRadius(int index) const;
};

// A vertically scrolling column of painted items with lazy layout: the hadith cards today, and
// the building block for every long list of rich items (library grid rows, bookmark cards,
// search results).
//
// Only the items in the viewport are laid out before a frame; the rest keep estimated heights
// that a background pass refines within a small time budget per turn: first the items just
// below and just above the view (where scrolling goes next), then the rest in order. A costly
// item is laid out in pieces (LazyItemDelegate::prepareStep), one per turn. Whenever heights
// change (refined, or everything invalidated by a new width, text size or script) the item at
// the top of the viewport stays where it is on screen.
class LazyItemList : public QAbstractScrollArea {
    Q_OBJECT
public:
    // Lengths around the items, in pixels.
    struct Spacing {
        double top = 0;
        double bottom = 0;
        double side = 0;
        double gap = 0;
        bool operator==(const Spacing &) const = default;
    };

    explicit LazyItemList(QWidget *parent = nullptr);
    ~LazyItemList() override;

    // The delegate is not owned and must outlive the list or be replaced first.
    void setDelegate(LazyItemDelegate *delegate);
    LazyItemDelegate *delegate() const { return _delegate; }
    void setSpacing(const Spacing &spacing);
    const Spacing &spacing() const { return _spacing; }
    // Whether the background pass stops once the items near the view (a few view heights below
    // and one above) are laid out, instead of going on through every item. For very long lists
    // whose estimates are close (every result of a search): the rest is laid out as it scrolls
    // near, and the processor is not kept busy with tens of thousands of items the reader may
    // never see. Off by default.
    void setMeasureNearViewOnly(bool on);
    // How far one wheel or arrow step scrolls; 0 gives a step of a little over 5% of the view.
    void setScrollStep(int pixels);

    // New items: every height estimated again and the list back at its top.
    void reset();
    // New items that continue the old ones (a filter, a new selection): every height estimated
    // again, the item at the top of the viewport kept where it is when it still exists.
    void reload();
    // The same items drawn another way (text size, script, design size): every height is
    // estimated again, keeping the top item in place.
    void invalidateAll();
    // One item's content changed.
    void invalidate(int index);

    // The width every item is laid out for. Room for the scroll bar is kept whether it shows or
    // not, so that its coming and going does not lay every item out again.
    double itemWidth() const;
    int count() const { return int(_heights.size()); }
    // The item in viewport coordinates at the current scroll position (the visible items laid
    // out first, so what it gives is where the item is painted).
    QRect itemRect(int index);
    // The item at a viewport point, or -1.
    int itemAt(QPoint viewportPos) const;
    // Scrolls so that the item's top is at the top margin (every item above it laid out).
    void scrollToItem(int index);
    // Lays out the item now (used by callers that read what it will paint).
    void ensureMeasured(int index);
    bool isMeasured(int index) const;
    // Whether every height is a laid-out one.
    bool allMeasured() const { return _unmeasured == 0; }
    // Whether a background pass is still to come (with near-view-only measuring it stops while
    // items far from the view are left).
    bool isMeasuring() const { return _measureTimer.isActive(); }
    // The height of the whole column, estimates included.
    int contentHeight() const;

    // Makes the items reachable from the keyboard, one at a time, as the hadith cards are:
    //   Tab into the list lands on an item (the one focused last, else the first; the last for
    //   Shift+Tab); Up/Down and Tab/Shift+Tab move to the next/previous stop, and Tab past the
    //   last (Shift+Tab before the first) goes on to the next (previous) control;
    //   PageUp/PageDown scroll a page (the stop then at the top takes the focus), Home/End go to
    //   the first/last stop; Enter and Space do what a click on the item does.
    // The focused item is kept in view and carries the focus ring in the accent colour while the
    // reader uses the keyboard; assistive tools are told which item has the focus. Room for the
    // ring is kept around the items.
    void setKeyboardItems(bool on);
    bool keyboardItems() const { return _keyboardItems; }
    // The keyboard's item: a stop, or -1 (no stops, or not set since the items were reset).
    int currentItem() const;
    // Makes index (or, when it is no stop, the next stop after it, else the one before) the
    // keyboard's item and scrolls it into view.
    void setCurrentItem(int index);
    // Does what a click on the item does; false when it reacts to none.
    bool activateItem(int index);
    // Scrolls the least that shows the whole item (its top when it is taller than the view).
    void ensureItemVisible(int index);
    // Whether the focus ring is drawn around the keyboard's item now, and where (viewport
    // coordinates).
    bool focusRingShown() const;
    QRectF focusRingRect();

Q_SIGNALS:
    void currentItemChanged(int index);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    // Paints behind the items (the page background by default: the theme's surface colour).
    virtual void paintBackground(QPainter &painter, const QRect &rect);

private:
    struct Anchor {
        int item = -1;
        double into = 0;
    };

    void layOut(int item);
    void estimateAll();
    void rebuild(bool keepPosition);
    void recomputeOffsets();
    void updateScrollRange();
    Anchor anchor() const;
    void restore(const Anchor &anchor);
    int itemAtY(double y) const;
    QRectF rectOf(int item) const;
    void prepareVisible();
    void measureSome();
    // The next item for the background pass: an unmeasured one near the view, else the first
    // unmeasured one from the cursor on; -1 when none is left.
    int nextToMeasure();
    void scheduleMeasuring();
    int tapTargetAt(QPoint viewportPos) const;
    // The spacing the items are laid out with: the one asked for, widened to leave room for the
    // focus ring in a list the keyboard walks.
    Spacing laidSpacing() const;
    bool isStop(int index) const;
    // The next stop from index in direction step (+1/-1), or -1.
    int stopFrom(int index, int step) const;
    void moveCurrent(int index, bool reveal);
    // Tells assistive tools that the keyboard's item has the focus.
    void announceCurrent();

    LazyItemDelegate *_delegate = nullptr;
    Spacing _spacing;
    bool _keyboardItems = false;
    bool _nearViewOnly = false;
    int _current = -1;
    std::vector<double> _heights;
    std::vector<double> _offsets;
    std::vector<bool> _measured;
    int _unmeasured = 0;
    int _measureCursor = 0;
    double _lastWidth = -1;
    bool _adjustingScroll = false;
    // The view's top as restore() worked it out, before rounding to the scroll bar's pixels.
    double _exactTop = -1;
    int _scrollStep = 0;
    QTimer _measureTimer;
};
