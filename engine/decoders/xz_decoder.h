#pragma once

#include <optional>

#include "engine/decoders/lzma_stream.h"
#include "engine/decoders/next_member.h"

namespace kelvaro {

// Method 95: xz streams (each with its own headers, filters and check) through
// liblzma, one after another with the zero padding the format allows between
// them; liblzma's memory limit refuses dictionaries beyond the entry's limit.
// The data ends where it does, between two streams, or with End where bytes
// that begin no stream follow one.
class XzDecoder final : public EntryDecoder {
public:
    explicit XzDecoder(const DecoderLimits& limits);

    DecodeStep Decode(std::span<const std::uint8_t> input, std::span<std::uint8_t> output) override;
    bool EndsWhereDataEnds() const override { return betweenStreams_; }

private:
    // (Re)starts liblzma for the next stream; false, with failed_ set, when it cannot.
    bool Start();

    LzmaStream stream_;
    std::optional<DecodeStep::Status> failed_;
    NextMember next_;
    bool betweenStreams_ = false;
};

}  // namespace kelvaro
