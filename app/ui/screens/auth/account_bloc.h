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
//
// Handlers start the operation into a named task and hand it to step(); the operation's
// arguments are copies in its own frame, so nothing it reads lives in a lambda or a temporary.
template <typename Event, typename State> class AccountBloc : public Bloc<Event, State> {
public:
    explicit AccountBloc(State initial, std::shared_ptr<AuthRepository> repository,
                         QObject *parent = nullptr)
        : Bloc<Event, State>(std::move(initial), parent), _repository(std::move(repository)) {}

protected:
    using ErrorFactory = std::function<State(QString)>;

    // Awaits work (an operation already started by the caller, which emitted the loading state
    // first), then emits success, or error(text) when work threw.
    template <typename T>
    QCoro::Task<> step(QCoro::Task<T> work, State success, ErrorFactory error) {
        QPointer<BlocBase> self(this);
        std::exception_ptr failure;
        try {
            co_await std::move(work);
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
