#pragma once

#include "engine/records/file_header.h"

namespace kelvaro {

// A central file header as the scan read it: the entry it describes (its name
// empty when the name is longer than the scan reads; localHeaderOffset the
// offset it names) and whether that offset came from a Zip64 block.
struct CentralRecord {
    CFileHeader header;
    bool wideOffset = false;
};

}  // namespace kelvaro
