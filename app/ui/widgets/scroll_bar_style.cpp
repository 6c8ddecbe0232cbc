/*
 * Builds the style sheet of a slim scroll bar for a dark or light look and sets it on a given bar;
 * nothing here follows the theme, so apply must be called again when the look changes.
 */
#include "ui/widgets/scroll_bar_style.h"

#include <QColor>
#include <QScrollBar>

namespace thin_scroll_bar {

QString styleSheet(bool dark) {
    const QColor handle = dark ? QColor(255, 255, 255, 110) : QColor(0, 0, 0, 90);
    // HexArgb writes the alpha first, so the dark handle becomes #6effffff.
    return QStringLiteral(
               "QScrollBar:vertical { background: transparent; width: 8px; margin: 2px; }"
               "QScrollBar:horizontal { background: transparent; height: 8px; margin: 2px; }"
               "QScrollBar::handle { background: %1; border-radius: 2px; }"
               "QScrollBar::handle:vertical { min-height: 24px; }"
               "QScrollBar::handle:horizontal { min-width: 24px; }"
               "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }"
               "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }")
        .arg(handle.name(QColor::HexArgb));
}

void apply(QScrollBar *bar, bool dark) {
    const QString sheet = styleSheet(dark);
    // Setting the same sheet again would restyle the bar for nothing.
    if (bar->styleSheet() != sheet)
        bar->setStyleSheet(sheet);
}

} // namespace thin_scroll_bar
