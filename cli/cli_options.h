#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "engine/repair_state.h"

namespace kelvaro::cli {

struct CliOptions {
    RepairMode mode = RepairMode::Quick;
    bool list = false;
    std::optional<std::filesystem::path> destination;
    std::vector<std::filesystem::path> archives;
};

// Parses the command line. Returns the exit status when the program should end
// at once (after --help, or with a usage error already printed), nothing when
// the run should go ahead. Without --list and --dest the archives are listed.
std::optional<int> ParseCommandLine(int argc, char** argv, CliOptions& options);

}  // namespace kelvaro::cli
