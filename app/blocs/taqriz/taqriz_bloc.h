#pragma once

#include "blocs/taqriz/taqriz_event.h"
#include "blocs/taqriz/taqriz_state.h"
#include "core/bloc.h"

#include <functional>

// Long-lived; the edition's reviews from the introduction database. Every GetTaqrizEvent gives
// LoadingTaqrizState, then LoadedTaqrizState, or ErrorTaqrizState with the text of what the read
// threw. Reads that overlap each end with their own loaded state, in the order they finish.
// Every emission counts as a new state.
class TaqrizBloc : public Bloc<TaqrizEvent, TaqrizState> {
    Q_OBJECT
public:
    using Reader = std::function<QCoro::Task<QList<TaqrizModel>>()>;

    // Reads with DbHelperDesktop::getTaqriz.
    explicit TaqrizBloc(QObject *parent = nullptr);
    // Reads with reader instead (tests).
    explicit TaqrizBloc(Reader reader, QObject *parent = nullptr);

protected:
    QCoro::Task<> onEvent(TaqrizEvent event) override;
    bool statesCompareEqual() const override { return false; }

private:
    Reader _read;
};
