#pragma once

#include <bzlib.h>

#include "engine/decoders/entry_decoder.h"
#include "engine/decoders/memory_budget.h"

namespace kelvaro {

// Method 12: a bzip2 stream through libbz2. Its block size (up to 900 KB)
// sets what the library allocates, about 4 bytes per block byte, counted
// against the entry's limit.
class Bzip2Decoder final : public EntryDecoder {
public:
    explicit Bzip2Decoder(const DecoderLimits& limits);
    Bzip2Decoder(const Bzip2Decoder&) = delete;
    Bzip2Decoder& operator=(const Bzip2Decoder&) = delete;
    ~Bzip2Decoder() override;

    DecodeStep Decode(std::span<const std::uint8_t> input, std::span<std::uint8_t> output) override;

private:
    static void* Allocate(void* opaque, int count, int size);
    static void Free(void* opaque, void* block);

    MemoryBudget budget_;
    bz_stream stream_{};
    bool started_ = false;
};

}  // namespace kelvaro
