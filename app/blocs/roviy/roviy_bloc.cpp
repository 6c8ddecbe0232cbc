/*
 * Loads the narrators through an awaited database call and ends in a loaded or an error state.
 */
#include "blocs/roviy/roviy_bloc.h"

#include "core/logging.h"

#include <exception>

RoviyBloc::RoviyBloc(QObject *parent) : Bloc(RoviyInitial{}, parent) {}

QCoro::Task<> RoviyBloc::onEvent(RoviyEvent) {
    // Taken before the await because the bloc may be destroyed meanwhile; then nothing is emitted,
    // though a failure is still logged.
    auto alive = guard();
    emitState(RoviyLoading{});
    QString failure;
    try {
        QList<Roviy> roviys = co_await _databaseService.getAllRoviys();
        if (!alive)
            co_return;
        emitState(RoviyLoaded{std::move(roviys)});
        co_return;
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    } catch (...) {
        failure = QStringLiteral("unknown error");
    }
    qCDebug(dusarLog).noquote() << "Database error: " + failure;
    if (alive)
        emitState(RoviyError{});
}
