#pragma once

#include <optional>

#include "engine/decoders/lzma_stream.h"

namespace kelvaro {

// Method 95: one xz stream (its own headers, filters and check) through
// liblzma, whose memory limit refuses dictionaries beyond the entry's limit.
class XzDecoder final : public EntryDecoder {
public:
    explicit XzDecoder(const DecoderLimits& limits);

    DecodeStep Decode(std::span<const std::uint8_t> input, std::span<std::uint8_t> output) override;

private:
    LzmaStream stream_;
    std::optional<DecodeStep::Status> failed_;
};

}  // namespace kelvaro
