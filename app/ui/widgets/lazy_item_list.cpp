/*
 * Shows a scrolling column of items whose heights start as the delegate's estimates and are
 * replaced by measured ones, first for what the view shows, then in short timer passes for the
 * others. The heights are summed into _offsets, on which the scroll range, painting and hit tests
 * rest, so a changed height counts only after recomputeOffsets(). To keep the reader's place, a
 * change is usually enclosed by anchor() before and restore() after it. On top of this lies an
 * optional keyboard item, _current, which Tab, the arrow keys and clicks move and which is ringed
 * and announced.
 */
#include "ui/widgets/lazy_item_list.h"

#include "ui/widgets/focus_ring.h"
#include "utils/constants/theme/custom_theme.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace {
// How long one background pass may lay items out before it lets the next frame through. A piece
// started within the budget runs to its end, so a pass can last a piece longer.
constexpr qint64 kMeasureBudgetNs = 2'000'000;
// How far beyond the view the background pass looks first, in view heights: below, where
// reading goes, and above.
constexpr double kAheadBelow = 2.0;
constexpr double kAheadAbove = 1.0;
} // namespace

LazyItemDelegate::~LazyItemDelegate() = default;

// Entry i of the span belongs to item first + i: with first 40 and a span of three, items 40, 41
// and 42 are asked for. A delegate that can estimate many items at once may override this instead
// of answering one by one.
void LazyItemDelegate::estimateHeights(int first, double width, std::span<double> heights) const {
    for (std::size_t i = 0; i < heights.size(); ++i)
        heights[i] = estimateHeight(first + int(i), width);
}

// With this default no item takes a tap, and tapped() is not reached, because the mouse handlers
// ask here first.
bool LazyItemDelegate::isTapTarget(int, QPointF, QSizeF) const {
    return false;
}

void LazyItemDelegate::tapped(int, QPointF, QSizeF) {}

LazyItemDelegate::AccessibleItem LazyItemDelegate::accessibleItem(int) {
    return {};
}

// False means that nothing is left to prepare and the item can be measured. An override that
// returns true is called again for the same item, so it must return false in the end, or the
// background passes would never get beyond that item.
bool LazyItemDelegate::prepareStep(int, double) {
    return false;
}

bool LazyItemDelegate::isKeyboardStop(int) const {
    return true;
}

bool LazyItemDelegate::hasAction(int) const {
    return false;
}

void LazyItemDelegate::activate(int) {}

// The rectangle is in viewport coordinates, as is the one returned; an override can narrow the
// ring to a part of the item.
QRectF LazyItemDelegate::focusRect(int, const QRectF &rect) const {
    return rect;
}

double LazyItemDelegate::focusRadius(int) const {
    return 6.0;
}

LazyItemList::LazyItemList(QWidget *parent) : QAbstractScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without tracking, move events would come only while a button is held, and the hand cursor
    // over tap targets would not show.
    viewport()->setMouseTracking(true);
    // Qt no longer clears the viewport before painting, so paintEvent() has to fill the whole
    // exposed rectangle itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // A single shot with no delay fires when the event loop has dealt with what is waiting; each
    // pass starts the timer again if work remains.
    _measureTimer.setSingleShot(true);
    _measureTimer.setInterval(0);
    connect(&_measureTimer, &QTimer::timeout, this, &LazyItemList::measureSome);
}

LazyItemList::~LazyItemList() = default;

// Null is allowed: the list is then empty, and the methods that need a delegate return early.
void LazyItemList::setDelegate(LazyItemDelegate *delegate) {
    _delegate = delegate;
    reset();
}

void LazyItemList::setSpacing(const Spacing &spacing) {
    if (spacing == _spacing)
        return;
    // The anchor is worked out from the old offsets, so it has to be taken before the spacing
    // changes.
    const Anchor top = anchor();
    _spacing = spacing;
    recomputeOffsets();
    restore(top);
}

void LazyItemList::setMeasureNearViewOnly(bool on) {
    _nearViewOnly = on;
    // A pass that found nothing near the view leaves the timer stopped; switching the limit off
    // has to start it again for the other items.
    scheduleMeasuring();
}

void LazyItemList::setScrollStep(int pixels) {
    // 0 or less selects the default step of updateScrollRange(), an eighteenth of the view but at
    // least 20 pixels: 50 for a view of 900, 20 for one of 300.
    _scrollStep = std::max(0, pixels);
    updateScrollRange();
}

// The scroll bar's width is taken off whether or not the bar shows. Otherwise its appearance would
// change the width, with it the heights, and these could hide the bar again. With 400 pixels, a
// bar of 16 and sides of 12, items are 360 wide.
double LazyItemList::itemWidth() const {
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    return std::max(10.0, contentsRect().width() - bar - 2 * laidSpacing().side);
}

// Needs a delegate and _heights already at its final size. The offsets are stale afterwards until
// the caller runs recomputeOffsets().
void LazyItemList::estimateAll() {
    _measured.assign(_heights.size(), false);
    _unmeasured = int(_heights.size());
    _delegate->estimateHeights(0, itemWidth(), _heights);
    _measureCursor = 0;
}

void LazyItemList::reset() {
    rebuild(false);
}

void LazyItemList::reload() {
    rebuild(true);
}

void LazyItemList::rebuild(bool keepPosition) {
    // Taken before the heights are replaced, as it depends on the old offsets. The place is kept
    // by item number, so the view stays at the same number even if another item now has it; if
    // that number is gone, the list goes to its top.
    const Anchor top = keepPosition ? anchor() : Anchor{};
    const int count = _delegate ? std::max(0, _delegate->count()) : 0;
    // New items start without a keyboard item; continued ones keep its place.
    if (!keepPosition)
        _current = -1;
    else if (_current >= count)
        _current = count - 1;
    _heights.assign(size_t(count), 0);
    _measured.assign(size_t(count), false);
    _unmeasured = count;
    _measureCursor = 0;
    _lastWidth = itemWidth();
    if (_delegate)
        estimateAll();
    const bool keep = keepPosition && _delegate && top.item >= 0 && top.item < count;
    // The top item's real height first, so that the reader's place within it is kept.
    if (keep)
        layOut(top.item);
    recomputeOffsets();
    if (keep) {
        restore(top);
    } else {
        _adjustingScroll = true;
        verticalScrollBar()->setValue(0);
        _adjustingScroll = false;
        updateScrollRange();
    }
    prepareVisible();
    scheduleMeasuring();
    viewport()->update();
    // Assistive tools read the items again.
    if (QAccessible::isActive()) {
        QAccessibleEvent changed(this, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&changed);
    }
}

void LazyItemList::invalidateAll() {
    if (_heights.empty() || !_delegate)
        return;
    const Anchor top = anchor();
    // The count is not asked for again, so this suits the same items with another look; a changed
    // count needs reset() or reload().
    estimateAll();
    if (top.item >= 0)
        layOut(top.item);
    recomputeOffsets();
    restore(top);
    prepareVisible();
    scheduleMeasuring();
    viewport()->update();
}

void LazyItemList::invalidate(int index) {
    if (index < 0 || size_t(index) >= _heights.size() || !_delegate)
        return;
    const Anchor top = anchor();
    // _unmeasured must equal the number of false entries in _measured, so it is raised only when
    // the flag really changes; invalidating an item twice counts once.
    if (_measured[size_t(index)]) {
        _measured[size_t(index)] = false;
        ++_unmeasured;
    }
    _heights[size_t(index)] = _delegate->estimateHeight(index, itemWidth());
    recomputeOffsets();
    restore(top);
    prepareVisible();
    scheduleMeasuring();
    viewport()->update();
}

// Updates the height and the counter but not the offsets, so a loop can lay out many items and
// recompute once. Negative heights become 0, because itemAtY() searches the offsets and needs them
// in ascending order.
void LazyItemList::layOut(int item) {
    const double height = std::max(0.0, _delegate->measure(item, itemWidth()));
    _heights[size_t(item)] = height;
    if (!_measured[size_t(item)]) {
        _measured[size_t(item)] = true;
        --_unmeasured;
    }
}

void LazyItemList::ensureMeasured(int index) {
    if (index < 0 || size_t(index) >= _heights.size() || _measured[size_t(index)])
        return;
    const Anchor top = anchor();
    layOut(index);
    recomputeOffsets();
    restore(top);
}

bool LazyItemList::isMeasured(int index) const {
    return index >= 0 && size_t(index) < _measured.size() && _measured[size_t(index)];
}

// The last entry is the end of the content, not the bottom of the last item. With top 10, gap 8,
// bottom 10 and heights 50 and 30, the offsets are 10, 68 and 108. The gap after an item counts as
// part of the stretch up to the next offset.
void LazyItemList::recomputeOffsets() {
    const size_t count = _heights.size();
    _offsets.resize(count + 1);
    const Spacing spacing = laidSpacing();
    double y = spacing.top;
    for (size_t i = 0; i < count; ++i) {
        _offsets[i] = y;
        y += _heights[i] + (i + 1 < count ? spacing.gap : 0);
    }
    _offsets[count] = y + spacing.bottom;
}

int LazyItemList::contentHeight() const {
    // No items: nothing to scroll, whatever the margins.
    return _heights.empty() ? 0 : int(std::ceil(_offsets.back()));
}

void LazyItemList::updateScrollRange() {
    QScrollBar *bar = verticalScrollBar();
    // setRange() can clamp the value and so call scrollContentsBy(); the flag keeps that from
    // laying items out in the middle of a change. The old flag is put back, not cleared, so that
    // calls can nest.
    const bool was = _adjustingScroll;
    _adjustingScroll = true;
    bar->setRange(0, std::max(0, contentHeight() - viewport()->height()));
    bar->setPageStep(viewport()->height());
    bar->setSingleStep(_scrollStep > 0 ? _scrollStep : std::max(20, viewport()->height() / 18));
    _adjustingScroll = was;
}

// Gives the nearest item even where none is drawn, and -1 only for an empty list. With tops at 10
// and 68, y 5 gives item 0, y 63 in the gap also 0, y 70 gives 1, and a y past the end gives the
// last item.
int LazyItemList::itemAtY(double y) const {
    // The last item whose top is at or above y.
    const size_t count = _heights.size();
    if (count == 0)
        return -1;
    const auto end = _offsets.begin() + qsizetype(count);
    const auto it = std::upper_bound(_offsets.begin(), end, y);
    if (it == _offsets.begin())
        return 0;
    return int(it - _offsets.begin()) - 1;
}

// Stricter than itemAtY(): a point in a gap, a margin or the strip beside the items gives -1.
int LazyItemList::itemAt(QPoint viewportPos) const {
    const double y = viewportPos.y() + verticalScrollBar()->value();
    const int item = itemAtY(y);
    if (item < 0 || y < _offsets[size_t(item)] ||
        y >= _offsets[size_t(item)] + _heights[size_t(item)])
        return -1;
    const double x = viewportPos.x();
    if (x < laidSpacing().side || x >= laidSpacing().side + itemWidth())
        return -1;
    return item;
}

LazyItemList::Anchor LazyItemList::anchor() const {
    // Where the list last put the view, before rounding to the scroll bar's whole pixels, as long
    // as nothing else moved it since: rounding anew at every refinement would let the view creep.
    const int value = verticalScrollBar()->value();
    // Restored to 100.4, the bar stands at 100 and 100.4 is still used; once the reader scrolls to
    // 130, the bar's own value counts. The distance into the item can be negative: at 0 with a top
    // margin of 10 it is -10, which leads back to 0.
    const double top = std::lround(_exactTop) == value ? _exactTop : double(value);
    const int item = itemAtY(top);
    if (item < 0)
        return {};
    return {item, top - _offsets[size_t(item)]};
}

void LazyItemList::restore(const Anchor &anchor) {
    // The range comes first, since setValue() would clamp the new position to the old range.
    updateScrollRange();
    if (anchor.item < 0 || size_t(anchor.item) >= _heights.size())
        return;
    // If the item shrank, the view goes no further than the start of the next one: 180 pixels into
    // an item that is now 100 high, with a gap of 8, becomes 108.
    const double into = std::min(anchor.into, _heights[size_t(anchor.item)] + laidSpacing().gap);
    const double exact = _offsets[size_t(anchor.item)] + into;
    const bool was = _adjustingScroll;
    _adjustingScroll = true;
    verticalScrollBar()->setValue(int(std::lround(exact)));
    _adjustingScroll = was;
    // Stored even if the bar clamped the value; anchor() then sees that the two differ and goes by
    // the bar.
    _exactTop = exact;
}

void LazyItemList::prepareVisible() {
    if (_heights.empty() || !_delegate)
        return;
    // Laying out a visible item can change its height and so what else is visible: repeat until
    // nothing visible is an estimate. Items above the top one do not move.
    for (int round = 0; round < 8; ++round) {
        const Anchor top = anchor();
        if (top.item < 0)
            return;
        const double bottom = _offsets[size_t(top.item)] + top.into + viewport()->height();
        bool changed = false;
        // The offsets stay as they were during a round, so items drawn into view by others that
        // shrank are found in the next round. Should eight rounds not be enough, paintEvent() lays
        // out the remaining ones.
        for (int item = top.item; item < int(_heights.size()) && _offsets[size_t(item)] < bottom;
             ++item) {
            if (_measured[size_t(item)])
                continue;
            layOut(item);
            changed = true;
        }
        if (!changed)
            break;
        recomputeOffsets();
        restore(top);
    }
}

void LazyItemList::scheduleMeasuring() {
    if (_unmeasured > 0 && !_measureTimer.isActive())
        _measureTimer.start();
}

int LazyItemList::nextToMeasure() {
    const int count = int(_heights.size());
    if (_unmeasured <= 0 || count == 0)
        return -1;
    const double viewTop = verticalScrollBar()->value();
    const double viewHeight = std::max(1, viewport()->height());
    const double viewBottom = viewTop + viewHeight;
    // Below the view first, nearest first, then above it, nearest first.
    const int last = std::max(0, itemAtY(viewBottom));
    // For a view from 1000 to 1600, items that start above 2800 are looked at below it, and items
    // that reach beyond 400 above it.
    const double belowLimit = viewBottom + kAheadBelow * viewHeight;
    for (int item = last; item < count && _offsets[size_t(item)] < belowLimit; ++item)
        if (!_measured[size_t(item)])
            return item;
    const int first = std::max(0, itemAtY(viewTop));
    const double aboveLimit = viewTop - kAheadAbove * viewHeight;
    for (int item = std::min(first, count - 1);
         item >= 0 && _offsets[size_t(item) + 1] > aboveLimit; --item)
        if (!_measured[size_t(item)])
            return item;
    if (_nearViewOnly)
        return -1;
    // Then everything else, in order.
    for (int round = 0; round < 2; ++round) {
        // The cursor is kept between calls, so a long run of measured items is not searched from
        // the start each time. The second round, from 0, finds items that were invalidated behind
        // it.
        while (_measureCursor < count && _measured[size_t(_measureCursor)])
            ++_measureCursor;
        if (_measureCursor < count)
            return _measureCursor;
        _measureCursor = 0;
    }
    return -1;
}

void LazyItemList::measureSome() {
    if (_unmeasured <= 0 || !_delegate)
        return;
    QElapsedTimer clock;
    clock.start();
    const Anchor top = anchor();
    const double width = itemWidth();
    bool measuredAny = false;
    bool visibleChanged = false;
    const double viewTop = verticalScrollBar()->value();
    const double viewBottom = viewTop + viewport()->height();
    bool nothingLeft = false;
    // The offsets are not recomputed inside the loop: nextToMeasure() and the visibility test
    // below work with the old ones, which match viewTop and viewBottom, and the sum over all items
    // runs once per pass.
    while (_unmeasured > 0 && clock.nsecsElapsed() < kMeasureBudgetNs) {
        const int item = nextToMeasure();
        if (item < 0) {
            nothingLeft = true;
            break;
        }
        // A costly item is prepared a piece at a time; measuring it then only reads the result.
        if (_delegate->prepareStep(item, width))
            continue;
        if (_offsets[size_t(item) + 1] > viewTop && _offsets[size_t(item)] < viewBottom)
            visibleChanged = true;
        layOut(item);
        measuredAny = true;
    }
    // A pass that only prepared pieces of an item changed no height, so there is nothing to
    // restore.
    if (measuredAny) {
        recomputeOffsets();
        restore(top);
    }
    // Items above the top one moved the scroll position with them; what shows stays the same
    // unless a visible item itself changed.
    if (visibleChanged) {
        prepareVisible();
        viewport()->update();
    }
    // Nothing near the view is left (the rest waits until it scrolls near): no pass until then.
    if (!nothingLeft)
        scheduleMeasuring();
}

// Viewport coordinates. The index is not checked here; callers must pass a valid one.
QRectF LazyItemList::rectOf(int item) const {
    const double top = _offsets[size_t(item)] - verticalScrollBar()->value();
    return QRectF(laidSpacing().side, top, itemWidth(), _heights[size_t(item)]);
}

QRect LazyItemList::itemRect(int index) {
    if (index < 0 || size_t(index) >= _heights.size())
        return {};
    // Laying out first keeps the result from shifting at the next frame; for an item outside the
    // view the height may still be an estimate. The rectangle is rounded outwards: a top of 10.4
    // and a height of 20.2 give 10 to 31.
    prepareVisible();
    return rectOf(index).toAlignedRect();
}

void LazyItemList::scrollToItem(int index) {
    if (index < 0 || size_t(index) >= _heights.size())
        return;
    // Lay out everything above, so that the item's top is where it will stay.
    for (int i = 0; i <= index; ++i)
        if (!_measured[size_t(i)])
            layOut(i);
    // No anchor is taken, as the old position is being given up. The work grows with the index,
    // since the loop above measures each item up to it at once; ensureItemVisible() measures the
    // target and what comes into view.
    recomputeOffsets();
    updateScrollRange();
    const bool was = _adjustingScroll;
    _adjustingScroll = true;
    // The margin asked for (not the room kept for the focus ring).
    verticalScrollBar()->setValue(int(std::lround(_offsets[size_t(index)] - _spacing.top)));
    _adjustingScroll = was;
    prepareVisible();
    viewport()->update();
}

void LazyItemList::resizeEvent(QResizeEvent *event) {
    QAbstractScrollArea::resizeEvent(event);
    // The offsets still belong to the old width here, so this is the item the reader had at the
    // top. A change in the view's height alone keeps all measured heights.
    const Anchor top = anchor();
    if (itemWidth() != _lastWidth) {
        // Another width: every height is a guess again.
        _lastWidth = itemWidth();
        if (_delegate)
            estimateAll();
    }
    recomputeOffsets();
    restore(top);
    prepareVisible();
    scheduleMeasuring();
}

void LazyItemList::scrollContentsBy(int, int dy) {
    // Compared again below to tell whether prepareVisible() laid anything out. Its restore() can
    // come back into this method, but with _adjustingScroll set, so that the inner call only asks
    // for a repaint.
    const int unmeasured = _unmeasured;
    if (!_adjustingScroll) {
        prepareVisible();
        // Other items are near the view now.
        scheduleMeasuring();
    }
    // When nothing was laid out anew, what shows only moved: the pixels move with it and only the
    // strip that came into view is painted, not every item on screen.
    if (!_adjustingScroll && unmeasured == _unmeasured && dy != 0 &&
        std::abs(dy) < viewport()->height())
        viewport()->scroll(0, dy);
    else
        viewport()->update();
}

bool LazyItemList::viewportEvent(QEvent *event) {
    // No move event follows once the pointer has left, so the hand cursor is dropped here.
    if (event->type() == QEvent::Leave)
        viewport()->unsetCursor();
    return QAbstractScrollArea::viewportEvent(event);
}

int LazyItemList::tapTargetAt(QPoint viewportPos) const {
    const int item = itemAt(viewportPos);
    // An item with an estimated height takes no taps, since its rectangle is a guess. The delegate
    // gets the point relative to the item: a click at y 150 on an item whose top is at 120 arrives
    // as 30.
    if (item < 0 || !_delegate || !_measured[size_t(item)])
        return -1;
    const QRectF rect = rectOf(item);
    return _delegate->isTapTarget(item, QPointF(viewportPos) - rect.topLeft(), rect.size()) ? item
                                                                                            : -1;
}

void LazyItemList::mousePressEvent(QMouseEvent *event) {
    // A click makes the item under it the keyboard's item.
    if (_keyboardItems && event->button() == Qt::LeftButton) {
        const int item = itemAt(event->position().toPoint());
        if (item >= 0 && isStop(item) && item != _current) {
            // Set directly rather than through moveCurrent(), so a click neither scrolls the list
            // nor announces the item.
            _current = item;
            viewport()->update();
            Q_EMIT currentItemChanged(_current);
        }
    }
    // Accepting the press makes Qt deliver the release here as well, where the tap is carried out.
    if (event->button() == Qt::LeftButton && tapTargetAt(event->position().toPoint()) >= 0) {
        event->accept();
        return;
    }
    QAbstractScrollArea::mousePressEvent(event);
}

void LazyItemList::mouseMoveEvent(QMouseEvent *event) {
    if (tapTargetAt(event->position().toPoint()) >= 0)
        viewport()->setCursor(Qt::PointingHandCursor);
    else
        viewport()->unsetCursor();
    QAbstractScrollArea::mouseMoveEvent(event);
}

void LazyItemList::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton) {
        const QPoint pos = event->position().toPoint();
        const int item = tapTargetAt(pos);
        if (item >= 0) {
            const QRectF rect = rectOf(item);
            // A result of 0 or more from tapTargetAt() implies a delegate. Neither item nor rect
            // is read after this call, so the delegate may reload the list from within it.
            _delegate->tapped(item, QPointF(pos) - rect.topLeft(), rect.size());
            viewport()->update();
            return;
        }
    }
    QAbstractScrollArea::mouseReleaseEvent(event);
}

void LazyItemList::paintBackground(QPainter &painter, const QRect &rect) {
    painter.fillRect(rect, myTheme().theme().surface);
}

void LazyItemList::paintEvent(QPaintEvent *event) {
    QPainter painter(viewport());
    paintBackground(painter, event->rect());
    if (_heights.empty() || !_delegate)
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF clip = event->rect();
    const double top = verticalScrollBar()->value();
    const double bottom = top + viewport()->height();
    for (int item = std::max(0, itemAtY(top)); item < int(_heights.size()); ++item) {
        if (_offsets[size_t(item)] >= bottom)
            break;
        if (!_measured[size_t(item)])
            layOut(item); // not expected: prepareVisible() ran before the frame
        const QRectF rect = rectOf(item);
        if (!rect.intersects(clip))
            continue;
        // Pen, brush and transform set by one item must not reach the next item or the ring.
        painter.save();
        _delegate->paint(painter, item, rect, clip);
        painter.restore();
    }
    // Drawn after the items, so that no neighbour paints over it. The radius grows by the gap, 6
    // to 8 by default, to run parallel to the item's corners.
    if (focusRingShown()) {
        const QRectF ring = focusRingRect();
        const double radius = _delegate->focusRadius(_current) + FocusRing::kGap;
        QPainterPath path;
        path.addRoundedRect(ring, radius, radius);
        painter.setPen(QPen(kAccentOrange, FocusRing::kWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    }
}

// The keyboard.

LazyItemList::Spacing LazyItemList::laidSpacing() const {
    if (!_keyboardItems)
        return _spacing;
    // The ring reaches 4 pixels beyond an item: a margin of 0 becomes 4, one of 10 stays. The gap
    // between items is left as it is.
    constexpr double room = FocusRing::kGap + FocusRing::kWidth;
    Spacing spacing = _spacing;
    spacing.top = std::max(spacing.top, room);
    spacing.bottom = std::max(spacing.bottom, room);
    spacing.side = std::max(spacing.side, room);
    return spacing;
}

void LazyItemList::setKeyboardItems(bool on) {
    if (on == _keyboardItems)
        return;
    // laidSpacing() depends on the flag, so the anchor comes before it. Sides raised from 0 to 4
    // make the items 8 pixels narrower, and the heights are then estimated anew.
    const Anchor top = anchor();
    _keyboardItems = on;
    // The list rings its item itself; a ring around the whole list would double it.
    setProperty("focusRingOwn", on);
    if (_delegate && itemWidth() != _lastWidth) {
        _lastWidth = itemWidth();
        estimateAll();
    }
    recomputeOffsets();
    restore(top);
    prepareVisible();
    scheduleMeasuring();
    viewport()->update();
}

bool LazyItemList::isStop(int index) const {
    return _delegate && index >= 0 && index < count() && _delegate->isKeyboardStop(index);
}

// The starting index itself is not tested, so stopFrom(-1, 1) is the first stop and
// stopFrom(count(), -1) the last. The step must not be 0; -1 means that no stop lies that way.
int LazyItemList::stopFrom(int index, int step) const {
    for (int item = index + step; item >= 0 && item < count(); item += step)
        if (isStop(item))
            return item;
    return -1;
}

// _current may point to an item that has ceased to be a stop; it is then reported as -1 but kept.
int LazyItemList::currentItem() const {
    return _keyboardItems && isStop(_current) ? _current : -1;
}

void LazyItemList::setCurrentItem(int index) {
    if (!_keyboardItems || count() == 0)
        return;
    // An index out of range goes to the nearest end, then to the next stop after it, else to the
    // one before. With stops 2 and 7 of ten items, 4 leads to 7, and so does 15, by way of 9.
    index = std::clamp(index, 0, count() - 1);
    if (!isStop(index)) {
        const int after = stopFrom(index, 1);
        index = after >= 0 ? after : stopFrom(index, -1);
    }
    if (index >= 0)
        moveCurrent(index, true);
}

void LazyItemList::moveCurrent(int index, bool reveal) {
    // Ignoring -1 lets callers pass on a result of stopFrom() unchecked. The signal goes out after
    // the scrolling, and announceCurrent() reads the item afresh, in case a listener changed it.
    if (index < 0 || index >= count())
        return;
    const bool changed = index != _current;
    _current = index;
    if (reveal)
        ensureItemVisible(index);
    viewport()->update();
    if (changed)
        Q_EMIT currentItemChanged(index);
    announceCurrent();
}

bool LazyItemList::activateItem(int index) {
    if (!_delegate || index < 0 || index >= count() || !_delegate->hasAction(index))
        return false;
    _delegate->activate(index);
    viewport()->update();
    return true;
}

void LazyItemList::ensureItemVisible(int index) {
    if (index < 0 || index >= count())
        return;
    // Laying out what comes into view can move the item again: a few rounds settle it.
    for (int round = 0; round < 4; ++round) {
        ensureMeasured(index);
        const double room = _keyboardItems ? FocusRing::kGap + FocusRing::kWidth : 0.0;
        const double top = _offsets[size_t(index)] - room;
        const double bottom = _offsets[size_t(index)] + _heights[size_t(index)] + room;
        const double viewTop = verticalScrollBar()->value();
        const double viewHeight = viewport()->height();
        double target = viewTop;
        // An item taller than the view is aligned at its top. For a view from 1000 to 1600 and an
        // item from 1580 to 1660 with 4 pixels of room, the target is 1664 - 600 = 1064.
        if (top < viewTop || bottom - top > viewHeight)
            target = top;
        else if (bottom > viewTop + viewHeight)
            target = bottom - viewHeight;
        const int value = int(std::lround(std::max(0.0, target)));
        if (value == verticalScrollBar()->value())
            break;
        // _adjustingScroll is not set by this method, so scrollContentsBy() lays out what comes
        // into view; that can shift the offsets, hence the next round.
        verticalScrollBar()->setValue(value);
        if (verticalScrollBar()->value() != value)
            break; // at the end of the range
    }
    viewport()->update();
}

bool LazyItemList::focusRingShown() const {
    const FocusRing *ring = FocusRing::instance();
    return currentItem() >= 0 && hasFocus() && ring && ring->keyboardMode();
}

QRectF LazyItemList::focusRingRect() {
    const int item = currentItem();
    if (item < 0 || !_delegate)
        return {};
    const QRectF outline = _delegate->focusRect(item, QRectF(itemRect(item)));
    // The pen is centred on the path: 2 + 1 = 3 pixels out, the 2 pixel line covers 2 to 4 and
    // leaves the gap free.
    const double out = FocusRing::kGap + FocusRing::kWidth / 2.0;
    QRectF ring = outline.adjusted(-out, -out, out, out);
    // Kept inside the view, where it can be seen.
    const double half = FocusRing::kWidth / 2.0;
    const QRectF view = QRectF(viewport()->rect()).adjusted(half, half, -half, -half);
    ring.setLeft(std::max(ring.left(), view.left()));
    ring.setRight(std::min(ring.right(), view.right()));
    // Trimmed only where the ring crosses the edge; one wholly outside the view stays there
    // instead of being turned inside out.
    if (ring.top() < view.top() && ring.bottom() > view.top())
        ring.setTop(std::max(ring.top(), view.top()));
    if (ring.bottom() > view.bottom() && ring.top() < view.bottom())
        ring.setBottom(std::min(ring.bottom(), view.bottom()));
    return ring;
}

void LazyItemList::announceCurrent() {
    const int item = currentItem();
    if (item < 0 || !hasFocus())
        return;
    QAccessibleEvent focused(this, QAccessible::Focus);
    focused.setChild(item);
    QAccessible::updateAccessibility(&focused);
}

bool LazyItemList::event(QEvent *event) {
    // Tab and Shift+Tab move between the items before they move between controls.
    if (_keyboardItems && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        int step = 0;
        // Shift+Tab can arrive as Backtab or as Tab with the Shift modifier; both step back.
        if (key->key() == Qt::Key_Backtab ||
            (key->key() == Qt::Key_Tab && modifiers == Qt::ShiftModifier))
            step = -1;
        else if (key->key() == Qt::Key_Tab && modifiers == Qt::NoModifier)
            step = 1;
        if (step != 0) {
            const int from = currentItem();
            const int next = from < 0 ? (step > 0 ? stopFrom(-1, 1) : stopFrom(count(), -1))
                                      : stopFrom(from, step);
            // Past the last stop the key goes on to the base class, which moves the focus out of
            // the list. This has to happen in event(), as QWidget changes the focus there before
            // keyPressEvent() is reached.
            if (next >= 0) {
                moveCurrent(next, true);
                event->accept();
                return true;
            }
        }
    }
    return QAbstractScrollArea::event(event);
}

void LazyItemList::keyPressEvent(QKeyEvent *event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    // Without a single stop the keys scroll as in a plain scroll area. Further down at least one
    // stop can therefore be relied on.
    if (!_keyboardItems || modifiers != Qt::NoModifier || stopFrom(-1, 1) < 0) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    const int current = currentItem();
    switch (event->key()) {
    case Qt::Key_Down:
    case Qt::Key_Up: {
        const int step = event->key() == Qt::Key_Down ? 1 : -1;
        const int next = current < 0 ? stopFrom(-1, 1) : stopFrom(current, step);
        // At either end the item stays the same but is brought back into view if it had been
        // scrolled away.
        moveCurrent(next >= 0 ? next : current, true);
        break;
    }
    case Qt::Key_PageDown:
    case Qt::Key_PageUp: {
        verticalScrollBar()->triggerAction(event->key() == Qt::Key_PageDown
                                               ? QAbstractSlider::SliderPageStepAdd
                                               : QAbstractSlider::SliderPageStepSub);
        // The first stop that begins in view, else the one the view is in.
        const double top = verticalScrollBar()->value();
        int item = std::max(0, itemAtY(top));
        // With the view at 500, an item from 460 gives way to the next stop if that begins at 560;
        // if the next one begins below the view, the item that fills it is kept.
        if (_offsets[size_t(item)] < top && stopFrom(item, 1) >= 0 &&
            _offsets[size_t(stopFrom(item, 1))] < top + viewport()->height())
            item = stopFrom(item, 1);
        if (!isStop(item)) {
            const int after = stopFrom(item, 1);
            item = after >= 0 ? after : stopFrom(item, -1);
        }
        // Not revealed, since that could undo part of the page step.
        moveCurrent(item, false);
        break;
    }
    case Qt::Key_Home:
        moveCurrent(stopFrom(-1, 1), true);
        break;
    case Qt::Key_End:
        moveCurrent(stopFrom(count(), -1), true);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // A held key does not repeat the action. An ignored event goes on to the parent widget.
        if (event->isAutoRepeat() || current < 0 || !activateItem(current))
            event->ignore();
        break;
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
}

void LazyItemList::focusInEvent(QFocusEvent *event) {
    QAbstractScrollArea::focusInEvent(event);
    if (!_keyboardItems)
        return;
    // Runs at each focus change into the list; the unique connection keeps repaints from piling
    // up.
    if (FocusRing *ring = FocusRing::instance())
        connect(ring, &FocusRing::keyboardModeChanged, viewport(), qOverload<>(&QWidget::update),
                Qt::UniqueConnection);
    const Qt::FocusReason reason = event->reason();
    if (currentItem() < 0) {
        // Entered backwards, the list starts at its last stop, otherwise at its first. An item
        // chosen earlier is kept.
        const int first =
            reason == Qt::BacktabFocusReason ? stopFrom(count(), -1) : stopFrom(-1, 1);
        if (first >= 0) {
            _current = first;
            Q_EMIT currentItemChanged(first);
        }
    }
    // Focus gained by a click does not scroll, so the content stays still under the pointer.
    if (currentItem() >= 0 && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                               reason == Qt::ShortcutFocusReason))
        ensureItemVisible(_current);
    viewport()->update();
    // The toolkit tells assistive tools about the list after this; the item follows it.
    QPointer<LazyItemList> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->announceCurrent();
    });
}

void LazyItemList::focusOutEvent(QFocusEvent *event) {
    QAbstractScrollArea::focusOutEvent(event);
    // The ring depends on hasFocus(), so it has to be painted away.
    viewport()->update();
}
