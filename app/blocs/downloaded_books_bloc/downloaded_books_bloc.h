#pragma once

#include "blocs/downloaded_books_bloc/downloaded_books_event.h"
#include "blocs/downloaded_books_bloc/downloaded_books_state.h"
#include "core/bloc.h"

// Long-lived register of what the search index holds for the three indexed collections. Every
// LoadDownloadedBooks (and BookAddedToHive, BookRemovedFromHive, which send it) gives
// DownloadedBooksLoading, then DownloadedBooksLoaded with the contents of the collections'
// boxes, or DownloadedBooksError.
class DownloadedBooksBloc : public Bloc<DownloadedBooksEvent, DownloadedBooksState> {
    Q_OBJECT
public:
    explicit DownloadedBooksBloc(QObject *parent = nullptr);

protected:
    QCoro::Task<> onEvent(DownloadedBooksEvent event) override;

private:
    // The list last read from a box, with the box's change stamp then: while the stamp is the
    // same, the next loading hands out that list again (and so the search indexes already built
    // or being built for it) instead of copying every record once more.
    struct Read {
        quint64 stamp = 0;
        QList<HiveHadith> list;
    };
    QList<HiveHadith> _read(const QString &boxName, Read &last);

    Read _sarvona;
    Read _tolmir;
    Read _kamrabod;
};
