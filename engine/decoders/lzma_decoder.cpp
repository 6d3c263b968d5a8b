#include "engine/decoders/lzma_decoder.h"

#include <algorithm>

#include "engine/records/zip_format.h"

namespace kelvaro {

LzmaDecoder::LzmaDecoder(bool endMarker, std::optional<std::uint64_t> uncompressedSize,
                         const DecoderLimits& limits)
    : stream_(limits.maxMemory),
      // With an end marker, the marker is the surer end: a damaged header
      // may carry a wrong size.
      streamSize_(endMarker || !uncompressedSize ? LZMA_VLI_UNKNOWN : *uncompressedSize) {}

DecodeStep LzmaDecoder::Decode(std::span<const std::uint8_t> input,
                               std::span<std::uint8_t> output) {
    if (failed_) return {*failed_, 0, 0};
    std::size_t headerUsed = 0;
    if (!started_) {
        headerUsed = std::min(kHeaderSize - headerFill_, input.size());
        std::copy_n(input.begin(), headerUsed, header_.data() + headerFill_);
        headerFill_ += headerUsed;
        if (headerFill_ < kHeaderSize) return {DecodeStep::Status::Progress, headerUsed, 0};
        const DecodeStep::Status status = Start();
        if (status != DecodeStep::Status::Progress) {
            failed_ = status;
            return {status, headerUsed, 0};
        }
        started_ = true;
    }
    DecodeStep step = stream_.Decode(input.subspan(headerUsed), output);
    step.consumed += headerUsed;
    return step;
}

DecodeStep::Status LzmaDecoder::Start() {
    // header_[0..1]: the compressor's version, of no use for decoding.
    if (zip::Read16(header_.data() + 2) != kPropertiesSize) return DecodeStep::Status::DamagedData;
    // One byte holds (pb * 5 + lp) * 9 + lc.
    unsigned packed = header_[4];
    if (packed >= 9 * 5 * 5) return DecodeStep::Status::DamagedData;
    options_.lc = packed % 9;
    packed /= 9;
    options_.lp = packed % 5;
    options_.pb = packed / 5;
    // Smaller dictionaries are read as the format's smallest.
    options_.dict_size =
        std::max<std::uint32_t>(zip::Read32(header_.data() + 5), LZMA_DICT_SIZE_MIN);
    // A known size ends the stream there; a marker right after it is
    // accepted too, as some compressors write both.
    options_.ext_flags = LZMA_LZMA1EXT_ALLOW_EOPM;
    options_.ext_size_low = static_cast<std::uint32_t>(streamSize_);
    options_.ext_size_high = static_cast<std::uint32_t>(streamSize_ >> 32);
    const lzma_filter filters[] = {{LZMA_FILTER_LZMA1EXT, &options_}, {LZMA_VLI_UNKNOWN, nullptr}};
    const std::uint64_t needed = lzma_raw_decoder_memusage(filters);
    if (needed == UINT64_MAX) return DecodeStep::Status::DamagedData;
    // The dictionary is announced by the data: refuse it before liblzma
    // tries to allocate it.
    if (needed > stream_.MaxMemory()) return DecodeStep::Status::MemoryLimit;
    const lzma_ret result = lzma_raw_decoder(stream_.Get(), filters);
    return result == LZMA_OK ? DecodeStep::Status::Progress : LzmaStream::StatusOf(result);
}

}  // namespace kelvaro
