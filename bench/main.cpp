// Times Quick and Advance Repair opening and extracting generated inputs
// against cat, a plain memchr search and unzip (for the methods beyond
// deflate: 7-Zip), and the analysis and save workers against the bare
// engine, and prints a table.
//
//   kelvaro_bench [--data FOLDER] [--runs N] [--only LETTERS]
//
// LETTERS names the cases to run, separated by commas (a, b, c, d, d');
// every case when left out. FOLDER keeps the generated inputs between runs
// (default $TMPDIR/kelvaro-bench) and receives the scratch folders of the
// extractions, which are removed after each run.
#include <algorithm>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <thread>

#include "bench/baselines.h"
#include "bench/bench_inputs.h"
#include "bench/command_costs.h"
#include "bench/engine_runs.h"
#include "bench/results_table.h"
#include "bench/stopwatch.h"
#include "bench/worker_runs.h"

namespace kelvaro::bench {
namespace {

struct Options {
    std::filesystem::path dataFolder;
    int runs = 3;
    std::string only;  // the letters of the cases to run; all when empty
};

Options ParseOptions(int argc, char** argv) {
    Options options;
    const char* tmp = std::getenv("TMPDIR");
    options.dataFolder =
        std::filesystem::path(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") / "kelvaro-bench";
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--data" && i + 1 < argc) {
            options.dataFolder = argv[++i];
        } else if (arg == "--runs" && i + 1 < argc) {
            options.runs = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--only" && i + 1 < argc) {
            options.only = argv[++i];
        } else {
            throw std::runtime_error(
                "usage: kelvaro_bench [--data FOLDER] [--runs N] [--only LETTERS]");
        }
    }
    return options;
}

std::string LoadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

// 7-Zip decodes with as many threads as it sees fit, as a user runs it.
constexpr int kSevenZipOwnThreads = 0;

bool UnzipAvailable() {
    return std::system("command -v unzip >/dev/null 2>&1") == 0;
}

bool BsdtarAvailable() {
    return std::system("command -v bsdtar >/dev/null 2>&1") == 0;
}

ModeResult MeasureMode(const BenchInput& input, RepairMode mode, const Options& options,
                       const std::filesystem::path& scratchParent) {
    ModeResult result;
    result.mode = mode;
    try {
        // The analysis worker is held against the bare open, so the two run in
        // turns: the open of a large table costs about twice as much in pages
        // the C library has handed back as in pages it kept, and each should
        // find the memory as the other leaves it.
        result.open = TimeOpen(input.path, mode);
        result.analysis = TimeAnalysis(input.path, mode);
        for (int run = 1; run < options.runs; ++run) {
            const OpenRun open = TimeOpen(input.path, mode);
            if (open.seconds < result.open.seconds) result.open = open;
            const WorkerRun analysis = TimeAnalysis(input.path, mode);
            if (analysis.seconds < result.analysis.seconds) result.analysis = analysis;
        }
        result.extract =
            FastestOf(options.runs, [&] { return TimeExtract(input.path, mode, scratchParent); });
        result.save =
            FastestOf(options.runs, [&] { return TimeSave(input.path, mode, scratchParent); });
        result.stopWait = LongestStopWait(input.path, mode, scratchParent, result.save.seconds);
        if (input.repairedArchiveGoal > 0) {
            result.repairedArchive = FastestOf(
                options.runs, [&] { return TimeSave(input.path, mode, scratchParent, true); });
        }
    } catch (const std::exception& error) {
        result.error = error.what();
    }
    return result;
}

CaseResult MeasureCase(const BenchInput& input, const Options& options, bool withUnzip,
                       const std::string& sevenZip) {
    std::cerr << "measuring " << input.label << " ..." << std::endl;
    const std::filesystem::path scratchParent = options.dataFolder / "scratch";
    CaseResult result;
    result.input = input;
    TimeCat(input.path);  // warm-up: the file is in the page cache from here on
    result.cat = BestOf(options.runs, [&] { return TimeCat(input.path); });
    result.memchr =
        BestOf(options.runs, [&] { return TimeMemchrSearch(input.path, result.memchrHits); });
    result.engineSearch =
        BestOf(options.runs, [&] { return TimeEngineSearch(input.path, result.engineSearchHits); });
    for (const RepairMode mode : {RepairMode::Quick, RepairMode::Advance}) {
        result.modes.push_back(MeasureMode(input, mode, options, scratchParent));
    }
    if (withUnzip && input.intact) {
        result.unzip = BestOf(options.runs, [&] { return TimeUnzip(input.path, scratchParent); });
    }
    if (BsdtarAvailable() && input.bsdtarGoal > 0) {
        result.bsdtar = BestOf(options.runs, [&] { return TimeBsdtar(input.path, scratchParent); });
    }
    const std::filesystem::path cli = CliBesideBench();
    if (BsdtarAvailable() && input.bsdtarGoal > 0 && CommandCostsAvailable() && !cli.empty()) {
        result.commandLine = CompareCliWithBsdtar(cli, input.path, scratchParent, options.runs);
    }
    if (!sevenZip.empty() && input.sevenZipBaseline) {
        result.sevenZip = BestOf(options.runs, [&] {
            return TimeSevenZip(sevenZip, input.path, scratchParent, kSevenZipOwnThreads);
        });
        result.sevenZipOneThread = BestOf(
            options.runs, [&] { return TimeSevenZip(sevenZip, input.path, scratchParent, 1); });
    }
    std::error_code ignored;
    std::filesystem::remove(scratchParent, ignored);  // only if the runs left it empty
    return result;
}

int Run(int argc, char** argv) {
    const Options options = ParseOptions(argc, argv);
    const Stopwatch total;
    const std::string sevenZip = SevenZipProgram();
    const auto inputs = PrepareInputs(options.dataFolder, sevenZip, options.only);
    UseBenchInstallation(options.dataFolder / "installation");
    const bool withUnzip = UnzipAvailable();
    const std::string loadBefore = LoadAverage();

    std::vector<CaseResult> cases;
    for (const BenchInput& input : inputs) {
        cases.push_back(MeasureCase(input, options, withUnzip, sevenZip));
    }

    std::cout << "Kelvaro engine benchmark: best of " << options.runs
              << " runs after a warm-up read; inputs in " << options.dataFolder.string() << '\n'
              << "load average (1 5 15 min) before: " << loadBefore << ", after: " << LoadAverage()
              << "; " << std::thread::hardware_concurrency() << " cores\n";
    if (!withUnzip) std::cout << "unzip not found: its baseline is left out\n";
    if (sevenZip.empty()) std::cout << "7-Zip not found: case (d) is left out\n";
    PrintResults(std::cout, cases);
    std::cout << "total time of this run, generation included: "
              << static_cast<int>(total.Seconds()) << " s\n";
    return 0;
}

}  // namespace
}  // namespace kelvaro::bench

int main(int argc, char** argv) {
    try {
        return kelvaro::bench::Run(argc, argv);
    } catch (const std::exception& error) {
        std::cerr << "kelvaro_bench: " << error.what() << '\n';
        return 1;
    }
}
