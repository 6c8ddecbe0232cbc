#pragma once

#include "blocs/downloaded_books_bloc/downloaded_books_event.h"
#include "blocs/downloaded_books_bloc/downloaded_books_state.h"
#include "core/bloc.h"

// Long-lived register of what the search index holds for the three indexed collections. Every
// LoadDownloadedBooks (and BookAddedToHive, BookRemovedFromHive, which send it) gives
// DownloadedBooksLoading, then DownloadedBooksLoaded with the contents of "sarvonaBox",
// "tolmirBox" and "kamrabodBox", or DownloadedBooksError.
class DownloadedBooksBloc : public Bloc<DownloadedBooksEvent, DownloadedBooksState> {
    Q_OBJECT
public:
    explicit DownloadedBooksBloc(QObject *parent = nullptr);

protected:
    QCoro::Task<> onEvent(DownloadedBooksEvent event) override;
};
