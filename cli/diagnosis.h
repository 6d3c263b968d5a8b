#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/extraction/archive_structure.h"

namespace kelvaro::cli {

// One thing wrong with an archive's structure, as the summary and the report
// tell it.
struct Finding {
    // "repeated_stretch", "zero_tail", "line_ends_converted",
    // "bytes_before_first_header", "central_directory_missing",
    // "central_directory_damaged", "central_directory_disagrees",
    // "found_only_by_scan", "end_record_missing", "file_cut", "part_missing",
    // "part_short" (count: the bytes missing at its end).
    std::string kind;
    std::string message;                  // "central directory missing"
    std::optional<std::uint64_t> offset;  // bytes before the first header; where the file is cut
    std::optional<std::uint64_t> count;   // entries the finding concerns
    std::optional<std::string> entry;     // the entry the file is cut in, "/" separators
    std::optional<std::string> part;      // the part of a split set missing or cut short
};

// What is wrong with the archive, in the order above; nothing for an archive
// whose records agree with one another, or one in which nothing was found.
// Damage from a transfer comes first (the rest is told of the archive read
// without it), then a split set's missing and short parts, in the set's order.
std::vector<Finding> Diagnose(const ArchiveStructure& structure);

}  // namespace kelvaro::cli
