#pragma once

#include <functional>

class QWidget;

// The one way the library asks a signed-out reader to sign in. Until the sign-in page is
// installed here, a dialog tells the reader to sign in first.
void requestSignIn(QWidget *from);

// Installs what requestSignIn shows (the sign-in page as a dialog); an empty function puts the
// stand-in message back.
void setSignInPresenter(std::function<void(QWidget *from)> presenter);

// The stand-in message, through t.
inline constexpr const char *kSignInFirstMessage =
    "Kitobni yuklab olish uchun avval hisobingizga kiring.";
