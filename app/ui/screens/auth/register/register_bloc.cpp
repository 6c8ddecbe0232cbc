/*
 * Runs one sign-up request per Register event and turns its outcome into states for the dialog.
 */
#include "ui/screens/auth/register/register_bloc.h"

RegisterBloc::RegisterBloc(QObject *parent) : RegisterBloc(accountRepository(), parent) {}

RegisterBloc::RegisterBloc(std::shared_ptr<AuthRepository> repository, QObject *parent)
    : AccountBloc(RegisterInitial{}, std::move(repository), parent) {}

QCoro::Task<> RegisterBloc::onEvent(RegisterEvent event) {
    const Register form = std::get<Register>(event);
    // The local copy keeps the repository alive while the coroutine is suspended.
    const std::shared_ptr<AuthRepository> repository = _repository;
    emitState(RegisterLoadingState{});
    // The repeated password goes first and the password fourth; all are strings, so the compiler
    // would not notice a swap.
    QCoro::Task<std::optional<QJsonObject>> work =
        repository->signup(form.passwordRepeated, form.firstName, form.lastName, form.password,
                           form.phoneNumber, form.login);
    co_await step(std::move(work), RegisterSuccessState{},
                  [](QString message) { return RegisterErrorState{std::move(message)}; });
}
