// A baab of 300 hadiths of a full-size generated volume written as a PDF, as the hadith view's
// "PDF" and `dusarkalvora-cli pdf` write it (goal: 2 s from the start to the file in place), in
// each script; and the longest single step of the export, which is how long the interface waits
// at most while the export runs in steps.
#include "bench_clock.h"
#include "bench_fixtures.h"
#include "bench_volume.h"

#include "ui/export/hadith_pdf.h"
#include "ui/widgets/app_fonts.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <vector>

namespace {

using namespace bench_clock;

constexpr int kHadiths = 300;

// Every hadith in the list carries the idBaab of baab, including those borrowed from other baabs
// to reach kHadiths.
struct Baab {
    KitaabModel kitaab;
    KalvoraBaabModel baab;
    QList<HadithModel> hadiths;
};

// The largest baab of the volume, filled up to kHadiths with the hadiths that follow it.
const Baab &baab300() {
    // The static is filled on the first call only, so later calls return the same object without
    // reading the volume again.
    static const Baab loaded = [] {
        const bench_fixtures::FullVolume volume = bench_fixtures::readFullVolume();
        const KalvoraBaabModel &largest = volume.largest;
        Baab b;
        b.baab = largest;
        b.kitaab = volume.largestKitaab;
        for (const HadithModel &hadith : volume.hadiths)
            if (hadith.idBaab == largest.id)
                b.hadiths.append(hadith);
        // Tops up a short baab in volume order: with 120 hadiths of its own, it borrows 180. The
        // baab's own hadiths are already in, and those with idBaab 0 are passed over.
        for (const HadithModel &hadith : volume.hadiths) {
            if (b.hadiths.size() >= kHadiths)
                break;
            if (hadith.idBaab != largest.id && hadith.idBaab != 0) {
                HadithModel moved = hadith;
                moved.idBaab = largest.id;
                b.hadiths.append(moved);
            }
        }
        // Matters only when the largest baab alone exceeds the limit: 340 hadiths are cut to the
        // first 300, while a shorter list stays as it is.
        b.hadiths = b.hadiths.mid(0, kHadiths);
        return b;
    }();
    return loaded;
}

// The three vectors gain one entry per round, in step with each other; pages and bytes keep only
// the latest value.
struct Figures {
    std::vector<double> wall, cpu, longestStep;
    int pages = 0;
    qint64 bytes = 0;
};
// Filled by the benchmark and printed by main. The map sorts its keys, so cyrillic is reported
// before latin although latin runs first, and a script that was filtered out gets no line.
std::map<std::string, Figures> g_figures;

QString target() {
    return QDir(bench_volume::dataFolder()).filePath(QStringLiteral("bench_baab.pdf"));
}

void BM_BaabToPdf(benchmark::State &state) {
    const bool latin = state.range(0) == 1;
    const Baab &b = baab300();
    Figures &figures = g_figures[latin ? "latin" : "cyrillic"];
    for (auto _ : state) {
        const auto start = Clock::now();
        const double cpuStart = threadCpuMs();
        // Building the document is part of the measured time, as the goal counts from the start.
        PdfExport job(HadithPdf::baabDocument(236, b.kitaab, b.baab, b.hadiths, latin), target());
        double longest = 0;
        if (!job.begin())
            qFatal("%s", qPrintable(job.message()));
        // Steps of 4, 11 and 6 ms give a longest of 11; begin() is left out of this figure but
        // counts in the total.
        for (bool more = true; more;) {
            const auto stepStart = Clock::now();
            more = job.step();
            longest = std::max(longest, ms(Clock::now() - stepStart));
        }
        // The loop also ends when a step fails, so the message tells failure from completion.
        if (!job.message().isEmpty())
            qFatal("%s", qPrintable(job.message()));
        const auto took = Clock::now() - start;
        state.SetIterationTime(std::chrono::duration<double>(took).count());
        figures.wall.push_back(ms(took));
        figures.cpu.push_back(threadCpuMs() - cpuStart);
        figures.longestStep.push_back(longest);
        figures.pages = job.pageCount();
    }
    figures.bytes = QFileInfo(target()).size();
}
BENCHMARK(BM_BaabToPdf)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

} // namespace

int main(int argc, char **argv) {
    // Must precede the application object, which picks its platform plugin when constructed; a
    // value already set wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    fonts::registerAssetFonts();
    const Baab &b = baab300(); // read before any timing starts
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("a baab of %lld hadiths of %s as a PDF (load %s):\n",
                static_cast<long long>(b.hadiths.size()),
                qPrintable(QDir::toNativeSeparators(bench_volume::fullVolumePath())),
                qPrintable(loadAverage()));
    for (const auto &[script, f] : g_figures) {
        // The slowest round decides: 2100 ms once is a miss even with a mean of 1800.
        const double worst = maximum(f.wall);
        std::printf("  %-9s %d pages, %lld bytes: mean %.0f ms, max %.0f ms (goal 2000 ms)%s; "
                    "processor mean %.0f ms; longest step %.1f ms\n",
                    script.c_str(), f.pages, static_cast<long long>(f.bytes), mean(f.wall), worst,
                    worst <= 2000 ? "" : " -- MISSED", mean(f.cpu), maximum(f.longestStep));
    }
    QFile::remove(target());
    return 0;
}
