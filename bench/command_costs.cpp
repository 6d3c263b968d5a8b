/*
 * Runs shell commands under /usr/bin/time and turns its report into numbers. Measurements go
 * through MeasureCommand; MeasureInScratch adds a fresh target folder to the command, and
 * CompareCliWithBsdtar alternates two programs that way, keeping one run of each. The report goes
 * to its own file, so the measured command's output cannot mix with it.
 */
#include "bench/command_costs.h"

#include <unistd.h>

#include <fstream>
#include <stdexcept>
#include <string_view>

#include "bench/baselines.h"
#include "bench/scratch_folder.h"
#include "bench/stopwatch.h"

namespace kelvaro::bench {
namespace {

namespace fs = std::filesystem;

constexpr const char* kTimeProgram = "/usr/bin/time";

// The value after "label: " on a line of /usr/bin/time -v's report.
bool ValueAfter(const std::string& line, std::string_view label, double& value) {
    // When the label is missing, value stays as it was, so the zeros set in MeasureCommand
    // survive. A line ending in "User time (seconds): 1.25" yields 1.25.
    const std::size_t at = line.find(label);
    if (at == std::string::npos) return false;
    value = std::stod(line.substr(at + label.size()));
    return true;
}

CommandCost Cheaper(const CommandCost& a, const CommandCost& b) {
    // The whole run is kept, so its wall time and peak memory belong to the same execution as its
    // CPU time. A tie keeps a.
    return a.cpuSeconds <= b.cpuSeconds ? a : b;
}

CommandCost MeasureInScratch(const fs::path& scratchParent, const std::string& before,
                             const std::string& after) {
    const ScratchFolder scratch(scratchParent);
    return MeasureCommand(before + ShellQuoted(scratch.Path()) + after);
}

}  // namespace

bool CommandCostsAvailable() {
    return ::access(kTimeProgram, X_OK) == 0;
}

CommandCost MeasureCommand(const std::string& command) {
    // The process id separates benchmarks running at once, but calls within one process share this
    // name and must not overlap.
    const fs::path report =
        fs::temp_directory_path() / ("kelvaro-bench-time-" + std::to_string(::getpid()) + ".txt");
    const Stopwatch watch;
    RunCommand(std::string(kTimeProgram) + " -v -o " + ShellQuoted(report) + " " + command);
    CommandCost cost;
    cost.seconds = watch.Seconds();
    std::ifstream in(report);
    double user = 0, system = 0, peakKiB = 0;
    for (std::string line; std::getline(in, line);) {
        ValueAfter(line, "User time (seconds): ", user);
        ValueAfter(line, "System time (seconds): ", system);
        ValueAfter(line, "Maximum resident set size (kbytes): ", peakKiB);
    }
    in.close();
    fs::remove(report);
    cost.cpuSeconds = user + system;
    cost.peakBytes = static_cast<std::uint64_t>(peakKiB) * 1024;
    return cost;
}

SaveComparison CompareCliWithBsdtar(const fs::path& cli, const fs::path& archive,
                                    const fs::path& scratchParent, int runs) {
    SaveComparison best;
    for (int run = 0; run < runs; ++run) {
        const CommandCost ours = MeasureInScratch(scratchParent, ShellQuoted(cli) + " -q -d ",
                                                  " " + ShellQuoted(archive));
        const CommandCost theirs =
            MeasureInScratch(scratchParent, "bsdtar -xf " + ShellQuoted(archive) + " -C ", "");
        // The first run is taken outright, because a default CommandCost has zero CPU seconds and
        // would win every comparison.
        best.cli = run == 0 ? ours : Cheaper(best.cli, ours);
        best.bsdtar = run == 0 ? theirs : Cheaper(best.bsdtar, theirs);
    }
    return best;
}

fs::path CliBesideBench() {
    std::error_code error;
    const fs::path cli = fs::read_symlink("/proc/self/exe", error).parent_path() / "tarnwick-cli";
    // After a failed read, cli is just the relative name, which could match something in the
    // working directory, so the error is tested first.
    return !error && fs::exists(cli) ? cli : fs::path();
}

}  // namespace kelvaro::bench
