#pragma once

#include "blocs/sub_books/sub_books_event.h"
#include "blocs/sub_books/sub_books_state.h"
#include "core/bloc.h"

// Long-lived; no screen sends it events. GetSubBooksEvent reads nothing: it gives
// LoadingSubBooksState and then ErrorSubBooksState.
class SubBooksBloc : public Bloc<SubBooksEvent, SubBooksState> {
    Q_OBJECT
public:
    explicit SubBooksBloc(QObject *parent = nullptr);

protected:
    QCoro::Task<> onEvent(SubBooksEvent event) override;
};
