#pragma once

#include <memory>

#include "engine/decoders/entry_decoder.h"
#include "engine/decoders/memory_budget.h"

struct ZSTD_DCtx_s;

namespace kelvaro {

// Methods 93 and 20 (the number first given to it): a Zstandard frame through
// libzstd. The frame's window size sets what the library allocates, counted
// against the entry's limit. End comes when the first frame ends.
class ZstdDecoder final : public EntryDecoder {
public:
    explicit ZstdDecoder(const DecoderLimits& limits);
    ZstdDecoder(const ZstdDecoder&) = delete;
    ZstdDecoder& operator=(const ZstdDecoder&) = delete;

    DecodeStep Decode(std::span<const std::uint8_t> input, std::span<std::uint8_t> output) override;

private:
    struct ContextFree {
        void operator()(ZSTD_DCtx_s* context) const noexcept;
    };

    // Declared before the context, which gives its blocks back to it.
    MemoryBudget budget_;
    std::unique_ptr<ZSTD_DCtx_s, ContextFree> context_;
};

}  // namespace kelvaro
