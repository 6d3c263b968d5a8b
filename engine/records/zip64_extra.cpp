/*
 * Walks an extra field's records to the wanted block, then deals that block's 64-bit values in
 * order to the central header fields holding the marker.
 */
#include "engine/records/zip64_extra.h"

#include "engine/records/zip_format.h"

namespace kelvaro::zip {

std::optional<std::span<const std::uint8_t>> FindExtraBlock(std::span<const std::uint8_t> extra,
                                                            std::uint16_t id) {
    while (extra.size() >= 4) {
        const std::uint16_t blockId = Read16(extra.data());
        const std::uint16_t size = Read16(extra.data() + 2);
        // At least 4 bytes remain here, so the subtraction cannot wrap.
        if (size > extra.size() - 4) return std::nullopt;
        if (blockId == id) return extra.subspan(4, size);
        extra = extra.subspan(4 + size);
    }
    return std::nullopt;
}

std::optional<std::span<const std::uint8_t>> FindZip64Block(std::span<const std::uint8_t> extra) {
    return FindExtraBlock(extra, kZip64ExtraId);
}

void ApplyCentralZip64(std::span<const std::uint8_t> block, CentralSizes& sizes) {
    for (std::uint64_t* field :
         {&sizes.uncompressedSize, &sizes.compressedSize, &sizes.localHeaderOffset}) {
        // An unmarked field takes no bytes: with only the offset marked, the block's first 8 bytes
        // are the offset.
        if (*field != kZip64Marker) continue;
        // Leaves the disk number alone too, as its place follows the missing value.
        if (block.size() < 8) return;
        *field = Read64(block.data());
        block = block.subspan(8);
        if (field == &sizes.localHeaderOffset) sizes.wideOffset = true;
    }
    if (sizes.diskStart == kZip64DiskMarker && block.size() >= 4) {
        sizes.diskStart = Read32(block.data());
    }
}

}  // namespace kelvaro::zip
