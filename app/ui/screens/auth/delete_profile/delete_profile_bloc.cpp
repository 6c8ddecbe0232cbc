/*
 * Turns deletion events into states: DeleteProfile asks for the deletion and DeleteProfileConfirm
 * sends the code, and either one emits the loading state, starts one repository request and hands
 * it to step together with the success state to emit and errorState for a failure.
 */
#include "ui/screens/auth/delete_profile/delete_profile_bloc.h"

namespace {
DeleteProfileState errorState(QString message) {
    return DeleteProfileErrorState{std::move(message)};
}
} // namespace

DeleteProfileBloc::DeleteProfileBloc(QObject *parent)
    : DeleteProfileBloc(accountRepository(), parent) {}

DeleteProfileBloc::DeleteProfileBloc(std::shared_ptr<AuthRepository> repository, QObject *parent)
    : AccountBloc(DeleteProfileInitialState{}, std::move(repository), parent) {}

QCoro::Task<> DeleteProfileBloc::onEvent(DeleteProfileEvent event) {
    if (std::holds_alternative<DeleteProfile>(event))
        co_await _delete();
    else if (const auto *confirm = std::get_if<DeleteProfileConfirm>(&event))
        co_await _confirm(*confirm);
}

QCoro::Task<> DeleteProfileBloc::_delete() {
    // This copy lives in the coroutine frame and keeps the repository alive while the request is
    // pending, even if the bloc and its _repository are destroyed meanwhile.
    const std::shared_ptr<AuthRepository> repository = _repository;
    emitState(DeleteProfileLoadingState{});
    QCoro::Task<bool> work = repository->deleteProfile();
    co_await step(std::move(work), DeleteProfileSuccessState{}, errorState);
}

QCoro::Task<> DeleteProfileBloc::_confirm(DeleteProfileConfirm event) {
    const std::shared_ptr<AuthRepository> repository = _repository;
    emitState(DeleteProfileLoadingState{});
    QCoro::Task<bool> work = repository->deleteProfileConfirm(event.code);
    co_await step(std::move(work), DelProfCodeConfirmSuccessState{}, errorState);
}
