/*
 * Handles its one event without suspending, so both states have been emitted by the time add()
 * returns.
 */
#include "blocs/sub_books/sub_books_bloc.h"

SubBooksBloc::SubBooksBloc(QObject *parent)
    : Bloc<SubBooksEvent, SubBooksState>(SubBooksInitial{}, parent) {}

QCoro::Task<> SubBooksBloc::onEvent(SubBooksEvent event) {
    if (std::holds_alternative<GetSubBooksEvent>(event)) {
        emitState(LoadingSubBooksState{});
        emitState(ErrorSubBooksState{});
    }
    co_return;
}
