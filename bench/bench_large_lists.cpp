// The long lists of the home screen with large data:
//   - the bookmarks page with 10,000 stored bookmarks (each the size of a long hadith, spread
//     over the three collections): from its creation to the end of its first drawing (the time
//     the interface thread is held), and a switch to another collection until it is drawn.
//     Goals: each within 100 ms. Also reported: from the creation until the first drawing that
//     shows the cards (the list is read on a worker meanwhile).
//   - the library with a catalogue of 5,000 volumes (covers kept on disk from an earlier run):
//     first paint from the page's creation (its catalogue machine reading the cache) to the end
//     of its first drawing, and a refresh (the catalogue of 5,000 fetched from a loopback
//     server) from the refresh to the drawn grid, with the longest stall of the interface
//     thread meanwhile. Goals: first paint and each stall within 100 ms; the program's memory
//     (resident set) at most 300 MB after the first paint and after the refresh.
#include "bench_clock.h"
#include "bench_fixtures.h"
#include "support/test_env.h"
#include "unit/network/scripted_server.h"

#include "app_root.h"
#include "blocs/books/books_bloc.h"
#include "blocs/download/download_bloc.h"
#include "blocs/downloaded_books_bloc/downloaded_books_bloc.h"
#include "core/bloc_registry.h"
#include "core/wait_for.h"
#include "data/models/bookmark_model.h"
#include "data/models/media_list.h"
#include "data/repositories/bookmark_store.h"
#include "data/repositories/main_repository.h"
#include "data/repositories/singleton.h"
#include "db/floor/app_database.h"
#include "db/floor/book_dao.h"
#include "db/hive/hive_service.h"
#include "engine/asset_loader.h"
#include "engine/platform_folders.h"
#include "ui/screens/bookmark/bookmarks_screen.h"
#include "ui/screens/books/book_item.h"
#include "ui/screens/books/books_screen.h"
#include "ui/screens/books/cover_cache.h"
#include "ui/screens/books_and_chapters/book_selection.h"
#include "ui/widgets/app_fonts.h"
#include "utils/network/dio_options.h"
#include "utils/scale/screen_util.h"
#include "utils/settings/preferences_store.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPainter>
#include <QSaveFile>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdio>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {
using bench_clock::Clock;

// The labels passed to report() in main spell out 10,000 and 5,000 as text, so a change to either
// constant has to be repeated there.
constexpr int kBookmarks = 10000;
constexpr int kVolumes = 5000;

// The resident set of this process now and at its peak, in MB.
double residentMb(const char *field) {
    // The kernel's status file has one field per line with its figure in kB. If it can't be
    // opened, as on a system without /proc, the result is -1.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toDouble() / 1024.0;
    // A field that isn't listed also gives -1. The benchmarks keep the larger of this and a figure
    // that starts at 0, so a failed reading shows as 0 there.
    return -1;
}

BookmarkModel bookmark(int i) {
    // The collection follows i % 3 and the chapter number (i / 3) % 40, so neighbours fall in
    // different collections while each run of three shares a chapter. For i = 125 that is volume
    // 366 and chapter 41 % 40 = 1. The first volume gets 3,334 of the 10,000, the other two 3,333
    // each.
    static const std::int64_t volumes[] = {236, 365, 366};
    return bench_fixtures::longBookmark(100000 + i, volumes[i % 3], i,
                                        QStringLiteral("Иймон китоби %1").arg((i / 3) % 40));
}

void storeBookmarks() {
    QList<BookmarkModel> all;
    all.reserve(kBookmarks);
    for (int i = 0; i < kBookmarks; ++i)
        all << bookmark(i);
    // A failed write is only printed. The benchmarks that compare counts then report the error
    // themselves.
    if (!BookmarkStore::writeAll(all))
        std::fprintf(stderr, "the bookmarks could not be stored\n");
}

// Filled by the benchmarks and read by main once they have all run. A vector stays empty when its
// benchmark was filtered out, which is how main knows to leave that line out of the report.
struct Figures {
    std::vector<double> bookmarksOpen, bookmarksCards, bookmarksSwitch, libraryPaint,
        libraryRefresh, refreshStall;
    double paintRss = 0, refreshRss = 0;
} g;

// Each part sets up its data when it first runs, so that a run of one part alone
// (--benchmark_filter) measures that part's memory without the other's.
void ensureBookmarks() {
    // Set after the first attempt whatever its outcome, so the store is written at most once per
    // process.
    static bool stored = false;
    if (!stored)
        storeBookmarks();
    stored = true;
}

// Takes two times from one start: the synchronous creation and first drawing, which is the
// reported iteration time, and the later drawing that has the cards. With manual time, the wait
// for the list, the checks and the teardown stay out of the benchmark's own figure.
void BM_BookmarksOpen(benchmark::State &state) {
    ensureBookmarks();
    for (auto _ : state) {
        const auto start = Clock::now();
        auto page = std::make_unique<BookmarksScreen>();
        page->resize(1105, 836);
        // grab() lays out and paints before it returns, without the page being shown, so the clock
        // read on the next line includes the whole drawing.
        const QPixmap frame = page->grab();
        const double ms = bench_clock::ms(Clock::now() - start);
        state.SetIterationTime(ms / 1000.0);
        g.bookmarksOpen.push_back(ms);
        // Asked first because a list that has already arrived would not emit loaded again, and the
        // loop would then have nothing to end it.
        if (page->isLoading()) {
            QEventLoop loop;
            QObject::connect(page.get(), &BookmarksScreen::loaded, &loop, &QEventLoop::quit);
            loop.exec();
        }
        const QPixmap cards = page->grab();
        // Counted from the same start, so it includes the first drawing and the wait for the
        // worker as well as this second drawing.
        g.bookmarksCards.push_back(bench_clock::ms(Clock::now() - start));
        if (page->bookmarks().size() != kBookmarks || page->itemCount() == 0 || frame.isNull() ||
            cards.isNull())
            state.SkipWithError("the page did not show the bookmarks");
        // The page goes before the events are processed, so work left over from it is done here
        // and not inside the next iteration's time.
        page.reset();
        QCoreApplication::processEvents();
    }
    state.counters["median_ms"] = bench_clock::median(g.bookmarksOpen);
    state.counters["cards_median_ms"] = bench_clock::median(g.bookmarksCards);
}
BENCHMARK(BM_BookmarksOpen)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// What the page's opening spends on reading the store alone.
void BM_BookmarksRead(benchmark::State &state) {
    ensureBookmarks();
    for (auto _ : state) {
        const auto start = Clock::now();
        const QList<BookmarkModel> all = BookmarkStore::readAll();
        state.SetIterationTime(bench_clock::ms(Clock::now() - start) / 1000.0);
        if (all.size() != kBookmarks)
            state.SkipWithError("the store did not give every bookmark");
    }
}
BENCHMARK(BM_BookmarksRead)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// Companion to BM_BookmarksRead that asks the store for strings and not BookmarkModel values, with
// the same data and the same count check, so the two times can be compared.
void BM_BookmarksTexts(benchmark::State &state) {
    ensureBookmarks();
    for (auto _ : state) {
        const auto start = Clock::now();
        const QStringList all = BookmarkStore::storedTexts();
        state.SetIterationTime(bench_clock::ms(Clock::now() - start) / 1000.0);
        if (all.size() != kBookmarks)
            state.SkipWithError("the store did not give every bookmark");
    }
}
BENCHMARK(BM_BookmarksTexts)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_BookmarksSwitch(benchmark::State &state) {
    ensureBookmarks();
    auto page = std::make_unique<BookmarksScreen>();
    // The list has to be there before the first switch, otherwise the loop would time the loading
    // too.
    if (page->isLoading()) {
        QEventLoop loop;
        QObject::connect(page.get(), &BookmarksScreen::loaded, &loop, &QEventLoop::quit);
        loop.exec();
    }
    page->resize(1105, 836);
    // An untimed drawing, so that the first measured switch doesn't also pay for the page's first
    // layout and paint.
    page->grab();
    int position = 0;
    for (auto _ : state) {
        // Goes 1, 2, 0, 1 and so on, so two selections in a row are never the same. The 12
        // iterations select each collection four times.
        position = (position + 1) % 3;
        const auto start = Clock::now();
        page->bookSelection()->select(position);
        const QPixmap frame = page->grab();
        const double ms = bench_clock::ms(Clock::now() - start);
        state.SetIterationTime(ms / 1000.0);
        g.bookmarksSwitch.push_back(ms);
        if (page->itemCount() == 0 || frame.isNull())
            state.SkipWithError("the collection showed no bookmarks");
        // What the event loop does next (the background layout) is not the switch.
        QCoreApplication::processEvents();
    }
    state.counters["median_ms"] = bench_clock::median(g.bookmarksSwitch);
}
BENCHMARK(BM_BookmarksSwitch)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(12);

// Gives the same volumes, with ids 10000 to 14999, on each call. The cache, the server's reply and
// the parsing benchmark are all built from it, which is why each can be checked against kVolumes.
// Every volume has its own image address and so needs its own cover.
QList<BookPayload> catalogue() {
    QList<BookPayload> books;
    books.reserve(kVolumes);
    for (int i = 0; i < kVolumes; ++i) {
        BookPayload book;
        book.id = 10000 + i;
        book.title = QStringLiteral("Жилд %1: ҳадислар тўплами").arg(i);
        book.description = QStringLiteral("Тўпламнинг намуна жилди, унда кўплаб ҳадислар бор. "
                                          "Иккинчи жумла.");
        book.image = QStringLiteral("http://127.0.0.1:9/covers/%1.png").arg(i);
        books << book;
    }
    return books;
}

// Also serves as the mark that the catalogue is set up: setUpCatalogue() returns at once when it
// is not null.
std::shared_ptr<AppDatabase> g_cache;

void setUpCatalogue() {
    if (g_cache)
        return;
    g_cache = dusar::waitFor(AppDatabase::openAt(
        dusar::engine::PlatformFolders::applicationSupport() + "/bench_large_cache.db"));
    const QList<BookPayload> books = catalogue();
    // The folder is made before the covers are put in it.
    QDir().mkpath(CoverCache::instance().folder());
    for (const BookPayload &book : books) {
        bench_fixtures::keepCover(book);
    }
    // Waited for, so that the rows are in place before a benchmark starts a BooksBloc on this
    // cache.
    dusar::waitFor(g_cache->bookDao().replaceAllBooks(books));
}

// Each iteration builds a new bloc and a new page over the same database, so nothing the previous
// bloc had loaded can shorten the time. The clock runs from the bloc's creation through the cache
// read to the end of the drawing.
void BM_LibraryFirstPaint(benchmark::State &state) {
    setUpCatalogue();
#if defined(__GLIBC__)
    // The heap the bookmark benchmarks before this one freed goes back to the system, so the
    // resident figure is the library's and not what the allocator kept of theirs.
    malloc_trim(0);
#endif
    auto *downloads = BlocRegistry::current()->get<DownloadBloc>();
    auto *downloaded = BlocRegistry::current()->get<DownloadedBooksBloc>();
    auto repository = std::make_shared<MainRepository>(Singleton::instance());
    for (auto _ : state) {
        // Done before the clock starts. Without it, later iterations would find covers the earlier
        // ones had left in memory.
        CoverCache::instance().clearMemory();
        const auto start = Clock::now();
        auto bloc = std::make_unique<BooksBloc>(g_cache, repository);
        bloc->add(GetMedia{});
        auto screen = std::make_unique<BooksScreen>(bloc.get(), downloads, downloaded);
        screen->resize(1105, 836);
        // The body changes while events are handled, so the loop has to run them.
        // WaitForMoreEvents sleeps until something arrives and does not spin, and the waiting is
        // part of the measured time.
        while (screen->body() != BooksScreen::Body::grid)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const QPixmap frame = screen->grab();
        const double ms = bench_clock::ms(Clock::now() - start);
        state.SetIterationTime(ms / 1000.0);
        g.libraryPaint.push_back(ms);
        // Read while the page and its bloc are still alive and after the time was taken. The
        // highest iteration is kept.
        g.paintRss = std::max(g.paintRss, residentMb("VmRSS:"));
        if (screen->shownBooks().size() != kVolumes || screen->tiles().isEmpty() || frame.isNull())
            state.SkipWithError("the page did not show the catalogue");
        // The page was given a plain pointer to the bloc, so it is destroyed first.
        screen.reset();
        bloc.reset();
        QCoreApplication::processEvents();
    }
    state.counters["median_ms"] = bench_clock::median(g.libraryPaint);
    state.counters["rss_mb"] = g.paintRss;
}
BENCHMARK(BM_LibraryFirstPaint)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// The part of a refresh that replaces the catalogue cache (on the interface thread).
void BM_CatalogueCacheReplace(benchmark::State &state) {
    // The set-up has already filled the cache, so every iteration, including the first, replaces a
    // full catalogue and none measures filling an empty one.
    setUpCatalogue();
    const QList<BookPayload> books = catalogue();
    for (auto _ : state) {
        const auto start = Clock::now();
        dusar::waitFor(g_cache->bookDao().replaceAllBooks(books));
        state.SetIterationTime(bench_clock::ms(Clock::now() - start) / 1000.0);
    }
}
BENCHMARK(BM_CatalogueCacheReplace)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// The part of a refresh that reads the reply.
void BM_CatalogueParse(benchmark::State &state) {
    MediaList list;
    list.success = true;
    list.payload = catalogue();
    // The text is made once outside the loop. Each iteration times both steps of reading it:
    // parsing the JSON and building the list from it.
    const QByteArray text = list.toJsonText();
    for (auto _ : state) {
        const auto start = Clock::now();
        const MediaList parsed = MediaList::fromJson(QJsonDocument::fromJson(text).object());
        state.SetIterationTime(bench_clock::ms(Clock::now() - start) / 1000.0);
        if (parsed.payload.size() != kVolumes)
            state.SkipWithError("the catalogue did not parse");
    }
}
BENCHMARK(BM_CatalogueParse)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// Opens the page once and refreshes it repeatedly. Alongside the total time it measures how long
// the interface thread was held, using a timer on that same thread: while the thread is busy the
// timer can't fire, so the gap between two ticks shows the stall.
void BM_LibraryRefresh(benchmark::State &state) {
    setUpCatalogue();
    ScriptedServer server;
    MediaList list;
    list.success = true;
    list.payload = catalogue();
    server.answer(200, list.toJsonText(), {{"Content-Type", "application/json"}});
    // The server's address is put in the environment before both option sets are reconfigured, and
    // both come before the repository and the bloc are made.
    qputenv("DUSAR_API_BASE_URL", server.url(QStringLiteral("api/")).toUtf8());
    DioOptions::reconfigure();
    DioOptionsV1::reconfigure();
    auto *downloads = BlocRegistry::current()->get<DownloadBloc>();
    auto *downloaded = BlocRegistry::current()->get<DownloadedBooksBloc>();
    auto bloc = std::make_unique<BooksBloc>(
        g_cache, std::make_shared<MainRepository>(Singleton::instance()));
    auto screen = std::make_unique<BooksScreen>(bloc.get(), downloads, downloaded);
    screen->resize(1105, 836);
    screen->show();
    bloc->add(GetMedia{});
    // The first load is finished and drawn before the loop, so the iterations measure refreshes
    // only.
    while (screen->body() != BooksScreen::Body::grid)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    screen->grab();
    for (auto _ : state) {
        // Declared before the timer whose handler refers to them, so the timer is destroyed first
        // and can't fire into variables that are gone.
        QElapsedTimer sinceTick;
        double longest = 0;
        QTimer ticker;
        ticker.setInterval(1);
        // With a free thread the gap is about 1 ms, the timer's interval. If one event holds the
        // thread for 40 ms, the next tick reads about 40 and that becomes the longest.
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longest = std::max(longest, double(sinceTick.nsecsElapsed()) / 1e6);
            sinceTick.restart();
        });
        const auto start = Clock::now();
        sinceTick.start();
        ticker.start();
        screen->refresh();
        // No tick can arrive while refresh() itself runs, so its duration is read by hand, and the
        // clock is restarted so that the wait below is measured on its own.
        longest = std::max(longest, double(sinceTick.nsecsElapsed()) / 1e6);
        sinceTick.restart();
        // Relies on refresh() having left the grid body by the time it returns. With the grid
        // still in place the loop would end at once and the fetch would not be timed.
        while (screen->body() != BooksScreen::Body::grid)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const QPixmap frame = screen->grab();
        // The drawing also runs without ticks. This reading covers it together with whatever had
        // passed since the last tick.
        longest = std::max(longest, double(sinceTick.nsecsElapsed()) / 1e6);
        const double ms = bench_clock::ms(Clock::now() - start);
        ticker.stop();
        state.SetIterationTime(ms / 1000.0);
        g.libraryRefresh.push_back(ms);
        g.refreshStall.push_back(longest);
        g.refreshRss = std::max(g.refreshRss, residentMb("VmRSS:"));
        if (screen->shownBooks().size() != kVolumes || frame.isNull())
            state.SkipWithError("the refresh did not show the catalogue");
    }
    state.counters["median_ms"] = bench_clock::median(g.libraryRefresh);
    // Reported as the worst of all iterations, not the median, because the goal is set for each
    // stall.
    state.counters["longest_stall_ms"] =
        *std::max_element(g.refreshStall.begin(), g.refreshStall.end());
    state.counters["rss_mb"] = g.refreshRss;
}
BENCHMARK(BM_LibraryRefresh)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// Prints nothing for a benchmark that didn't run, which also keeps max_element from being read on
// an empty list. The goal is only text printed beside the figures and is not compared with them.
void report(const char *what, const std::vector<double> &times, const char *goal) {
    if (times.empty())
        return;
    std::printf("%s: median %.1f ms, worst %.1f ms over %zu rounds; %s\n", what,
                bench_clock::median(times), *std::max_element(times.begin(), times.end()),
                times.size(), goal);
}

} // namespace

int main(int argc, char **argv) {
    TestEnvironment environment;
    // Has to be set before the QApplication is made, since that is when Qt chooses its platform. A
    // platform the caller has already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench_fixtures::nameAsTheReader();
    // Initialize() takes out the arguments it knows, so whatever is left is unknown to the library
    // and ends the run with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Keeps this category's debug messages from being written during the timed parts.
    QLoggingCategory::setFilterRules(QStringLiteral("dusar.debug=false"));
    fonts::registerAssetFonts();
    ScreenUtil::instance().setSize(QSizeF(1440, 900));
    BlocRegistry registry;
    provideLongLivedBlocs(registry);
    // The library benchmarks get their blocs through BlocRegistry::current(), so this comes before
    // the run. The registry is a local of main and outlives all of them.
    registry.makeCurrent();
    // Waited for here, so that opening the store is finished before any benchmark starts.
    dusar::waitFor(HiveService::initIn(dusar::engine::PlatformFolders::documents()));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    report("bookmarks page open, 10,000 bookmarks", g.bookmarksOpen, "goal at most 100 ms");
    report("bookmarks page open to the drawn cards, 10,000 bookmarks", g.bookmarksCards,
           "the list is read on a worker meanwhile");
    report("bookmarks collection switch, 10,000 bookmarks", g.bookmarksSwitch,
           "goal at most 100 ms");
    report("library first paint, 5,000 volumes", g.libraryPaint, "goal at most 100 ms");
    if (!g.libraryPaint.empty())
        std::printf(
            "library memory after the first paint: %.0f MB resident (goal at most 300 MB)\n",
            g.paintRss);
    report("library refresh, 5,000 volumes, to the drawn grid", g.libraryRefresh,
           "the interface stalls below");
    // The peak is read now and covers the whole process, including any bookmark benchmarks that
    // ran earlier, so it can be well above the memory figure beside it, which was sampled after
    // the refreshes.
    if (!g.refreshStall.empty())
        std::printf("library refresh: longest interface stall %.1f ms (goal at most 100 ms); "
                    "memory %.0f MB resident (goal at most 300 MB); peak of the run %.0f MB\n",
                    *std::max_element(g.refreshStall.begin(), g.refreshStall.end()), g.refreshRss,
                    residentMb("VmHWM:"));
    // The result is 0 even when a goal was missed or a benchmark reported an error, so the printed
    // figures have to be read.
    return 0;
}
