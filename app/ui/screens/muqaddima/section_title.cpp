/*
 * Wraps a title to a width and draws it line by line. Measuring and painting both go through
 * layoutLines(), so the height given to the layout fits what is drawn at that width. The setters
 * call updateGeometry(), because text, font and limit can each change the number of lines or their
 * height, and update() to repaint.
 */
#include "ui/screens/muqaddima/section_title.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

SectionTitle::SectionTitle(QWidget *parent) : QWidget(parent) {
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void SectionTitle::setText(const QString &text) {
    if (text == _text)
        return;
    _text = text;
    updateGeometry();
    update();
}

void SectionTitle::setLook(const QFont &font, const QColor &color, bool selected) {
    _font = font;
    _color = color;
    _selected = selected;
    updateGeometry();
    update();
}

void SectionTitle::setMaxLines(int lines) {
    // A negative limit counts as 0, which means no limit.
    _maxLines = std::max(0, lines);
    updateGeometry();
    update();
}

QStringList SectionTitle::layoutLines(int width) const {
    QStringList lines;
    if (width <= 0)
        return lines;
    QTextLayout layout(_text, _font);
    QTextOption option;
    // A word wider than the line is broken inside rather than cut off.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // With a limit of 2, the first line is laid out as usual; once it is stored the size is 1
        // and the second takes all that remains.
        if (_maxLines > 0 && lines.size() == _maxLines - 1) {
            // The last allowed line takes the rest of the text, cut to the width.
            const QString rest = _text.mid(line.textStart()).simplified();
            const QFontMetricsF metrics(_font);
            lines << metrics.elidedText(rest, Qt::ElideRight, width);
            break;
        }
        lines << _text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    if (lines.isEmpty())
        lines << QString();
    return lines;
}

QStringList SectionTitle::shownLines() const {
    return layoutLines(width());
}

int SectionTitle::heightForWidth(int width) const {
    const QFontMetricsF metrics(_font);
    return int(std::ceil(metrics.lineSpacing() * layoutLines(width).size()));
}

QSize SectionTitle::sizeHint() const {
    const QFontMetricsF metrics(_font);
    // A title 900 wide asks for 400 and the height of its wrapped lines; an empty one has width 0,
    // raised to 1 below so that one line is still counted.
    const int width = int(std::ceil(std::min(metrics.horizontalAdvance(_text), 400.0)));
    return {width, heightForWidth(std::max(width, 1))};
}

QSize SectionTitle::minimumSizeHint() const {
    return {0, QFontMetricsF(_font).height() > 0 ? int(QFontMetricsF(_font).height()) : 1};
}

void SectionTitle::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(_font);
    painter.setPen(_color);
    const QFontMetricsF metrics(_font);
    double y = 0;
    // Judged from the whole title, so that its lines all align to the same side.
    const bool rightToLeft = _text.isRightToLeft();
    for (const QString &line : layoutLines(width())) {
        const QRectF box(0, y, width(), metrics.lineSpacing());
        painter.drawText(box, (rightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                         line);
        y += metrics.lineSpacing();
    }
}

void SectionTitle::mouseReleaseEvent(QMouseEvent *event) {
    // A release outside the entry is no tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT tapped();
    QWidget::mouseReleaseEvent(event);
}
