// The progress line on a terminal: at most ten redraws a second, what the
// run is doing, and bars that never go back.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <string>

#include "cli/console_hosts.h"
#include "cli/progress_line.h"

namespace kelvaro::cli {
namespace {

using namespace std::chrono_literals;
using TimePoint = std::chrono::steady_clock::time_point;

// Counts carriage returns, so it relies on the line starting each redraw with exactly one.
std::size_t Redraws(const std::string& shown) {
    return static_cast<std::size_t>(std::count(shown.begin(), shown.end(), '\r'));
}

// The text of the last redraw.
std::string LastLine(const std::string& shown) {
    // With no carriage return yet, rfind gives npos and adding 1 wraps to 0, so the text is taken
    // from the beginning.
    const std::size_t start = shown.rfind('\r') + 1;
    return shown.substr(start, shown.rfind("\033[K") - start);
}

// The fake clock moves only here, 1 ms a report, so the run covers 0 to 999 ms. Redraws fall at 0,
// 100 and so on up to 900 ms: ten in all, the last showing report 900.
TEST(ProgressLine, RedrawsAtMostTenTimesASecond) {
    std::ostringstream out;
    TimePoint now{};
    ProgressLine line(out, [&now] { return now; });
    for (int report = 0; report < 1000; ++report) {
        line.Show("Scanning " + std::to_string(report));
        now += 1ms;
    }
    EXPECT_EQ(Redraws(out.str()), 10u);
    EXPECT_EQ(LastLine(out.str()), "Scanning 900");
}

TEST(ProgressLine, SaysScanningThenSavingAndNeverGoesBack) {
    std::ostringstream out;
    TimePoint now{};
    // Each reading of the clock moves it on a second, so the rate limit never holds back a redraw
    // that the assertions look for.
    ProgressLine line(out, [&now] { return now += 1s; });
    ArchiveResult result;
    EntrySelection everything({});
    ConsoleSaveHost host(line, {&result}, Verbosity::Normal, everything, "Saving");
    host.ShowArchiveCount(1);
    host.ShowArchiveNumber(1);
    host.ShowArchive("big.zip");
    host.SetCurrentProgress(99);
    host.SetOverallProgress(99);
    // Both bars already stand at 99, so these lower values must leave them there.
    host.SetCurrentProgress(98);
    host.SetOverallProgress(98);
    EXPECT_EQ(LastLine(out.str()), "Scanning 1/1 big.zip  99%  overall 99%");
    // Opening the archive turns Scanning into Saving, while the overall bar keeps its 99%.
    host.ArchiveOpened({});
    host.SetCurrentProgress(100);
    EXPECT_EQ(LastLine(out.str()), "Saving 1/1 big.zip  100%  overall 99%");
}

}  // namespace
}  // namespace kelvaro::cli
