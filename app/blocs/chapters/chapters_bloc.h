#pragma once

#include "blocs/chapters/chapters_event.h"
#include "blocs/chapters/chapters_state.h"
#include "core/bloc.h"

// Long-lived; reads the volume that is open when the event arrives (it opens none).
// GetChaptersEvent gives LoadingChaptersState, then LoadedChaptersState with every baab, or
// ErrorChaptersState when the read fails.
class ChaptersBloc : public Bloc<ChaptersEvent, ChaptersState> {
    Q_OBJECT
public:
    explicit ChaptersBloc(QObject *parent = nullptr);

protected:
    QCoro::Task<> onEvent(ChaptersEvent event) override;
};
