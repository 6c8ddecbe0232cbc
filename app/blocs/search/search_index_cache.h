#pragma once

#include "blocs/search/collection_search_index.h"

#include <QList>

#include <memory>

// The prepared indexes of the lists that the downloaded-books register hands out: prepared once
// per loading of the boxes, in the background as soon as the register has read them, and shared
// by every search page opened on those lists. A list is recognised by its shared data (the
// register's lists are handed out as copies of one QList), and the cache holds a copy of each
// list it knows, so that the data cannot be freed and another list take its place.
namespace SearchIndexCache {

// Starts building the indexes of list (its Uzbek and its Arabic texts) on other threads unless it
// is known already.
void prepare(const QList<HiveHadith> &list);
// The index of list's texts of that kind: the prepared one (waiting for it if it is still being
// built), or one built now.
std::shared_ptr<const CollectionSearchIndex>
indexFor(const QList<HiveHadith> &list,
         CollectionSearchIndex::Texts texts = CollectionSearchIndex::Texts::uzbek);
// Forgets every list (tests, benchmarks).
void clear();
// Stops every build under way and forgets every list, waiting only for the builds to stop
// (done when the run ends). A stopped build is never handed out: indexFor builds anew.
void cancelAll();
// Lists whose indexes were started (not found among the known ones), since the start (tests).
int listsIndexed();
// Background builds that were stopped before their last record, since the start (tests).
int stoppedBuilds();
// While held, background builds wait before their first record (tests).
void holdBuilds(bool hold);

} // namespace SearchIndexCache
