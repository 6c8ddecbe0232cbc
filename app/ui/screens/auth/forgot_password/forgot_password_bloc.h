#pragma once

#include "ui/screens/auth/account_bloc.h"

#include <QString>

#include <variant>

// Asks for a password-recovery code for login.
struct ChangePassword {
    QString login;
    bool operator==(const ChangePassword &) const = default;
};
// Confirms a code: kind 0 after a sign-up, any other kind after a recovery request.
struct CodeConfirm {
    QString login;
    QString code;
    int kind = 0;
    bool operator==(const CodeConfirm &) const = default;
};
// Sets a new password for a login whose recovery code was confirmed.
struct ResetPassword {
    QString login;
    QString newPassword;
    bool operator==(const ResetPassword &) const = default;
};
using ForgotPasswordEvent = std::variant<ChangePassword, CodeConfirm, ResetPassword>;

struct ForgotPasswordInitial {
    bool operator==(const ForgotPasswordInitial &) const = default;
};
struct ForgotPasswordLoadingState {
    bool operator==(const ForgotPasswordLoadingState &) const = default;
};
struct ForgotPasswordSuccessState {
    bool operator==(const ForgotPasswordSuccessState &) const = default;
};
// The kind of the confirmed CodeConfirm.
struct CodeConfirmSuccessState {
    int kind = 0;
    bool operator==(const CodeConfirmSuccessState &) const = default;
};
struct ForgotPasswordErrorState {
    QString message;
    bool operator==(const ForgotPasswordErrorState &) const = default;
};
using ForgotPasswordState =
    std::variant<ForgotPasswordInitial, ForgotPasswordLoadingState, ForgotPasswordSuccessState,
                 CodeConfirmSuccessState, ForgotPasswordErrorState>;

// Short-lived; owned by the recovery dialog, each code dialog of a sign-up or recovery, and the
// new-password dialog. ChangePassword → forgotPassword; CodeConfirm kind 0 → codeConfirmSignUp,
// another kind → codeConfirm (the success state carries the kind); ResetPassword →
// changePassword. Each: loading, then success or the error state with the failure's text.
class ForgotPasswordBloc : public AccountBloc<ForgotPasswordEvent, ForgotPasswordState> {
    Q_OBJECT
public:
    explicit ForgotPasswordBloc(QObject *parent = nullptr);
    explicit ForgotPasswordBloc(std::shared_ptr<AuthRepository> repository,
                                QObject *parent = nullptr);

protected:
    QCoro::Task<> onEvent(ForgotPasswordEvent event) override;
};
