// The library page and the loading of volumes into the search index.
//
// First paint: from the creation of the library page (its catalogue machine reading the cache
// of three volumes, the covers kept on disk from an earlier run) to the end of its first
// drawing. Goal: at most 50 ms.
//
// Index loading: the three collections' full-size volumes (about 7,500 hadiths each) loaded
// into their boxes at once, as three tiles do after start-up, while a timer on the interface
// thread measures the longest time it had to wait (the longest stall of the window). Goals: no
// stall over 50 ms; total time at most 1.5 x a bare loop that reads the same rows and writes the
// same boxes one after the other.
#include "bench_clock.h"
#include "bench_fixtures.h"
#include "bench_volume.h"
#include "support/test_env.h"

#include "app_root.h"
#include "blocs/books/books_bloc.h"
#include "blocs/books/volume_index.h"
#include "blocs/download/download_bloc.h"
#include "blocs/downloaded_books_bloc/downloaded_books_bloc.h"
#include "core/bloc_registry.h"
#include "core/logging.h"
#include "core/wait_for.h"
#include "data/repositories/main_repository.h"
#include "data/repositories/singleton.h"
#include "db/db_helper_desktop.h"
#include "db/floor/app_database.h"
#include "db/floor/book_dao.h"
#include "db/hive/box_store.h"
#include "db/hive/hive_service.h"
#include "engine/asset_loader.h"
#include "engine/platform_folders.h"
#include "ui/screens/books/book_cover.h"
#include "ui/screens/books/book_item.h"
#include "ui/screens/books/books_screen.h"
#include "ui/screens/books/cover_cache.h"
#include "utils/scale/screen_util.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {
using bench_clock::Clock;

std::shared_ptr<AppDatabase> g_cache;
std::vector<double> g_paintMs;

struct IndexRound {
    double totalMs = 0;
    double stallMs = 0;
    double bareMs = 0;
};
std::vector<IndexRound> g_index;

void setUpCatalogue() {
    g_cache = dusar::waitFor(AppDatabase::openAt(
        dusar::engine::PlatformFolders::applicationSupport() + "/bench_cache.db"));
    QList<BookPayload> books;
    QDir().mkpath(CoverCache::instance().folder());
    for (const int id : {236, 365, 366}) {
        BookPayload book;
        book.id = id;
        book.title = QStringLiteral("Жилд %1").arg(id);
        book.description = QStringLiteral("Тўпламнинг намуна жилди. Иккинчи жумла.");
        book.image = QStringLiteral("http://127.0.0.1:9/covers/%1.png").arg(id);
        books << book;
        bench_fixtures::keepCover(book);
    }
    dusar::waitFor(g_cache->bookDao().replaceAllBooks(books));
}

void BM_LibraryFirstPaint(benchmark::State &state) {
    auto *downloads = BlocRegistry::current()->get<DownloadBloc>();
    auto *downloaded = BlocRegistry::current()->get<DownloadedBooksBloc>();
    auto repository = std::make_shared<MainRepository>(Singleton::instance());
    for (auto _ : state) {
        CoverCache::instance().clearMemory();
        const auto start = Clock::now();
        auto bloc = std::make_unique<BooksBloc>(g_cache, repository);
        bloc->add(GetMedia{});
        auto screen = std::make_unique<BooksScreen>(bloc.get(), downloads, downloaded);
        screen->resize(1105, 836);
        const QPixmap frame = screen->grab();
        const double ms = bench_clock::ms(Clock::now() - start);
        state.SetIterationTime(ms / 1000.0);
        g_paintMs.push_back(ms);
        if (screen->tiles().size() != 3 || frame.isNull())
            state.SkipWithError("the page did not show the three tiles");
        for (BookItem *tile : screen->tiles())
            if (tile->cover()->status() != BookCover::Status::shown)
                state.SkipWithError("a cover did not come from the disk cache");
        screen.reset();
        bloc.reset();
        QCoreApplication::processEvents();
    }
    state.counters["median_ms"] = bench_clock::median(g_paintMs);
}
BENCHMARK(BM_LibraryFirstPaint)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

void clearBoxes() {
    for (const QString &box :
         {HiveService::sarvonaBox, HiveService::tolmirBox, HiveService::kamrabodBox})
        dusar::waitFor(HiveService().deleteBox(box));
}

void BM_IndexLoadingStall(benchmark::State &state) {
    const QList<std::int64_t> ids{236, 365, 366};
    // The volumes arrive only now: the first-paint rounds above run without files, so that no
    // tile starts loading them meanwhile.
    const QString documents = dusar::engine::PlatformFolders::documents();
    for (const std::int64_t id : ids)
        QFile::copy(bench_volume::fullVolumePath(), documents + QStringLiteral("/%1.db").arg(id));
    for (auto _ : state) {
        IndexRound round;
        // The bare loop: read the rows, fill the box, one volume after the other.
        clearBoxes();
        auto start = Clock::now();
        for (const std::int64_t id : ids)
            dusar::waitFor(HiveService().addToBox(
                *VolumeIndex::boxOf(id),
                DbHelperDesktop::readVolumeHadiths(DbHelperDesktop::volumePath(id)), id));
        round.bareMs = bench_clock::ms(Clock::now() - start);

        // The tiles' way, all three at once, with the window's event loop watched.
        clearBoxes();
        int done = 0;
        QElapsedTimer sinceTick;
        double longest = 0;
        QTimer ticker;
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longest = std::max(longest, double(sinceTick.nsecsElapsed()) / 1e6);
            sinceTick.restart();
        });
        start = Clock::now();
        sinceTick.start();
        ticker.start();
        for (const std::int64_t id : ids)
            [](std::int64_t volume, int &finished) -> QCoro::Task<> {
                co_await VolumeIndex::loadToHive(volume, nullptr);
                ++finished;
            }(id, done);
        // The first stretch until the loads first wait counts as a stall too.
        longest = std::max(longest, double(sinceTick.nsecsElapsed()) / 1e6);
        sinceTick.restart();
        while (done < 3)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        round.totalMs = bench_clock::ms(Clock::now() - start);
        ticker.stop();
        round.stallMs = longest;
        for (const std::int64_t id : ids)
            if (BoxStore::instance().box(*VolumeIndex::boxOf(id))->isEmpty())
                state.SkipWithError("a box was not filled");
        state.SetIterationTime(round.totalMs / 1000.0);
        g_index.push_back(round);
    }
    std::vector<double> total, stall, bare;
    for (const IndexRound &r : g_index) {
        total.push_back(r.totalMs);
        stall.push_back(r.stallMs);
        bare.push_back(r.bareMs);
    }
    state.counters["total_ms"] = bench_clock::median(total);
    state.counters["bare_ms"] = bench_clock::median(bare);
    state.counters["longest_stall_ms"] = *std::max_element(stall.begin(), stall.end());
}
BENCHMARK(BM_IndexLoadingStall)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace

int main(int argc, char **argv) {
    TestEnvironment environment;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // The diagnostic lines would be measured with the rest; they are not what is measured.
    QLoggingCategory::setFilterRules(QStringLiteral("dusar.debug=false"));
    const QDir fonts(dusar::engine::AssetLoader::path("assets/fonts"));
    for (const QString &file : fonts.entryList({"*.ttf"}))
        QFontDatabase::addApplicationFont(fonts.filePath(file));
    ScreenUtil::instance().setSize(QSizeF(1440, 900));
    BlocRegistry registry;
    provideLongLivedBlocs(registry);
    registry.makeCurrent();

    const QString documents = dusar::engine::PlatformFolders::documents();
    dusar::waitFor(HiveService::initIn(documents));
    bench_volume::fullVolumePath();
    setUpCatalogue();

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    if (!g_paintMs.empty())
        std::printf("library first paint (3 tiles from the cache, covers from the disk cache): "
                    "median %.1f ms, worst %.1f ms over %zu rounds; goal at most 50 ms\n",
                    bench_clock::median(g_paintMs),
                    *std::max_element(g_paintMs.begin(), g_paintMs.end()), g_paintMs.size());
    if (!g_index.empty()) {
        std::vector<double> total, bare;
        double stall = 0;
        for (const IndexRound &r : g_index) {
            total.push_back(r.totalMs);
            bare.push_back(r.bareMs);
            stall = std::max(stall, r.stallMs);
        }
        const double t = bench_clock::median(total);
        const double b = bench_clock::median(bare);
        std::printf("index loading of three full-size volumes at once: total %.0f ms (bare loop "
                    "%.0f ms, ratio %.2f; goal at most 1.50), longest interface stall %.1f ms "
                    "(goal at most 50 ms)\n",
                    t, b, t / b, stall);
    }
    return 0;
}
