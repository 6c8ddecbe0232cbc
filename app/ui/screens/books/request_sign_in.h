#pragma once

#include <functional>

class QWidget;

// The one way the library asks a signed-out reader to sign in: the sign-in page as a dialog.
void requestSignIn(QWidget *from);

// Replaces what requestSignIn shows (tests watch the request through it); an empty function
// puts the sign-in page back.
void setSignInPresenter(std::function<void(QWidget *from)> presenter);
