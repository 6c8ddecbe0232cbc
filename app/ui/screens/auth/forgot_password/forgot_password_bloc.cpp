#include "ui/screens/auth/forgot_password/forgot_password_bloc.h"

ForgotPasswordBloc::ForgotPasswordBloc(QObject *parent)
    : ForgotPasswordBloc(accountRepository(), parent) {}

ForgotPasswordBloc::ForgotPasswordBloc(std::shared_ptr<AuthRepository> repository,
                                       QObject *parent)
    : AccountBloc(ForgotPasswordInitial{}, std::move(repository), parent) {}

QCoro::Task<> ForgotPasswordBloc::onEvent(ForgotPasswordEvent event) {
    const auto error = [](QString message) { return ForgotPasswordErrorState{std::move(message)}; };
    if (const auto *request = std::get_if<ChangePassword>(&event)) {
        const QString login = request->login;
        co_await step(
            ForgotPasswordLoadingState{},
            [login](AuthRepository &repository) -> QCoro::Task<> {
                co_await repository.forgotPassword(login);
            },
            ForgotPasswordSuccessState{}, error);
    } else if (const auto *confirm = std::get_if<CodeConfirm>(&event)) {
        const CodeConfirm code = *confirm;
        co_await step(
            ForgotPasswordLoadingState{},
            [code](AuthRepository &repository) -> QCoro::Task<> {
                if (code.kind == 0)
                    co_await repository.codeConfirmSignUp(code.login, code.code);
                else
                    co_await repository.codeConfirm(code.login, code.code);
            },
            CodeConfirmSuccessState{code.kind}, error);
    } else if (const auto *reset = std::get_if<ResetPassword>(&event)) {
        const ResetPassword password = *reset;
        co_await step(
            ForgotPasswordLoadingState{},
            [password](AuthRepository &repository) -> QCoro::Task<> {
                co_await repository.changePassword(password.login, password.newPassword);
            },
            ForgotPasswordSuccessState{}, error);
    }
}
