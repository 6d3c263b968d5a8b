#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace kelvaro::zip {

// The data of the extra field's first block with the id, or nothing when the
// field has none or its records run past its end before it.
std::optional<std::span<const std::uint8_t>> FindExtraBlock(std::span<const std::uint8_t> extra,
                                                            std::uint16_t id);
// The data of the Zip64 extended information block in an extra field.
std::optional<std::span<const std::uint8_t>> FindZip64Block(std::span<const std::uint8_t> extra);

// The 64-bit values of a central header's Zip64 block, and its 32-bit disk
// number. Only the fields whose short form holds the marker are present, in
// this order; a field the block is too short for keeps its short value.
struct CentralSizes {
    std::uint64_t uncompressedSize;
    std::uint64_t compressedSize;
    std::uint64_t localHeaderOffset;
    // The offset came from the Zip64 block. A 32-bit offset of an archive
    // written past 4 GiB without Zip64 records holds only the position's low
    // 32 bits.
    bool wideOffset = false;
    // The disk (part of a split set) the entry starts on, its offset counted
    // from that part's start; 0xFFFF in 16 bits sends it to the block.
    std::uint32_t diskStart = 0;
};
void ApplyCentralZip64(std::span<const std::uint8_t> block, CentralSizes& sizes);

}  // namespace kelvaro::zip
