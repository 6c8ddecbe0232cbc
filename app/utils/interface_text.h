#pragma once

#include <QString>
#include <QVariant>

#include <functional>

class QObject;

// The interface-text function: returns text (written in either script) in the script the reader
// has chosen, read from LanguageCubit at the moment of the call. The third argument is accepted
// for the callers' convenience and ignored.
QString t(const QString &text, const QVariant &ignored = {});

// Runs redraw whenever the interface script or the locale changes, for as long as context
// lives. Screens use it to redraw their texts.
void onInterfaceTextChanged(QObject *context, std::function<void()> redraw);
