// The in-volume search per keystroke on a full-size volume (about 7,500 hadiths, 25 MB of text):
// a reader types a query letter by letter, in Latin or Cyrillic script, then deletes it again.
// Each keystroke's filter (the prepared search plus the shown lists handed to the screen) is
// timed on its own. Goal: at most 3 ms per keystroke. Also measured: preparing the search when
// the volume is loaded, one query without typing history (pasted), the redraw's derived lists,
// and the rule applied literally, which is what the preparation saves.
#include "bench_clock.h"
#include "bench_volume.h"

#include "blocs/books_and_chapters/volume_reading_state.h"
#include "blocs/search/volume_search_index.h"
#include "db/db_helper_desktop.h"
#include "utils/transliteration/transleyt.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <vector>

namespace {

using namespace bench_clock;

struct Volume {
    QList<KitaabModel> kitaabs;
    QList<KalvoraBaabModel> baabs;
    QList<HadithModel> hadiths;
};

const QString &volumePath() {
    return bench_volume::fullVolumePath();
}

const Volume &volume() {
    static const Volume loaded = [] {
        DbHelperDesktop::openVolumeFile(volumePath());
        return Volume{DbHelperDesktop::getkitab(), DbHelperDesktop::getSections(),
                      DbHelperDesktop::getHadisList()};
    }();
    return loaded;
}

// Queries as readers type them; each is typed letter by letter and then deleted letter by letter.
const std::vector<QString> &typedQueries(bool latin) {
    static const std::vector<QString> latinQueries{QStringLiteral("rasululloh"),
                                                   QStringLiteral("namoz"),
                                                   QStringLiteral("sollallohu alayhi vasallam"),
                                                   QStringLiteral("jannat"),
                                                   QStringLiteral("Abu Hurayra"),
                                                   QStringLiteral("ro'za")};
    static const std::vector<QString> cyrillicQueries{QStringLiteral("расулуллоҳ"),
                                                      QStringLiteral("намоз"),
                                                      QStringLiteral("соллаллоҳу алайҳи васаллам"),
                                                      QStringLiteral("жаннат"),
                                                      QStringLiteral("Абу Ҳурайра"),
                                                      QStringLiteral("рўза")};
    return latin ? latinQueries : cyrillicQueries;
}

struct Figures {
    // The slowest filters, slowest first, with their queries.
    std::vector<std::pair<double, QString>> slowest;
    double meanMs = 0;
    double medianMs = 0;
    double p99Ms = 0;
    double maxMs = 0;
    std::size_t keystrokes = 0;
    std::size_t over3ms = 0;
};
std::map<std::string, Figures> g_figures;

Figures summarise(std::vector<double> times, std::vector<std::pair<double, QString>> byQuery = {}) {
    Figures f;
    std::sort(byQuery.begin(), byQuery.end(),
              [](const auto &a, const auto &b) { return a.first > b.first; });
    byQuery.resize(std::min<std::size_t>(byQuery.size(), 3));
    f.slowest = std::move(byQuery);
    std::sort(times.begin(), times.end());
    f.keystrokes = times.size();
    double sum = 0;
    for (double t : times)
        sum += t;
    f.meanMs = sum / double(times.size());
    f.medianMs = times[times.size() / 2];
    f.p99Ms = times[std::min(times.size() - 1, times.size() * 99 / 100)];
    f.maxMs = times.back();
    f.over3ms =
        std::size_t(std::count_if(times.begin(), times.end(), [](double t) { return t > 3.0; }));
    return f;
}

// One iteration: a freshly loaded reading state, every keystroke of every query, each filter
// timed (the state's t() of the query for the highlight comes with it, as on screen).
void BM_TypingPerKeystroke(benchmark::State &state, bool latin) {
    const Volume &v = volume();
    const std::vector<QString> strokes = keystrokes(typedQueries(latin));
    std::vector<double> times;
    std::vector<double> cpuTimes;
    std::vector<std::pair<double, QString>> byQuery;
    for (auto _ : state) {
        state.PauseTiming();
        VolumeReadingState reading;
        reading.setVolume(v.kitaabs, v.baabs, v.hadiths);
        state.ResumeTiming();
        Clock::duration total{};
        for (const QString &query : strokes) {
            const double cpuStart = threadCpuMs();
            const auto start = Clock::now();
            reading.applyFilter(query);
            // The highlight text, and the kitaab list that every redraw shows.
            benchmark::DoNotOptimize(Transleyt::toLatin(query));
            benchmark::DoNotOptimize(reading.shownKitaabs().size());
            const auto took = Clock::now() - start;
            const double cpu = threadCpuMs() - cpuStart;
            total += took;
            times.push_back(ms(took));
            cpuTimes.push_back(cpu);
            byQuery.emplace_back(cpu, query);
        }
        benchmark::DoNotOptimize(reading.shownHadiths().size());
        state.SetIterationTime(std::chrono::duration<double>(total).count());
    }
    const Figures f = summarise(times);
    g_figures[latin ? "typing in Latin, wall" : "typing in Cyrillic, wall"] = f;
    g_figures[latin ? "typing in Latin, processor" : "typing in Cyrillic, processor"] =
        summarise(cpuTimes, byQuery);
    state.counters["keystrokes"] = double(strokes.size());
    state.counters["mean_ms"] = f.meanMs;
    state.counters["median_ms"] = f.medianMs;
    state.counters["p99_ms"] = f.p99Ms;
    state.counters["max_ms"] = f.maxMs;
}
BENCHMARK_CAPTURE(BM_TypingPerKeystroke, latin, true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_TypingPerKeystroke, cyrillic, false)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// A whole query at once with no earlier answers to narrow from (pasted, or the first keystroke
// after loading): the worst case of one filter.
void BM_QueryWithoutHistory(benchmark::State &state, const char *utf8) {
    const Volume &v = volume();
    const QString query = QString::fromUtf8(utf8);
    std::vector<double> times;
    std::vector<double> cpuTimes;
    for (auto _ : state) {
        state.PauseTiming();
        VolumeReadingState reading;
        reading.setVolume(v.kitaabs, v.baabs, v.hadiths);
        state.ResumeTiming();
        const double cpuStart = threadCpuMs();
        const auto start = Clock::now();
        reading.applyFilter(query);
        benchmark::DoNotOptimize(reading.shownKitaabs().size());
        const auto took = Clock::now() - start;
        cpuTimes.push_back(threadCpuMs() - cpuStart);
        times.push_back(ms(took));
        state.SetIterationTime(std::chrono::duration<double>(took).count());
        state.counters["hadiths_shown"] = double(reading.shownHadiths().size());
    }
    g_figures[std::string("no history, wall: ") + utf8] = summarise(times);
    g_figures[std::string("no history, processor: ") + utf8] = summarise(cpuTimes);
}
BENCHMARK_CAPTURE(BM_QueryWithoutHistory, common_letter, "a")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK_CAPTURE(BM_QueryWithoutHistory, rare_letter, "f")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK_CAPTURE(BM_QueryWithoutHistory, word, "namoz")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK_CAPTURE(BM_QueryWithoutHistory, phrase_found, "sollallohu alayhi vasallam")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK_CAPTURE(BM_QueryWithoutHistory, common_words_not_together, "va bu")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK_CAPTURE(BM_QueryWithoutHistory, found_nowhere, "kompyuter")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK_CAPTURE(BM_QueryWithoutHistory, arabic, "حدثنا")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

// What loading adds: the lower-cased texts, the signatures and the id tables.
void BM_PrepareSearch(benchmark::State &state) {
    const Volume &v = volume();
    for (auto _ : state) {
        VolumeSearchIndex index(v.kitaabs, v.baabs, v.hadiths);
        benchmark::DoNotOptimize(index.hadithCount());
    }
}
BENCHMARK(BM_PrepareSearch)->Unit(benchmark::kMillisecond)->Iterations(5);

// One redraw of the browser while a search is active: every kitaab row's baab count, the
// selected kitaab's baabs, hadiths and direct hadiths, and each baab's hadiths.
void BM_RedrawDerivedLists(benchmark::State &state) {
    const Volume &v = volume();
    VolumeReadingState reading;
    reading.setVolume(v.kitaabs, v.baabs, v.hadiths);
    reading.applyFilter(QStringLiteral("na"));
    const KitaabModel selected = v.kitaabs[int(v.kitaabs.size()) / 2];
    for (auto _ : state) {
        int count = 0;
        for (const KitaabModel &kitaab : reading.shownKitaabs())
            count += reading.baabCountOfKitaab(kitaab);
        const QList<KalvoraBaabModel> baabs = reading.baabsOfKitaab(selected);
        const QList<HadithModel> hadiths = reading.hadithsOfKitaab(selected);
        count += int(reading.directHadithsOfKitaab(selected).size());
        for (const KalvoraBaabModel &baab : baabs)
            count += int(reading.hadithsOfBaab(baab, selected).size());
        benchmark::DoNotOptimize(count + int(hadiths.size()));
    }
}
BENCHMARK(BM_RedrawDerivedLists)->Unit(benchmark::kMicrosecond);

// The rule applied literally (each Uzbek text lower-cased and every text scanned per query).
void BM_LiteralRule(benchmark::State &state) {
    const Volume &v = volume();
    const QString query = QStringLiteral("namoz");
    for (auto _ : state) {
        const QString needle = Transleyt::toCyrilic(query).toLower().replace(u'э', u'е');
        int found = 0;
        for (const HadithModel &hadith : v.hadiths) {
            if (hadith.arContentHarakatsiz.contains(query) || hadith.arContent.contains(query) ||
                hadith.uzContent.toLower().replace(u'э', u'е').contains(needle))
                ++found;
        }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_LiteralRule)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Made and read before any timing starts.
    const Volume &v = volume();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!g_figures.empty()) {
        std::printf("in-volume search on %s (%d kitaabs, %d baabs, %d hadiths):\n",
                    qPrintable(QDir::toNativeSeparators(volumePath())), int(v.kitaabs.size()),
                    int(v.baabs.size()), int(v.hadiths.size()));
        bool met = true;
        for (const auto &[name, f] : g_figures) {
            std::printf("  %-45s %5zu filters: mean %.3f ms, median %.3f ms, p99 %.3f ms, "
                        "max %.3f ms, over 3 ms: %zu\n",
                        name.c_str(), f.keystrokes, f.meanMs, f.medianMs, f.p99Ms, f.maxMs,
                        f.over3ms);
            for (const auto &[took, query] : f.slowest)
                std::printf("    %.3f ms for \"%s\"\n", took, qPrintable(query));
            if (name.find("processor") != std::string::npos)
                met = met && f.maxMs <= 3.0;
        }
        std::printf("  goal: every filter at most 3 ms of processor time%s\n",
                    met ? " -- met" : " -- MISSED");
    }
    return 0;
}
