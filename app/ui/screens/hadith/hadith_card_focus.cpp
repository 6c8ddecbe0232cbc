/*
 * Draws a keyboard focus ring and a fading highlight over the cards of a hadith list, and keeps
 * the index of the focused card. Both are painted through the decoration callback set on the list,
 * so a change of state only asks the viewport to repaint. The ring depends on the list having
 * focus, which the event filter watches; the highlight follows the fade animation.
 */
#include "ui/screens/hadith/hadith_card_focus.h"

#include "ui/screens/hadith/hadith_cards.h"
#include "ui/screens/hadith/hadith_list_area.h"
#include "utils/constants/theme/custom_theme.h"
#include "utils/scale/screen_util.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>

HadithCardFocus::HadithCardFocus(HadithListArea *list) : QObject(list), _list(list) {
    _fade.setStartValue(1.0);
    _fade.setEndValue(0.0);
    _fade.setDuration(kMarkMs);
    // The curve starts slowly: halfway through, the value is still 1 - 0.25 = 0.75, which paints
    // the wash at alpha 0.28 * 0.75 = 0.21.
    _fade.setEasingCurve(QEasingCurve::InQuad);
    connect(&_fade, &QVariantAnimation::valueChanged, _list->viewport(),
            qOverload<>(&QWidget::update));
    connect(&_fade, &QVariantAnimation::finished, this, [this] {
        _marked = -1;
        _list->viewport()->update();
    });
    _list->installEventFilter(this);
    _list->setCardDecoration(
        [this](QPainter &painter, int card, const QRectF &box) { paint(painter, card, box); });
}

// Clamped on reading, as the list may have shrunk since the index was stored: 12 in a list of 10
// gives 9. An empty list gives -1.
int HadithCardFocus::focusedCard() const {
    const int count = _list->cardCount();
    return count == 0 ? -1 : std::clamp(_focused, 0, count - 1);
}

void HadithCardFocus::setFocusedCard(int card, bool revealIt) {
    const int count = _list->cardCount();
    if (count == 0)
        return;
    _focused = std::clamp(card, 0, count - 1);
    if (revealIt)
        reveal(_focused);
    _list->viewport()->update();
}

void HadithCardFocus::reveal(int card) {
    const QRect rect = _list->cardRect(card);
    const QRect view = _list->viewport()->rect();
    // A card taller than the viewport cannot pass this test, so it is scrolled to every time.
    if (rect.top() < view.top() || rect.bottom() > view.bottom())
        _list->scrollToCard(card);
}

void HadithCardFocus::reset() {
    _focused = 0;
    _fade.stop();
    // Stopping the fade early does not emit finished, so the mark is cleared by hand.
    _marked = -1;
    _list->viewport()->update();
}

void HadithCardFocus::mark(int card) {
    if (card < 0 || card >= _list->cardCount())
        return;
    _marked = card;
    // start() does nothing on a running animation; stopping first makes a repeated mark fade from
    // full strength again.
    _fade.stop();
    _fade.start();
    _list->viewport()->update();
}

double HadithCardFocus::markStrength() const {
    if (_marked < 0)
        return 0.0;
    return _fade.state() == QAbstractAnimation::Running ? _fade.currentValue().toDouble() : 1.0;
}

void HadithCardFocus::paint(QPainter &painter, int card, const QRectF &box) const {
    const double radius = HadithCards::Metrics::current().radius;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (card == _marked) {
        QColor wash = kAccentOrange;
        wash.setAlphaF(0.28 * markStrength());
        QPainterPath shape;
        shape.addRoundedRect(box, radius, radius);
        painter.fillPath(shape, wash);
    }
    if (card == focusedCard() && _list->hasFocus()) {
        const double width = std::max(2.0, du::r(3));
        painter.setPen(QPen(kAccentOrange, width));
        painter.setBrush(Qt::NoBrush);
        // Inset by half the pen width, so that the stroke stays inside the card's box.
        const QRectF ring = box.adjusted(width / 2, width / 2, -width / 2, -width / 2);
        painter.drawRoundedRect(ring, radius, radius);
    }
    painter.restore();
}

bool HadithCardFocus::eventFilter(QObject *watched, QEvent *event) {
    if (watched == _list &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        // The list gives up its focus while it is being destroyed, when only its QWidget part is
        // left: the cast then finds no scroll area and nothing is touched.
        if (auto *area = qobject_cast<QAbstractScrollArea *>(watched))
            area->viewport()->update();
    }
    // The event is only observed; the list still handles it.
    return QObject::eventFilter(watched, event);
}
