#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/records/file_header.h"
#include "engine/storage/byte_range.h"

namespace kelvaro {

// An entry the scan knows of but could not read.
struct UnrecoveredEntry {
    enum class Why {
        NotFound,   // a central record names it, and no local header of it was found
        HeaderCut,  // its local header is cut by the end of the file
    };
    // From the central record that names it; for a cut header no central
    // record names, only its position.
    CFileHeader header;
    Why why = Why::NotFound;

    bool operator==(const UnrecoveredEntry&) const = default;
};

// What one reading of an archive found.
struct ScanFindings {
    // The entry table.
    std::vector<CFileHeader> entries;
    // The entries known of that are not in the table, in the order of their
    // central records, a cut header last.
    std::vector<UnrecoveredEntry> unrecovered;
    // The stretches of the file that could not be read, sorted and merged.
    std::vector<ByteRange> unreadable;
    // The code page of the names that are not UTF-8 (an iconv name).
    std::string nameCodePage;
};

}  // namespace kelvaro
