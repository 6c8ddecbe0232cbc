#pragma once

#include "ui/screens/auth/account_menu_entry.h"
#include "ui/screens/auth/code_confirm/code_dialog.h"

#include <QCoro/QCoroTask>

class AppButton;
class AppTextField;
class EditLoginBloc;
class PasswordVisibility;

// The menu entry for a change of login: asks "Логинни ўзгартиришни\nхоҳлайсизми?"; yes opens
// EditProfilePage.
class EditProfileWidget : public AccountMenuEntry {
    Q_OBJECT
public:
    explicit EditProfileWidget(QWidget *parent = nullptr);
    // What a press does (also after the menu that holds the entry has closed).
    void activate();

Q_SIGNALS:
    // Pressed: the menu holding the entry closes.
    void menuShouldClose();
};

// The change of login: title "change_login", a disabled field labelled with the current login,
// the new login, the password and the "login" button. Accepted: this dialog closes and the code
// dialog for the change opens. Refused: a snack bar with the message unchanged.
class EditProfilePage : public AccountDialog {
    Q_OBJECT
public:
    explicit EditProfilePage(QWidget *parent = nullptr);

    // The current login, read from "username" on opening ("" when absent).
    QString currentLogin() const { return _currentLogin; }
    // "email" or "phone", chosen when the button is pressed; "" before.
    QString loginKind() const { return _loginKind; }
    AppTextField *currentField() const { return _current; }
    AppTextField *newLoginField() const { return _newLogin; }
    AppTextField *passwordField() const { return _password; }
    AppButton *button() const { return _button; }
    EditLoginBloc *bloc() const { return _bloc; }

protected:
    void retranslate() override;

private:
    QCoro::Task<> readCurrentLogin();
    void submit();
    void render();

    QLabel *_title;
    AppTextField *_current;
    AppTextField *_newLogin;
    AppTextField *_password;
    AppButton *_button;
    PasswordVisibility *_visibility;
    EditLoginBloc *_bloc;
    QString _currentLogin;
    QString _loginKind;
    QString _sentLogin;
};

// The code dialog of a change of login. Accepted: closes, confirms in a snack bar, writes the new
// login to "username" and shows a fresh home screen. Refused: the boxes shake and a snack bar
// shows the message through the account error-code table.
class EditProfileConfirmDialog : public CodeDialog {
    Q_OBJECT
public:
    EditProfileConfirmDialog(QString newLogin, QString currentLogin, QString loginKind,
                             QWidget *parent = nullptr);

    EditLoginBloc *bloc() const { return _bloc; }

protected:
    void confirm(const QString &code) override;

private:
    void render();
    static QCoro::Task<> storeNewLogin(QString login);

    QString _newLogin;
    QString _currentLogin;
    QString _loginKind;
    EditLoginBloc *_bloc;
};
