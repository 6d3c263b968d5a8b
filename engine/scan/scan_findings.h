#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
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
        OnMissingPart,  // a central record names it on a part of the set that is missing
    };
    // From the central record that names it; for a cut header no central
    // record names, only its position.
    CFileHeader header;
    Why why = Why::NotFound;
    // For OnMissingPart: the part, counted from 0 (name.z01).
    std::uint32_t disk = 0;

    bool operator==(const UnrecoveredEntry&) const = default;
};

// The end of central directory record (or the Zip64 one in its place).
struct EndRecord {
    std::uint64_t position = 0;
    std::uint64_t entries = 0;      // the central directory's entries, as it counts them
    std::uint64_t centralSize = 0;  // the central directory's bytes, as it gives them
};

// What one reading saw of the archive's own records beside its entries: what
// a diagnosis of the damage needs, and nothing the entries depend on.
struct StructureFindings {
    // Where the scan found the first local header signature.
    std::optional<std::uint64_t> firstLocalHeader;
    // The central headers read, and where the first of them is.
    std::size_t centralHeaders = 0;
    std::optional<std::uint64_t> firstCentralHeader;
    // Entries of the table that no central header names.
    std::size_t entriesWithoutCentralHeader = 0;
    std::optional<EndRecord> endRecord;
    // The archive starts with the marker of a split archive's first part
    // (PK 7 8), which comes before its first local header.
    bool spanningMarker = false;
    // Central records whose entry was found elsewhere than at the offset they
    // name: the offset named, and where its local header stands.
    struct Misplaced {
        std::uint64_t named = 0;
        std::uint64_t found = 0;
    };
    std::vector<Misplaced> misplacedHeaders;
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
    StructureFindings structure;
    // The code page of the names that are not UTF-8 (an iconv name).
    std::string nameCodePage;
};

}  // namespace kelvaro
