/*
 * Paints a long column of cards while laying out just those that come into view. The _heights hold
 * real or guessed values, as _measured tells, and _offsets their running sum, which the scroll
 * range, hit tests and painting use. A scroll only asks for a repaint; paintEvent() then has
 * layOutVisible() replace guesses by real heights before it paints. After a change to the heights
 * the offsets must be recomputed first and the scroll range second, since the range comes from the
 * last offset.
 */
#include "ui/widgets/lazy_card_list.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {
// The guess before any card was laid out.
constexpr double kFirstGuess = 200;
} // namespace

// The delegate is asked for its count right here, so it must be ready before the list is made.
LazyCardList::LazyCardList(Delegate *delegate, QWidget *parent)
    : QAbstractScrollArea(parent), _delegate(delegate) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    reset();
}

// Nothing is laid out here; the next paint does that for the cards at the top.
void LazyCardList::reset() {
    const int n = _delegate->count();
    _heights.assign(std::size_t(n), 0);
    _measured.assign(std::size_t(n), false);
    _laidOut = 0;
    verticalScrollBar()->setValue(0);
    recomputeOffsets(0);
    updateScrollRange();
    viewport()->update();
}

void LazyCardList::relayout() {
    const double top = verticalScrollBar()->value();
    const int anchor = cardAt(top);
    const double into = anchor >= 0 ? top - _offsets[std::size_t(anchor)] : 0;
    // The place is kept as a share of the card, since its height may change. With the view at 450
    // and card 2 at 400 and 200 high, the share is 0.25. If its new height is 300, so is the guess
    // for the others: it starts at 600 and the view goes to 675.
    const double fraction =
        anchor >= 0 && _heights[std::size_t(anchor)] > 0 ? into / _heights[std::size_t(anchor)] : 0;
    std::fill(_measured.begin(), _measured.end(), false);
    _measuredSum = 0;
    _measuredCount = 0;
    _laidOut = 0;
    _width = viewport()->width();
    recomputeOffsets(0);
    if (anchor >= 0) {
        // Lay out the anchor first so that the same part of it stays at the top.
        const double height = std::ceil(_delegate->layOut(anchor, _width));
        _heights[std::size_t(anchor)] = height;
        _measured[std::size_t(anchor)] = true;
        _measuredSum += height;
        ++_measuredCount;
        ++_laidOut;
        recomputeOffsets(0);
        // The range must fit the new heights before the value is set, or the bar would cut the
        // value off at the old end.
        updateScrollRange();
        verticalScrollBar()->setValue(qRound(_offsets[std::size_t(anchor)] + fraction * height));
    }
    updateScrollRange();
    viewport()->update();
}

double LazyCardList::contentHeight() const {
    return _offsets.back();
}

QRectF LazyCardList::cardRect(int index) const {
    const double y = _offsets[std::size_t(index)] - verticalScrollBar()->value();
    return QRectF(0, y, viewport()->width(), _heights[std::size_t(index)]);
}

void LazyCardList::scrollToCard(int index) {
    // The first move may stop short, as the range rests on guesses, and laying out can shift the
    // card. The second move uses the offsets known after that. The index must be valid.
    verticalScrollBar()->setValue(qRound(_offsets[std::size_t(index)]));
    layOutVisible();
    verticalScrollBar()->setValue(qRound(_offsets[std::size_t(index)]));
}

// The last card whose top is at or above y, so a y beyond the column still gives the last card.
// With offsets 0, 200, 400 for two cards, 200 gives card 1 and so does 500. It is -1 only for an
// empty list.
int LazyCardList::cardAt(double y) const {
    if (_heights.empty())
        return -1;
    const auto it = std::upper_bound(_offsets.begin(), _offsets.end() - 1, y);
    return std::max(0, int(it - _offsets.begin()) - 1);
}

// The offset of card from must already be right; it is the base for those after it. _offsets[0]
// stays 0.
void LazyCardList::recomputeOffsets(int from) {
    // Whole pixels throughout, so that a card scrolled to starts exactly at the top.
    const double guess = _measuredCount ? std::round(_measuredSum / _measuredCount) : kFirstGuess;
    _offsets.resize(_heights.size() + 1);
    for (std::size_t i = std::size_t(from); i < _heights.size(); ++i) {
        if (!_measured[i])
            _heights[i] = guess;
        _offsets[i + 1] = _offsets[i] + _heights[i];
    }
}

void LazyCardList::updateScrollRange() {
    const int visible = viewport()->height();
    QScrollBar *bar = verticalScrollBar();
    bar->setRange(0, std::max(0, int(std::ceil(_offsets.back())) - visible));
    bar->setPageStep(visible);
    bar->setSingleStep(40);
}

void LazyCardList::sync() {
    // _width starts at -1, which no viewport has, so the first call lays out for the real width.
    if (_width != viewport()->width())
        relayout();
}

void LazyCardList::layOutVisible() {
    sync();
    if (_heights.empty())
        return;
    const double top = verticalScrollBar()->value();
    const double bottom = top + viewport()->height();
    const int first = cardAt(top);
    bool changed = false;
    // Cards below the first shift as their heights become known; the first one's top stays.
    for (int i = first; i < int(_heights.size()) && _offsets[std::size_t(i)] < bottom; ++i) {
        if (_measured[std::size_t(i)])
            continue;
        const double height = std::ceil(_delegate->layOut(i, _width));
        _heights[std::size_t(i)] = height;
        _measured[std::size_t(i)] = true;
        _measuredSum += height;
        ++_measuredCount;
        ++_laidOut;
        changed = true;
        // The loop's condition reads the next card's top, so it is moved at once: a first card
        // that turns out to fill the view ends the loop there.
        _offsets[std::size_t(i) + 1] = _offsets[std::size_t(i)] + height;
    }
    if (changed) {
        // The mean has changed too, so guesses from the first visible card on are renewed; those
        // above keep theirs, which holds the view still.
        recomputeOffsets(first);
        updateScrollRange();
    }
}

void LazyCardList::paintEvent(QPaintEvent *) {
    layOutVisible();
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (_heights.empty())
        return;
    const double top = verticalScrollBar()->value();
    const double bottom = top + viewport()->height();
    for (int i = cardAt(top); i < int(_heights.size()) && _offsets[std::size_t(i)] < bottom; ++i)
        _delegate->paint(painter, i, cardRect(i));
}

void LazyCardList::resizeEvent(QResizeEvent *event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
    sync();
}

void LazyCardList::scrollContentsBy(int, int) {
    viewport()->update();
}

void LazyCardList::mouseReleaseEvent(QMouseEvent *event) {
    const QPointF point = event->position();
    const int index = cardAt(point.y() + verticalScrollBar()->value());
    // cardAt() gives the last card for a point below the column, so the rectangle is checked as
    // well.
    if (index >= 0 && cardRect(index).contains(point))
        _delegate->click(index, point - cardRect(index).topLeft());
    QAbstractScrollArea::mouseReleaseEvent(event);
}
