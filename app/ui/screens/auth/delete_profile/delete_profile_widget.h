#pragma once

#include "ui/screens/auth/account_menu_entry.h"
#include "ui/screens/auth/code_confirm/code_dialog.h"

#include <QCoro/QCoroTask>

class DeleteProfileBloc;

// The menu entry for deleting the account: asks "Профилни ўчиришни\nхоҳлайсизми?"; yes asks the
// server for a code. Accepted: the menu closes and DeleteProfileConfirmDialog opens. Refused: a
// snack bar with the message unchanged.
class DeleteProfileWidget : public AccountMenuEntry {
    Q_OBJECT
public:
    explicit DeleteProfileWidget(QWidget *parent = nullptr);

    DeleteProfileBloc *bloc() const { return _bloc; }
    void activate();

Q_SIGNALS:
    void menuShouldClose();

private:
    void render();

    DeleteProfileBloc *_bloc;
};

// The code dialog of a deletion (small title, no line naming where the code went). Accepted:
// closes, removes "token" and then "username", confirms in a snack bar and shows a fresh home
// screen. Refused: the boxes shake and a snack bar shows the message through the account
// error-code table.
class DeleteProfileConfirmDialog : public CodeDialog {
    Q_OBJECT
public:
    explicit DeleteProfileConfirmDialog(QWidget *parent = nullptr);

    DeleteProfileBloc *bloc() const { return _bloc; }

protected:
    void confirm(const QString &code) override;

private:
    void render();
    static QCoro::Task<> forgetAccount();

    DeleteProfileBloc *_bloc;
};
