#include "analysis/scan_percent.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace kelvaro {
namespace {

// The progress reports of an open: passes over files of several lengths in
// steps of 100 bytes, later passes starting again from 0, and lengths where
// done × 100 comes near the 64-bit limit; each must give the plain division.
TEST(ScanPercent, GivesThePlainDivisionForEveryReport) {
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    ScanPercent percent;
    const auto expectDivision = [&percent](std::uint64_t done, std::uint64_t total) {
        const std::uint64_t plain = total == 0 ? 0 : done * 100 / total;
        ASSERT_EQ(percent.Of(done, total), plain) << done << " of " << total;
    };
    for (const std::uint64_t total : {101ULL, 777ULL, 100000ULL, 123457ULL}) {
        for (int pass = 0; pass < 2; ++pass) {
            for (std::uint64_t done = 0; done < total; done += 100) expectDivision(done, total);
        }
        expectDivision(total, total);
        for (std::uint64_t done = total; done-- > total - 300;) expectDivision(done, total);
    }
    const std::vector<std::pair<std::uint64_t, std::uint64_t>> edges = {
        {0, 0},
        {5, 0},
        {0, 1},
        {1, 1},
        {99, 99},
        {98, 99},
        {kMax / 102, kMax / 102},
        {kMax / 102 - 1, kMax / 102},
        {kMax / 200, kMax / 100},
        {kMax / 101, kMax / 101},
        {7, kMax / 101}};
    for (const auto& [done, total] : edges) expectDivision(done, total);
}

}  // namespace
}  // namespace kelvaro
