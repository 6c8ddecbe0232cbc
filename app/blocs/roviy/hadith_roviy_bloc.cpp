/*
 * Answers every event with loading and then error, ignoring the id it carries.
 */
#include "blocs/roviy/hadith_roviy_bloc.h"

HadithRoviyBloc::HadithRoviyBloc(QObject *parent) : Bloc(HadithRoviyInitial{}, parent) {}

QCoro::Task<> HadithRoviyBloc::onEvent(HadithRoviyEvent) {
    emitState(HadithRoviyLoading{});
    emitState(HadithRoviyError{});
    co_return;
}
