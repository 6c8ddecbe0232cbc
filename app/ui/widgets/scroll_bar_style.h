#pragma once

#include <QString>

class QScrollBar;

// The thin scroll bar of the panes that lie on a rounded box: a translucent rounded thumb and
// nothing else (no arrows, no groove). It is drawn as a plain rounded fill, so moving it or
// changing its range (a list filtered on every keystroke) repaints next to nothing.
namespace thin_scroll_bar {

// The style sheet of such a bar, either orientation, for the look of the moment.
QString styleSheet(bool dark);
// Gives bar that look.
void apply(QScrollBar *bar, bool dark);

} // namespace thin_scroll_bar
