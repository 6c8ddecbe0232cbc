/*
 * Queues a delete for the entries of the collection table, then a catalogue refresh, without
 * awaiting the outcome of either.
 */
#include "blocs/books/sign_out_cleanup.h"

#include "blocs/books/books_bloc.h"
#include "blocs/download/download_bloc.h"
#include "core/bloc_registry.h"
#include "data/models/collections.h"

#include <exception>

void deleteCollectionsAndRefreshCatalogue(BlocRegistry *registry) {
    if (!registry)
        return;
    // Both lookups share this block: if the download machine cannot be made, the refresh is
    // skipped too.
    try {
        DownloadBloc *downloads = registry->get<DownloadBloc>();
        for (const Collection &collection : kCollectionTable)
            downloads->add(DeleteFile{collection.id});
        registry->get<BooksBloc>()->add(RefreshMedia{});
    } catch (const std::exception &) {
        // The clean-up ends with the redraw whatever happens here.
    }
}
