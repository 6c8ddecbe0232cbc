/*
 * Runs the load as one coroutine that carries whatever was thrown out of the try block, to be
 * logged and then reported as a state.
 */
#include "blocs/roviy/roviy_bloc.h"

#include "blocs/roviy/roviy_failure.h"

#include <exception>

RoviyBloc::RoviyBloc(QObject *parent) : Bloc(RoviyInitial{}, parent) {}

QCoro::Task<> RoviyBloc::onEvent(RoviyEvent) {
    auto alive = guard();
    emitState(RoviyLoading{});
    std::exception_ptr failure;
    try {
        QList<Roviy> roviys = co_await _databaseService.getAllRoviys();
        // The machine may have been destroyed during the read; the list is then dropped.
        if (!alive)
            co_return;
        emitState(RoviyLoaded{std::move(roviys)});
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    logRoviyFailure(failure);
    if (alive)
        emitState(RoviyError{});
}
