#pragma once

#include <QObject>
#include <QRectF>
#include <QVariantAnimation>

class HadithListArea;
class QPainter;

// The keyboard's place among the cards of a hadith list, and the brief mark on a card reached by
// its number. The focused card carries a ring in the accent orange while the list has the
// keyboard focus; the marked card is washed in the accent colour, fading out over kMarkMs.
class HadithCardFocus : public QObject {
    Q_OBJECT
public:
    static constexpr int kMarkMs = 1800;

    explicit HadithCardFocus(HadithListArea *list);

    // -1 while there are no cards.
    int focusedCard() const;
    // Moves the focus (clamped to the cards) and scrolls it into view when it is not whole there.
    void setFocusedCard(int card, bool reveal = true);
    // New content: the focus goes back to the first card and any mark goes.
    void reset();

    void mark(int card);
    int markedCard() const { return _marked; }
    // 1 when the mark starts, 0 once it has faded.
    double markStrength() const;

    // The ring and the mark over one card (the list's card decoration).
    void paint(QPainter &painter, int card, const QRectF &box) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void reveal(int card);

    HadithListArea *_list;
    int _focused = 0;
    int _marked = -1;
    QVariantAnimation _fade;
};
