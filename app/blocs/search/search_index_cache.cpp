#include "blocs/search/search_index_cache.h"

#include <QCoreApplication>
#include <QTimer>

#include <chrono>
#include <deque>
#include <future>

#if defined(__linux__)
#include <sys/resource.h>
#include <unistd.h>
#endif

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

bool running(const Future &future) {
    return future.valid() && future.wait_for(std::chrono::seconds(0)) == std::future_status::timeout;
}

// Entries let go of while their indexes were still being built. Destroying the last copy of a
// running build's future waits for the build, which would hold the interface thread for as long
// as the build takes (a second loading of the register at start-up did so for seconds): they are
// kept here until their builds are done and only then dropped, on this thread.
std::deque<Entry> &retiring() {
    static std::deque<Entry> old;
    return old;
}

void sweepRetiring() {
    auto &old = retiring();
    std::erase_if(old, [](const Entry &entry) {
        return !running(entry.uzbek) && !running(entry.arabic);
    });
    if (!old.empty() && QCoreApplication::instance())
        QTimer::singleShot(std::chrono::milliseconds(100), QCoreApplication::instance(), sweepRetiring);
}

void retire(Entry entry) {
    if (!running(entry.uzbek) && !running(entry.arabic))
        return;
    const bool sweeping = !retiring().empty();
    retiring().push_back(std::move(entry));
    if (!sweeping)
        sweepRetiring();
}

// The builds run beside the interface thread: on a machine with few cores they yield to it, so
// that a screen being drawn does not wait for an index that nothing has asked for yet.
void lowerThisThreadsPriority() {
#if defined(__linux__)
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
#endif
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
                   lowerThisThreadsPriority();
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
    if (entries().size() > kKept) {
        Entry old = std::move(entries().front());
        entries().pop_front();
        retire(std::move(old));
    }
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
    for (Entry &entry : entries())
        retiring().push_back(std::move(entry));
    entries().clear();
    for (Entry &entry : retiring()) {
        entry.uzbek.wait();
        if (entry.arabic.wait_for(std::chrono::seconds(0)) != std::future_status::deferred)
            entry.arabic.wait();
    }
    retiring().clear();
}
