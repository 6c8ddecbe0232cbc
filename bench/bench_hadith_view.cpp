// The hadith view on the largest baab of a full-size generated volume (about 300 hadiths), at the
// design size on the offscreen platform:
//   - opening the overlay until its first frame is painted (goal: 100 ms);
//   - scrolling from top to bottom in wheel-sized steps, each step repainted, the longest frame
//     (goal: 10 ms); the background passes that replace estimated card heights between frames
//     are timed too;
//   - one step of a size slider with the view open, repainted (goal: 16 ms).
#include "bench_clock.h"
#include "bench_fixtures.h"
#include "bench_volume.h"

#include "app_root.h"
#include "core/bloc_registry.h"
#include "ui/screens/hadith/hadith_list_area.h"
#include "ui/screens/hadith/hadith_view.h"
#include "ui/screens/hadith/hadith_view_overlay.h"
#include "utils/settings/slider_value.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>

#include <time.h>
#include <vector>

namespace {

using namespace bench_clock;

struct Baab {
    QList<KalvoraBaabModel> baabs; // of the kitaab, in order
    int index = 0;                 // of the largest one
    KitaabModel kitaab;
    QList<HadithModel> hadiths; // of the kitaab
    int hadithCount = 0;
};

const QString &volumePath() {
    return bench_volume::fullVolumePath();
}

const Baab &largestBaab() {
    static const Baab loaded = [] {
        const bench_fixtures::FullVolume volume = bench_fixtures::readFullVolume();
        Baab b;
        b.kitaab = volume.largestKitaab;
        for (const KalvoraBaabModel &baab : volume.baabs)
            if (baab.idKitaab == volume.largest.idKitaab) {
                if (baab.id == volume.largest.id)
                    b.index = int(b.baabs.size());
                b.baabs.append(baab);
            }
        for (const HadithModel &hadith : volume.hadiths)
            if (hadith.idKitaab == b.kitaab.id)
                b.hadiths.append(hadith);
        b.hadithCount = volume.largestCount;
        return b;
    }();
    return loaded;
}

struct Figures {
    double meanMs = 0;
    double maxMs = 0;
    std::size_t samples = 0;
    double goalMs = 0;
    QString load; // the machine's load averages when the figure was taken
};
std::map<std::string, Figures> g_figures;

void record(const std::string &name, const std::vector<double> &times, double goal) {
    if (times.empty())
        return;
    Figures &f = g_figures[name];
    double sum = 0;
    for (double t : times)
        sum += t;
    f.samples = times.size();
    f.meanMs = sum / double(times.size());
    f.maxMs = *std::max_element(times.begin(), times.end());
    f.goalMs = goal;
    f.load = loadAverage();
}

std::unique_ptr<HadithViewOverlay> makeOverlay() {
    const Baab &b = largestBaab();
    auto overlay = std::make_unique<HadithViewOverlay>(b.baabs, b.kitaab, b.hadiths,
                                                       QStringLiteral("namoz"), 236, b.index);
    overlay->resize(1440, 900);
    overlay->show();
    return overlay;
}

// Times every event the loop delivers (outermost deliveries only): between frames, the longest
// one is how long the reader could have waited for the next frame.
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override {
        if (_depth > 0 || !_timing)
            return QApplication::notify(receiver, event);
        ++_depth;
        const auto start = Clock::now();
        const double cpuStart = threadCpuMs();
        const bool done = QApplication::notify(receiver, event);
        _longest = std::max(_longest, ms(Clock::now() - start));
        const double cpu = threadCpuMs() - cpuStart;
        _longestCpu = std::max(_longestCpu, cpu);
        if (cpu > 6 && _verbose)
            std::printf("  event %d to %s: %.2f ms processor\n", int(event->type()),
                        receiver->metaObject()->className(), cpu);
        --_depth;
        return done;
    }
    // Starts timing anew; returns the longest delivery since the last call.
    std::pair<double, double> takeLongest() {
        const std::pair<double, double> longest{_longest, _longestCpu};
        _longest = 0;
        _longestCpu = 0;
        return longest;
    }
    void setTiming(bool on) { _timing = on; }

private:
    int _depth = 0;
    bool _timing = false;
    bool _verbose = qEnvironmentVariableIsSet("DUSAR_BENCH_VERBOSE");
    double _longest = 0;
    double _longestCpu = 0;
};

TimedApplication *timedApp() {
    return static_cast<TimedApplication *>(QCoreApplication::instance());
}

// One frame of widget, painted into image as the window system would ask for it.
void paintFrame(QWidget *widget, QImage &image) {
    QPainter painter(&image);
    widget->render(&painter);
}

// Each iteration opens the overlay on the largest baab and paints its first frame.
void BM_OpenToFirstFrame(benchmark::State &state) {
    QImage image(1440, 900, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> times;
    std::vector<double> cpuTimes;
    for (auto _ : state) {
        const auto start = Clock::now();
        const double cpuStart = threadCpuMs();
        auto overlay = makeOverlay();
        paintFrame(overlay.get(), image);
        const auto took = Clock::now() - start;
        cpuTimes.push_back(threadCpuMs() - cpuStart);
        state.SetIterationTime(std::chrono::duration<double>(took).count());
        times.push_back(ms(took));
        state.PauseTiming();
        overlay.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    record("open overlay to first frame, wall", times, 100);
    record("open overlay to first frame, processor", cpuTimes, 100);
}
BENCHMARK(BM_OpenToFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// Each iteration opens the view and scrolls it end to end in wheel steps (3 lines of 40 px), each
// step repainted; the event loop runs between frames, as it would for a reader.
void BM_ScrollEndToEnd(benchmark::State &state) {
    std::vector<double> frames;
    std::vector<double> framesCpu;
    std::vector<double> between;
    std::vector<double> betweenCpu;
    // The first pass opens the view with nothing laid out and no glyph drawn yet (cold).
    std::vector<double> coldFrames;
    std::vector<double> coldFramesCpu;
    std::vector<double> coldBetween;
    std::vector<double> coldBetweenCpu;
    bool cold = true;
    for (auto _ : state) {
        state.PauseTiming();
        auto overlay = makeOverlay();
        HadithListArea *list = overlay->view()->listArea();
        QWidget *viewport = list->viewport();
        QImage image(viewport->size(), QImage::Format_ARGB32_Premultiplied);
        paintFrame(viewport, image);
        QCoreApplication::processEvents(); // the window's own first frame
        state.ResumeTiming();
        QScrollBar *bar = list->verticalScrollBar();
        int guard = 0;
        while (bar->value() < bar->maximum() && ++guard < 100000) {
            const auto start = Clock::now();
            const double cpuStart = threadCpuMs();
            bar->setValue(bar->value() + 120);
            paintFrame(viewport, image);
            frames.push_back(ms(Clock::now() - start));
            framesCpu.push_back(threadCpuMs() - cpuStart);
            timedApp()->setTiming(true);
            timedApp()->takeLongest();
            QCoreApplication::processEvents();
            const auto [wall, cpu] = timedApp()->takeLongest();
            between.push_back(wall);
            betweenCpu.push_back(cpu);
            timedApp()->setTiming(false);
            if (cold) {
                coldFrames.push_back(frames.back());
                coldFramesCpu.push_back(framesCpu.back());
                coldBetween.push_back(wall);
                coldBetweenCpu.push_back(cpu);
            }
            if (qEnvironmentVariableIsSet("DUSAR_BENCH_VERBOSE") &&
                (frames.back() > 6 || between.back() > 6))
                std::printf("step %d at %d: frame %.2f ms, longest event %.2f ms\n", guard,
                            bar->value(), frames.back(), between.back());
        }
        cold = false;
        state.PauseTiming();
        overlay.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    record("scroll frame, cold, wall", coldFrames, 10);
    record("scroll frame, cold, processor", coldFramesCpu, 10);
    record("longest event between frames, cold, wall", coldBetween, 10);
    record("longest event between frames, cold, processor", coldBetweenCpu, 10);
    record("scroll frame, wall", frames, 10);
    record("scroll frame, processor", framesCpu, 10);
    record("longest event between frames, wall", between, 10);
    record("longest event between frames, processor", betweenCpu, 10);
}
BENCHMARK(BM_ScrollEndToEnd)->Unit(benchmark::kMillisecond)->Iterations(3);

// One slider step (Arabic or Uzbek, alternating, across the whole range) with the view open in
// the middle of the baab, repainted.
void BM_SliderStep(benchmark::State &state) {
    SliderValue *sizes = BlocRegistry::current()->get<SliderValue>();
    auto overlay = makeOverlay();
    HadithListArea *list = overlay->view()->listArea();
    QCoreApplication::processEvents();
    list->scrollToCard(list->cardCount() / 2);
    QWidget *viewport = list->viewport();
    QImage image(viewport->size(), QImage::Format_ARGB32_Premultiplied);
    paintFrame(viewport, image);
    std::vector<double> times;
    std::vector<double> cpuTimes;
    int step = 0;
    for (auto _ : state) {
        const int k = step % 20 < 10 ? step % 10 : 10 - step % 10;
        const double size = 3.0 + 0.2 * k;
        const auto start = Clock::now();
        const double cpuStart = threadCpuMs();
        if (step % 2 == 0)
            sizes->increment(size);
        else
            sizes->uzIncrement(size);
        paintFrame(viewport, image);
        times.push_back(ms(Clock::now() - start));
        cpuTimes.push_back(threadCpuMs() - cpuStart);
        ++step;
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    record("slider step, view open, wall", times, 16);
    record("slider step, view open, processor", cpuTimes, 16);
    sizes->increment(5.0);
    sizes->uzIncrement(3.0);
}
BENCHMARK(BM_SliderStep)->Unit(benchmark::kMillisecond)->Iterations(40);

// Laying out every card of the baab once, each card on its own (what the background pass and a
// card scrolled into view cost).
void BM_CardLayout(benchmark::State &state) {
    std::vector<double> times;
    std::vector<std::pair<double, int>> sized;
    for (auto _ : state) {
        state.PauseTiming();
        auto overlay = makeOverlay();
        HadithListArea *list = overlay->view()->listArea();
        state.ResumeTiming();
        for (int i = 0; i < list->cardCount(); ++i) {
            const auto start = Clock::now();
            list->arabicDocument(i);
            list->uzbekDocument(i);
            times.push_back(ms(Clock::now() - start));
            sized.emplace_back(times.back(), i);
        }
        state.PauseTiming();
        overlay.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    record("one card laid out", times, 10);
    std::sort(sized.rbegin(), sized.rend());
    const Baab &b = largestBaab();
    QList<HadithModel> shown;
    for (const HadithModel &hadith : b.hadiths)
        if (hadith.idBaab == b.baabs.at(b.index).id)
            shown.append(hadith);
    for (std::size_t i = 0; i < std::min<std::size_t>(3, sized.size()); ++i) {
        const HadithModel &h = shown.at(sized[i].second);
        std::printf("  slow card %d: %.2f ms, %lld Arabic and %lld Uzbek characters\n",
                    sized[i].second, sized[i].first, (long long)h.arContent.size(),
                    (long long)h.uzContent.size());
    }
}
BENCHMARK(BM_CardLayout)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TimedApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    BlocRegistry registry;
    bench_fixtures::prepareScreens(registry);
    registry.get<SliderValue>()->increment(5.0);
    registry.get<SliderValue>()->uzIncrement(3.0);

    const Baab &b = largestBaab(); // made and read before any timing starts
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!g_figures.empty()) {
        std::printf("hadith view on the largest baab of %s (%d hadiths):\n",
                    qPrintable(QDir::toNativeSeparators(volumePath())), b.hadithCount);
        for (const auto &[name, f] : g_figures)
            std::printf("  %-48s %5zu samples: mean %.3f ms, max %.3f ms (goal %.0f ms, load "
                        "%s)%s\n",
                        name.c_str(), f.samples, f.meanMs, f.maxMs, f.goalMs, qPrintable(f.load),
                        f.maxMs <= f.goalMs ? "" : " -- MISSED");
    }
    return 0;
}
