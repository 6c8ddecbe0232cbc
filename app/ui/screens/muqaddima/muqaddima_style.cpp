/*
 * Turns design sizes and theme colours into the fonts, colours and style rules of the introduction
 * and review pages.
 */
#include "ui/screens/muqaddima/muqaddima_style.h"

#include "ui/widgets/app_fonts.h"
#include "utils/constants/theme/custom_theme.h"
#include "utils/scale/screen_util.h"

namespace muqaddima_style {

QFont poppins(double sp, int weight) {
    return fonts::interfaceFont(du::sp(sp), weight);
}

QColor byTheme(double opacity, const QColor &light) {
    if (!myTheme().isDark())
        return light;
    QColor white(Qt::white);
    white.setAlphaF(float(opacity));
    return white;
}

// Alpha is written from 0 to 255, so white at 0.8 becomes rgba(255, 255, 255, 204).
QString cssColor(const QColor &color) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

// The size is rounded to whole pixels and kept at 1 or more, however small the scale.
QString bodyRule(double sp, const QColor &color) {
    return QStringLiteral("body { font-family: 'Poppins'; font-size: %1px; color: %2; }")
        .arg(qMax(1, qRound(du::sp(sp))))
        .arg(cssColor(color));
}

} // namespace muqaddima_style
