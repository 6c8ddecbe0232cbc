#pragma once

#include <QAccessible>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

// What assistive tools (a screen reader over AT-SPI) learn about the program's own controls.
//
// Controls drawn by hand (a picture that reacts to a tap, a painted switch) are plain widgets to
// the toolkit: makeButton() gives them what a button has (Tab focus, Enter and Space, the button
// role with a press action). Icon-only controls get a spoken name through setName(), written in
// the Latin source and shown in the chosen script, again whenever the script changes.
namespace a11y {

// Makes the toolkit ask this module about the program's controls and lists. Safe to call more
// than once; the application root calls it at start, tests before they walk the tree.
void install();

// Sets widget's accessible name to t(source), now and whenever the interface script changes.
void setName(QWidget *widget, const QString &source);
// The same for a name made anew each time (a switch whose name shows its current value).
void setName(QWidget *widget, std::function<QString()> name);

// Reports widget with this role (a dialog panel, a group) instead of a plain pane.
void setRole(QWidget *widget, QAccessible::Role role);

// The text of an HTML fragment as a screen reader should say it (no tags, entities decoded).
QString plainText(const QString &html);

// Applies the name function of setName() again, after the widget's own state changed.
void refreshName(QWidget *widget);

// A painted control that acts as a button. activate runs on Enter, Space and the press action;
// checked, when given, makes it a checkable control in that state.
struct ButtonOptions {
    QAccessible::Role role = QAccessible::Button;
    std::function<std::optional<bool>()> checked;
};
void makeButton(QWidget *widget, std::function<void()> activate, ButtonOptions options = {});
// Runs the activation of a control made with makeButton(); false for any other widget.
bool activate(QWidget *widget);

} // namespace a11y
