/*
 * Maps a ZIP method number to a new decoder that the caller owns; only the deflate decoder takes
 * the limits.
 */
#include "engine/entry_decoder.h"

#include "engine/inflate_decoder.h"
#include "engine/stored_decoder.h"
#include "engine/zip_format.h"

namespace kelvaro {

std::unique_ptr<EntryDecoder> MakeEntryDecoder(std::uint16_t method, std::uint16_t /*flag*/,
                                               const DecoderLimits& limits) {
    switch (method) {
        case zip::kMethodStored: return std::make_unique<StoredDecoder>();
        case zip::kMethodDeflated: return std::make_unique<InflateDecoder>(limits);
        default: return nullptr;
    }
}

// Lists the same methods as the switch above: for any other, MakeEntryDecoder returns nullptr.
bool IsKnownMethod(std::uint16_t method) noexcept {
    return method == zip::kMethodStored || method == zip::kMethodDeflated;
}

}  // namespace kelvaro
