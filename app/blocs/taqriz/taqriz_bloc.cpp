#include "blocs/taqriz/taqriz_bloc.h"

#include "db/db_helper_desktop.h"
#include "utils/logging.h"

#include <exception>
#include <utility>

TaqrizBloc::TaqrizBloc(QObject *parent)
    : TaqrizBloc([] { return DbHelperDesktop::getTaqriz(); }, parent) {}

TaqrizBloc::TaqrizBloc(Reader reader, QObject *parent)
    : Bloc<TaqrizEvent, TaqrizState>(TaqrizInitial{}, parent), _read(std::move(reader)) {}

QCoro::Task<> TaqrizBloc::onEvent(TaqrizEvent) {
    auto alive = guard();
    // A reader that is a coroutine lambda keeps its captures in its closure: hold a copy for
    // as long as the read runs, even if the machine goes away meanwhile.
    const Reader read = _read;
    emitState(LoadingTaqrizState{});
    QString failure;
    try {
        QList<TaqrizModel> reviews = co_await read();
        if (!alive)
            co_return;
        emitState(LoadedTaqrizState{std::move(reviews)});
        co_return;
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    } catch (...) {
        failure = QStringLiteral("unknown error");
    }
    if (!alive)
        co_return;
    qCDebug(dusarLog).noquote() << failure;
    emitState(ErrorTaqrizState{failure});
}
