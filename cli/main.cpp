/*
 * Parses the command line and runs the repair, unless parsing already gives an exit status.
 */
#include "cli/cli_options.h"
#include "cli/repair_command.h"

int main(int argc, char** argv) {
    kelvaro::cli::CliOptions options;
    if (const auto status = kelvaro::cli::ParseCommandLine(argc, argv, options)) return *status;
    return static_cast<int>(kelvaro::cli::RunRepair(options));
}
