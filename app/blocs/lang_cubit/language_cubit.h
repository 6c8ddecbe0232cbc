#pragma once

#include "core/bloc.h"

#include <QString>

#include <QCoro/QCoroTask>

// The script of the whole interface.
enum class Transliteration { latin, cyrillic };

// "Transliteration.latin" / "Transliteration.cyrillic": the stored form under "transliteration".
QString storedForm(Transliteration value);

// Holds the reader's choice of script. Its state changes only through loadTransliteration (once,
// at creation) and setTransliteration.
class LanguageCubit : public Cubit<Transliteration> {
    Q_OBJECT
public:
    explicit LanguageCubit(QObject *parent = nullptr);

    // Reads the stored choice; a stored text that matches no value leaves the state as it is.
    QCoro::Task<> loadTransliteration();
    // Stores the choice and waits until the store has written it, then emits it. A failure of
    // the store throws and leaves the state unchanged.
    QCoro::Task<> setTransliteration(Transliteration value);
};

// Makes t() and onInterfaceTextChanged follow the LanguageCubit of the current bloc registry
// (made on first lookup, as every long-lived machine). The application root calls it before its
// first text; every LanguageCubit also calls it when made. Calling it again changes nothing.
void useLanguageCubitForInterfaceText();
