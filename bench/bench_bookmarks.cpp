// The settings with many stored bookmarks, each bookmark the size of a long hadith (about 7.5 KB
// of JSON text):
//   - a bookmark toggle (goal: 16 ms with 10,000 stored, the same as with 10);
//   - a text-size slider step, with what the event loop does after it (goal: 16 ms with 10,000
//     bookmarks stored); the settings file is written once the slider rests: that one write is
//     measured on its own (SliderRest);
//   - the settings work of a start-up, each start a fresh process (goal: with 10,000 bookmarks
//     within 50 ms of a start with none).
// The Legacy runs do the same work the way the settings were kept before the bookmarks had a
// file of their own (the whole list inside the settings file, written whole by QSettings), for
// comparison.
#include "bench_clock.h"
#include "bench_fixtures.h"

#include "blocs/lang_cubit/language_cubit.h"
#include "core/wait_for.h"
#include "data/models/bookmark_model.h"
#include "data/repositories/bookmark_store.h"
#include "utils/app_localization.h"
#include "utils/settings/preferences_store.h"
#include "utils/settings/slider_value.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace {

using namespace bench_clock;

const QString kKey = QStringLiteral("bookmarkedHadiths");

BookmarkModel bookmark(qint64 id) {
    return bench_fixtures::longBookmark(id, 236 + (id % 3) * 64, id,
                                        QStringLiteral("Иймон китоби %1").arg(id % 40));
}

QStringList texts(int count) {
    QStringList list;
    list.reserve(count);
    for (int i = 0; i < count; ++i)
        list << QString::fromUtf8(bookmark(100000 + i).toJsonText());
    return list;
}

// The folder that HOME and the XDG folders point at (set in main, before anything reads them).
QString &root() {
    static QString path;
    return path;
}

// The program's store with exactly count bookmarks, tagged as the hadith view leaves them.
void storeBookmarks(int count) {
    static int stored = -1;
    if (stored == count)
        return;
    PreferencesStore::instance().setStringList(kKey, texts(count));
    BookmarkStore::loadKeys();
    stored = count;
}

void reportFrames(benchmark::State &state, const std::vector<double> &times) {
    if (times.empty())
        return;
    double sum = 0;
    for (double t : times)
        sum += t;
    state.counters["mean_ms"] = sum / double(times.size());
    state.counters["median_ms"] = median(times);
    state.counters["worst_ms"] = *std::max_element(times.begin(), times.end());
    state.counters["over_16ms"] =
        double(std::count_if(times.begin(), times.end(), [](double t) { return t > 16.0; }));
}

void BM_Toggle(benchmark::State &state) {
    storeBookmarks(int(state.range(0)));
    QSet<QString> keys = BookmarkStore::loadKeys();
    const BookmarkModel mine = bookmark(7);
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = Clock::now();
        const auto outcome = BookmarkStore::toggle(mine, keys);
        const double took = ms(Clock::now() - start);
        if (outcome == BookmarkStore::Outcome::Failed)
            state.SkipWithError("the toggle failed");
        state.SetIterationTime(took / 1000.0);
        times.push_back(took);
    }
    reportFrames(state, times);
}

void BM_SliderStep(benchmark::State &state) {
    storeBookmarks(int(state.range(0)));
    SliderValue sizes;
    std::vector<double> times;
    int step = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        sizes.increment(3.0 + 0.2 * (step++ % 11));
        // What the interface thread does next: the settings file waits until the slider rests.
        QCoreApplication::processEvents();
        const double took = ms(Clock::now() - start);
        state.SetIterationTime(took / 1000.0);
        times.push_back(took);
    }
    PreferencesStore::instance().flush();
    reportFrames(state, times);
}

// The one write of the settings file once a drag across the slider's steps has rested.
void BM_SliderRest(benchmark::State &state) {
    storeBookmarks(int(state.range(0)));
    SliderValue sizes;
    std::vector<double> times;
    for (auto _ : state) {
        for (int step = 0; step <= SliderValue::kDivisions; ++step)
            sizes.increment(3.0 + 0.2 * step);
        const auto start = Clock::now();
        if (!PreferencesStore::instance().flush())
            state.SkipWithError("the settings file could not be written");
        const double took = ms(Clock::now() - start);
        state.SetIterationTime(took / 1000.0);
        times.push_back(took);
    }
    reportFrames(state, times);
}

// The earlier storage: the whole list inside the settings file.
QString legacyIni(int count) {
    static std::map<int, QString> made;
    if (const auto found = made.find(count); found != made.end())
        return found->second;
    const QString path = QDir(root()).filePath(QStringLiteral("legacy-%1.ini").arg(count));
    QSettings settings(path, QSettings::IniFormat);
    settings.setValue(kKey, QStringList{"list"} + texts(count));
    settings.setValue("theme", "t:0");
    settings.sync();
    made[count] = path;
    return path;
}

void BM_LegacyToggle(benchmark::State &state) {
    QSettings settings(legacyIni(int(state.range(0))), QSettings::IniFormat);
    const QString mine = QString::fromUtf8(bookmark(7).toJsonText());
    bool present = false;
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = Clock::now();
        QStringList list = settings.value(kKey).toStringList();
        if (present)
            list.removeAll(mine);
        else
            list.append(mine);
        present = !present;
        settings.setValue(kKey, list);
        settings.sync();
        const double took = ms(Clock::now() - start);
        state.SetIterationTime(took / 1000.0);
        times.push_back(took);
    }
    reportFrames(state, times);
}

void BM_LegacySliderStep(benchmark::State &state) {
    QSettings settings(legacyIni(int(state.range(0))), QSettings::IniFormat);
    std::vector<double> times;
    int step = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        settings.setValue("value", QStringLiteral("d:%1").arg(3.0 + 0.2 * (step++ % 11)));
        settings.sync();
        const double took = ms(Clock::now() - start);
        state.SetIterationTime(took / 1000.0);
        times.push_back(took);
    }
    reportFrames(state, times);
}

// Runs this program as a fresh process doing start-up's settings work; its wall time.
double startOnce(const QString &mode, const QString &home) {
    QProcess process;
    QElapsedTimer timer;
    timer.start();
    process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--probe"), mode, home});
    process.waitForFinished(120000);
    return double(timer.nsecsElapsed()) / 1e6;
}

void startUpRuns(benchmark::State &state, const QString &mode, const QString &home) {
    startOnce(mode, home); // the move of an earlier list, and a warm file cache
    std::vector<double> times;
    for (auto _ : state) {
        const double took = startOnce(mode, home);
        state.SetIterationTime(took / 1000.0);
        times.push_back(took);
    }
    state.counters["median_ms"] = median(times);
    state.counters["worst_ms"] = *std::max_element(times.begin(), times.end());
}

// A home of its own with count bookmarks stored the way the program stores them now.
QString homeWith(int count) {
    const QString home = QDir(root()).filePath(QStringLiteral("home-%1").arg(count));
    if (!QDir(home).exists()) {
        QDir().mkpath(home);
        QProcess::execute(QCoreApplication::applicationFilePath(),
                          {QStringLiteral("--probe"), QStringLiteral("fill:%1").arg(count), home});
    }
    return home;
}

void BM_StartUp(benchmark::State &state) {
    startUpRuns(state, QStringLiteral("start"), homeWith(int(state.range(0))));
}

void BM_LegacyStartUp(benchmark::State &state) {
    startUpRuns(state, QStringLiteral("legacy:") + legacyIni(int(state.range(0))), root());
}

// What start-up does with the settings: the locale, the stored script, the theme read and
// written back (at every start), the text sizes.
int probe(const QString &mode, const QString &home, int argc, char **argv) {
    bench_fixtures::pointHomeAt(home);
    QCoreApplication app(argc, argv);
    bench_fixtures::nameAsTheReader();
    if (mode.startsWith(QLatin1String("fill:"))) {
        PreferencesStore::instance().setStringList(kKey, texts(mode.mid(5).toInt()));
        BookmarkStore::loadKeys();
        return PreferencesStore::instance().flush() ? 0 : 1;
    }
    if (mode.startsWith(QLatin1String("legacy:"))) {
        QSettings settings(mode.mid(7), QSettings::IniFormat);
        settings.value("locale");
        settings.value("transliteration");
        const QString theme = settings.value("theme").toString();
        settings.setValue("theme", theme);
        settings.value("uzValue");
        settings.value("value");
        settings.sync();
        return settings.status() == QSettings::NoError ? 0 : 1;
    }
    AppLocalization::instance().ensureInitialized();
    LanguageCubit script;
    dusar::waitFor(script.loadTransliteration());
    PreferencesStore &store = PreferencesStore::instance();
    const QString theme = store.getString("theme").value_or(QStringLiteral("0"));
    store.setString("theme", theme);
    SliderValue sizes;
    dusar::waitFor(sizes.init());
    return store.flush() ? 0 : 1;
}

} // namespace

BENCHMARK(BM_Toggle)->Arg(10)->Arg(10000)->UseManualTime()->Iterations(200)->Unit(
    benchmark::kMillisecond);
BENCHMARK(BM_SliderStep)
    ->Arg(10000)
    ->UseManualTime()
    ->Iterations(100)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SliderRest)
    ->Arg(10000)
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartUp)
    ->Arg(0)
    ->Arg(10000)
    ->UseManualTime()
    ->Iterations(9)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LegacyToggle)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Iterations(4)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LegacySliderStep)
    ->Arg(10000)
    ->UseManualTime()
    ->Iterations(4)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LegacyStartUp)
    ->Arg(10000)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
    if (argc >= 4 && QByteArray(argv[1]) == "--probe")
        return probe(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), 1, argv);
    QTemporaryDir folder;
    root() = folder.path();
    bench_fixtures::pointHomeAt(QDir(root()).filePath("bench-home"));
    QCoreApplication app(argc, argv);
    bench_fixtures::nameAsTheReader();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
