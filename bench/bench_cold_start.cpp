// The program's start with the three full-size collections downloaded and indexed: from the
// process start to the splash screen's first painted frame, to the home screen's, and the
// resident memory once the home screen shows. Runs the real program (bin/dusarkalvora beside
// this benchmark) as a child process with the start-up probe (DUSAR_STARTUP_PROBE), on the X
// display when there is one and otherwise on a private Xvfb started here.
//
// Data: three sample volumes of 7,500 hadiths each (236, 365, 366, made with
// dusarkalvora-cli make-volume) in the documents folder of a private HOME under the bench data
// folder, indexed into their boxes with dusarkalvora-cli box load (HiveService::addToBox, as the
// program does after a download). Made once and kept between runs.
//
// "cold": before each start the volume and box files are dropped from the page cache
// (posix_fadvise DONTNEED), so the start reads them from the disk; the program's libraries stay
// cached. "warm": everything cached.
//
// Goals: first frame of the splash <= 250 ms; resident memory at the home screen <= 1.5 x the
// boxes' files + 80 MB (counters splash_goal_met and memory_goal_met, 1 when met).
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <optional>

namespace {

const QList<std::pair<qint64, QString>> kCollections{
    {236, "sarvonaBox"}, {365, "tolmirBox"}, {366, "kamrabodBox"}};

QString binDir() {
    return QCoreApplication::applicationDirPath();
}

QString dataRoot() {
    QString root = qEnvironmentVariable("DUSAR_BENCH_DATA");
    if (root.isEmpty())
        root = QDir::tempPath() + "/dusar-bench";
    return root + "/cold-start-v1";
}

QString documents() {
    return dataRoot() + "/home/Documents";
}

bool runTool(const QStringList &arguments) {
    QProcess tool;
    tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", dataRoot() + "/home");
    tool.setProcessEnvironment(env);
    tool.start(binDir() + "/dusarkalvora-cli", arguments);
    return tool.waitForFinished(30 * 60 * 1000) && tool.exitStatus() == QProcess::NormalExit &&
           tool.exitCode() == 0;
}

// The three volumes and their boxes, made once.
bool ensureData() {
    const QString marker = dataRoot() + "/complete";
    if (QFile::exists(marker))
        return true;
    QDir(dataRoot()).removeRecursively();
    QDir().mkpath(documents());
    std::uint64_t seed = 11;
    for (const auto &[id, box] : kCollections) {
        const QString volume = documents() + "/" + QString::number(id) + ".db";
        if (!runTool({"make-volume", "--out", volume, "--seed", QString::number(seed++)}) ||
            !runTool({"box", "load", "--volume", volume, "--box", box, "--book-id",
                      QString::number(id), "--dir", documents()}))
            return false;
    }
    QFile done(marker);
    return done.open(QIODevice::WriteOnly);
}

QStringList dataFiles() {
    QStringList files;
    for (const QString &name : QDir(documents()).entryList({"*.db", "*.hive"}, QDir::Files))
        files << documents() + "/" + name;
    return files;
}

qint64 boxBytes() {
    qint64 total = 0;
    for (const QString &name : QDir(documents()).entryList({"*.hive"}, QDir::Files))
        total += QFileInfo(documents() + "/" + name).size();
    return total;
}

void dropFromPageCache(const QStringList &files) {
    for (const QString &file : files) {
        const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        ::fdatasync(fd);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

qint64 monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// A private X server for the runs when there is no display.
class PrivateDisplay {
public:
    ~PrivateDisplay() {
        if (_server.state() != QProcess::NotRunning) {
            _server.terminate();
            if (!_server.waitForFinished(5000)) {
                _server.kill();
                _server.waitForFinished(5000);
            }
        }
    }
    // The display to use, or nothing when none can be had.
    std::optional<QString> display() {
        if (!qEnvironmentVariableIsEmpty("DISPLAY"))
            return qEnvironmentVariable("DISPLAY");
        if (_display)
            return _display;
        const QString xvfb = QStandardPaths::findExecutable("Xvfb");
        if (xvfb.isEmpty())
            return std::nullopt;
        _server.start(xvfb,
                      {"-displayfd", "1", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"});
        if (!_server.waitForStarted(5000))
            return std::nullopt;
        QByteArray number;
        while (!number.contains('\n') && _server.waitForReadyRead(10000))
            number += _server.readAllStandardOutput();
        if (number.trimmed().isEmpty())
            return std::nullopt;
        _display = ":" + QString::fromLatin1(number.trimmed());
        return _display;
    }

private:
    QProcess _server;
    std::optional<QString> _display;
};

PrivateDisplay &privateDisplay() {
    static PrivateDisplay display;
    return display;
}

struct StartFigures {
    double splashMs = -1;
    double homeMs = -1;
    double rssKb = -1;
    double hwmKb = -1;
};

// Starts the program once and reads what its probe reports; nothing when it failed.
std::optional<StartFigures> startOnce(const QString &display, QString *failure) {
    QProcess reader;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString home = dataRoot() + "/home";
    env.insert("HOME", home);
    env.insert("XDG_CONFIG_HOME", home + "/.config");
    env.insert("XDG_DATA_HOME", home + "/.local/share");
    env.insert("XDG_CACHE_HOME", home + "/.cache");
    env.insert("XDG_RUNTIME_DIR", dataRoot() + "/runtime");
    env.insert("DISPLAY", display);
    env.insert("QT_QPA_PLATFORM", "xcb");
    // Nothing answers: the catalogue refresh fails at once on a closed loopback port.
    env.insert("DUSAR_API_BASE_URL", "http://127.0.0.1:9/");
    env.insert("DUSAR_SITE_URL", "http://127.0.0.1:9/");
    env.remove("DUSAR_ASSETS_ROOT");
    QDir().mkpath(dataRoot() + "/runtime");
    QFile::setPermissions(dataRoot() + "/runtime",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert("DUSAR_STARTUP_PROBE", QString::number(monotonicNs()));
    reader.setProcessEnvironment(env);
    reader.start(binDir() + "/dusarkalvora", {});
    if (!reader.waitForFinished(120000)) {
        reader.kill();
        reader.waitForFinished(5000);
        *failure = "the program did not end";
        return std::nullopt;
    }
    const QString errors = QString::fromLocal8Bit(reader.readAllStandardError());
    static const QRegularExpression splash("splash-painted ([0-9.]+)");
    static const QRegularExpression home_("home-painted ([0-9.]+) rss-kb ([0-9]+) hwm-kb ([0-9]+)");
    const auto s = splash.match(errors);
    const auto h = home_.match(errors);
    if (reader.exitCode() != 0 || !s.hasMatch() || !h.hasMatch()) {
        *failure = QString("exit %1: %2").arg(reader.exitCode()).arg(errors.right(2000));
        return std::nullopt;
    }
    return StartFigures{s.captured(1).toDouble(), h.captured(1).toDouble(),
                        h.captured(2).toDouble(), h.captured(3).toDouble()};
}

void startWithThreeCollections(benchmark::State &state, bool cold) {
    if (!ensureData()) {
        state.SkipWithError("cannot make the three collections");
        return;
    }
    const std::optional<QString> display = privateDisplay().display();
    if (!display) {
        state.SkipWithError("no X display and no Xvfb");
        return;
    }
    const QStringList files = dataFiles();
    const double boxesMb = double(boxBytes()) / 1e6;
    std::vector<double> splash, home;
    double rss = 0;
    double hwm = 0;
    for (auto _ : state) {
        if (cold)
            dropFromPageCache(files);
        QString failure;
        const std::optional<StartFigures> figures = startOnce(*display, &failure);
        if (!figures) {
            state.SkipWithError(qPrintable(failure));
            return;
        }
        state.SetIterationTime(figures->splashMs / 1e3);
        splash.push_back(figures->splashMs);
        home.push_back(figures->homeMs);
        rss = std::max(rss, figures->rssKb);
        hwm = std::max(hwm, figures->hwmKb);
    }
    std::sort(splash.begin(), splash.end());
    std::sort(home.begin(), home.end());
    const double memoryGoalMb = 1.5 * boxesMb + 80;
    state.counters["splash_median_ms"] = splash[splash.size() / 2];
    state.counters["splash_min_ms"] = splash.front();
    state.counters["splash_max_ms"] = splash.back();
    state.counters["home_median_ms"] = home[home.size() / 2];
    state.counters["rss_MB"] = rss * 1024 / 1e6;
    state.counters["hwm_MB"] = hwm * 1024 / 1e6;
    state.counters["boxes_MB"] = boxesMb;
    state.counters["memory_goal_MB"] = memoryGoalMb;
    state.counters["splash_goal_met"] = splash[splash.size() / 2] <= 250 ? 1 : 0;
    state.counters["memory_goal_met"] = rss * 1024 / 1e6 <= memoryGoalMb ? 1 : 0;
}

void BM_ColdStart(benchmark::State &state) {
    startWithThreeCollections(state, true);
}
void BM_WarmStart(benchmark::State &state) {
    startWithThreeCollections(state, false);
}

BENCHMARK(BM_ColdStart)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WarmStart)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
