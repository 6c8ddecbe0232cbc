// Opening the three search index boxes at start-up, as HiveService::init does, against reading
// the same files and computing their CRC-32, and the memory the open boxes hold against their
// files' size. Three generated collections of 7,500 hadiths each: Uzbek text of 2-3 KB in
// Cyrillic, Arabic text of about 1 KB with its vowel-less copy.
//
// Memory is measured two ways: the heap bytes in use (glibc mallinfo2: in-use chunks plus mapped
// blocks) after the boxes are open minus before, and the peak resident set during the opening
// (VmHWM after resetting it through /proc/self/clear_refs) minus the resident set before.
#include "bench_boxes_data.h"

#include "core/logging.h"
#include "core/wait_for.h"
#include "db/hive/box_store.h"
#include "db/hive/hive_hadith.h"
#include "db/hive/hive_hadith_adapter.h"
#include "db/hive/hive_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <zlib.h>

#include <ctime>
#include <random>

namespace {

using namespace bench_boxes_data;

// Adds up the same three paths that readAndCrc opens. QFileInfo gives size 0 for a file that does
// not exist, so callers run ensureBoxes first.
qint64 totalFileBytes(const QString &folder) {
    qint64 total = 0;
    for (const QString &name : kBoxes)
        total += QFileInfo(folder + "/" + name.toLower() + ".hive").size();
    return total;
}

// The floor: reading the three files and computing their checksums.
quint32 readAndCrc(const QString &folder) {
    // One 1 MiB buffer kept across calls, so that only the first call pays for its allocation.
    // With Unbuffered, QFile reads straight into it without a copy of its own.
    static QByteArray buffer(1 << 20, Qt::Uninitialized);
    // The checksum runs on from file to file: the result is one CRC of the three files joined in
    // kBoxes order, not three separate ones.
    uLong crc = 0;
    for (const QString &name : kBoxes) {
        QFile file(folder + "/" + name.toLower() + ".hive");
        // Stops the whole program, since a skipped file would make the floor look faster than it
        // is.
        if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            std::abort();
        for (qint64 got; (got = file.read(buffer.data(), buffer.size())) > 0;)
            crc = crc32_z(crc, reinterpret_cast<const Bytef *>(buffer.constData()), size_t(got));
    }
    return quint32(crc);
}

void openBoxes(const QString &folder) {
    dusar::waitFor(HiveService::initIn(folder));
}

void closeBoxes() {
    dusar::waitFor(BoxStore::instance().closeAll());
}

// CPU time of the whole process, all threads together, so work spread over several threads can
// give more CPU time than wall time.
double cpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Blocks that malloc maps on their own are counted in hblkhd and not in uordblks, hence the sum.
// The result is signed because callers subtract two readings.
qint64 heapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

// The field is given with its colon: for "VmRSS:" the line "VmRSS:   51200 kB" is cut to "51200
// kB" and gives 51200. Returns -1 if the file cannot be opened or has no such line.
qint64 statusKb(const char *field) {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toLongLong();
    return -1;
}

bool resetPeakRss() {
    QFile clear("/proc/self/clear_refs");
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// The cold figures come from the first iteration only, with -1 meaning not yet measured. held and
// peak are overwritten each time, so the last iteration is reported, when the static buffer of
// readAndCrc is already part of the starting heap.
void BM_OpenBoxesMemory(benchmark::State &state) {
    const QString folder = dataFolder();
    ensureBoxes(folder);
    const double fileBytes = double(totalFileBytes(folder));
    double held = 0;
    double peak = 0;
    bool peakKnown = true;
    double coldWall = -1;
    double coldCpu = -1;
    double coldCrcWall = -1;
    for (auto _ : state) {
        // Gives freed memory back to the system. Otherwise the opening could reuse pages left
        // resident by the previous iteration, and the growth would look too small.
        malloc_trim(0);
        const qint64 heapBefore = heapInUse();
        const qint64 rssBefore = statusKb("VmRSS:");
        // The reset stands left of && so that it runs in every iteration, even after a failure.
        // One failure leaves the peak counters out of the report.
        peakKnown = resetPeakRss() && peakKnown;
        QElapsedTimer timer;
        if (coldWall < 0) {
            // The first opening in the process meets fresh memory, as at start-up.
            timer.start();
            benchmark::DoNotOptimize(readAndCrc(folder));
            coldCrcWall = double(timer.nsecsElapsed()) / 1e6;
        }
        // Started afresh, so the checksum pass above is not part of the opening's time. That pass
        // has also just read the files, so cold here is about memory, not the disk.
        timer.start();
        const double cpuStart = cpuSeconds();
        openBoxes(folder);
        if (coldWall < 0) {
            coldWall = double(timer.nsecsElapsed()) / 1e6;
            coldCpu = (cpuSeconds() - cpuStart) * 1e3;
        }
        // Read while the boxes are still open. The kernel's kB are units of 1024 bytes, hence the
        // factor below, while the MB counters divide by 1e6.
        const qint64 peakKb = statusKb("VmHWM:");
        held = double(heapInUse() - heapBefore);
        peak = double(peakKb - rssBefore) * 1024.0;
        // Closing is not timed, but each iteration needs it to start from closed boxes.
        state.PauseTiming();
        closeBoxes();
        state.ResumeTiming();
    }
    state.counters["cold_open_ms"] = coldWall;
    state.counters["cold_open_cpu_ms"] = coldCpu;
    state.counters["cold_crc_ms"] = coldCrcWall;
    state.counters["file_MB"] = fileBytes / 1e6;
    state.counters["held_MB"] = held / 1e6;
    // A ratio of 1 means the open boxes hold as many heap bytes as their files have.
    state.counters["held_per_file"] = held / fileBytes;
    if (peakKnown) {
        state.counters["peak_rss_MB"] = peak / 1e6;
        state.counters["peak_per_file"] = peak / fileBytes;
    }
}

void BM_ReadAndCrc32(benchmark::State &state) {
    const QString folder = dataFolder();
    ensureBoxes(folder);
    for (auto _ : state)
        benchmark::DoNotOptimize(readAndCrc(folder));
    state.SetBytesProcessed(state.iterations() * totalFileBytes(folder));
}

// Each iteration times the floor and then the opening, so both see the same cache state.
void BM_OpenThreeBoxes(benchmark::State &state) {
    const QString folder = dataFolder();
    ensureBoxes(folder);
    double openSeconds = 0;
    double crcSeconds = 0;
    double openCpu = 0;
    double crcCpu = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        double cpu = cpuSeconds();
        benchmark::DoNotOptimize(readAndCrc(folder));
        const double crc = double(timer.nsecsElapsed()) / 1e9;
        crcCpu += cpuSeconds() - cpu;
        timer.restart();
        cpu = cpuSeconds();
        openBoxes(folder);
        const double open = double(timer.nsecsElapsed()) / 1e9;
        openCpu += cpuSeconds() - cpu;
        closeBoxes();
        // Only the opening counts as the iteration's time; the checksum pass and the closing are
        // left out.
        state.SetIterationTime(open);
        openSeconds += open;
        crcSeconds += crc;
    }
    // Sums in seconds become a mean in milliseconds: 0.6 s over 4 iterations gives 150.
    state.counters["crc_cpu_ms"] = crcCpu * 1e3 / double(state.iterations());
    state.counters["open_cpu_ms"] = openCpu * 1e3 / double(state.iterations());
    state.counters["open_per_crc_cpu"] = openCpu / crcCpu;
    state.SetBytesProcessed(state.iterations() * totalFileBytes(folder));
    state.counters["crc_ms"] = crcSeconds * 1e3 / double(state.iterations());
    state.counters["open_ms"] = openSeconds * 1e3 / double(state.iterations());
    state.counters["open_per_crc"] = openSeconds / crcSeconds;
}

// Works in a subfolder of its own, so the generated collections that the other benchmarks read
// stay as they are.
void BM_AddToBox(benchmark::State &state) {
    const QString folder = dataFolder() + "/fill";
    QDir().mkpath(folder);
    // The fixed seed makes the same texts in every run. Both text calls draw from this generator,
    // so changing their order changes the data.
    std::mt19937 random(7u);
    QList<HadithModel> hadiths;
    for (int i = 1; i <= kHadithsPerBox; ++i) {
        HadithModel h;
        h.id = i;
        // Integer division groups the ids: hadith 450 gets idBaab 22 and idKitaab 1.
        h.idBaab = i / 20;
        h.idKitaab = i / 400;
        h.hadisNr = QString::number(i);
        h.arContent = text(arabicWords(), 1000, random);
        h.arContentHarakatsiz = withoutVowelSigns(h.arContent);
        h.uzContent = text(uzbekWords(), 2500, random);
        hadiths << h;
    }
    openBoxes(folder);
    HiveService service;
    for (auto _ : state) {
        dusar::waitFor(service.addToBox(HiveService::tolmirBox, hadiths, 365));
        state.PauseTiming();
        // The check and the deletion are not timed. The box must be emptied, or the next iteration
        // would not start from nothing.
        if (BoxStore::instance().box(HiveService::tolmirBox)->length() != kHadithsPerBox)
            state.SkipWithError("the box was not filled");
        dusar::waitFor(service.deleteBox(HiveService::tolmirBox));
        state.ResumeTiming();
    }
    closeBoxes();
}

// The boxes are opened once, outside the loop, so an iteration measures only fetching the hadiths
// of all three.
void BM_GetHiveHadiths(benchmark::State &state) {
    const QString folder = dataFolder();
    ensureBoxes(folder);
    openBoxes(folder);
    HiveService service;
    for (auto _ : state)
        for (const QString &name : kBoxes)
            benchmark::DoNotOptimize(service.getHiveHadiths(name).size());
    closeBoxes();
}

} // namespace

// The memory figure first, before other benchmarks leave freed memory behind.
BENCHMARK(BM_OpenBoxesMemory)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAndCrc32)->Unit(benchmark::kMillisecond);
// UseManualTime makes the library take the SetIterationTime values, and the 3 seconds are counted
// in that time, so the run itself lasts longer.
BENCHMARK(BM_OpenThreeBoxes)->UseManualTime()->MinTime(3.0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddToBox)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetHiveHadiths)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    // Removes the library's own flags from argv; whatever is left is reported as unrecognized and
    // ends the program with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
