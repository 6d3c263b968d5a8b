#pragma once

#include <zlib.h>

#include "engine/decoders/entry_decoder.h"
#include "engine/decoders/memory_budget.h"

namespace kelvaro {

// Method 8: raw deflate data through zlib (no zlib header, 32 KiB window).
class InflateDecoder final : public EntryDecoder {
public:
    // Raises CZipException with zlib's cause when the stream cannot start.
    explicit InflateDecoder(const DecoderLimits& limits);
    InflateDecoder(const InflateDecoder&) = delete;
    InflateDecoder& operator=(const InflateDecoder&) = delete;
    ~InflateDecoder() override;

    DecodeStep Decode(std::span<const std::uint8_t> input, std::span<std::uint8_t> output) override;

private:
    static void* Allocate(void* opaque, unsigned count, unsigned size);
    static void Free(void* opaque, void* block);

    MemoryBudget budget_;  // before the stream: inflateEnd gives blocks back to it
    z_stream stream_{};
};

}  // namespace kelvaro
