#pragma once

#include "blocs/introduction_loader/introduction_loader_bloc.h"
#include "blocs/taqriz/taqriz_event.h"
#include "blocs/taqriz/taqriz_state.h"

// Long-lived; the edition's reviews from the introduction database. Every GetTaqrizEvent gives
// LoadingTaqrizState, then LoadedTaqrizState, or ErrorTaqrizState with the text of what the read
// threw. Reads that overlap each end with their own loaded state, in the order they finish.
// Every emission counts as a new state.
class TaqrizBloc
    : public IntroductionLoaderBloc<TaqrizEvent, TaqrizState, TaqrizModel, LoadingTaqrizState,
                                    LoadedTaqrizState, ErrorTaqrizState> {
    Q_OBJECT
public:
    // Reads with DbHelperDesktop::getTaqriz.
    explicit TaqrizBloc(QObject *parent = nullptr);
    // Reads with reader instead (tests).
    explicit TaqrizBloc(Reader reader, QObject *parent = nullptr);
};
