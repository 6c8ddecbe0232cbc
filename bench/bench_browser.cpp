// The books-and-chapters screen on a full-size volume (about 7,500 hadiths): what a keystroke in
// its search field costs on screen, and choosing another kitaab. A keystroke redraws at once
// (the field's text) and again once the debounced filter has run; both redraws are timed with
// the painting of the window that follows, as is the filter in between. The filter alone has
// its own figures in bench_reading. Goal for the whole keystroke and for choosing a kitaab:
// within one frame (16 ms), the first time (cold: nothing laid out yet) and again (warm).
// Wall-clock time and the interface thread's processor time are both reported, with the
// machine's load: on a shared machine the wall clock also counts time other programs ran.
#include "bench_clock.h"
#include "bench_volume.h"
#include "support/test_env.h"
#include "support/ui_fixture.h"

#include "blocs/books_and_chapters/volume_reading_state.h"
#include "engine/platform_folders.h"
#include "ui/screens/books_and_chapters/books_and_chapters.h"
#include "ui/screens/books_and_chapters/kitaab_list.h"
#include "utils/navigation/my_navigator.h"
#include "utils/navigation/navigator.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr std::int64_t kVolumeId = 236;

struct Screen {
    QWidget window;
    Navigator *navigator = nullptr;
    BooksAndChapters *books = nullptr;
    QImage frame{1440, 900, QImage::Format_ARGB32_Premultiplied};

    // Paints the whole window as the next frame would.
    void paint() {
        QPainter painter(&frame);
        window.render(&painter);
    }
};

Screen *g_screen = nullptr;

std::vector<QString> keystrokes() {
    return bench_clock::keystrokes({QStringLiteral("rasululloh"), QStringLiteral("namoz"),
                                    QStringLiteral("sollallohu alayhi vasallam"),
                                    QStringLiteral("жаннат"), QStringLiteral("Abu Hurayra")});
}

double elapsedMs(const QElapsedTimer &timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

// Wall-clock and processor time of one timed step.
struct Span {
    QElapsedTimer wall;
    double cpuStart = bench_clock::threadCpuMs();
    Span() { wall.start(); }
    double wallMs() const { return elapsedMs(wall); }
    double cpuMs() const { return bench_clock::threadCpuMs() - cpuStart; }
};

// The figures printed against the goal at the end, by name.
struct Figures {
    std::vector<double> times;
    double goalMs = 16;
    QString load;
};
std::map<std::string, Figures> g_figures;

void record(const std::string &name, const std::vector<double> &times, double goal) {
    Figures &f = g_figures[name];
    f.times.insert(f.times.end(), times.begin(), times.end());
    f.goalMs = goal;
    f.load = bench_clock::loadAverage();
}

void printFigures() {
    std::printf("books-and-chapters screen on a full-size volume:\n");
    for (auto &[name, f] : g_figures) {
        std::vector<double> times = f.times;
        if (times.empty())
            continue;
        std::sort(times.begin(), times.end());
        double sum = 0;
        for (double t : times)
            sum += t;
        const auto over =
            std::count_if(times.begin(), times.end(), [&f](double t) { return t > f.goalMs; });
        std::printf("  %-44s %5zu samples: mean %.3f ms, p99 %.3f ms, max %.3f ms, %td over "
                    "(goal %.0f ms, load %s)%s\n",
                    name.c_str(), times.size(), sum / double(times.size()),
                    times[std::min(times.size() - 1, times.size() * 99 / 100)], times.back(), over,
                    f.goalMs, qPrintable(f.load), over == 0 ? "" : " -- MISSED");
    }
}

void report(benchmark::State &state, std::vector<double> times) {
    std::sort(times.begin(), times.end());
    if (times.empty())
        return;
    double sum = 0;
    for (double t : times)
        sum += t;
    state.counters["mean_ms"] = sum / double(times.size());
    state.counters["median_ms"] = times[times.size() / 2];
    state.counters["p99_ms"] = times[std::min(times.size() - 1, times.size() * 99 / 100)];
    state.counters["max_ms"] = times.back();
    state.counters["over_16ms"] =
        double(std::count_if(times.begin(), times.end(), [](double t) { return t > 16.0; }));
}

// The first pass over the keystrokes finds nothing laid out; the later ones find the texts of
// the earlier passes.
void BM_SearchKeystrokeOnScreen(benchmark::State &state) {
    VolumeReadingState &reading = g_screen->books->state();
    std::vector<double> times;
    std::vector<double> wall[2];
    std::vector<double> cpu[2];
    int pass = 0;
    for (auto _ : state) {
        for (const QString &query : keystrokes()) {
            const Span span;
            Q_EMIT reading.redrawRequested(); // the edit's own redraw
            g_screen->paint();
            reading.applyFilter(query); // what the debounced step runs
            Q_EMIT reading.redrawRequested();
            g_screen->paint();
            times.push_back(span.wallMs());
            wall[pass > 0].push_back(times.back());
            cpu[pass > 0].push_back(span.cpuMs());
        }
        ++pass;
    }
    reading.applyFilter(QString());
    Q_EMIT reading.redrawRequested();
    record("keystroke, cold, wall", wall[0], 16);
    record("keystroke, cold, processor", cpu[0], 16);
    record("keystroke, warm, wall", wall[1], 16);
    record("keystroke, warm, processor", cpu[1], 16);
    report(state, std::move(times));
}

void BM_RedrawOnly(benchmark::State &state) {
    VolumeReadingState &reading = g_screen->books->state();
    std::vector<double> times;
    for (auto _ : state) {
        for (const QString &query : keystrokes()) {
            reading.applyFilter(query);
            QElapsedTimer timer;
            timer.start();
            Q_EMIT reading.redrawRequested();
            times.push_back(elapsedMs(timer));
        }
    }
    report(state, std::move(times));
}

void BM_PaintOnly(benchmark::State &state) {
    std::vector<double> times;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        g_screen->paint();
        times.push_back(elapsedMs(timer));
    }
    report(state, std::move(times));
}

// Every kitaab chosen in turn, each choice painted; the first pass lays each kitaab's entries
// out for the first time.
void BM_ChooseKitaab(benchmark::State &state) {
    VolumeReadingState &reading = g_screen->books->state();
    reading.applyFilter(QString());
    Q_EMIT reading.redrawRequested();
    const QList<KitaabModel> kitaabs = reading.shownKitaabs();
    std::vector<double> times;
    std::vector<double> wall[2];
    std::vector<double> cpu[2];
    int pass = 0;
    for (auto _ : state) {
        for (int i = 0; i < int(kitaabs.size()); ++i) {
            const Span span;
            reading.selectKitaab(i, kitaabs[i]);
            g_screen->paint();
            times.push_back(span.wallMs());
            wall[pass > 0].push_back(times.back());
            cpu[pass > 0].push_back(span.cpuMs());
        }
        ++pass;
    }
    record("kitaab choice, cold, wall", wall[0], 16);
    record("kitaab choice, cold, processor", cpu[0], 16);
    record("kitaab choice, warm, wall", wall[1], 16);
    record("kitaab choice, warm, processor", cpu[1], 16);
    report(state, std::move(times));
}

} // namespace

// Choosing kitaabs first: its first pass is then the first time each kitaab is drawn.
BENCHMARK(BM_ChooseKitaab)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SearchKeystrokeOnScreen)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RedrawOnly)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PaintOnly)->Unit(benchmark::kMillisecond)->Iterations(50);

int main(int argc, char **argv) {
    // A private home: the volume goes into its documents folder, as a download would put it.
    TestEnvironment environment;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    const QString file = QDir(dusar::engine::PlatformFolders::documents())
                             .filePath(QStringLiteral("%1.db").arg(kVolumeId));
    if (!QFile::copy(bench_volume::fullVolumePath(), file))
        qFatal("cannot copy the benchmark volume to %s", qPrintable(file));

    UiFixture ui;
    Screen screen;
    screen.window.resize(1440, 900);
    screen.navigator = new Navigator({}, &screen.window);
    screen.navigator->setGeometry(screen.window.rect());
    navigationService().navigationKey = screen.navigator;
    BookPayload payload;
    payload.id = kVolumeId;
    payload.title = QStringLiteral("Саҳиҳул Сарвона");
    screen.books = new BooksAndChapters(payload);
    screen.navigator->push(screen.books);
    screen.window.show();
    QElapsedTimer wait;
    wait.start();
    while (!screen.books->state().selectedKitaab() && wait.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!screen.books->state().selectedKitaab())
        qFatal("the volume did not load");
    screen.paint();
    g_screen = &screen;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printFigures();
    navigationService().navigationKey = nullptr;
    return 0;
}
