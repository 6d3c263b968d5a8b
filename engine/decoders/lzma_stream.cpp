/*
 * Runs liblzma over the caller's buffers and turns its return codes into DecodeStep statuses. A
 * decoder must first be started on the stream reached through Get(); Decode then points that
 * stream at the buffers and reports how much moved. What liblzma allocates goes through the two
 * static hooks into budget_.
 */
#include "engine/decoders/lzma_stream.h"

namespace kelvaro {

LzmaStream::LzmaStream(std::uint64_t maxMemory)
    : budget_(maxMemory), allocator_{&LzmaStream::Allocate, &LzmaStream::Free, &budget_} {
    // The stream points to allocator_, which points to budget_, so the object must stay where it
    // was built.
    stream_.allocator = &allocator_;
}

LzmaStream::~LzmaStream() {
    // Must run while budget_ still exists, since liblzma gives its blocks back through it.
    lzma_end(&stream_);
}

DecodeStep LzmaStream::Decode(std::span<const std::uint8_t> input, std::span<std::uint8_t> output) {
    stream_.next_in = input.data();
    stream_.avail_in = input.size();
    stream_.next_out = output.data();
    stream_.avail_out = output.size();
    const lzma_ret result = lzma_code(&stream_, LZMA_RUN);
    // The avail fields hold what is left: 100 bytes given and 30 left means 70 consumed.
    DecodeStep step{DecodeStep::Status::Progress, input.size() - stream_.avail_in,
                    output.size() - stream_.avail_out};
    switch (result) {
        case LZMA_OK:
        // No progress was possible: more input is needed, or there is no room.
        case LZMA_BUF_ERROR:
            break;
        case LZMA_STREAM_END:
            step.status = DecodeStep::Status::End;
            break;
        default:
            step.status = StatusOf(result);
            break;
    }
    return step;
}

DecodeStep::Status LzmaStream::StatusOf(lzma_ret result) noexcept {
    switch (result) {
        case LZMA_MEM_ERROR:
        case LZMA_MEMLIMIT_ERROR:
            return DecodeStep::Status::MemoryLimit;
        default:
            return DecodeStep::Status::DamagedData;
    }
}

void* LzmaStream::Allocate(void* opaque, std::size_t count, std::size_t size) {
    return static_cast<MemoryBudget*>(opaque)->Allocate(count, size);
}

void LzmaStream::Free(void* opaque, void* block) {
    static_cast<MemoryBudget*>(opaque)->Release(block);
}

}  // namespace kelvaro
