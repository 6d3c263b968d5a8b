#pragma once

#include <cstddef>
#include <filesystem>

#include "engine/scan/repair_state.h"

namespace kelvaro::bench {

// Points the activity log at a folder of the benchmark's own, so the workers
// write their log lines as in the program, without touching the user's log.
void UseBenchInstallation(const std::filesystem::path& folder);

struct WorkerRun {
    double seconds = 0;
    double cpuSeconds = 0;  // save: user and system, both threads
    std::size_t rows = 0;   // analysis: rows listed
    int messages = 0;       // analysis: message boxes the worker asked for
};

// The analysis worker over the archive, through a host that keeps the rows as
// the preview's model does and applies bar changes at once.
WorkerRun TimeAnalysis(const std::filesystem::path& archive, RepairMode mode);

// The save worker in Save All mode over the archive alone, into a fresh folder
// under scratchParent that is removed afterwards: as files, or, with
// repairedArchive, as the archive's repaired archive.
WorkerRun TimeSave(const std::filesystem::path& archive, RepairMode mode,
                   const std::filesystem::path& scratchParent, bool repairedArchive = false);

// The same save, stopped at moments spread evenly over saveSeconds (its time
// when left to end): the longest wait, from Stop to the worker's end, with
// both threads left. Pause takes effect at the same check points.
double LongestStopWait(const std::filesystem::path& archive, RepairMode mode,
                       const std::filesystem::path& scratchParent, double saveSeconds);

}  // namespace kelvaro::bench
