/*
 * Answers a request for baabs with one direct read, turning a thrown exception into a state.
 */
#include "blocs/chapters/chapters_bloc.h"

#include "db/db_helper_desktop.h"

#include <exception>

ChaptersBloc::ChaptersBloc(QObject *parent)
    : Bloc<ChaptersEvent, ChaptersState>(ChaptersInitial{}, parent) {}

QCoro::Task<> ChaptersBloc::onEvent(ChaptersEvent event) {
    if (std::holds_alternative<GetChaptersEvent>(event)) {
        emitState(LoadingChaptersState{});
        try {
            emitState(LoadedChaptersState{DbHelperDesktop::getSections()});
        } catch (const std::exception &) {
            // The failure itself is not kept.
            emitState(ErrorChaptersState{});
        }
    }
    // Nothing above suspends; this statement is what makes the function a coroutine.
    co_return;
}
