#pragma once

#include "ui/screens/auth/account_bloc.h"

#include <QString>

#include <variant>

// Sign in with a password and a login (telephone number or e-mail address).
struct Login {
    QString password;
    QString login;
    bool operator==(const Login &) const = default;
};
using LoginEvent = std::variant<Login>;

struct LoginInitial {
    bool operator==(const LoginInitial &) const = default;
};
struct LoginLoadingState {
    bool operator==(const LoginLoadingState &) const = default;
};
struct LoginSuccessState {
    bool operator==(const LoginSuccessState &) const = default;
};
struct LoginErrorState {
    QString message;
    bool operator==(const LoginErrorState &) const = default;
};
using LoginState =
    std::variant<LoginInitial, LoginLoadingState, LoginSuccessState, LoginErrorState>;

// Short-lived, owned by the sign-in dialog. Login → loading → AuthRepository::login → success,
// or the error state with the failure's text.
class LoginBloc : public AccountBloc<LoginEvent, LoginState> {
    Q_OBJECT
public:
    // With the account service of the service locator.
    explicit LoginBloc(QObject *parent = nullptr);
    explicit LoginBloc(std::shared_ptr<AuthRepository> repository, QObject *parent = nullptr);

protected:
    QCoro::Task<> onEvent(LoginEvent event) override;
};
