#pragma once

#include "ui/screens/auth/account_widgets.h"

class AppButton;
class AppTextField;
class PasswordVisibility;
class RegisterBloc;

// The registration dialog: login, first name, last name, telephone number, password and its
// repetition (one shared visibility flag), the "signup" button and "yes_profile" with the
// "login" link. Accepted: the code dialog of kind 0 opens on top, for the login exactly as sent.
// Refused: a snack bar with the registration's own reading of the error code.
class RegisterPage : public AccountDialog {
    Q_OBJECT
public:
    explicit RegisterPage(QWidget *parent = nullptr);

    AppTextField *loginField() const { return _login; }
    AppTextField *firstNameField() const { return _firstName; }
    AppTextField *lastNameField() const { return _lastName; }
    AppTextField *phoneField() const { return _phone; }
    AppTextField *passwordField() const { return _password; }
    AppTextField *repeatField() const { return _repeat; }
    AppButton *button() const { return _button; }
    AccountLink *loginLink() const { return _loginLink; }
    RegisterBloc *bloc() const { return _bloc; }

    // The login as sent: trimmed, with every blank removed.
    static QString cleanLogin(const QString &typed);

protected:
    void retranslate() override;

private:
    void submit();
    void render();

    QLabel *_title;
    AppTextField *_login;
    AppTextField *_firstName;
    AppTextField *_lastName;
    AppTextField *_phone;
    AppTextField *_password;
    AppTextField *_repeat;
    AppButton *_button;
    QLabel *_haveProfile;
    AccountLink *_loginLink;
    PasswordVisibility *_visibility;
    RegisterBloc *_bloc;
    QString _sentLogin;
};
