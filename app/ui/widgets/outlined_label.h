#pragma once

#include <QSize>
#include <QString>

class QWidget;

// The app bar's small outlined buttons that show a short label (the text sizes' "Aa", "PDF"):
// one size and one look, so that they stand alike side by side.
namespace outlined_label {

// Room for label with the buttons' margins.
QSize sizeFor(const QString &label);
// Paints label centred on the button's rounded box with its thin outline, in the current theme;
// the outline is stronger while pressed.
void paint(QWidget *button, const QString &label, bool pressed = false);

} // namespace outlined_label
