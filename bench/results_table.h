#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "bench/bench_inputs.h"
#include "bench/command_costs.h"
#include "bench/engine_runs.h"
#include "bench/worker_runs.h"

namespace kelvaro::bench {

struct ModeResult {
    RepairMode mode = RepairMode::Quick;
    OpenRun open;
    ExtractRun extract;
    WorkerRun analysis;  // the analysis worker, through a headless host
    WorkerRun save;      // the save worker in Save All mode
    double stopWait = 0;  // the longest wait for the save worker to end after Stop
    std::optional<WorkerRun> repairedArchive;  // the same, writing the repaired archive
    std::string error;  // what the open raised, if it did
};

struct CaseResult {
    BenchInput input;
    double cat = 0;
    double memchr = 0;
    std::uint64_t memchrHits = 0;
    double engineSearch = 0;
    std::uint64_t engineSearchHits = 0;
    std::vector<ModeResult> modes;
    std::optional<double> unzip;
    std::optional<double> bsdtar;
    // 7-Zip extracting the same file: with its own choice of threads, and
    // with one, decoder against decoder.
    std::optional<double> sevenZip;
    std::optional<double> sevenZipOneThread;
    // tarnwick-cli's save against bsdtar -xf, under /usr/bin/time -v.
    std::optional<SaveComparison> commandLine;
};

// How many whole-file scans an open's work amounts to: every local scan
// covers the file; a central scan covers only what follows the local chain.
double FullPassEquivalents(RepairMode mode, const BenchInput& input);

void PrintResults(std::ostream& out, const std::vector<CaseResult>& cases);

}  // namespace kelvaro::bench
