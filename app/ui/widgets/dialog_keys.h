#pragma once

#include <QList>

class QWidget;

// The keyboard in the program's dialogs, which lie over the page inside the same window: the
// focus stays inside the dialog while it is open and goes back to where it was when it closes.
namespace dialog_keys {

// Moves the focus to the next (previous) control of dialog that Tab reaches, from the last one
// round to the first (and back); the page under the dialog is never reached. A dialog's
// focusNextPrevChild() hands Tab and Shift+Tab here. Returns false (nothing done) while the
// dialog is not shown, so that the toolkit moves the focus out of a dialog being closed.
bool cycleFocus(QWidget *dialog, bool next);

// The controls of dialog that Tab reaches, in the order it reaches them.
QList<QWidget *> tabStops(QWidget *dialog);

// Remembers the control that has the focus when dialog is shown and gives the focus back to it
// when the dialog is closed (when that control is still shown).
void returnFocusOnClose(QWidget *dialog);

} // namespace dialog_keys
