#pragma once

#include "blocs/book_muqaddima/book_muqaddima_event.h"
#include "blocs/book_muqaddima/book_muqaddima_state.h"
#include "core/bloc.h"

// Long-lived; reads the introduction of whichever volume is open when the event arrives (it
// opens none). GetBookMuqaddimaEvent gives LoadingBookMuqaddimaState, then
// LoadedBookMuqaddimaState, or ErrorBookMuqaddimaState with the text of what the read threw.
// Every emission counts as a new state.
class BookMuqaddimaBloc : public Bloc<BookMuqaddimaEvent, BookMuqaddimaState> {
    Q_OBJECT
public:
    explicit BookMuqaddimaBloc(QObject *parent = nullptr);

protected:
    QCoro::Task<> onEvent(BookMuqaddimaEvent event) override;
    bool statesCompareEqual() const override { return false; }
};
