#pragma once

#include "ui/screens/auth/account_widgets.h"

class AppButton;
class AppTextField;
class ForgotPasswordBloc;

// The recovery request: title "reset_password", an explanation, the login field and the "send"
// button. Accepted: this dialog closes and the code dialog of kind 1 opens for the trimmed
// login. Refused: a snack bar through the account error-code table.
class ForgotPasswordPage : public AccountDialog {
    Q_OBJECT
public:
    explicit ForgotPasswordPage(QWidget *parent = nullptr);

    AppTextField *loginField() const { return _login; }
    AppButton *button() const { return _button; }
    ForgotPasswordBloc *bloc() const { return _bloc; }

protected:
    void retranslate() override;

private:
    void submit();
    void render();

    QLabel *_title;
    QLabel *_explanation;
    AppTextField *_login;
    AppButton *_button;
    ForgotPasswordBloc *_bloc;
    QString _sentLogin;
};
