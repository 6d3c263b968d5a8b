#pragma once

#include <cstdint>
#include <vector>

namespace kelvaro {

// The last bytes a walk decoded, by their offset in its output: enough for
// every distance deflate and Deflate64 can reach back, and for looking at the byte a match
// copied next to the one that followed it. A walk that starts after damage
// does not know the bytes that matches copy from before its start, nor any
// copied from those: they are kept as unknown.
class ByteHistory {
  public:
    static constexpr std::uint64_t kSize = std::uint64_t{1} << 17;

    std::uint8_t At(std::uint64_t offset) const noexcept { return bytes_[offset & (kSize - 1)]; }
    bool Known(std::uint64_t offset) const noexcept { return known_[offset & (kSize - 1)] != 0; }
    void Put(std::uint64_t offset, std::uint8_t byte, bool known = true) noexcept {
        bytes_[offset & (kSize - 1)] = byte;
        known_[offset & (kSize - 1)] = known ? 1 : 0;
    }

  private:
    std::vector<std::uint8_t> bytes_ = std::vector<std::uint8_t>(kSize);
    std::vector<std::uint8_t> known_ = std::vector<std::uint8_t>(kSize);
};

}  // namespace kelvaro
