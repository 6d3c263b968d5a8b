#pragma once

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <limits>

namespace kelvaro::bench {

// Seconds elapsed since construction, on the steady clock.
class Stopwatch {
  public:
    double Seconds() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }

  private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// Processor seconds (user and system, every thread of the process) spent
// since construction: on a loaded machine a fairer measure than the wall.
class CpuStopwatch {
  public:
    double Seconds() const { return Now() - start_; }

  private:
    static double Now() {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        const auto seconds = [](const timeval& time) {
            return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
        };
        return seconds(usage.ru_utime) + seconds(usage.ru_stime);
    }

    double start_ = Now();
};

// The best of several runs: the one least disturbed by other work on the
// machine. Each run returns the seconds of the part it times, so that set-up
// and clean-up stay out of the figure.
template <typename Run>
double BestOf(int runs, Run&& run) {
    double best = std::numeric_limits<double>::infinity();
    for (int i = 0; i < runs; ++i) best = std::min(best, run());
    return best;
}

// The same for runs that return a record with their seconds: the fastest
// run's record, counts and all.
template <typename Measure>
auto FastestOf(int runs, Measure&& measure) {
    auto best = measure();
    for (int i = 1; i < runs; ++i) {
        auto run = measure();
        if (run.seconds < best.seconds) best = run;
    }
    return best;
}

}  // namespace kelvaro::bench
