#pragma once

#include <cstdint>

namespace kelvaro {

// done × 100 / total (64-bit unsigned integer division; 0 when total is 0) for
// the open's progress reports, which come every 100 bytes and mostly fall
// within the percentage of the report before: the division is made only when
// done leaves the range of bytes that gives the last result, or total changes.
class ScanPercent {
  public:
    std::uint64_t Of(std::uint64_t done, std::uint64_t total) {
        if (total == total_ && done >= low_ && done < high_) return percent_;
        return Recompute(done, total);
    }

  private:
    std::uint64_t Recompute(std::uint64_t done, std::uint64_t total);

    std::uint64_t total_ = 0;
    std::uint64_t low_ = 1;  // an empty range until the first result
    std::uint64_t high_ = 0;
    std::uint64_t percent_ = 0;
};

}  // namespace kelvaro
