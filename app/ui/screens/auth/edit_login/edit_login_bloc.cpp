/*
 * Carries a change of login through two requests: EditLogin sends the new login with the current
 * one, the password and the kind, and EditLoginCodeConfirm sends the code with the current login
 * and the kind. Either one emits loading before it calls the repository and leaves the outcome to
 * step.
 */
#include "ui/screens/auth/edit_login/edit_login_bloc.h"

namespace {
EditLoginState errorState(QString message) {
    return EditLoginErrorState{std::move(message)};
}
} // namespace

EditLoginBloc::EditLoginBloc(QObject *parent) : EditLoginBloc(accountRepository(), parent) {}

EditLoginBloc::EditLoginBloc(std::shared_ptr<AuthRepository> repository, QObject *parent)
    : AccountBloc(EditLoginInitialState{}, std::move(repository), parent) {}

QCoro::Task<> EditLoginBloc::onEvent(EditLoginEvent event) {
    if (const auto *edit = std::get_if<EditLogin>(&event))
        co_await _editLogin(*edit);
    else if (const auto *confirm = std::get_if<EditLoginCodeConfirm>(&event))
        co_await _confirm(*confirm);
}

// Takes the event by value, so its strings stay in this coroutine's own frame across the
// suspension.
QCoro::Task<> EditLoginBloc::_editLogin(EditLogin event) {
    const std::shared_ptr<AuthRepository> repository = _repository;
    emitState(EditLoginLoadingState{});
    QCoro::Task<QJsonObject> work =
        repository->editLogin(event.newLogin, event.currentLogin, event.password, event.loginKind);
    // The success state is fixed here and carries nothing of the JSON object the request returns.
    co_await step(std::move(work), EditLoginSuccessState{}, errorState);
}

QCoro::Task<> EditLoginBloc::_confirm(EditLoginCodeConfirm event) {
    const std::shared_ptr<AuthRepository> repository = _repository;
    emitState(EditLoginLoadingState{});
    QCoro::Task<bool> work =
        repository->editLoginConfirm(event.code, event.currentLogin, event.loginKind);
    co_await step(std::move(work), EditLoginConfirmSuccessState{}, errorState);
}
