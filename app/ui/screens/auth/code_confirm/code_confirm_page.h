#pragma once

#include "ui/screens/auth/code_confirm/code_dialog.h"

class ForgotPasswordBloc;

// The code dialog after a registration (kind 0) or a recovery request (kind 1). Accepted: kind 0
// closes this dialog and the registration dialog beneath it, confirms in a snack bar and opens
// the sign-in dialog; another kind closes it and opens NewPasswordPage(login). Refused: the boxes
// shake and the snack bar shows the message through the account error-code table.
class CodeConfirmPage : public CodeDialog {
    Q_OBJECT
public:
    CodeConfirmPage(QString login, int kind, QWidget *parent = nullptr);

    QString login() const { return _login; }
    int kind() const { return _kind; }
    ForgotPasswordBloc *bloc() const { return _bloc; }

protected:
    void confirm(const QString &code) override;

private:
    void render();

    QString _login;
    int _kind;
    ForgotPasswordBloc *_bloc;
};
