/*
 * Decodes a bzip2 stream piece by piece: each call lends libbz2 the caller's spans, runs it once
 * and reports how far its two counters moved. The library state is opened in the constructor and
 * closed in the destructor, so decoding resumes where the last call stopped. What the library
 * allocates passes through two static callbacks to the budget.
 */
#include "engine/decoders/bzip2_decoder.h"

#include <algorithm>
#include <climits>

namespace kelvaro {

Bzip2Decoder::Bzip2Decoder(const DecoderLimits& limits) : budget_(limits.maxMemory) {
    stream_.bzalloc = &Bzip2Decoder::Allocate;
    stream_.bzfree = &Bzip2Decoder::Free;
    // The library hands this address back with each allocation and release, so the object must
    // stay in place and budget_ must outlive the stream.
    stream_.opaque = &budget_;
    // Not the small-memory mode: it halves the memory and the speed.
    started_ = BZ2_bzDecompressInit(&stream_, 0, 0) == BZ_OK;
}

Bzip2Decoder::~Bzip2Decoder() {
    if (started_) BZ2_bzDecompressEnd(&stream_);
}

DecodeStep Bzip2Decoder::Decode(std::span<const std::uint8_t> input,
                                std::span<std::uint8_t> output) {
    // Its state is all the library allocates before the first header.
    if (!started_) return {DecodeStep::Status::MemoryLimit, 0, 0};
    // libbz2 takes non-const pointers but does not write through next_in.
    stream_.next_in = const_cast<char*>(reinterpret_cast<const char*>(input.data()));
    // The library's counters are unsigned int, so a longer span is cut to UINT_MAX here; the rest
    // simply counts as not consumed.
    stream_.avail_in = static_cast<unsigned>(std::min<std::size_t>(input.size(), UINT_MAX));
    stream_.next_out = reinterpret_cast<char*>(output.data());
    stream_.avail_out = static_cast<unsigned>(std::min<std::size_t>(output.size(), UINT_MAX));
    const unsigned inputBefore = stream_.avail_in;
    const unsigned outputBefore = stream_.avail_out;
    const int result = BZ2_bzDecompress(&stream_);
    DecodeStep step{DecodeStep::Status::Progress, inputBefore - stream_.avail_in,
                    outputBefore - stream_.avail_out};
    switch (result) {
        case BZ_OK:
            break;
        case BZ_STREAM_END:
            step.status = DecodeStep::Status::End;
            break;
        case BZ_MEM_ERROR:
            step.status = DecodeStep::Status::MemoryLimit;
            break;
        // The counts in step stay valid, so bytes written before the error still reach the caller.
        default:
            step.status = DecodeStep::Status::DamagedData;
            break;
    }
    return step;
}

void* Bzip2Decoder::Allocate(void* opaque, int count, int size) {
    // Converted unchecked, -1 would become 2^64 - 1; null makes libbz2 report BZ_MEM_ERROR
    // instead.
    if (count < 0 || size < 0) return nullptr;
    return static_cast<MemoryBudget*>(opaque)->Allocate(static_cast<std::uint64_t>(count),
                                                        static_cast<std::uint64_t>(size));
}

void Bzip2Decoder::Free(void* opaque, void* block) {
    static_cast<MemoryBudget*>(opaque)->Release(block);
}

}  // namespace kelvaro
