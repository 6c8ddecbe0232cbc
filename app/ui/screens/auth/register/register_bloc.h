#pragma once

#include "ui/screens/auth/account_bloc.h"

#include <QString>

#include <variant>

struct Register {
    QString login;
    QString password;
    QString passwordRepeated;
    QString firstName;
    QString lastName;
    QString phoneNumber;
    bool operator==(const Register &) const = default;
};
using RegisterEvent = std::variant<Register>;

struct RegisterInitial {
    bool operator==(const RegisterInitial &) const = default;
};
struct RegisterLoadingState {
    bool operator==(const RegisterLoadingState &) const = default;
};
struct RegisterSuccessState {
    bool operator==(const RegisterSuccessState &) const = default;
};
struct RegisterErrorState {
    QString message;
    bool operator==(const RegisterErrorState &) const = default;
};
using RegisterState =
    std::variant<RegisterInitial, RegisterLoadingState, RegisterSuccessState, RegisterErrorState>;

// Short-lived, owned by the registration dialog. Register → loading → AuthRepository::signup →
// success (also when signup swallowed an error that was not a failure of the HTTP client), or
// the error state with the failure's text.
class RegisterBloc : public AccountBloc<RegisterEvent, RegisterState> {
    Q_OBJECT
public:
    explicit RegisterBloc(QObject *parent = nullptr);
    explicit RegisterBloc(std::shared_ptr<AuthRepository> repository, QObject *parent = nullptr);

protected:
    QCoro::Task<> onEvent(RegisterEvent event) override;
};
