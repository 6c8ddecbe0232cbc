#pragma once

#include "ui/screens/auth/account_widgets.h"

class AppButton;
class AppTextField;
class ForgotPasswordBloc;
class PasswordVisibility;
class QAbstractButton;

// The last step of recovery: a plain dialog (title "Паролни тиклаш" with its own close icon,
// 350 wide) with the new password, its repetition (one shared visibility flag) and "send".
// Accepted: a snack bar confirms and the dialog closes. Refused: a snack bar through the account
// error-code table.
class NewPasswordPage : public AccountDialog {
    Q_OBJECT
public:
    explicit NewPasswordPage(QString login, QWidget *parent = nullptr);

    QString login() const { return _loginText; }
    AppTextField *passwordField() const { return _password; }
    AppTextField *repeatField() const { return _repeat; }
    AppButton *button() const { return _button; }
    QAbstractButton *titleCloseButton() const { return _closeIcon; }
    ForgotPasswordBloc *bloc() const { return _bloc; }

protected:
    void retranslate() override;

private:
    void submit();
    void render();

    QString _loginText;
    QAbstractButton *_closeIcon;
    AppTextField *_password;
    AppTextField *_repeat;
    AppButton *_button;
    PasswordVisibility *_visibility;
    ForgotPasswordBloc *_bloc;
};
