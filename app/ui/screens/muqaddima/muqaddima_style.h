#pragma once

#include <QColor>
#include <QFont>
#include <QString>

// The looks shared by the introduction and review pages.
namespace muqaddima_style {

// The blue of the selected introduction section and of the "Taqrizlar" button.
inline const QColor kBlue{0x00, 0x85, 0xFF};
inline const QColor kGrey{0x77, 0x77, 0x77};
inline const QColor kNearBlack{0x24, 0x24, 0x24};

// "Poppins" at n sp with weight.
QFont poppins(double sp, int weight);
// White at opacity (dark theme) or light, as the theme asks.
QColor byTheme(double opacity, const QColor &light);
// The colour of text in a style rule, alpha included.
QString cssColor(const QColor &color);
// The style rule "body" of a text pane: n sp, "Poppins", colour.
QString bodyRule(double sp, const QColor &color);

} // namespace muqaddima_style
