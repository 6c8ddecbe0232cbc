#pragma once

#include "ui/screens/auth/account_bloc.h"

#include <QString>

#include <variant>

// Asks to change currentLogin to newLogin; loginKind ("email" or "phone") describes the current
// login.
struct EditLogin {
    QString newLogin;
    QString currentLogin;
    QString password;
    QString loginKind;
    bool operator==(const EditLogin &) const = default;
};
struct EditLoginCodeConfirm {
    QString currentLogin;
    QString code;
    QString loginKind;
    bool operator==(const EditLoginCodeConfirm &) const = default;
};
using EditLoginEvent = std::variant<EditLogin, EditLoginCodeConfirm>;

struct EditLoginInitialState {
    bool operator==(const EditLoginInitialState &) const = default;
};
struct EditLoginLoadingState {
    bool operator==(const EditLoginLoadingState &) const = default;
};
struct EditLoginSuccessState {
    bool operator==(const EditLoginSuccessState &) const = default;
};
struct EditLoginConfirmSuccessState {
    bool operator==(const EditLoginConfirmSuccessState &) const = default;
};
struct EditLoginErrorState {
    QString message;
    bool operator==(const EditLoginErrorState &) const = default;
};
using EditLoginState =
    std::variant<EditLoginInitialState, EditLoginLoadingState, EditLoginSuccessState,
                 EditLoginConfirmSuccessState, EditLoginErrorState>;

// Short-lived; owned by the change-of-login dialog and its code dialog. EditLogin → editLogin →
// EditLoginSuccessState; EditLoginCodeConfirm → editLoginConfirm → EditLoginConfirmSuccessState
// (whatever flag it returns); failures give the error state with their text.
class EditLoginBloc : public AccountBloc<EditLoginEvent, EditLoginState> {
    Q_OBJECT
public:
    explicit EditLoginBloc(QObject *parent = nullptr);
    explicit EditLoginBloc(std::shared_ptr<AuthRepository> repository, QObject *parent = nullptr);

protected:
    QCoro::Task<> onEvent(EditLoginEvent event) override;

private:
    QCoro::Task<> _editLogin(EditLogin event);
    QCoro::Task<> _confirm(EditLoginCodeConfirm event);
};
