#include "ui/screens/auth/login/login_bloc.h"

LoginBloc::LoginBloc(QObject *parent) : LoginBloc(accountRepository(), parent) {}

LoginBloc::LoginBloc(std::shared_ptr<AuthRepository> repository, QObject *parent)
    : AccountBloc(LoginInitial{}, std::move(repository), parent) {}

QCoro::Task<> LoginBloc::onEvent(LoginEvent event) {
    const Login login = std::get<Login>(event);
    co_await step(
        LoginLoadingState{},
        [login](AuthRepository &repository) -> QCoro::Task<> {
            co_await repository.login(login.login, login.password);
        },
        LoginSuccessState{}, [](QString message) { return LoginErrorState{std::move(message)}; });
}
