#pragma once

#include <memory>

#include "engine/decoders/deflate64_inflater.h"
#include "engine/decoders/entry_decoder.h"

namespace kelvaro {

// Method 9: Deflate64, through the engine's own inflater.
class Deflate64Decoder final : public EntryDecoder {
public:
    // An entry limit below what the inflater needs makes every call report
    // MemoryLimit.
    explicit Deflate64Decoder(const DecoderLimits& limits);

    DecodeStep Decode(std::span<const std::uint8_t> input, std::span<std::uint8_t> output) override;

private:
    std::unique_ptr<Deflate64Inflater> inflater_;
    Deflate64Inflater::Result last_ = Deflate64Inflater::Result::NeedInput;
};

}  // namespace kelvaro
