#include "engine/decoders/zstd_frame_check.h"

#include <algorithm>

namespace kelvaro {

namespace {

constexpr std::uint32_t kFrameMagic = 0xFD2FB528;
constexpr std::uint8_t kChecksumFlag = 0x04;

std::uint32_t LittleEndian32(const std::uint8_t* bytes) noexcept {
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

}  // namespace

void ZstdFrameCheck::Consumed(std::span<const std::uint8_t> bytes) noexcept {
    const std::size_t toHead = std::min(kHeadLength - headLength_, bytes.size());
    std::copy_n(bytes.begin(), toHead, head_.begin() + static_cast<std::ptrdiff_t>(headLength_));
    headLength_ += toHead;
    // The last four bytes seen, across pieces of any size.
    for (const std::uint8_t byte : bytes.last(std::min<std::size_t>(bytes.size(), last_.size()))) {
        std::shift_left(last_.begin(), last_.end(), 1);
        last_.back() = byte;
    }
    seen_ += bytes.size();
}

void ZstdFrameCheck::FrameEnded() noexcept {
    // A skippable frame has no checksum; the checksum follows at least the
    // header and one block header.
    const bool checked = headLength_ == kHeadLength &&
                         LittleEndian32(head_.data()) == kFrameMagic &&
                         (head_[4] & kChecksumFlag) != 0 && seen_ >= kHeadLength + 3 + last_.size();
    if (checked && static_cast<std::uint32_t>(hash_.Digest()) != LittleEndian32(last_.data())) {
        ++disagreements_;
    }
    headLength_ = 0;
    seen_ = 0;
    hash_.Reset();
}

}  // namespace kelvaro
