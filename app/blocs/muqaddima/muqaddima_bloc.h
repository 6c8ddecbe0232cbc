#pragma once

#include "blocs/introduction_loader/introduction_loader_bloc.h"
#include "blocs/muqaddima/muqaddima_event.h"
#include "blocs/muqaddima/muqaddima_state.h"

// Long-lived; the edition's introduction from the introduction database. Every
// GetMuqaddimaEvent gives LoadingMuqaddimaState, then LoadedMuqaddimaState, or
// ErrorMuqaddimaState with the text of what the read threw. Reads that overlap each end with
// their own loaded state, in the order they finish. Every emission counts as a new state.
class MuqaddimaBloc : public IntroductionLoaderBloc<MuqaddimaEvent, MuqaddimaState, Muqaddima,
                                                    LoadingMuqaddimaState, LoadedMuqaddimaState,
                                                    ErrorMuqaddimaState> {
    Q_OBJECT
public:
    // Reads with DbHelperDesktop::getMuqaddimaAsync.
    explicit MuqaddimaBloc(QObject *parent = nullptr);
    // Reads with reader instead (tests).
    explicit MuqaddimaBloc(Reader reader, QObject *parent = nullptr);
};
