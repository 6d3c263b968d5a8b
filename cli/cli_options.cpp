#include "cli/cli_options.h"

#include <CLI/CLI.hpp>
#include <map>
#include <string>

namespace kelvaro::cli {

namespace {

constexpr const char* kDescription =
    "tarnwick-cli repairs damaged ZIP archives without trusting their central directory:\n"
    "it scans each archive for the entries that can still be read, lists them and saves\n"
    "them as plain files. Every step goes to the activity log (Activity Log.txt in the\n"
    "LogPath or FilePath folder of MORVE.conf), as in the Tarnwick program.";

constexpr const char* kFooter =
    "--list analyses each archive as the preview does and prints one line per listed\n"
    "entry, tab-separated: name (with \\ separators),\n"
    "uncompressed size, compressed size, compression ratio, modification time and CRC-32.\n"
    "--dest saves all entries of every archive as Save All does, each into a new folder\n"
    "DIR/QX_Recovered_Zip  d-m-y  h-m-s (local time).\n"
    "Messages go to standard error; progress too, when it is a terminal.\n"
    "Without --list and --dest the archives are listed.\n"
    "Exit status: 0 when every archive could be read, 1 when one was missing or\n"
    "unreadable (the others are still processed), 2 for a usage error.\n";

}  // namespace

std::optional<int> ParseCommandLine(int argc, char** argv, CliOptions& options) {
    CLI::App app{kDescription, "tarnwick-cli"};
    app.footer(kFooter);
    const std::map<std::string, RepairMode> modes = {{"quick", RepairMode::Quick},
                                                     {"advance", RepairMode::Advance}};
    app.add_option("--mode", options.mode,
                   "quick: walk the chain of local headers (default); advance: also read an "
                   "entry at every header any scan finds")
        ->transform(CLI::CheckedTransformer(modes, CLI::ignore_case))
        ->option_text("quick|advance");
    app.add_flag("--list", options.list, "print the recoverable entries of each archive");
    app.add_option("--dest", options.destination,
                   "save every entry of each archive into a new time-stamped folder in DIR")
        ->option_text("DIR")
        ->check(CLI::ExistingDirectory);
    app.add_option("archives", options.archives, "the ZIP archives to repair")
        ->required()
        ->option_text("ARCHIVE...");
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& help) {
        return app.exit(help);
    } catch (const CLI::ParseError& error) {
        app.exit(error);
        return 2;
    }
    if (!options.list && !options.destination) options.list = true;
    return std::nullopt;
}

}  // namespace kelvaro::cli
