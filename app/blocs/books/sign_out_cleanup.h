#pragma once

class BlocRegistry;

// The library's part of signing out: DeleteFile for the volumes of the three collections (236,
// 365 and 366, one event each, in that order) to DownloadBloc, then RefreshMedia to BooksBloc.
// A failure (a machine that cannot be made, say) is ignored. Without a registry nothing happens.
void deleteCollectionsAndRefreshCatalogue(BlocRegistry *registry);
