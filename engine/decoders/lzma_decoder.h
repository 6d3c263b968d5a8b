#pragma once

#include <array>
#include <optional>

#include "engine/decoders/lzma_stream.h"

namespace kelvaro {

// Method 14: LZMA as ZIP stores it. The data starts with a 2-byte version of
// the compressor, a 2-byte size of the properties (5) and the properties
// (literal and position bits, dictionary size), then the raw LZMA stream.
// General purpose bit 1 says the stream ends with an end marker; without it
// the stream ends at the entry's uncompressed size.
class LzmaDecoder final : public EntryDecoder {
public:
    // uncompressedSize: the entry's, when the archive gives one. Without an
    // end marker and without a size, everything the data holds is decoded.
    LzmaDecoder(bool endMarker, std::optional<std::uint64_t> uncompressedSize,
                const DecoderLimits& limits);

    DecodeStep Decode(std::span<const std::uint8_t> input, std::span<std::uint8_t> output) override;

private:
    static constexpr std::size_t kHeaderSize = 9;
    static constexpr std::uint16_t kPropertiesSize = 5;

    // Starts liblzma once the header is complete; Progress on success.
    DecodeStep::Status Start();

    LzmaStream stream_;
    std::uint64_t streamSize_;  // LZMA_VLI_UNKNOWN: up to the end marker
    std::array<std::uint8_t, kHeaderSize> header_{};
    std::size_t headerFill_ = 0;
    lzma_options_lzma options_{};
    bool started_ = false;
    std::optional<DecodeStep::Status> failed_;
};

}  // namespace kelvaro
