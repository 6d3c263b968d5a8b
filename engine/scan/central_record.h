#pragma once

#include <cstdint>
#include <limits>
#include <optional>

#include "engine/records/file_header.h"

namespace kelvaro {

// A central file header as the scan read it, kept to its fixed fields: the
// scan holds one for every entry of the archive beside the table, so its name
// is read again from namePosition on the rare occasions it is needed after the
// scan (a record naming no position of an entry). localHeaderOffset is the
// offset the record names; wideOffset tells whether it came from a Zip64
// block.
struct CentralRecord {
    std::uint64_t localHeaderOffset = 0;
    std::uint64_t compressedSize = 0;
    std::uint64_t uncompressedSize = 0;
    std::uint64_t namePosition = 0;
    std::uint32_t crc32 = 0;
    std::uint32_t externalAttributes = 0;
    std::uint16_t versionMadeBy = 0;
    std::uint16_t versionNeeded = 0;
    std::uint16_t flag = 0;
    std::uint16_t method = 0;
    std::uint16_t modTime = 0;
    std::uint16_t modDate = 0;
    std::uint16_t fileNameLength = 0;
    std::uint16_t extraFieldLength = 0;
    bool wideOffset = false;
    // The part of a split set the entry starts on, when that part is missing:
    // its offset is then kOnMissingPart.
    std::optional<std::uint32_t> missingDisk;

    // The entry the record describes, its name left to the caller.
    CFileHeader Header() const;
};

inline constexpr std::uint64_t kOnMissingPart = std::numeric_limits<std::uint64_t>::max();

}  // namespace kelvaro
