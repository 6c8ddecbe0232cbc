// Opening a full volume the way the books-and-chapters screen does (open, then all kitaabs, baabs
// and hadiths), next to the least work that produces the same strings in memory. The gap between
// the two is what the helper and its row abstraction cost on top of SQLite and the UTF-8 to
// UTF-16 conversion that any reader pays. Goal: the helper takes at most 1.3 times the bare copy.
#include "bench_clock.h"
#include "bench_volume.h"

#include "db/db_helper_desktop.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QString>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

const QString &volumePath() {
    return bench_volume::fullVolumePath();
}

// The bare copy fills structs with exactly the fields the records keep, converted to QString the
// same way; otherwise it would be faster only because it did less (fewer strings, or UTF-8 bytes
// left unconverted), and the ratio would say nothing about the helper.
struct BareKitaab {
    qint64 id = 0;
    std::optional<QString> uzTitlePlain;
    std::optional<QString> content;
    qint64 kitaabNumber = 0;
};
struct BareBaab {
    qint64 id = 0;
    qint64 idKitaab = 0;
    std::optional<QString> arTitle;
    std::optional<QString> uzTitlePlain;
    QString content;
    qint64 baabNumber = 0;
};
struct BareHadith {
    qint64 id = 0;
    qint64 idBaab = 0;
    std::optional<qint64> idKitaab;
    QString hadisNr;
    QString arContent;
    QString arContentHarakatsiz;
    QString uzContent;
};

class BareStatement {
public:
    BareStatement(sqlite3 *db, const char *sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &_statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
    }
    ~BareStatement() { sqlite3_finalize(_statement); }
    BareStatement(const BareStatement &) = delete;
    BareStatement &operator=(const BareStatement &) = delete;

    bool step() {
        const int rc = sqlite3_step(_statement);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            throw std::runtime_error("step failed");
        return rc == SQLITE_ROW;
    }
    // Column positions are found by name once, as a reader that addresses columns by name must.
    int column(const char *name) const {
        for (int i = 0; i < sqlite3_column_count(_statement); ++i)
            if (std::strcmp(sqlite3_column_name(_statement, i), name) == 0)
                return i;
        throw std::runtime_error(name);
    }
    // The same type rules as the records: required values present and of the type.
    qint64 integer(int i) const {
        if (sqlite3_column_type(_statement, i) != SQLITE_INTEGER)
            throw std::runtime_error("not an integer");
        return sqlite3_column_int64(_statement, i);
    }
    std::optional<qint64> optionalInteger(int i) const {
        if (sqlite3_column_type(_statement, i) == SQLITE_NULL)
            return std::nullopt;
        return integer(i);
    }
    QString text(int i) const {
        if (sqlite3_column_type(_statement, i) != SQLITE_TEXT)
            throw std::runtime_error("not text");
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(_statement, i)),
                                 sqlite3_column_bytes(_statement, i));
    }
    std::optional<QString> optionalText(int i) const {
        if (sqlite3_column_type(_statement, i) == SQLITE_NULL)
            return std::nullopt;
        return text(i);
    }
    void checkOptionalText(int i) const {
        const int type = sqlite3_column_type(_statement, i);
        if (type != SQLITE_NULL && type != SQLITE_TEXT)
            throw std::runtime_error("not text");
    }

private:
    sqlite3_stmt *_statement = nullptr;
};

struct BareVolume {
    QList<BareKitaab> kitaabs;
    QList<BareBaab> baabs;
    QList<BareHadith> hadiths;
};

BareVolume bareCopy(const QString &path) {
    sqlite3 *raw = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READWRITE,
                        nullptr) != SQLITE_OK) {
        sqlite3_close(raw);
        throw std::runtime_error("cannot open the volume");
    }
    std::unique_ptr<sqlite3, int (*)(sqlite3 *)> db(raw, sqlite3_close);
    BareVolume volume;
    {
        BareStatement s(raw, "SELECT * FROM kalvora_kitaab");
        const int id = s.column("id"), arTitle = s.column("ar_title"),
                  uzTitle = s.column("uz_title"), plain = s.column("uz_title_plain"),
                  content = s.column("content"), number = s.column("kitaab_number");
        while (s.step()) {
            s.checkOptionalText(arTitle);
            s.checkOptionalText(uzTitle);
            volume.kitaabs.append(
                {s.integer(id), s.optionalText(plain), s.optionalText(content), s.integer(number)});
        }
    }
    {
        BareStatement s(raw, "SELECT * FROM kalvora_baab");
        const int id = s.column("id"), kitaab = s.column("id_kitaab"),
                  arTitle = s.column("ar_title"), uzTitle = s.column("uz_title"),
                  plain = s.column("uz_title_plain"), content = s.column("content"),
                  number = s.column("baab_number");
        while (s.step()) {
            s.checkOptionalText(uzTitle);
            volume.baabs.append({s.integer(id), s.integer(kitaab), s.optionalText(arTitle),
                                 s.optionalText(plain), s.text(content), s.integer(number)});
        }
    }
    {
        BareStatement s(raw, "SELECT * FROM kalvora_hadith");
        const int id = s.column("id"), baab = s.column("id_baab"), kitaab = s.column("id_kitaab"),
                  nr = s.column("hadis_nr"), ar = s.column("ar_content"),
                  plain = s.column("ar_content_harakatsiz"), uz = s.column("uz_content");
        while (s.step())
            volume.hadiths.append({s.integer(id), s.integer(baab), s.optionalInteger(kitaab),
                                   s.text(nr), s.text(ar), s.text(plain), s.text(uz)});
    }
    return volume;
}

struct HelperVolume {
    QList<KitaabModel> kitaabs;
    QList<KalvoraBaabModel> baabs;
    QList<HadithModel> hadiths;
};

HelperVolume helperRead(const QString &path) {
    DbHelperDesktop::openVolumeFile(path);
    HelperVolume volume;
    volume.kitaabs = DbHelperDesktop::getkitab();
    volume.baabs = DbHelperDesktop::getSections();
    volume.hadiths = DbHelperDesktop::getHadisList();
    return volume;
}

qint64 rows(const QString &path) {
    const BareVolume volume = bareCopy(path);
    return volume.kitaabs.size() + volume.baabs.size() + volume.hadiths.size();
}

void BM_DbHelperOpenAndRead(benchmark::State &state) {
    const QString &path = volumePath();
    for (auto _ : state) {
        HelperVolume volume = helperRead(path);
        benchmark::DoNotOptimize(volume);
    }
    state.SetItemsProcessed(state.iterations() * rows(path));
}
BENCHMARK(BM_DbHelperOpenAndRead)->Unit(benchmark::kMillisecond);

void BM_BareSqliteCopy(benchmark::State &state) {
    const QString &path = volumePath();
    for (auto _ : state) {
        BareVolume volume = bareCopy(path);
        benchmark::DoNotOptimize(volume);
    }
    state.SetItemsProcessed(state.iterations() * rows(path));
}
BENCHMARK(BM_BareSqliteCopy)->Unit(benchmark::kMillisecond);

struct RatioResult {
    double helperMs = 0;
    double bareMs = 0;
    double helperCpuMs = 0;
    double bareCpuMs = 0;
    int pairs = 0;
};
RatioResult g_ratio;

using bench_clock::cpuMs;
using bench_clock::median;

// The two readings alternate, in both orders, so that a busy machine slows both alike; the
// medians of the pairs give the ratio. Processor time is reported beside wall time because on a
// shared machine it is the steadier of the two.
void BM_VolumeOpenRatio(benchmark::State &state) {
    const QString &path = volumePath();
    std::vector<double> helper, bare, helperCpu, bareCpu;
    QElapsedTimer timer;
    for (auto _ : state) {
        for (int order = 0; order < 2; ++order) {
            for (int which = 0; which < 2; ++which) {
                const double cpu = cpuMs();
                timer.start();
                if ((which ^ order) == 0) {
                    HelperVolume volume = helperRead(path);
                    benchmark::DoNotOptimize(volume);
                    helper.push_back(double(timer.nsecsElapsed()) / 1e6);
                    helperCpu.push_back(cpuMs() - cpu);
                } else {
                    BareVolume volume = bareCopy(path);
                    benchmark::DoNotOptimize(volume);
                    bare.push_back(double(timer.nsecsElapsed()) / 1e6);
                    bareCpu.push_back(cpuMs() - cpu);
                }
            }
        }
    }
    g_ratio = {median(helper), median(bare), median(helperCpu), median(bareCpu),
               int(helper.size())};
    state.counters["helper_ms"] = g_ratio.helperMs;
    state.counters["bare_ms"] = g_ratio.bareMs;
    state.counters["ratio"] = g_ratio.helperMs / g_ratio.bareMs;
    state.counters["cpu_ratio"] = g_ratio.helperCpuMs / g_ratio.bareCpuMs;
}
BENCHMARK(BM_VolumeOpenRatio)->Unit(benchmark::kMillisecond)->Iterations(15);

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Made before any timing starts.
    const QString &path = volumePath();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_ratio.pairs > 0) {
        const double ratio = g_ratio.helperMs / g_ratio.bareMs;
        const double cpuRatio = g_ratio.helperCpuMs / g_ratio.bareCpuMs;
        std::printf("volume open (%s), medians of %d interleaved pairs:\n"
                    "  wall time: DbHelperDesktop %.1f ms, bare SQLite copy %.1f ms, ratio %.2f\n"
                    "  processor: DbHelperDesktop %.1f ms, bare SQLite copy %.1f ms, ratio %.2f\n"
                    "  goal: at most 1.30%s\n",
                    qPrintable(QDir::toNativeSeparators(path)), g_ratio.pairs, g_ratio.helperMs,
                    g_ratio.bareMs, ratio, g_ratio.helperCpuMs, g_ratio.bareCpuMs, cpuRatio,
                    std::max(ratio, cpuRatio) > 1.3 ? " -- MISSED" : " -- met");
    }
    return 0;
}
