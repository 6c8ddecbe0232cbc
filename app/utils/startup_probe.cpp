#include "utils/startup_probe.h"

#include "engine/asset_loader.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <cstdio>
#include <ctime>
#if defined(_WIN32)
#include <windows.h>

#include <psapi.h>
#else
#include <unistd.h>
#endif

namespace StartupProbe {

namespace {
constexpr const char *kVariable = "DUSAR_STARTUP_PROBE";

#if defined(_WIN32)
// Milliseconds since 1970 of a file time (100 ns units since 1601).
double fileTimeMs(FILETIME time) {
    ULARGE_INTEGER value;
    value.LowPart = time.dwLowDateTime;
    value.HighPart = time.dwHighDateTime;
    return double(value.QuadPart - 116444736000000000ULL) / 1e4;
}

double nowMs() {
    FILETIME now;
    ::GetSystemTimePreciseAsFileTime(&now);
    return fileTimeMs(now);
}

// Milliseconds since the process started. A launcher may give its own start time, as
// nanoseconds since 1970 (the system clock: under Wine the launcher is a Linux process).
double sinceStart() {
    bool numeric = false;
    const qint64 launchedNs = qEnvironmentVariable(kVariable).toLongLong(&numeric);
    // (A small number, such as 1, only switches the probe on.)
    if (numeric && launchedNs > 100'000'000'000'000'000LL)
        return nowMs() - double(launchedNs) / 1e6;
    FILETIME created, exited, kernel, user;
    if (!::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user))
        return -1;
    return nowMs() - fileTimeMs(created);
}

// The working set ("VmRSS") or its peak ("VmHWM") in kB.
long long statusKb(const QByteArray &name) {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    if (!::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof(counters)))
        return -1;
    return (long long)((name == "VmHWM" ? counters.PeakWorkingSetSize : counters.WorkingSetSize) /
                       1024);
}
#else
double nowMs(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

// Milliseconds since the process started.
double sinceStart() {
    bool numeric = false;
    const qint64 launchedNs = qEnvironmentVariable(kVariable).toLongLong(&numeric);
    if (numeric && launchedNs > 0)
        return nowMs(CLOCK_MONOTONIC) - double(launchedNs) / 1e6;
    // Field 22 of /proc/self/stat: the start time in clock ticks since boot. The command name
    // (field 2) may hold spaces, so count from its closing parenthesis.
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 20)
        return -1;
    const double ticks = fields.at(19).toDouble();
    return nowMs(CLOCK_BOOTTIME) - ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// A field of /proc/self/status in kB ("VmRSS", "VmHWM"), -1 when absent.
long long statusKb(const QByteArray &name) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(name + ':'))
            return line.mid(name.size() + 1).trimmed().split(' ').value(0).toLongLong();
    return -1;
}
#endif

bool g_reported[2] = {false, false};

void report(Stage stage) {
    if (std::exchange(g_reported[int(stage)], true))
        return;
    const double ms = sinceStart();
    if (stage == Stage::Splash) {
        std::fprintf(stderr, "startup-probe: splash-painted %.1f\n", ms);
    } else {
        std::fprintf(stderr, "startup-probe: home-painted %.1f rss-kb %lld hwm-kb %lld assets %s\n",
                     ms, statusKb("VmRSS"), statusKb("VmHWM"),
                     qPrintable(dusar::engine::AssetLoader::root()));
    }
    std::fflush(stderr);
    if (stage == Stage::Home) {
#if defined(_WIN32)
        // The Win32 host runs the message loop, not Qt: it ends on the quit message.
        ::PostQuitMessage(0);
#else
        QCoreApplication::exit(0);
#endif
    }
}

// Reports once the first paint of its screen has been handled and the frame has gone out (the
// next turn of the event loop).
class PaintWatcher : public QObject {
public:
    PaintWatcher(QObject *screen, Stage stage) : QObject(screen), _stage(stage) {}

    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Paint && !_seen) {
            _seen = true;
            const Stage stage = _stage;
            QTimer::singleShot(0, [stage] { report(stage); });
        }
        return false;
    }

private:
    Stage _stage;
    bool _seen = false;
};
} // namespace

bool enabled() {
    return qEnvironmentVariableIsSet(kVariable);
}

void watch(QObject *screen, Stage stage) {
    if (!screen || !enabled())
        return;
    screen->installEventFilter(new PaintWatcher(screen, stage));
}

void mark(const char *name) {
    if (!enabled())
        return;
    std::fprintf(stderr, "startup-probe: mark %s %.1f\n", name, sinceStart());
    std::fflush(stderr);
}

} // namespace StartupProbe
