#include "blocs/search/search_index_cache.h"

#include "core/shutdown.h"

#include <QCoreApplication>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <deque>
#include <future>
#include <thread>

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

// Set for every build when the run ends: they stop between blocks of records and give nothing.
std::atomic<bool> g_stop{false};
// Held builds wait before their first record until released or stopped (tests).
std::atomic<bool> g_hold{false};
std::atomic<int> g_stopped{0};
int g_added = 0;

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
    return future.valid() &&
           future.wait_for(std::chrono::seconds(0)) == std::future_status::timeout;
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
    std::erase_if(
        old, [](const Entry &entry) { return !running(entry.uzbek) && !running(entry.arabic); });
    if (!old.empty() && QCoreApplication::instance())
        QTimer::singleShot(std::chrono::milliseconds(100), QCoreApplication::instance(),
                           sweepRetiring);
}

void retire(Entry entry) {
    if (!running(entry.uzbek) && !running(entry.arabic))
        return;
    const bool sweeping = !retiring().empty();
    retiring().push_back(std::move(entry));
    if (!sweeping)
        sweepRetiring();
}

void waitForRetiring() {
    for (Entry &entry : retiring()) {
        entry.uzbek.wait();
        if (entry.arabic.wait_for(std::chrono::seconds(0)) != std::future_status::deferred)
            entry.arabic.wait();
    }
    retiring().clear();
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
        return std::async(std::launch::async,
                          [snapshot] {
                              lowerThisThreadsPriority();
                              while (g_hold.load() && !g_stop.load())
                                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
                              auto index = CollectionSearchIndex::build(*snapshot, &g_stop);
                              if (!index)
                                  ++g_stopped;
                              return index;
                          })
            .share();
    }
    if (texts == Texts::arabic) {
        // Built at the first Arabic query, on the thread that asks.
        return std::async(std::launch::deferred,
                          [list] { return CollectionSearchIndex::build(list, Texts::arabic); })
            .share();
    }
    std::promise<std::shared_ptr<const CollectionSearchIndex>> built;
    built.set_value(CollectionSearchIndex::build(list, texts));
    return built.get_future().share();
}

// The end of the run does not wait for indexes that nothing will read: the builds are stopped
// and only their prompt stop is waited for.
void stopWithTheRun() {
    static bool connected = false;
    if (connected)
        return;
    connected = true;
    QObject::connect(&Shutdown::instance(), &Shutdown::ending, &Shutdown::instance(),
                     [] { SearchIndexCache::cancelAll(); });
}

Entry &add(const QList<HiveHadith> &list, bool background) {
    if (background)
        stopWithTheRun();
    ++g_added;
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
    if (Shutdown::isEnding())
        return;
    if (!find(list))
        add(list, true);
}

std::shared_ptr<const CollectionSearchIndex>
SearchIndexCache::indexFor(const QList<HiveHadith> &list, Texts texts) {
    Entry *entry = find(list);
    if (!entry)
        entry = &add(list, false);
    std::shared_ptr<const CollectionSearchIndex> index = entry->index(texts).get();
    if (!index) {
        // Its build was stopped: build it here, now, and keep that one.
        index = CollectionSearchIndex::build(list, texts);
        std::promise<std::shared_ptr<const CollectionSearchIndex>> built;
        built.set_value(index);
        entry->index(texts) = built.get_future().share();
    }
    return index;
}

void SearchIndexCache::cancelAll() {
    g_stop = true;
    for (Entry &entry : entries())
        retiring().push_back(std::move(entry));
    entries().clear();
    waitForRetiring();
    g_stop = false;
}

int SearchIndexCache::listsIndexed() {
    return g_added;
}

int SearchIndexCache::stoppedBuilds() {
    return g_stopped.load();
}

void SearchIndexCache::holdBuilds(bool hold) {
    g_hold = hold;
}

void SearchIndexCache::clear() {
    for (Entry &entry : entries())
        retiring().push_back(std::move(entry));
    entries().clear();
    waitForRetiring();
}
