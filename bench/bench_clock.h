#pragma once

#include <QFile>
#include <QString>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

// Timing helpers shared by the benchmarks.
namespace bench_clock {

using Clock = std::chrono::steady_clock;

inline double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Processor time of this thread: unlike the wall clock, it leaves out the time other programs
// on a shared machine had the processor.
inline double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Processor time of the whole process so far.
inline double cpuMs() {
    return double(std::clock()) * 1000.0 / CLOCKS_PER_SEC;
}

// The machine's load averages over 1, 5 and 15 minutes ("" where the system does not say): on a
// shared machine the wall-clock figures only mean something beside them.
inline QString loadAverage() {
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QList<QByteArray> fields = file.readLine().split(' ');
    if (fields.size() < 3)
        return {};
    return QString::fromLatin1(fields[0] + ' ' + fields[1] + ' ' + fields[2]);
}

inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The mean and the largest of a set of figures; 0 for none.
inline double mean(const std::vector<double> &values) {
    double sum = 0;
    for (double v : values)
        sum += v;
    return values.empty() ? 0 : sum / double(values.size());
}

inline double maximum(const std::vector<double> &values) {
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

// What a search field holds after each keystroke when each query is typed letter by letter and
// then deleted letter by letter.
inline std::vector<QString> keystrokes(const std::vector<QString> &queries) {
    std::vector<QString> out;
    for (const QString &query : queries) {
        for (qsizetype n = 1; n <= query.size(); ++n)
            out.push_back(query.left(n));
        for (qsizetype n = query.size() - 1; n >= 0; --n)
            out.push_back(query.left(n));
    }
    return out;
}

} // namespace bench_clock
