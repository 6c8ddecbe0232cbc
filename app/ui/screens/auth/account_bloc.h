#pragma once

#include "core/bloc.h"
#include "data/repositories/auth_repository.h"

#include <QPointer>
#include <QString>

#include <exception>
#include <functional>
#include <memory>

// The text of what an account operation threw: a bare message text as it is ("7003",
// "No internet connection"), another error's own text.
QString accountFailureText(std::exception_ptr error);

// The base of the short-lived account machines: each holds the account service from the service
// locator and runs every event as loading → the operation → success, or the error state with
// the failure's text. Results of the operations are not examined.
template <typename Event, typename State> class AccountBloc : public Bloc<Event, State> {
public:
    explicit AccountBloc(State initial, std::shared_ptr<AuthRepository> repository,
                         QObject *parent = nullptr)
        : Bloc<Event, State>(std::move(initial), parent), _repository(std::move(repository)) {}

protected:
    using ErrorFactory = std::function<State(QString)>;

    // op is called with the service and returns the operation's task.
    template <typename Operation>
    QCoro::Task<> step(State loading, Operation op, State success, ErrorFactory error) {
        QPointer<BlocBase> self(this);
        // The service outlives this machine while the request runs.
        const std::shared_ptr<AuthRepository> repository = _repository;
        this->emitState(std::move(loading));
        std::exception_ptr failure;
        try {
            co_await op(*repository);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        if (failure)
            this->emitState(error(accountFailureText(failure)));
        else
            this->emitState(std::move(success));
    }

    std::shared_ptr<AuthRepository> _repository;
};

// The account service registered in the service locator.
std::shared_ptr<AuthRepository> accountRepository();
