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

}  // namespace

void ZstdDecoder::ContextFree::operator()(ZSTD_DCtx_s* context) const noexcept {
    ZSTD_freeDCtx(context);
}

ZstdDecoder::ZstdDecoder(const DecoderLimits& limits) : budget_(limits.maxMemory) {
    context_.reset(ZSTD_createDCtx_advanced({&Allocate, &Free, &budget_}));
    // The library's own window cap (128 MiB) is lifted: the entry's limit
    // decides, through the counted allocations.
    if (context_) ZSTD_DCtx_setParameter(context_.get(), ZSTD_d_windowLogMax, ZSTD_WINDOWLOG_MAX);
}

DecodeStep ZstdDecoder::Decode(std::span<const std::uint8_t> input,
                               std::span<std::uint8_t> output) {
    if (!context_) return {DecodeStep::Status::MemoryLimit, 0, 0};
    ZSTD_inBuffer in{input.data(), input.size(), 0};
    ZSTD_outBuffer out{output.data(), output.size(), 0};
    DecodeStep step;
    // One call may stop short of what the buffers allow; go on while it moves.
    while (true) {
        const std::size_t inBefore = in.pos, outBefore = out.pos;
        const std::size_t result = ZSTD_decompressStream(context_.get(), &out, &in);
        if (ZSTD_isError(result)) {
            const ZSTD_ErrorCode code = ZSTD_getErrorCode(result);
            step.status = code == ZSTD_error_memory_allocation ||
                                  code == ZSTD_error_frameParameter_windowTooLarge
                              ? DecodeStep::Status::MemoryLimit
                              : DecodeStep::Status::DamagedData;
            break;
        }
        if (result == 0) {
            step.status = DecodeStep::Status::End;
            break;
        }
        if (out.pos == out.size || (in.pos == inBefore && out.pos == outBefore)) break;
    }
    step.consumed = in.pos;
    step.produced = out.pos;
    return step;
}

}  // namespace kelvaro
