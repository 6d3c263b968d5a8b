#pragma once

// The activity log pieces that the main window writes, one AppendLog call per
// piece, line breaks as pieces of their own.

#include <ctime>
#include <filesystem>
#include <vector>

#include "engine/scan/repair_state.h"

namespace kelvaro {

// The header of a session: banners, version, date "d\m\yyyy" and time "h:m:s"
// of `localTime`, without leading zeros, and the Step 1 banner.
void LogStartHeader(const std::tm& localTime);

// The run settings of a Repair: the numbered sources, the repair mode and the
// skip-preview state.
void LogRunSettings(const std::vector<std::filesystem::path>& sources, RepairMode mode,
                    bool skipPreview);

// The Step 2 banner and the number of archives of the run.
void LogAnalysisHeader(int totalFileCount);

// The block written whenever a repair mode is chosen.
void LogRepairModeChoice(RepairMode mode);

}  // namespace kelvaro
