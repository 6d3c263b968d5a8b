#pragma once

#include <cstdint>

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
};

}  // namespace kelvaro
