/*
 * Runs a raw deflate stream through zlib, one Decode call at a time, with zlib's allocations drawn
 * from the memory budget. The stream keeps its state between calls, so each call must continue
 * with the input the previous one left unconsumed. The returned step carries the bytes consumed
 * and produced along with the status.
 */
#include "engine/decoders/inflate_decoder.h"

#include <algorithm>
#include <climits>

#include "engine/records/zip_exception.h"

namespace kelvaro {

InflateDecoder::InflateDecoder(const DecoderLimits& limits) : budget_(limits.maxMemory) {
    // The hooks must be set before inflateInit2, which already allocates through them.
    stream_.zalloc = &InflateDecoder::Allocate;
    stream_.zfree = &InflateDecoder::Free;
    stream_.opaque = &budget_;
    const int result = inflateInit2(&stream_, -MAX_WBITS);
    if (result != Z_OK && result != Z_NEED_DICT) CZipException::Throw(result, {});
}

InflateDecoder::~InflateDecoder() { inflateEnd(&stream_); }

DecodeStep InflateDecoder::Decode(std::span<const std::uint8_t> input,
                                  std::span<std::uint8_t> output) {
    stream_.next_in = const_cast<Bytef*>(input.data());
    // zlib counts in uInt, so a longer span is cut to UINT_MAX; the rest simply shows as not
    // consumed.
    stream_.avail_in = static_cast<uInt>(std::min<std::size_t>(input.size(), UINT_MAX));
    stream_.next_out = output.data();
    stream_.avail_out = static_cast<uInt>(std::min<std::size_t>(output.size(), UINT_MAX));
    const uInt inputBefore = stream_.avail_in;
    const uInt outputBefore = stream_.avail_out;
    const int result = inflate(&stream_, Z_SYNC_FLUSH);
    DecodeStep step{DecodeStep::Status::Progress, inputBefore - stream_.avail_in,
                    outputBefore - stream_.avail_out};
    switch (result) {
        case Z_STREAM_END: step.status = DecodeStep::Status::End; break;
        case Z_OK: break;
        // No progress possible: more input is needed, or there is no room.
        case Z_BUF_ERROR: break;
        // zlib may allocate its window only during inflate, so this can come in mid-stream; the
        // budget tells whether its limit was the cause.
        case Z_MEM_ERROR:
            step.status =
                budget_.Exceeded() ? DecodeStep::Status::MemoryLimit : DecodeStep::Status::DamagedData;
            break;
        default: step.status = DecodeStep::Status::DamagedData; break;
    }
    return step;
}

void* InflateDecoder::Allocate(void* opaque, unsigned count, unsigned size) {
    return static_cast<MemoryBudget*>(opaque)->Allocate(count, size);
}

void InflateDecoder::Free(void* opaque, void* block) {
    static_cast<MemoryBudget*>(opaque)->Release(block);
}

}  // namespace kelvaro
