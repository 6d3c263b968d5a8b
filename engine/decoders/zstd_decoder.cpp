#include "engine/decoders/zstd_decoder.h"

// The allocation hooks and the context made with them are the library's
// advanced interface.
#define ZSTD_STATIC_LINKING_ONLY
#include <zstd.h>
#include <zstd_errors.h>

namespace kelvaro {

namespace {

void* Allocate(void* opaque, std::size_t size) {
    return static_cast<MemoryBudget*>(opaque)->Allocate(1, size);
}

void Free(void* opaque, void* block) {
    static_cast<MemoryBudget*>(opaque)->Release(block);
}

constexpr std::size_t kMagicSize = 4;

// A frame, or a skippable frame, which the library passes over.
bool IsFrameMagic(std::span<const std::uint8_t> magic) {
    const std::uint32_t value =
        static_cast<std::uint32_t>(magic[0]) | static_cast<std::uint32_t>(magic[1]) << 8 |
        static_cast<std::uint32_t>(magic[2]) << 16 | static_cast<std::uint32_t>(magic[3]) << 24;
    return value == ZSTD_MAGICNUMBER ||
           (value & ZSTD_MAGIC_SKIPPABLE_MASK) == ZSTD_MAGIC_SKIPPABLE_START;
}

}  // namespace

void ZstdDecoder::ContextFree::operator()(ZSTD_DCtx_s* context) const noexcept {
    ZSTD_freeDCtx(context);
}

ZstdDecoder::ZstdDecoder(const DecoderLimits& limits)
    : budget_(limits.maxMemory), next_(kMagicSize, false, &IsFrameMagic) {
    context_.reset(ZSTD_createDCtx_advanced({&Allocate, &Free, &budget_}));
    if (!context_) return;
    // The library's own window cap (128 MiB) is lifted: the entry's limit
    // decides, through the counted allocations.
    ZSTD_DCtx_setParameter(context_.get(), ZSTD_d_windowLogMax, ZSTD_WINDOWLOG_MAX);
    // A frame whose checksum disagrees would lose its last block, which the
    // library holds back until the checksum is read: the entry's CRC-32
    // judges the bytes instead.
    ZSTD_DCtx_setParameter(context_.get(), ZSTD_d_forceIgnoreChecksum, ZSTD_d_ignoreChecksum);
}

DecodeStep ZstdDecoder::Decode(std::span<const std::uint8_t> input,
                               std::span<std::uint8_t> output) {
    if (!context_) return {DecodeStep::Status::MemoryLimit, 0, 0};
    ZSTD_inBuffer in{input.data(), input.size(), 0};
    ZSTD_outBuffer out{output.data(), output.size(), 0};
    DecodeStep step;
    // One call may stop short of what the buffers allow; go on while it moves.
    while (true) {
        if (betweenFrames_) {
            in.pos += next_.Take(input.subspan(in.pos));
            if (next_.Result() == NextMember::Verdict::Undecided) break;
            if (next_.Result() == NextMember::Verdict::None) {
                step.status = DecodeStep::Status::End;
                break;
            }
            // The frame's first bytes, taken to tell it, go to the library
            // first; it keeps them with the rest of the frame's header.
            const std::span<const std::uint8_t> magic = next_.Magic();
            ZSTD_inBuffer start{magic.data(), magic.size(), 0};
            ZSTD_decompressStream(context_.get(), &out, &start);
            frameCheck_.Consumed(magic.first(start.pos));
            next_.Reset();
            betweenFrames_ = false;
        }
        const std::size_t inBefore = in.pos, outBefore = out.pos;
        const std::size_t result = ZSTD_decompressStream(context_.get(), &out, &in);
        frameCheck_.Consumed(input.subspan(inBefore, in.pos - inBefore));
        frameCheck_.Produced(output.subspan(outBefore, out.pos - outBefore));
        if (ZSTD_isError(result)) {
            const ZSTD_ErrorCode code = ZSTD_getErrorCode(result);
            step.status = code == ZSTD_error_memory_allocation ||
                                  code == ZSTD_error_frameParameter_windowTooLarge
                              ? DecodeStep::Status::MemoryLimit
                              : DecodeStep::Status::DamagedData;
            break;
        }
        if (result == 0) {
            // A frame ended and all of it was handed out.
            frameCheck_.FrameEnded();
            betweenFrames_ = true;
            continue;
        }
        if (out.pos == out.size || (in.pos == inBefore && out.pos == outBefore)) break;
    }
    step.consumed = in.pos;
    step.produced = out.pos;
    return step;
}

std::optional<std::string> ZstdDecoder::InnerCheckNote() const {
    const unsigned frames = frameCheck_.Disagreements();
    if (frames == 0) return std::nullopt;
    return frames == 1
               ? std::string("a Zstandard frame's checksum disagrees with its bytes")
               : std::to_string(frames) + " Zstandard frames' checksums disagree with their bytes";
}

}  // namespace kelvaro
