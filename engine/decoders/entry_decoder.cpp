/*
 * Picks the decoder for an entry's compression method number, and answers separately whether a
 * number has one. The two switches list the same methods and must change together, or a method
 * could be called known and still get no decoder. The caller owns the decoder returned.
 */
#include "engine/decoders/entry_decoder.h"

#include "engine/decoders/bzip2_decoder.h"
#include "engine/decoders/deflate64_decoder.h"
#include "engine/decoders/inflate_decoder.h"
#include "engine/decoders/lzma_decoder.h"
#include "engine/decoders/stored_decoder.h"
#include "engine/decoders/xz_decoder.h"
#include "engine/decoders/zstd_decoder.h"
#include "engine/records/zip_format.h"

namespace kelvaro {

std::unique_ptr<EntryDecoder> MakeEntryDecoder(std::uint16_t method, std::uint16_t flag,
                                               const DecoderLimits& limits,
                                               std::optional<std::uint64_t> uncompressedSize) {
    switch (method) {
        // The one decoder here that is given no memory limit.
        case zip::kMethodStored:
            return std::make_unique<StoredDecoder>();
        case zip::kMethodDeflated:
            return std::make_unique<InflateDecoder>(limits);
        case zip::kMethodDeflate64:
            return std::make_unique<Deflate64Decoder>(limits);
        case zip::kMethodBzip2:
            return std::make_unique<Bzip2Decoder>(limits);
        case zip::kMethodLzma:
            // Only this decoder needs the flag and the size: without the end marker bit, the size
            // tells where the data ends.
            return std::make_unique<LzmaDecoder>((flag & zip::kFlagLzmaEndMarker) != 0,
                                                 uncompressedSize, limits);
        // Both numbers get the same decoder, which is not told which one the entry used.
        case zip::kMethodZstdEarly:
        case zip::kMethodZstd:
            return std::make_unique<ZstdDecoder>(limits);
        case zip::kMethodXz:
            return std::make_unique<XzDecoder>(limits);
        default:
            // Callers must test for null before decoding.
            return nullptr;
    }
}

// Creates nothing, so a method can be checked without the cost of setting up a decoder.
bool IsKnownMethod(std::uint16_t method) noexcept {
    switch (method) {
        case zip::kMethodStored:
        case zip::kMethodDeflated:
        case zip::kMethodDeflate64:
        case zip::kMethodBzip2:
        case zip::kMethodLzma:
        case zip::kMethodZstdEarly:
        case zip::kMethodZstd:
        case zip::kMethodXz:
            return true;
        default:
            return false;
    }
}

}  // namespace kelvaro
