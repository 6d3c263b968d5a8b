#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "cli/archive_result.h"
#include "engine/scan/repair_state.h"

namespace kelvaro::cli {

// The recovery report of a run as JSON text: {"archives": [...]}, one object per
// archive of the command line, in order, with its path, the repair mode, the
// folder its entries went to (null when none), "error" when it could not be
// read, "save_error" when its folder could not be made, "diagnosis" (what is
// wrong with its records: kind, message, and offset, count or entry where
// they apply); then per entry its index, name, output
// path (null when nothing was created), method, compressed and uncompressed sizes, stored CRC-32,
// bytes written, computed CRC-32 and outcome, with "detail" and "damage_offset" where the outcome
// has them. Bytes of a path that are not UTF-8 become U+FFFD.
std::string ReportText(std::span<const ArchiveResult> results, RepairMode mode);

// The same text, handed to write piece by piece, an entry at a time: the
// report of an archive of a million entries is never whole in memory.
void WriteReportText(std::span<const ArchiveResult> results, RepairMode mode,
                     const std::function<void(std::string_view)>& write);

}  // namespace kelvaro::cli
