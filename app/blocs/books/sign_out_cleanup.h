#pragma once

class BlocRegistry;

// The library's part of signing out: DeleteFile for the volumes of the collections (one event
// each, in the order of data/models/collections.h) to DownloadBloc, then RefreshMedia to BooksBloc.
// A failure (a machine that cannot be made, say) is ignored. Without a registry nothing happens.
void deleteCollectionsAndRefreshCatalogue(BlocRegistry *registry);
