#include "blocs/muqaddima/muqaddima_bloc.h"

#include "db/db_helper_desktop.h"
#include "utils/logging.h"

#include <exception>
#include <utility>

MuqaddimaBloc::MuqaddimaBloc(QObject *parent)
    : MuqaddimaBloc([] { return DbHelperDesktop::getMuqaddimaAsync(); }, parent) {}

MuqaddimaBloc::MuqaddimaBloc(Reader reader, QObject *parent)
    : Bloc<MuqaddimaEvent, MuqaddimaState>(MuqaddimaInitial{}, parent), _read(std::move(reader)) {}

QCoro::Task<> MuqaddimaBloc::onEvent(MuqaddimaEvent) {
    auto alive = guard();
    // A reader that is a coroutine lambda keeps its captures in its closure: hold a copy for
    // as long as the read runs, even if the machine goes away meanwhile.
    const Reader read = _read;
    emitState(LoadingMuqaddimaState{});
    QString failure;
    try {
        QList<Muqaddima> sections = co_await read();
        if (!alive)
            co_return;
        emitState(LoadedMuqaddimaState{std::move(sections)});
        co_return;
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    } catch (...) {
        failure = QStringLiteral("unknown error");
    }
    if (!alive)
        co_return;
    qCDebug(dusarLog).noquote() << failure;
    emitState(ErrorMuqaddimaState{failure});
}
