#pragma once

#include "ui/screens/auth/account_widgets.h"

class AppButton;
class AppTextField;
class LoginBloc;
class PasswordVisibility;

// The sign-in dialog: title "welcome", the login and password fields (420 wide), the
// "reset_password" link, the "login" button, and "no_profile" with the "signup" link. A
// successful sign-in replaces the whole navigation stack by a fresh home screen and refreshes the
// catalogue; a failure shows its text through the account error-code table and turns both
// fields' borders red.
class LoginPage : public AccountDialog {
    Q_OBJECT
public:
    explicit LoginPage(QWidget *parent = nullptr);

    AppTextField *loginField() const { return _login; }
    AppTextField *passwordField() const { return _password; }
    AppButton *button() const { return _button; }
    AccountLink *resetLink() const { return _reset; }
    AccountLink *signupLink() const { return _signup; }
    LoginBloc *bloc() const { return _bloc; }
    PasswordVisibility *visibility() const { return _visibility; }

protected:
    void retranslate() override;

private:
    void submit();
    void render();

    AppTextField *_login;
    AppTextField *_password;
    AccountLink *_reset;
    AppButton *_button;
    QLabel *_title;
    QLabel *_noProfile;
    AccountLink *_signup;
    PasswordVisibility *_visibility;
    LoginBloc *_bloc;
};

// Opens the sign-in dialog over the app, with a barrier that a click outside dismisses (the
// account button and the library's items use it). from is unused beyond finding the window when
// no navigator exists.
void showLoginPage(QWidget *from = nullptr);
