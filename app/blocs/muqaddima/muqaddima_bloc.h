#pragma once

#include "blocs/muqaddima/muqaddima_event.h"
#include "blocs/muqaddima/muqaddima_state.h"
#include "core/bloc.h"

#include <functional>

// Long-lived; the edition's introduction from the introduction database. Every
// GetMuqaddimaEvent gives LoadingMuqaddimaState, then LoadedMuqaddimaState, or
// ErrorMuqaddimaState with the text of what the read threw. Reads that overlap each end with
// their own loaded state, in the order they finish. Every emission counts as a new state.
class MuqaddimaBloc : public Bloc<MuqaddimaEvent, MuqaddimaState> {
    Q_OBJECT
public:
    using Reader = std::function<QCoro::Task<QList<Muqaddima>>()>;

    // Reads with DbHelperDesktop::getMuqaddimaAsync.
    explicit MuqaddimaBloc(QObject *parent = nullptr);
    // Reads with reader instead (tests).
    explicit MuqaddimaBloc(Reader reader, QObject *parent = nullptr);

protected:
    QCoro::Task<> onEvent(MuqaddimaEvent event) override;
    bool statesCompareEqual() const override { return false; }

private:
    Reader _read;
};
