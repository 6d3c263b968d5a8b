#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/decoders/xxhash64.h"

namespace kelvaro {

// Checks each Zstandard frame's content checksum beside the library, which is
// told to ignore it (so that a frame whose checksum is damaged keeps its last
// block). It sees every compressed byte the library consumed and every byte it
// produced, in order: the frame's header says whether a checksum follows its
// last block, and the last four bytes of the frame are that checksum.
class ZstdFrameCheck {
public:
    void Consumed(std::span<const std::uint8_t> bytes) noexcept;
    void Produced(std::span<const std::uint8_t> bytes) noexcept { hash_.Update(bytes); }
    // The frame whose bytes were seen has ended: checks it, then waits for the
    // next one.
    void FrameEnded() noexcept;
    // How many frames carried a checksum that disagrees with their bytes.
    unsigned Disagreements() const noexcept { return disagreements_; }

private:
    // The magic number and the frame header's descriptor byte.
    static constexpr std::size_t kHeadLength = 5;

    std::array<std::uint8_t, kHeadLength> head_{};
    std::size_t headLength_ = 0;
    std::array<std::uint8_t, 4> last_{};
    std::uint64_t seen_ = 0;
    Xxh64 hash_;
    unsigned disagreements_ = 0;
};

}  // namespace kelvaro
