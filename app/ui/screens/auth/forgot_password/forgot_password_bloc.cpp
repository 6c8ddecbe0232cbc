/*
 * Serves the steps of a password recovery, and the code check after a sign-up, in one coroutine
 * that branches on the event held. Each branch copies its data, emits loading, starts one request
 * and gives step the success state to emit. A recovery request and a new password both end in
 * ForgotPasswordSuccessState, so a listener has to know which event it sent.
 */
#include "ui/screens/auth/forgot_password/forgot_password_bloc.h"

ForgotPasswordBloc::ForgotPasswordBloc(QObject *parent)
    : ForgotPasswordBloc(accountRepository(), parent) {}

ForgotPasswordBloc::ForgotPasswordBloc(std::shared_ptr<AuthRepository> repository, QObject *parent)
    : AccountBloc(ForgotPasswordInitial{}, std::move(repository), parent) {}

QCoro::Task<> ForgotPasswordBloc::onEvent(ForgotPasswordEvent event) {
    const auto error = [](QString message) { return ForgotPasswordErrorState{std::move(message)}; };
    const std::shared_ptr<AuthRepository> repository = _repository;
    if (const auto *request = std::get_if<ChangePassword>(&event)) {
        const QString login = request->login;
        emitState(ForgotPasswordLoadingState{});
        QCoro::Task<QJsonValue> work = repository->forgotPassword(login);
        co_await step(std::move(work), ForgotPasswordSuccessState{}, error);
    } else if (const auto *confirm = std::get_if<CodeConfirm>(&event)) {
        const CodeConfirm code = *confirm;
        emitState(ForgotPasswordLoadingState{});
        QCoro::Task<QJsonValue> work = code.kind == 0
                                           ? repository->codeConfirmSignUp(code.login, code.code)
                                           : repository->codeConfirm(code.login, code.code);
        // Hands the kind back so that a listener can tell the flows apart: a code of kind 1 goes
        // to codeConfirm and ends in CodeConfirmSuccessState{1}.
        co_await step(std::move(work), CodeConfirmSuccessState{code.kind}, error);
    } else if (const auto *reset = std::get_if<ResetPassword>(&event)) {
        const ResetPassword password = *reset;
        emitState(ForgotPasswordLoadingState{});
        QCoro::Task<QJsonValue> work =
            repository->changePassword(password.login, password.newPassword);
        co_await step(std::move(work), ForgotPasswordSuccessState{}, error);
    }
}
