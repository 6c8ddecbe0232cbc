/*
 * Signs in with one request per Login event, emitting loading first and leaving success or the
 * error text to step.
 */
#include "ui/screens/auth/login/login_bloc.h"

LoginBloc::LoginBloc(QObject *parent) : LoginBloc(accountRepository(), parent) {}

LoginBloc::LoginBloc(std::shared_ptr<AuthRepository> repository, QObject *parent)
    : AccountBloc(LoginInitial{}, std::move(repository), parent) {}

QCoro::Task<> LoginBloc::onEvent(LoginEvent event) {
    // Login is the only alternative of LoginEvent, so std::get finds it; a second event type would
    // need a branch here.
    const Login login = std::get<Login>(event);
    const std::shared_ptr<AuthRepository> repository = _repository;
    emitState(LoginLoadingState{});
    QCoro::Task<QJsonObject> work = repository->login(login.login, login.password);
    co_await step(std::move(work), LoginSuccessState{},
                  [](QString message) { return LoginErrorState{std::move(message)}; });
}
