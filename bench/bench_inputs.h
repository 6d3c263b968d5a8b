#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kelvaro::bench {

// One generated file the benchmark runs on.
struct BenchInput {
    std::string label;  // "(a) 200 deflated entries"
    std::filesystem::path path;
    std::uint64_t size = 0;
    std::size_t entries = 0;
    // Where the last local entry's data ends: the scans for central headers
    // start there, so they cover only the bytes after it.
    std::uint64_t localChainEnd = 0;
    // Whether the file is a sound archive that unzip can take as a baseline.
    bool intact = false;
    // Whether 7-Zip's extraction of it is the baseline (the compression
    // methods beyond deflate, which unzip does not read).
    bool sevenZipBaseline = false;
    // The most the save may take as a share of bsdtar's extraction of the
    // same file; 0 where bsdtar is no baseline.
    double bsdtarGoal = 0;
    // The most the command line's save may take as its peak resident
    // memory; 0 where there is no such goal.
    std::uint64_t cliPeakGoal = 0;
    // The most writing its repaired archive may take as a share of saving it
    // as files, in the same run; 0 where it is not measured.
    double repairedArchiveGoal = 0;
};

// What generating an input learns about it.
struct InputLayout {
    std::size_t entries = 0;
    std::uint64_t localChainEnd = 0;
};

// Makes the inputs in dataFolder unless they are already there from an
// earlier run. A file only gets its final name once it is complete, and the
// same bytes come out on every machine (for the inputs that 7-Zip makes, with
// the same 7-Zip). sevenZip is the 7-Zip program; without it the inputs of
// the methods beyond deflate, which it makes and reads, are left out. only is
// the letters of the cases wanted, separated by commas ("a" to "d", and
// "d'"); empty for every case.
std::vector<BenchInput> PrepareInputs(const std::filesystem::path& dataFolder,
                                      const std::string& sevenZip, const std::string& only);

}  // namespace kelvaro::bench
