#pragma once

#include <QAbstractScrollArea>

#include <vector>

class QPainter;

// A scrolling column of painted cards of varying height, for lists too long to build a widget
// or lay out a text per item: a query that matches every hadith of three collections gives
// tens of thousands of cards. Only the cards that the viewport shows are laid out (by the
// delegate, which keeps what it laid out); every other card counts with the mean height of the
// cards laid out so far until it is shown. Laying out a card never moves the cards above it, so
// what the reader looks at stays in place while the column scrolls.
class LazyCardList : public QAbstractScrollArea {
    Q_OBJECT
public:
    class Delegate {
    public:
        virtual ~Delegate() = default;
        virtual int count() const = 0;
        // Lays out card index for width pixels and returns its height (the gap below it
        // included); called again only after reset() or relayout().
        virtual double layOut(int index, int width) = 0;
        virtual void paint(QPainter &painter, int index, const QRectF &rect) = 0;
        // A tap at point (relative to the card's rectangle).
        virtual void click(int index, const QPointF &point) {
            Q_UNUSED(index);
            Q_UNUSED(point);
        }
    };

    // The delegate must outlive the list.
    explicit LazyCardList(Delegate *delegate, QWidget *parent = nullptr);

    // The cards are new (another count, other contents): all heights are guesses again and the
    // column starts at its top.
    void reset();
    // The same cards need laying out again (text sizes, script, theme): the card at the top of
    // the viewport stays there.
    void relayout();

    // The cards laid out since the last reset() or relayout().
    int laidOutCount() const { return _laidOut; }
    // The card's rectangle in viewport coordinates; its height is a guess until it is shown.
    QRectF cardRect(int index) const;
    void scrollToCard(int index);
    // The height of the column as known now.
    double contentHeight() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void sync();
    int cardAt(double y) const;
    // Lays out what the viewport shows from the current position.
    void layOutVisible();
    void recomputeOffsets(int from);
    void updateScrollRange();

    Delegate *_delegate;
    int _width = -1;
    std::vector<double> _heights;
    std::vector<bool> _measured;
    // _offsets[i] is the top of card i; one more entry for the bottom of the column.
    std::vector<double> _offsets{0.0};
    double _measuredSum = 0;
    int _measuredCount = 0;
    int _laidOut = 0;
};
