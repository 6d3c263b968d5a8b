#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "engine/scan/repair_state.h"

namespace kelvaro::bench {

struct OpenRun {
    double seconds = 0;
    std::size_t entries = 0;
    int progressChanges = 0;  // how often the shown percentage changed
};

// One OpenArchive in the given mode, with a progress listener that does what
// the progress dialog's does. Raises what the open raises.
OpenRun TimeOpen(const std::filesystem::path& archive, RepairMode mode);

struct ExtractRun {
    double seconds = 0;
    std::size_t done = 0;    // ExtractEntry returned true: written, or passed over by its rules
    std::size_t failed = 0;  // raised, or not started
};

// Opens (not timed), then times ExtractEntry over every entry into a fresh
// folder under scratchParent, as the save does; the folder is removed after.
ExtractRun TimeExtract(const std::filesystem::path& archive, RepairMode mode,
                       const std::filesystem::path& scratchParent);

// The engine's own signature search (ScanReader::Find) for local headers over
// the whole file, with no listener and no header reads: the floor under every
// scan pass.
double TimeEngineSearch(const std::filesystem::path& archive, std::uint64_t& hits);

}  // namespace kelvaro::bench
