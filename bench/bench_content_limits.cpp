// The texts of a volume that froze the reader before their bounds (utils/content_limits.h), each
// shown on the offscreen platform at the design size, from the screen's creation until its first
// frame is painted and the work it queued is done:
//   - a hadith of 10 MB (Arabic and Uzbek texts of about 5 million characters each);
//   - a baab preface of 84 MB;
//   - a kitaab introduction nested 10,000 and 50,000 elements deep.
// Reported: the interface thread's time in all (wall clock and processor) and its longest single
// event; the goal for each is at most 1 s of interface time.
#include "bench_clock.h"
#include "bench_fixtures.h"

#include "app_root.h"
#include "blocs/books_and_chapters/volume_reading_state.h"
#include "core/bloc_registry.h"
#include "engine/asset_loader.h"
#include "ui/screens/books_and_chapters/books_and_chapters.h"
#include "ui/screens/hadith/hadith_list_area.h"
#include "ui/screens/hadith/hadith_view.h"
#include "unit/reading/reading_fixture.h"
#include "utils/settings/slider_value.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>

namespace {

using namespace bench_clock;

// Times every event the interface thread handles, to find the longest.
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override {
        if (_depth++ > 0) {
            const bool done = QApplication::notify(receiver, event);
            --_depth;
            return done;
        }
        const auto start = Clock::now();
        const bool done = QApplication::notify(receiver, event);
        longest = std::max(longest, ms(Clock::now() - start));
        --_depth;
        return done;
    }
    double longest = 0;

private:
    int _depth = 0;
};

TimedApplication *timedApp() {
    return static_cast<TimedApplication *>(QCoreApplication::instance());
}

struct Figures {
    double wallMs = 0;
    double cpuMs = 0;
    double longestEventMs = 0;
};
std::map<std::string, Figures> g_figures;

QString repeated(const QString &piece, qsizetype characters) {
    return piece.repeated(int(characters / piece.size()));
}

// Lets the screen finish what it queued (its background passes, the loading of a volume) for a
// while after done() holds.
template <typename Done> void settle(Done done) {
    const auto until = Clock::now() + std::chrono::seconds(120);
    while (!done() && Clock::now() < until)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

template <typename Show> void measure(benchmark::State &state, const std::string &name, Show show) {
    Figures worst;
    for (auto _ : state) {
        timedApp()->longest = 0;
        const double cpuStart = threadCpuMs();
        const auto start = Clock::now();
        show();
        const double wall = ms(Clock::now() - start);
        const double cpu = threadCpuMs() - cpuStart;
        state.SetIterationTime(wall / 1000.0);
        worst.wallMs = std::max(worst.wallMs, wall);
        worst.cpuMs = std::max(worst.cpuMs, cpu);
        worst.longestEventMs = std::max(worst.longestEventMs, timedApp()->longest);
    }
    state.counters["cpu_ms"] = worst.cpuMs;
    state.counters["longest_event_ms"] = worst.longestEventMs;
    g_figures[name] = worst;
}

KitaabModel sample_kitaab() {
    KitaabModel kitaab;
    kitaab.id = 3;
    kitaab.uzTitlePlain = QStringLiteral("Сабр китоби");
    kitaab.kitaabNumber = 1;
    return kitaab;
}

void showHadithView(const KalvoraBaabModel &baab, const QList<HadithModel> &hadiths) {
    HadithView view(baab, sample_kitaab(), hadiths, std::nullopt, 236);
    view.resize(1440, 900);
    view.show();
    view.grab();
    settle([&] { return view.listArea()->uzbekDocument(0) != nullptr; });
    view.grab();
}

void BM_HadithOfTenMegabytes(benchmark::State &state) {
    KalvoraBaabModel baab;
    baab.id = 101;
    baab.idKitaab = 3;
    baab.baabNumber = 1;
    baab.uzTitlePlain = QStringLiteral("1-БОБ. Сабр ҳақида");
    HadithModel hadith;
    hadith.id = 1;
    hadith.idBaab = 101;
    hadith.idKitaab = 3;
    hadith.hadisNr = QStringLiteral("1");
    hadith.arContent = repeated(QStringLiteral("حَدَّثَنَا عَبْدُ اللَّهِ بْنُ يُوسُفَ 12 "), 5'000'000);
    hadith.uzContent =
        QStringLiteral("<p>") +
        repeated(QStringLiteral("Расулуллоҳ соллаллоҳу алайҳи васаллам дедилар. "), 5'000'000) +
        QStringLiteral("</p>");
    measure(state, "hadith of 10 MB", [&] { showHadithView(baab, {hadith}); });
}
BENCHMARK(BM_HadithOfTenMegabytes)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_BaabPrefaceOf84Megabytes(benchmark::State &state) {
    KalvoraBaabModel baab;
    baab.id = 101;
    baab.idKitaab = 3;
    baab.baabNumber = 1;
    baab.uzTitlePlain = QStringLiteral("1-БОБ. Сабр ҳақида");
    // 42 million characters: 84 MB as UTF-16, as Qt holds it.
    baab.content =
        QStringLiteral("<p>") +
        repeated(QStringLiteral("Бобнинг сўзбошиси. <arabic>بَابُ الصَّبْرِ</arabic> "), 42'000'000) +
        QStringLiteral("</p>");
    HadithModel hadith;
    hadith.id = 1;
    hadith.idBaab = 101;
    hadith.idKitaab = 3;
    hadith.hadisNr = QStringLiteral("1");
    hadith.arContent = QStringLiteral("قَالَ 3");
    hadith.uzContent = QStringLiteral("<p>Қисқа ҳадис.</p>");
    measure(state, "baab preface of 84 MB", [&] { showHadithView(baab, {hadith}); });
}
BENCHMARK(BM_BaabPrefaceOf84Megabytes)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

void BM_KitaabIntroductionNested(benchmark::State &state) {
    const int depth = int(state.range(0));
    const QString introduction = QStringLiteral("<div>").repeated(depth) +
                                 QStringLiteral("Китобга кириш") +
                                 QStringLiteral("</div>").repeated(depth);
    reading_fixture::writeVolume(reading_fixture::documents() + "/236.db",
                                 QStringLiteral("UPDATE kalvora_kitaab SET content = '%1' "
                                                "WHERE id = 10;")
                                     .arg(introduction));
    BookPayload book;
    book.id = 236;
    book.title = QStringLiteral("Саҳиҳул Сарвона");
    measure(state, "kitaab introduction " + std::to_string(depth) + " deep", [&] {
        BooksAndChapters screen(book);
        screen.resize(1440, 900);
        screen.show();
        settle([&] { return screen.state().selectedKitaab().has_value(); });
        screen.grab();
    });
}
BENCHMARK(BM_KitaabIntroductionNested)
    ->Arg(10'000)
    ->Arg(50'000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

} // namespace

int main(int argc, char **argv) {
    // The volumes written here go to a folder of their own, not the reader's documents.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    qputenv("XDG_DOCUMENTS_DIR", (home.path() + "/Documents").toUtf8());
    QDir().mkpath(home.path() + "/Documents");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TimedApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    BlocRegistry registry;
    bench_fixtures::prepareScreens(registry);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nInterface time per text (goal: at most 1000 ms), load %s:\n",
                qPrintable(loadAverage()));
    for (const auto &[name, f] : g_figures)
        std::printf("  %-34s wall %8.1f ms  processor %8.1f ms  longest event %8.1f ms%s\n",
                    name.c_str(), f.wallMs, f.cpuMs, f.longestEventMs,
                    f.cpuMs <= 1000 ? "" : "  OVER");
    return 0;
}
