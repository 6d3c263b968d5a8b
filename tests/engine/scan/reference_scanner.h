#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/records/file_header.h"
#include "engine/scan/repair_state.h"
#include "engine/scan/scan_findings.h"

namespace kelvaro::test {

// What one reading of an archive produced: the table, every progress report
// in order, the entries it knew of but could not read, the cause of the error
// that ended it (if any) and whether a data descriptor was seen before a header.
struct ScanOutcome {
    std::vector<CFileHeader> entries;
    std::vector<UnrecoveredEntry> unrecovered;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> reports;
    std::optional<int> errorCause;
    bool descriptorSeen = false;

    bool operator==(const ScanOutcome&) const = default;
};

// The recovery scan done the slow, literal way: a positioned 4-byte read for
// every position, each record read through the storage. The real scanner
// must give exactly the same outcome.
ScanOutcome ReferenceScan(const std::filesystem::path& archive, RepairMode mode);

// The real scanner on the same archive, reading through windows of the given
// sizes so that block edges fall everywhere.
ScanOutcome RealScan(const std::filesystem::path& archive, RepairMode mode, std::size_t jumpBlock,
                     std::size_t largestBlock);

}  // namespace kelvaro::test
