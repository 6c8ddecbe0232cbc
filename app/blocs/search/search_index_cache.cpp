#include "blocs/search/search_index_cache.h"

#include <deque>
#include <future>

namespace {

// The three lists of the latest loading: an older loading's lists (and the box bytes their
// records still point into) are let go as soon as the register has read the boxes again. A page
// still open on older lists holds them itself.
constexpr std::size_t kKept = 3;

struct Entry {
    QList<HiveHadith> list;
    std::shared_future<std::shared_ptr<const CollectionSearchIndex>> index;
};

std::deque<Entry> &entries() {
    static std::deque<Entry> known;
    return known;
}

Entry *find(const QList<HiveHadith> &list) {
    for (Entry &entry : entries()) {
        if (entry.list.size() == list.size() && entry.list.constData() == list.constData())
            return &entry;
    }
    return nullptr;
}

Entry &add(const QList<HiveHadith> &list, bool background) {
    Entry entry{list, {}};
    if (background && !list.isEmpty()) {
        // The snapshot reads the records here, on their thread; only the folding runs on the
        // other one.
        std::shared_ptr<CollectionSearchIndex::Snapshot> snapshot =
            CollectionSearchIndex::snapshot(list);
        entry.index = std::async(std::launch::async, [snapshot] {
                          return CollectionSearchIndex::build(*snapshot);
                      }).share();
    } else {
        std::promise<std::shared_ptr<const CollectionSearchIndex>> built;
        built.set_value(CollectionSearchIndex::build(list));
        entry.index = built.get_future().share();
    }
    entries().push_back(std::move(entry));
    if (entries().size() > kKept)
        entries().pop_front();
    return entries().back();
}

} // namespace

void SearchIndexCache::prepare(const QList<HiveHadith> &list) {
    if (!find(list))
        add(list, true);
}

std::shared_ptr<const CollectionSearchIndex>
SearchIndexCache::indexFor(const QList<HiveHadith> &list) {
    Entry *entry = find(list);
    if (!entry)
        entry = &add(list, false);
    return entry->index.get();
}

void SearchIndexCache::clear() {
    for (Entry &entry : entries())
        entry.index.wait();
    entries().clear();
}
