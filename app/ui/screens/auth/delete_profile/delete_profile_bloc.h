/*
 * Declares the events, states and bloc of an account deletion, which takes two rounds: one event
 * asks for it, the other carries the code that confirms it. Events and states are plain values in
 * variants, so a listener tells outcomes apart by the alternative held. The rounds share the
 * loading and error states but end in different success states.
 */
#pragma once

#include "ui/screens/auth/account_bloc.h"

#include <QString>

#include <variant>

struct DeleteProfile {
    bool operator==(const DeleteProfile &) const = default;
};
struct DeleteProfileConfirm {
    QString code;
    bool operator==(const DeleteProfileConfirm &) const = default;
};
using DeleteProfileEvent = std::variant<DeleteProfile, DeleteProfileConfirm>;

struct DeleteProfileInitialState {
    bool operator==(const DeleteProfileInitialState &) const = default;
};
struct DeleteProfileLoadingState {
    bool operator==(const DeleteProfileLoadingState &) const = default;
};
// Ends the first round only; DeleteProfileWidget answers it by opening the code dialog.
struct DeleteProfileSuccessState {
    bool operator==(const DeleteProfileSuccessState &) const = default;
};
// Ends the second round; DeleteProfileConfirmDialog answers it by clearing the stored account.
struct DelProfCodeConfirmSuccessState {
    bool operator==(const DelProfCodeConfirmSuccessState &) const = default;
};
struct DeleteProfileErrorState {
    QString message;
    bool operator==(const DeleteProfileErrorState &) const = default;
};
using DeleteProfileState =
    std::variant<DeleteProfileInitialState, DeleteProfileLoadingState, DeleteProfileSuccessState,
                 DelProfCodeConfirmSuccessState, DeleteProfileErrorState>;

// Short-lived; owned by the deletion menu entry and the deletion code dialog. DeleteProfile →
// deleteProfile → DeleteProfileSuccessState; DeleteProfileConfirm → deleteProfileConfirm →
// DelProfCodeConfirmSuccessState; failures give the error state with their text.
class DeleteProfileBloc : public AccountBloc<DeleteProfileEvent, DeleteProfileState> {
    Q_OBJECT
public:
    explicit DeleteProfileBloc(QObject *parent = nullptr);
    explicit DeleteProfileBloc(std::shared_ptr<AuthRepository> repository,
                               QObject *parent = nullptr);

protected:
    QCoro::Task<> onEvent(DeleteProfileEvent event) override;

private:
    QCoro::Task<> _delete();
    QCoro::Task<> _confirm(DeleteProfileConfirm event);
};
