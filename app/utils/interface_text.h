#pragma once

#include <QString>
#include <QVariant>

#include <functional>

class QObject;

// The interface-text function: returns text (written in either script) in the script the reader
// has chosen, read from the installed script source at the moment of the call. The third argument
// is accepted for the callers' convenience and ignored.
QString t(const QString &text, const QVariant &ignored = {});

// Runs redraw whenever the interface script or the locale changes, for as long as context
// lives. Screens use it to redraw their texts.
void onInterfaceTextChanged(QObject *context, std::function<void()> redraw);

// Where the reader's choice of script comes from. The choice is held above this layer (the
// language machine installs itself, see useLanguageCubitForInterfaceText), so the text layer
// only knows these two functions. Without a source, texts are Latin and only a locale change
// redraws.
struct InterfaceScriptSource {
    // Whether texts are shown in Latin now.
    std::function<bool()> latin;
    // Connects redraw to every change of the choice, for as long as context lives.
    std::function<void(QObject *context, const std::function<void()> &redraw)> onChanged;
};
void setInterfaceScriptSource(InterfaceScriptSource source);
