#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace kelvaro::bench {

// What one command cost, as `/usr/bin/time -v` tells it: wall-clock seconds,
// CPU seconds (user and system, which other work on a loaded machine barely
// changes) and the peak resident memory.
struct CommandCost {
    double seconds = 0;
    double cpuSeconds = 0;
    std::uint64_t peakBytes = 0;
};

// Whether /usr/bin/time is there to measure commands with.
bool CommandCostsAvailable();

// Runs the shell command under /usr/bin/time -v; raises when it fails.
CommandCost MeasureCommand(const std::string& command);

// The command line's save and bsdtar's extraction of one archive, each into
// a fresh folder under scratchParent, removed after: run in turns, so that
// both meet the same load, and the cheapest run of each (by CPU time) kept.
struct SaveComparison {
    CommandCost cli;
    CommandCost bsdtar;
};
SaveComparison CompareCliWithBsdtar(const std::filesystem::path& cli,
                                    const std::filesystem::path& archive,
                                    const std::filesystem::path& scratchParent, int runs);

// tarnwick-cli beside the running benchmark; empty when it was not built.
std::filesystem::path CliBesideBench();

}  // namespace kelvaro::bench
