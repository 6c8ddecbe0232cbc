/*
 * Runs the version check as one coroutine per event and publishes its progress as states. The
 * document is fetched from the datasource first, then compared with the running program, and only
 * then is success emitted. Each emit after a wait depends on self still holding.
 */
#include "updater/updater_bloc.h"

#include "core/logging.h"
#include "updater/updater_datasource.h"

UpdaterState UpdaterState::copyWith(UpdaterStatus nextStatus,
                                    std::optional<UpdaterEntity> nextUpdater,
                                    std::optional<bool> nextHasUpdate) const {
    // An argument left out keeps the present value, so inProgress and failure still carry the
    // document and flag of an earlier success.
    return UpdaterState{nextStatus, nextUpdater.value_or(updater),
                        nextHasUpdate.value_or(hasUpdate)};
}

UpdaterBloc::UpdaterBloc(std::shared_ptr<UpdaterDatasource> datasource, QObject *parent)
    : Bloc<UpdaterEventVariant, UpdaterState>(UpdaterState{}, parent),
      _datasource(std::move(datasource)) {}

UpdaterBloc::~UpdaterBloc() = default;

QCoro::Task<> UpdaterBloc::onEvent(UpdaterEventVariant) {
    emitState(state().copyWith(UpdaterStatus::inProgress));
    // A copy held by the coroutine keeps the datasource alive through the wait, even if the bloc
    // and its member go first.
    const std::shared_ptr<UpdaterDatasource> datasource = _datasource;
    auto self = guard();
    const Either<ServerFailure, UpdaterEntity> version = co_await datasource->getVersion();
    if (!self)
        co_return;
    if (version.isLeft()) {
        emitState(state().copyWith(UpdaterStatus::failure));
        co_return;
    }
    const UpdaterEntity entity = version.right();
    bool update = false;
    try {
        update = co_await entity.hasUpdate();
    } catch (const std::exception &error) {
        // Nothing is shown; the status stays in progress.
        qCDebug(dusarLog).noquote()
            << QStringLiteral("Update check failed: ") + QString::fromUtf8(error.what());
        co_return;
    }
    if (self)
        emitState(state().copyWith(UpdaterStatus::success, entity, update));
}
