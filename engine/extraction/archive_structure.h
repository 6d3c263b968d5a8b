#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/extraction/transfer_findings.h"
#include "engine/scan/scan_findings.h"
#include "engine/storage/split_set.h"

namespace kelvaro {

// What the open saw of an archive beside its entries: enough to tell how the
// archive is damaged (CZipArchive::Structure).
struct ArchiveStructure {
    std::uint64_t length = 0;  // of the file
    StructureFindings found;
    std::size_t entries = 0;  // in the table
    // Entries a central header names that no reading recovered.
    std::size_t notFound = 0;
    // Where the file ends inside an entry: in its local header, or in its
    // data (by the sizes the entry has).
    struct Cut {
        std::uint64_t offset = 0;
        std::string entryName;  // with "\" separators; empty when unknown
        bool inHeader = false;
    };
    std::optional<Cut> cut;
    // The parts read as the archive: one for an ordinary archive.
    SplitSet set;
    TransferFindings transfer;
};

}  // namespace kelvaro
