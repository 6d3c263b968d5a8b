#pragma once

#include <cstdint>
#include <vector>

namespace kelvaro {

// The last bytes a walk decoded, by their offset in its output: enough for
// every distance deflate and Deflate64 can reach back, and for looking at the byte a match
// copied next to the one that followed it.
class ByteHistory {
  public:
    static constexpr std::uint64_t kSize = std::uint64_t{1} << 17;

    std::uint8_t At(std::uint64_t offset) const noexcept { return bytes_[offset & (kSize - 1)]; }
    void Put(std::uint64_t offset, std::uint8_t byte) noexcept {
        bytes_[offset & (kSize - 1)] = byte;
    }

  private:
    std::vector<std::uint8_t> bytes_ = std::vector<std::uint8_t>(kSize);
};

}  // namespace kelvaro
