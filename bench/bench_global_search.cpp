// The global search on three generated full-size collections (22,500 hadiths, Uzbek text of
// 2-3 KB each), loaded as at start-up: the boxes opened, the downloaded-books register's lists read
// and their search indexes prepared in the background.
//
// Figures and goals:
//   - per keystroke, a reader typing queries letter by letter and deleting them again, in Latin
//     and in Cyrillic script: the search, the chip counts and the list shown (goal: mean at most
//     3 ms, worst at most 10 ms, in processor time; the wall clock beside it, with the load
//     average, as the machine is shared); measured on the search alone and on the page, where a
//     keystroke is the key press in the query field up to the end of the page's next frame (the
//     repaint manager's own frame: the chips' new counts and the result list's visible cards laid
//     out, drawn and flushed), keys sent back to back and keys typed from another thread at a
//     typist's pace while the page works ahead of need in between (the list lays cards out,
//     the search works out what follows the shown answer's needle in each record);
//   - the literal rule (every Uzbek text lower-cased anew on each keystroke) on the same
//     keystrokes, in the same run (goal: the search at least 50 times faster);
//   - the first search after start-up, with the texts not yet decoded: issued at once after the
//     register's load (waiting for the preparation still running) and issued once it is done
//     (goal: at most 50 ms);
//   - the memory the search adds against the Uzbek text it covers (goal: at most 1 x).
#include "bench_boxes_data.h"
#include "bench_clock.h"

#include "blocs/search/global_search.h"
#include "blocs/search/search_fold.h"
#include "blocs/search/search_index_cache.h"
#include "utils/transliteration/transleyt.h"

#include "support/ui_fixture.h"
#include "ui/screens/global_search/global_search_page.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <malloc.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <thread>

using namespace bench_boxes_data;
using namespace bench_clock;

namespace {

struct Lists {
    std::array<QList<HiveHadith>, 3> lists;
};

void openBoxes(const QString &folder) {
    dusar::waitFor(HiveService::initIn(folder));
}

// What the downloaded-books register does on each load.
Lists loadRegister() {
    HiveService hive;
    Lists loaded;
    loaded.lists[0] = hive.getHiveHadiths(HiveService::sarvonaBox);
    loaded.lists[1] = hive.getHiveHadiths(HiveService::tolmirBox);
    loaded.lists[2] = hive.getHiveHadiths(HiveService::kamrabodBox);
    for (const QList<HiveHadith> &list : loaded.lists)
        SearchIndexCache::prepare(list);
    return loaded;
}

qint64 heapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

// How many of the records' Uzbek texts are still waiting to be decoded.
int pendingTexts(const Lists &loaded) {
    int pending = 0;
    for (const QList<HiveHadith> &list : loaded.lists) {
        for (const HiveHadith &hadith : list) {
            std::shared_ptr<const QByteArray> keep;
            pending += hadith.uzContent.pendingUtf8(keep).isEmpty() ? 0 : 1;
        }
    }
    return pending;
}

struct Timing {
    std::vector<double> wall;
    std::vector<double> cpu;
};

double p99(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(double(values.size()) * 0.99))];
}

// One keystroke as the page handles it: the search, the counts of the chips, the list shown.
std::size_t keystroke(GlobalSearch &search, const QString &query) {
    search.updateResults(query);
    std::size_t seen = std::size_t(search.currentCount());
    for (int c = 0; c < GlobalSearch::kCollections; ++c)
        seen += std::size_t(search.resultCount(c));
    if (search.currentCount() > 0)
        seen += std::size_t(search.currentAt(0).id);
    return seen;
}

// Queries in Arabic letters, with and without vowel signs, and one mixed with an Uzbek word.
const std::vector<QString> &arabicQueries() {
    static const std::vector<QString> queries{
        QStringLiteral("قال رسول الله"), QStringLiteral("حَدَّثَنَا"), QStringLiteral("الصلاة"),
        QStringLiteral("عَنْ أَبِي هُرَيْرَةَ"), QStringLiteral("الصلاة namoz")};
    return queries;
}

const std::vector<QString> &queries(bool latin) {
    static const std::vector<QString> latinQueries{
        QStringLiteral("rasululloh"),  QStringLiteral("namoz"),
        QStringLiteral("dedilar"),     QStringLiteral("sollallohu alayhi vasallam"),
        QStringLiteral("Abu Hurayra"), QStringLiteral("keldi"),
        QStringLiteral("ro'za"),       QStringLiteral("kompyuter")};
    static const std::vector<QString> cyrillicQueries{
        QStringLiteral("расулуллоҳ"),  QStringLiteral("намоз"),
        QStringLiteral("дедилар"),     QStringLiteral("соллаллоҳу алайҳи васаллам"),
        QStringLiteral("Абу Ҳурайра"), QStringLiteral("эрта"),
        QStringLiteral("рўза"),        QStringLiteral("компьютер")};
    return latin ? latinQueries : cyrillicQueries;
}

// The frames a top-level widget paints: the moment each one has been painted and handed to the
// window (the repaint manager's update request, which paints every dirty part and flushes it),
// on the wall clock and in this thread's processor time.
class FrameWatch : public QObject {
public:
    explicit FrameWatch(QWidget *window) : _window(window) { window->installEventFilter(this); }

    int frames = 0;
    Clock::time_point wall;
    double cpu = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched != _window || event->type() != QEvent::UpdateRequest || _inside)
            return false;
        _inside = true;
        watched->event(event);
        _inside = false;
        ++frames;
        wall = Clock::now();
        cpu = threadCpuMs();
        return true;
    }

private:
    QWidget *_window;
    bool _inside = false;
};

// When each key reaches the query field, wall clock and processor time.
class KeyWatch : public QObject {
public:
    explicit KeyWatch(QWidget *field) : _field(field) { field->installEventFilter(this); }

    std::vector<Clock::time_point> wall;
    std::vector<double> cpu;
    std::vector<int> framesBefore;
    const FrameWatch *frames = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == _field && event->type() == QEvent::KeyPress) {
            wall.push_back(Clock::now());
            cpu.push_back(threadCpuMs());
            framesBefore.push_back(frames->frames);
        }
        return false;
    }

private:
    QWidget *_field;
};

// The keys that type each query letter by letter and delete it again.
std::vector<QKeyEvent *> keyEvents(const std::vector<QString> &queries) {
    std::vector<QKeyEvent *> keys;
    for (const QString &query : queries) {
        for (QChar c : query)
            keys.push_back(
                new QKeyEvent(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c)));
        for (qsizetype n = 0; n < query.size(); ++n)
            keys.push_back(new QKeyEvent(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier));
    }
    return keys;
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    UiFixture ui;
    const QString folder = dataFolder();
    ensureBoxes(folder);

    // Start-up, then the first search at once.
    malloc_trim(0);
    openBoxes(folder);
    const qint64 heapBefore = heapInUse();
    auto start = Clock::now();
    Lists loaded = loadRegister();
    const double registerMs = ms(Clock::now() - start);
    std::size_t records = 0;
    std::size_t uzUtf8 = 0;
    std::size_t uzUnits = 0;
    for (const QList<HiveHadith> &list : loaded.lists) {
        records += std::size_t(list.size());
        for (const HiveHadith &hadith : list) {
            std::shared_ptr<const QByteArray> keep;
            const QByteArrayView bytes = hadith.uzContent.pendingUtf8(keep);
            uzUtf8 += std::size_t(bytes.size());
            uzUnits += std::size_t(QString::fromUtf8(bytes).size());
        }
    }
    start = Clock::now();
    GlobalSearch atOnce(loaded.lists[0], loaded.lists[1], loaded.lists[2]);
    keystroke(atOnce, QStringLiteral("n"));
    const double firstAtOnceMs = ms(Clock::now() - start);
    const int pendingAfterAtOnce = pendingTexts(loaded);
    const qint64 heapAfter = heapInUse();
    std::size_t indexBytes = 0;
    std::size_t arabicIndexBytes = 0;
    for (const QList<HiveHadith> &list : loaded.lists) {
        indexBytes += SearchIndexCache::indexFor(list)->memoryBytes();
        arabicIndexBytes +=
            SearchIndexCache::indexFor(list, CollectionSearchIndex::Texts::arabic)->memoryBytes();
    }
    // The Arabic texts the Arabic index covers (both fields), as UTF-8.
    std::size_t arUtf8 = 0;
    for (const QList<HiveHadith> &list : loaded.lists) {
        for (const HiveHadith &hadith : list) {
            for (const HiveText *field : {&hadith.arContent, &hadith.arContentHarakatsiz}) {
                std::shared_ptr<const QByteArray> keep;
                const QByteArrayView bytes = field->pendingUtf8(keep);
                arUtf8 +=
                    std::size_t(bytes.isEmpty() ? field->text().toUtf8().size() : bytes.size());
            }
        }
    }

    // Start-up again, the first search once the preparation is done.
    loaded = {};
    SearchIndexCache::clear();
    dusar::waitFor(BoxStore::instance().closeAll());
    openBoxes(folder);
    start = Clock::now();
    loaded = loadRegister();
    for (const QList<HiveHadith> &list : loaded.lists)
        SearchIndexCache::indexFor(list);
    const double prepareMs = ms(Clock::now() - start);
    start = Clock::now();
    GlobalSearch search(loaded.lists[0], loaded.lists[1], loaded.lists[2]);
    keystroke(search, QStringLiteral("n"));
    const double firstReadyMs = ms(Clock::now() - start);
    const int pendingAfterReady = pendingTexts(loaded);

    // Typing and deleting, in both scripts, on a fresh page each.
    std::size_t sink = 0;
    std::array<Timing, 3> typing;
    std::vector<QString> literalKeys;
    std::vector<double> oursOnLiteralKeys;
    // The first Arabic query builds nothing on the interface thread: the Arabic indexes were
    // prepared with the Uzbek ones.
    double firstArabicMs = 0;
    {
        GlobalSearch page(loaded.lists[0], loaded.lists[1], loaded.lists[2]);
        const auto wall = Clock::now();
        sink += keystroke(page, QStringLiteral("ق"));
        firstArabicMs = ms(Clock::now() - wall);
    }
    for (int script = 0; script < 3; ++script) {
        GlobalSearch page(loaded.lists[0], loaded.lists[1], loaded.lists[2]);
        for (const QString &key :
             keystrokes(script == 2 ? arabicQueries() : queries(script == 0))) {
            const double cpu = threadCpuMs();
            const auto wall = Clock::now();
            sink += keystroke(page, key);
            typing[size_t(script)].wall.push_back(ms(Clock::now() - wall));
            typing[size_t(script)].cpu.push_back(threadCpuMs() - cpu);
        }
    }
    // The literal rule on the first keystrokes of both scripts, texts decoded beforehand so that
    // it is not charged for the decoding; the search timed on the same keystrokes.
    for (const QList<HiveHadith> &list : loaded.lists)
        for (const HiveHadith &hadith : list)
            sink += std::size_t(hadith.uzContent.text().size());
    for (int script = 0; script < 2; ++script) {
        const std::vector<QString> keys = keystrokes({queries(script == 0)[1]});
        literalKeys.insert(literalKeys.end(), keys.begin(), keys.end());
    }
    std::vector<double> literal;
    for (const QString &key : literalKeys) {
        const auto wall = Clock::now();
        const QString needle = Transleyt::toCyrilic(key.toLower());
        if (!key.isEmpty()) {
            for (const QList<HiveHadith> &list : loaded.lists)
                for (const HiveHadith &hadith : list)
                    sink += hadith.uzContent.text().toLower().contains(needle) ? 1 : 0;
        }
        literal.push_back(ms(Clock::now() - wall));
    }
    {
        GlobalSearch page(loaded.lists[0], loaded.lists[1], loaded.lists[2]);
        for (const QString &key : literalKeys) {
            const auto wall = Clock::now();
            sink += keystroke(page, key);
            oursOnLiteralKeys.push_back(ms(Clock::now() - wall));
        }
    }

    // The page: each keystroke from the key press to the next frame painted (the repaint
    // manager's own frame, with what the keystroke left dirty: the field, the chips' new counts
    // and the result list's visible cards laid out and drawn).
    //  - back to back: each key sent as soon as the frame of the one before is painted;
    //  - typed: keys posted from another thread every kTypingIntervalMs, as a quick typist types,
    //    the event loop running in between (the result list lays out the cards ahead of need and
    //    the search works out what follows the shown answer's needle, both in short slices),
    //    each key timed from its posting, so that the wait behind a slice that was running is
    //    counted too.
    constexpr int kTypingIntervalMs = 50;
    std::array<Timing, 3> frames;
    std::array<Timing, 3> typed;
    std::array<double, 3> typedBackgroundCpu{};
    std::array<double, 3> typedSpanMs{};
    const auto queriesOf = [](int script) {
        return script == 2 ? arabicQueries() : queries(script == 0);
    };
    const double slowMs = qEnvironmentVariableIntValue("DUSAR_BENCH_SLOW_MS");
    for (int script = 0; script < 3; ++script) {
        GlobalSearchPage page(loaded.lists[0], loaded.lists[1], loaded.lists[2]);
        page.resize(1200, 760);
        page.show();
        FrameWatch watch(&page);
        QCoreApplication::processEvents();
        for (QKeyEvent *key : keyEvents(queriesOf(script))) {
            const int before = watch.frames;
            const double cpu = threadCpuMs();
            const auto wall = Clock::now();
            QApplication::sendEvent(page.queryField(), key);
            delete key;
            const double handled = threadCpuMs() - cpu;
            const auto deadline = Clock::now() + std::chrono::seconds(5);
            while (watch.frames == before && Clock::now() < deadline)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            if (watch.frames == before) {
                std::fprintf(stderr, "no frame painted after a key\n");
                return 1;
            }
            frames[size_t(script)].wall.push_back(ms(watch.wall - wall));
            frames[size_t(script)].cpu.push_back(watch.cpu - cpu);
            // DUSAR_BENCH_SLOW_MS=N names each keystroke whose frame took more than N ms of
            // processor, with the query it left and the results it shows (and, below, each
            // typed one with the query its frame shows).
            if (slowMs > 0 && watch.cpu - cpu > slowMs)
                std::fprintf(stderr,
                             "slow key: %.2f ms (%.2f ms handling the key), query \"%s\", %d "
                             "results\n",
                             watch.cpu - cpu, handled, qPrintable(page.queryField()->text()),
                             page.search()->currentCount());
        }
    }
    for (int script = 0; script < 3; ++script) {
        GlobalSearchPage page(loaded.lists[0], loaded.lists[1], loaded.lists[2]);
        page.resize(1200, 760);
        page.show();
        FrameWatch watch(&page);
        KeyWatch keys(page.queryField());
        keys.frames = &watch;
        QCoreApplication::processEvents();
        const std::vector<QKeyEvent *> events = keyEvents(queriesOf(script));
        std::vector<Clock::time_point> posted(events.size());
        std::atomic<std::size_t> sent{0};
        const double cpuBefore = threadCpuMs();
        const auto start = Clock::now();
        std::thread typist([&] {
            for (std::size_t i = 0; i < events.size(); ++i) {
                std::this_thread::sleep_until(start +
                                              std::chrono::milliseconds(kTypingIntervalMs) * i);
                posted[i] = Clock::now();
                sent.store(i + 1);
                QCoreApplication::postEvent(page.queryField(), events[i]);
            }
        });
        // Each key's frame: the first one painted after it reached the field.
        std::vector<Clock::time_point> frameWall(events.size());
        std::vector<double> frameCpu(events.size());
        // The query each key's frame shows, for naming the slow ones.
        std::vector<QString> frameQuery(events.size());
        std::size_t answered = 0;
        while (answered < events.size()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            while (answered < keys.wall.size() && watch.frames > keys.framesBefore[answered]) {
                frameWall[answered] = watch.wall;
                if (slowMs > 0)
                    frameQuery[answered] = page.queryField()->text();
                frameCpu[answered] = watch.cpu;
                ++answered;
            }
        }
        typist.join();
        const double cpuSpent = threadCpuMs() - cpuBefore;
        typedSpanMs[size_t(script)] = ms(Clock::now() - start);
        double keyCpu = 0;
        for (std::size_t i = 0; i < events.size(); ++i) {
            typed[size_t(script)].wall.push_back(ms(frameWall[i] - posted[i]));
            typed[size_t(script)].cpu.push_back(frameCpu[i] - keys.cpu[i]);
            if (slowMs > 0 && frameCpu[i] - keys.cpu[i] > slowMs)
                std::fprintf(stderr, "slow typed key: %.2f ms, query \"%s\"\n",
                             frameCpu[i] - keys.cpu[i], qPrintable(frameQuery[i]));
            keyCpu += frameCpu[i] - keys.cpu[i];
        }
        typedBackgroundCpu[size_t(script)] = cpuSpent - keyCpu;
    }

    std::printf("global search on %zu hadiths (Uzbek text %.1f MB UTF-8, %.1f MB as UTF-16):\n",
                records, double(uzUtf8) / 1e6, double(uzUnits) * 2 / 1e6);
    bool met = true;
    const char *scriptNames[] = {"Latin", "Cyrillic", "Arabic"};
    for (int script = 0; script < 3; ++script) {
        const Timing &t = typing[size_t(script)];
        const bool ok = mean(t.cpu) <= 3.0 && maximum(t.cpu) <= 10.0;
        met = met && ok;
        std::printf("  search alone, per keystroke, %-8s %4zu keystrokes: processor mean %.3f ms, "
                    "p99 %.3f ms, max %.3f ms; wall mean %.3f ms, max %.3f ms%s\n",
                    scriptNames[script], t.cpu.size(), mean(t.cpu), p99(t.cpu), maximum(t.cpu),
                    mean(t.wall), maximum(t.wall), ok ? "" : " -- MISSED");
    }
    // On this shared machine the wall clock also counts the time other programs had the
    // processor; the processor time is what the page itself costs.
    bool pageMet = true;
    bool pageWallMet = true;
    const auto pageLine = [&](const char *what, int script, const Timing &t) {
        const bool ok = mean(t.cpu) <= 3.0 && maximum(t.cpu) <= 10.0;
        const bool wallOk = mean(t.wall) <= 3.0 && maximum(t.wall) <= 10.0;
        pageMet = pageMet && ok;
        pageWallMet = pageWallMet && wallOk;
        std::printf("  page, key to next frame, %s, %-8s %4zu keystrokes: processor mean %.3f ms, "
                    "p99 %.3f ms, max %.3f ms; wall mean %.3f ms, p99 %.3f ms, max %.3f ms%s\n",
                    what, scriptNames[script], t.cpu.size(), mean(t.cpu), p99(t.cpu),
                    maximum(t.cpu), mean(t.wall), p99(t.wall), maximum(t.wall),
                    ok ? "" : " -- MISSED");
    };
    for (int script = 0; script < 3; ++script)
        pageLine("back to back", script, frames[size_t(script)]);
    for (int script = 0; script < 3; ++script) {
        pageLine(qPrintable(QStringLiteral("typed every %1 ms").arg(kTypingIntervalMs)), script,
                 typed[size_t(script)]);
        std::printf("    (work ahead of need between the keys, cards laid out and what follows the "
                    "answer's needle: %.0f ms of processor in %.0f ms)\n",
                    typedBackgroundCpu[size_t(script)], typedSpanMs[size_t(script)]);
    }
    std::printf(
        "  page goal (key to next frame, processor): mean at most 3 ms, worst at most 10 ms%s; "
        "on the wall clock%s; load average %s\n",
        pageMet ? " -- met" : " -- MISSED", pageWallMet ? " also met" : " missed",
        qPrintable(loadAverage()));
    std::printf("  first Arabic query (indexes prepared at start-up): %.3f ms\n", firstArabicMs);
    std::printf("  search goal (processor): mean at most 3 ms, worst at most 10 ms%s\n",
                met ? " -- met" : " -- MISSED");
    const double ratio = mean(literal) / std::max(1e-6, mean(oursOnLiteralKeys));
    std::printf("  literal rule on %zu keystrokes: mean %.1f ms; the search on the same: mean %.3f "
                "ms; %.0f x faster (goal: at least 50 x)%s\n",
                literal.size(), mean(literal), mean(oursOnLiteralKeys), ratio,
                ratio >= 50 ? " -- met" : " -- MISSED");
    std::printf(
        "  register load on the interface thread (lists read, preparation started): %.1f ms\n",
        registerMs);
    std::printf(
        "  first search issued at once after start-up (waits for the preparation): %.1f ms%s\n",
        firstAtOnceMs, firstAtOnceMs <= 50 ? "" : " -- over 50 ms");
    std::printf("  preparation (three collections, in the background): %.1f ms\n", prepareMs);
    std::printf(
        "  first search after start-up, preparation done: %.3f ms (goal: at most 50 ms)%s\n",
        firstReadyMs, firstReadyMs <= 50 ? " -- met" : " -- MISSED");
    std::printf("  texts still undecoded after the first search: %d and %d of %zu\n",
                pendingAfterAtOnce, pendingAfterReady, records);
    std::printf("  memory the search adds: index %.1f MB, heap growth %.1f MB; per Uzbek text: "
                "%.2f of its UTF-8, %.2f of its UTF-16 (goal: at most 1)%s\n",
                double(indexBytes) / 1e6, double(heapAfter - heapBefore) / 1e6,
                double(indexBytes) / double(uzUtf8), double(indexBytes) / double(uzUnits * 2),
                double(indexBytes) <= double(uzUtf8) ? " -- met" : " -- MISSED");
    std::printf("  memory of the Arabic part: index %.1f MB for %.1f MB of UTF-8 Arabic text "
                "(vowelled and plain fields), %.2f of it; the whole index %.1f MB for %.1f MB of "
                "texts covered, %.2f (goal: at most 1)%s\n",
                double(arabicIndexBytes) / 1e6, double(arUtf8) / 1e6,
                double(arabicIndexBytes) / double(arUtf8),
                double(indexBytes + arabicIndexBytes) / 1e6, double(uzUtf8 + arUtf8) / 1e6,
                double(indexBytes + arabicIndexBytes) / double(uzUtf8 + arUtf8),
                indexBytes + arabicIndexBytes <= uzUtf8 + arUtf8 ? " -- met" : " -- MISSED");
    std::printf("  (%zu)\n", sink % 10);
    return 0;
}
