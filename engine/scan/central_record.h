#pragma once

#include <cstdint>
#include <limits>
#include <optional>

#include "engine/records/file_header.h"

namespace kelvaro {

// A central file header as the scan read it: the entry it describes
// (localHeaderOffset the offset it names; its name empty when longer than the
// scan reads, or until read), whether that offset came from a Zip64 block, and
// where the name starts.
struct CentralRecord {
    CFileHeader header;
    bool wideOffset = false;
    std::uint64_t namePosition = 0;
    bool nameRead = false;
    // The part of a split set the entry starts on, when that part is missing:
    // its offset is then kOnMissingPart.
    std::optional<std::uint32_t> missingDisk;
};

inline constexpr std::uint64_t kOnMissingPart = std::numeric_limits<std::uint64_t>::max();

}  // namespace kelvaro
