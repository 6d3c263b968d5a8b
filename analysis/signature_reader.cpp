/*
 * Compares the four bytes at a position with the signature out of a buffered block, reading a new
 * block from that position when they are not all in it. A block that reaches length_ is kept to
 * the end.
 */
#include "analysis/signature_reader.h"

#include <algorithm>

namespace kelvaro {

namespace {
constexpr std::array<std::uint8_t, 4> kLocalHeaderSignature = {0x50, 0x4B, 0x03, 0x04};
}  // namespace

SignatureReader::SignatureReader(const platform::File& file, std::uint64_t length)
    : file_(file), length_(length), block_(kBlockSize) {}

SignatureMatch SignatureReader::MatchAt(std::uint64_t position) {
    // For a full block read at 0, position 65532 still fits, while 65533 needs a new read unless
    // the file ends there.
    const bool fourBytesInBlock = position + 4 <= blockStart_ + blockBytes_;
    const bool blockReachesEnd = blockStart_ + blockBytes_ >= length_;
    if (position < blockStart_ || (!fourBytesInBlock && !blockReachesEnd)) {
        blockStart_ = position;
        blockBytes_ = file_.ReadAt(position, block_.data(), block_.size());
    }
    const std::size_t offset = static_cast<std::size_t>(position - blockStart_);
    // One byte before the end this is 1; past the end the inner min keeps the subtraction from
    // wrapping around.
    const std::size_t available =
        std::min<std::size_t>(4, blockBytes_ - std::min(offset, blockBytes_));
    // Counts equal places, not a prefix: 50 4B 01 02 gives 2 and so Partial.
    std::size_t equal = 0;
    for (std::size_t i = 0; i < available; ++i)
        if (block_[offset + i] == kLocalHeaderSignature[i]) ++equal;
    if (equal == 4) return SignatureMatch::Full;
    return equal == 0 ? SignatureMatch::None : SignatureMatch::Partial;
}

}  // namespace kelvaro
