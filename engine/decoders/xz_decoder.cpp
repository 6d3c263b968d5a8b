#include "engine/decoders/xz_decoder.h"

#include <algorithm>

namespace kelvaro {

XzDecoder::XzDecoder(const DecoderLimits& limits) : stream_(limits.maxMemory) {
    // liblzma takes 0 as "no limit"; the smallest real limit is 1.
    const lzma_ret result =
        lzma_stream_decoder(stream_.Get(), std::max<std::uint64_t>(limits.maxMemory, 1), 0);
    if (result != LZMA_OK) failed_ = LzmaStream::StatusOf(result);
}

DecodeStep XzDecoder::Decode(std::span<const std::uint8_t> input, std::span<std::uint8_t> output) {
    if (failed_) return {*failed_, 0, 0};
    return stream_.Decode(input, output);
}

}  // namespace kelvaro
