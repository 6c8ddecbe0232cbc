#include "blocs/search/search_index_cache.h"

#include <chrono>
#include <deque>
#include <future>

namespace {

// The three lists of the latest loading: an older loading's lists (and the box bytes their
// records still point into) are let go as soon as the register has read the boxes again. A page
// still open on older lists holds them itself.
constexpr std::size_t kKept = 3;

using Texts = CollectionSearchIndex::Texts;
using Future = std::shared_future<std::shared_ptr<const CollectionSearchIndex>>;

struct Entry {
    QList<HiveHadith> list;
    Future uzbek;
    Future arabic;
    Future &index(Texts texts) { return texts == Texts::arabic ? arabic : uzbek; }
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

Future start(const QList<HiveHadith> &list, Texts texts, bool background) {
    if (background && !list.isEmpty()) {
        // The snapshot reads the records here, on their thread; only the folding runs on the
        // other one.
        std::shared_ptr<CollectionSearchIndex::Snapshot> snapshot =
            CollectionSearchIndex::snapshot(list, texts);
        return std::async(std::launch::async, [snapshot] {
                   return CollectionSearchIndex::build(*snapshot);
               }).share();
    }
    if (texts == Texts::arabic) {
        // Built at the first Arabic query, on the thread that asks.
        return std::async(std::launch::deferred, [list] {
                   return CollectionSearchIndex::build(list, Texts::arabic);
               }).share();
    }
    std::promise<std::shared_ptr<const CollectionSearchIndex>> built;
    built.set_value(CollectionSearchIndex::build(list, texts));
    return built.get_future().share();
}

Entry &add(const QList<HiveHadith> &list, bool background) {
    Entry entry{list, {}, {}};
    entry.uzbek = start(list, Texts::uzbek, background);
    entry.arabic = start(list, Texts::arabic, background);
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
SearchIndexCache::indexFor(const QList<HiveHadith> &list, Texts texts) {
    Entry *entry = find(list);
    if (!entry)
        entry = &add(list, false);
    return entry->index(texts).get();
}

void SearchIndexCache::clear() {
    for (Entry &entry : entries()) {
        entry.uzbek.wait();
        if (entry.arabic.wait_for(std::chrono::seconds(0)) != std::future_status::deferred)
            entry.arabic.wait();
    }
    entries().clear();
}
