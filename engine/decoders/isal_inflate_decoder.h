#pragma once

#include <isa-l/igzip_lib.h>

#include <memory>

#include "engine/decoders/entry_decoder.h"

namespace kelvaro {

// Method 8 through ISA-L's inflate, several times faster than zlib's, with
// the CRC-32 of the output computed as it goes. Damaged data is not its
// business: where it reports anything but a clean end, the extraction decodes
// the entry again with zlib, so that a damaged entry gives the bytes it always
// gave.
class IsalInflateDecoder final : public EntryDecoder {
public:
    IsalInflateDecoder();

    // Makes the decoder ready for a new stream, its state kept: a save of
    // many small entries would otherwise set up some 85 KiB for each.
    void Restart();

    DecodeStep Decode(std::span<const std::uint8_t> input, std::span<std::uint8_t> output) override;
    std::optional<std::uint32_t> Crc32() const override { return state_->crc; }

private:
    // About 40 KiB of tables: kept off the stack.
    std::unique_ptr<inflate_state> state_;
};

}  // namespace kelvaro
