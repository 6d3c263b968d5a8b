#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace kelvaro {

// XXH64 with seed 0, fed in pieces of any size: the content checksum of a
// Zstandard frame is the low 32 bits of it.
class Xxh64 {
public:
    Xxh64() noexcept { Reset(); }
    void Reset() noexcept;
    void Update(std::span<const std::uint8_t> bytes) noexcept;
    std::uint64_t Digest() const noexcept;

private:
    static constexpr std::size_t kStripe = 32;

    std::array<std::uint64_t, 4> lanes_{};
    std::array<std::uint8_t, kStripe> pending_{};
    std::size_t pendingLength_ = 0;
    std::uint64_t totalLength_ = 0;
};

}  // namespace kelvaro
