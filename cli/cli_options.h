#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/scan/repair_state.h"

namespace kelvaro::cli {

struct CliOptions {
    RepairMode mode = RepairMode::Quick;
    bool list = false;
    std::optional<std::filesystem::path> destination;
    std::optional<std::filesystem::path> report;  // only with a destination
    // The legacy code page of entry names for this run, in place of the CodePage
    // setting; without either, each archive's is told from its names.
    std::optional<std::string> codePage;
    bool salvage = false;           // also on with Salvage=1 in MORVE.conf
    bool noExpansionLimit = false;  // also with ExpansionLimit=0 in MORVE.conf
    bool links = false;             // also on with Links=1 in MORVE.conf
    std::vector<std::filesystem::path> archives;
};

// Parses the command line. Returns the exit status when the program should end
// at once (0 after --help; 2 with a usage error already printed, escaped, on
// standard error), nothing when the run should go ahead. Without --list and
// --dest the archives are listed. A code page that iconv does not know and
// --report without --dest are usage errors.
std::optional<int> ParseCommandLine(int argc, char** argv, CliOptions& options);

// "quick" or "advance", as the command line and the report name the modes.
const char* ModeName(RepairMode mode) noexcept;

}  // namespace kelvaro::cli
