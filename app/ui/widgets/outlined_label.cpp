/*
 * Measures and paints a small button with a short label; both functions take their font from
 * labelFont, so the room sizeFor reserves matches the text that paint draws.
 */
#include "ui/widgets/outlined_label.h"

#include "ui/widgets/app_fonts.h"
#include "utils/constants/theme/custom_theme.h"
#include "utils/scale/screen_util.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace outlined_label {

namespace {
QFont labelFont() {
    return fonts::interfaceFont(du::sp(16), fonts::medium);
}
} // namespace

// The margins count twice, once for each side: at a scale of 1, a text of 20 by 19 gives 44 by 31.
QSize sizeFor(const QString &label) {
    const QFontMetrics metrics(labelFont());
    return {metrics.horizontalAdvance(label) + du::wi(12) * 2, metrics.height() + du::hi(6) * 2};
}

void paint(QWidget *button, const QString &label, bool pressed) {
    const AppTheme &theme = myTheme().theme();
    QPainter painter(button);
    painter.setRenderHint(QPainter::Antialiasing);
    // The inset of half a pixel puts the centre line of the 1-wide outline on pixel centres, which
    // keeps it sharp and inside the widget.
    const QRectF box = QRectF(button->rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, du::r(8), du::r(8));
    QColor border = theme.text.titleMedium.color;
    border.setAlphaF(pressed ? 0.4f : 0.15f);
    painter.fillPath(path, theme.scaffoldBackground);
    painter.setPen(QPen(border, 1));
    painter.drawPath(path);
    painter.setFont(labelFont());
    painter.setPen(theme.text.titleMedium.color);
    painter.drawText(button->rect(), Qt::AlignCenter, label);
}

} // namespace outlined_label
