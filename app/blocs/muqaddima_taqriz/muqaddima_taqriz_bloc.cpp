/*
 * Maps each event straight to a state without reading data; the else branch can only be
 * ShowMuqaddimaEvent, the variant's other alternative.
 */
#include "blocs/muqaddima_taqriz/muqaddima_taqriz_bloc.h"

MuqaddimaTaqrizBloc::MuqaddimaTaqrizBloc(QObject *parent)
    : Bloc<MuqaddimaTaqrizEvent, MuqaddimaTaqrizState>(MuqaddimaTaqrizInitial{}, parent) {}

QCoro::Task<> MuqaddimaTaqrizBloc::onEvent(MuqaddimaTaqrizEvent event) {
    if (std::holds_alternative<ShowTaqrizEvent>(event))
        emitState(ShowTaqrizState{});
    else
        emitState(ShowMuqaddimaState{});
    co_return;
}
