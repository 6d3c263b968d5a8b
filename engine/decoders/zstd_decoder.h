#pragma once

#include <memory>

#include "engine/decoders/entry_decoder.h"
#include "engine/decoders/memory_budget.h"
#include "engine/decoders/next_member.h"
#include "engine/decoders/zstd_frame_check.h"

struct ZSTD_DCtx_s;

namespace kelvaro {

// Methods 93 and 20 (the number first given to it): Zstandard frames through
// libzstd, one after another, skippable frames passed over. A frame's window
// size sets what the library allocates, counted against the entry's limit.
// The frames' own checksums do not stop the decoding (the entry's CRC-32
// judges the bytes), but one that disagrees is noted. The data
// ends where it does, between two frames, or with End where bytes that
// begin no frame follow one.
class ZstdDecoder final : public EntryDecoder {
public:
    explicit ZstdDecoder(const DecoderLimits& limits);
    ZstdDecoder(const ZstdDecoder&) = delete;
    ZstdDecoder& operator=(const ZstdDecoder&) = delete;

    DecodeStep Decode(std::span<const std::uint8_t> input, std::span<std::uint8_t> output) override;
    bool EndsWhereDataEnds() const override { return betweenFrames_; }
    std::optional<std::string> InnerCheckNote() const override;

private:
    struct ContextFree {
        void operator()(ZSTD_DCtx_s* context) const noexcept;
    };

    // Declared before the context, which gives its blocks back to it.
    MemoryBudget budget_;
    std::unique_ptr<ZSTD_DCtx_s, ContextFree> context_;
    NextMember next_;
    ZstdFrameCheck frameCheck_;
    bool betweenFrames_ = false;
};

}  // namespace kelvaro
