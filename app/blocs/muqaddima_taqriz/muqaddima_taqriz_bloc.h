#pragma once

#include "blocs/muqaddima_taqriz/muqaddima_taqriz_event.h"
#include "blocs/muqaddima_taqriz/muqaddima_taqriz_state.h"
#include "core/bloc.h"

// Long-lived; which of the introduction and the reviews the home page's introduction page
// shows. ShowMuqaddimaEvent gives ShowMuqaddimaState, ShowTaqrizEvent gives ShowTaqrizState;
// every emission counts as a new state, also when it repeats the current one.
class MuqaddimaTaqrizBloc : public Bloc<MuqaddimaTaqrizEvent, MuqaddimaTaqrizState> {
    Q_OBJECT
public:
    explicit MuqaddimaTaqrizBloc(QObject *parent = nullptr);

protected:
    QCoro::Task<> onEvent(MuqaddimaTaqrizEvent event) override;
    bool statesCompareEqual() const override { return false; }
};
