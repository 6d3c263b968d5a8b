#include "analysis/scan_percent.h"

#include <limits>

namespace kelvaro {

std::uint64_t ScanPercent::Recompute(std::uint64_t done, std::uint64_t total) {
    const std::uint64_t percent = total == 0 ? 0 : done * 100 / total;
    // The range is kept only where its bounds and done × 100 cannot wrap
    // around; elsewhere every report is divided.
    constexpr std::uint64_t kLargest = std::numeric_limits<std::uint64_t>::max() / 102;
    if (total == 0 || total > kLargest || done > kLargest) {
        total_ = 0;
        low_ = 1;
        high_ = 0;
        return percent;
    }
    // The first done of percent p is the least d with d × 100 ≥ p × total.
    total_ = total;
    percent_ = percent;
    low_ = (percent * total + 99) / 100;
    high_ = ((percent + 1) * total + 99) / 100;
    return percent;
}

}  // namespace kelvaro
