/*
 * Gathers the bytes after a member across calls and judges them once, when magicLength_ of them
 * are in.
 */
#include "engine/decoders/next_member.h"

namespace kelvaro {

std::size_t NextMember::Take(std::span<const std::uint8_t> input) noexcept {
    std::size_t taken = 0;
    while (verdict_ == Verdict::Undecided && taken < input.size()) {
        const std::uint8_t byte = input[taken++];
        // Zeros are padding only before the first kept byte; a magic may contain zeros.
        if (filled_ == 0 && zeroPadding_ && byte == 0) continue;
        bytes_[filled_++] = byte;
        if (filled_ == magicLength_) verdict_ = isMagic_(Magic()) ? Verdict::Begins : Verdict::None;
    }
    return taken;
}

void NextMember::Reset() noexcept {
    filled_ = 0;
    verdict_ = Verdict::Undecided;
}

}  // namespace kelvaro
