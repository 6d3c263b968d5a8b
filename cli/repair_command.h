#pragma once

#include "cli/archive_result.h"
#include "cli/cli_options.h"

namespace kelvaro::cli {

// Runs tarnwick-cli on parsed options: makes the destination folder, lists and
// saves the archives through the program's own workers, prints a summary after
// each archive and writes the report. Archives that are missing or are not
// regular files (folders, FIFOs, devices) are named on standard error and left
// out; the others are still repaired. Returns the graver status of all
// archives; a destination that cannot be made or a report that cannot be
// written is a usage error found before any archive is touched.
ExitStatus RunRepair(const CliOptions& options);

}  // namespace kelvaro::cli
