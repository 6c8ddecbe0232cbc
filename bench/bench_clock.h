#pragma once

#include <QString>

#include <time.h>

#include <chrono>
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
