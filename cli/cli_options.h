#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/scan/repair_state.h"

namespace kelvaro::cli {

// How much goes to standard error besides errors.
enum class Verbosity {
    Quiet,    // errors, and the summary of an archive that did not end well
    Normal,   // the progress line and every archive's summary
    Verbose,  // also each entry as it ends
};

struct CliOptions {
    RepairMode mode = RepairMode::Quick;
    bool list = false;
    bool namesOnly = false;  // a listing of the entries' names alone
    // Every entry is decoded and checked, and nothing is written.
    bool test = false;
    std::optional<std::filesystem::path> destination;
    // Files saved straight into the destination replace those there.
    bool overwrite = false;
    // Globs over entry names ("/" separators): only the entries one matches.
    std::vector<std::string> only;
    std::optional<std::filesystem::path> report;  // only with a destination or a test
    // The legacy code page of entry names for this run, in place of the CodePage
    // setting; without either, each archive's is told from its names.
    std::optional<std::string> codePage;
    bool salvage = false;           // also on with Salvage=1 in MORVE.conf
    bool noExpansionLimit = false;  // also with ExpansionLimit=0 in MORVE.conf
    bool links = false;             // also on with Links=1 in MORVE.conf
    // Each archive's whole entries go into a new ZIP file in the destination.
    bool repairedArchive = false;
    bool includeDamaged = false;  // also on with IncludeDamaged=1 in MORVE.conf
    Verbosity verbosity = Verbosity::Normal;
    std::vector<std::filesystem::path> archives;

    // Whether the archives' entries are decoded: saved or tested.
    bool Decodes() const { return test || destination.has_value(); }
};

// Parses the command line. Returns the exit status when the program should end
// at once (0 after --help or --version; 2 with a usage error already printed,
// in one escaped line naming the option, on standard error; 2 with the usage
// and the help on standard error when called with nothing), nothing when the
// run should go ahead. Without --list, --names, --test and --dest the
// archives are listed. A code page that iconv does not know, --report without
// --dest or --test, --test with --dest, and --repaired-archive without
// --dest or with a listing are usage errors.
std::optional<int> ParseCommandLine(int argc, char** argv, CliOptions& options);

// "quick" or "advance", as the command line and the report name the modes.
const char* ModeName(RepairMode mode) noexcept;

}  // namespace kelvaro::cli
