#include "cli/cli_options.h"

#include <CLI/CLI.hpp>
#include <map>
#include <string>

#include "cli/archive_result.h"
#include "cli/terminal_text.h"
#include "platform/text_codec.h"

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
    "DIR/QX_Recovered_Zip  d-m-y  h-m-s (local time; \" (2)\", \" (3)\"... follow when\n"
    "that folder exists), and checks every file written\n"
    "against its CRC-32. After each archive, standard error gets a summary\n"
    "(\"archive.zip: 41 entries: 38 verified, 2 CRC mismatch, 1 cut short\") and one\n"
    "line per entry that was not verified; --report FILE writes all of it as JSON.\n"
    "--salvage (or Salvage=1 in MORVE.conf) decodes a damaged deflated entry past its\n"
    "damage: the bytes that cannot be known become ? placeholders, and the entry is\n"
    "reported as salvaged, never as verified.\n"
    "Names that are not UTF-8 are read in the code page their archive's names tell\n"
    "together (CP437 when they say too little), unless --code-page or CodePage gives\n"
    "one; the report's code_page says which. A folder marked only by its attributes\n"
    "is made a folder. --links (or Links=1) makes link entries symbolic links when\n"
    "their target stays inside the folder; otherwise they are files holding the\n"
    "target (detail \"link written as a file\").\n"
    "Messages go to standard error; progress too, when it is a terminal. Control\n"
    "characters in names and paths are printed as escapes (\\x1b, \\u009b).\n"
    "Without --list and --dest the archives are listed.\n"
    "Files are written under NAME.tarnwick-partial and renamed when their entry ends;\n"
    "two names that map to one path keep a file each (\" (2)\" before the extension).\n"
    "Writing keeps 1 GiB or 5% of the destination free; an entry without sizes stops\n"
    "at 1,000 times its compressed size and 1 GiB (--no-expansion-limit, or\n"
    "ExpansionLimit=0 in MORVE.conf, lifts that).\n"
    "Exit status: 0 when every entry of every archive was written and verified (with\n"
    "--list alone: when every archive listed an entry); 3 when an entry was not (write\n"
    "failed, read error, expansion limit, not found, not written...), part of an\n"
    "archive could not be read or an archive's folder could not be made; 1 when an\n"
    "archive was missing, unreadable, too small to hold an entry or yielded no entry\n"
    "(the others are still processed; 1 wins over 3); 2 for a usage error.\n";

std::string CheckCodePage(const std::string& name) {
    if (platform::IsKnownCodePage(name)) return {};
    return "unknown code page \"" + name +
           "\": give a name that iconv knows, such as CP437, CP1252 or ISO-8859-1 "
           "(iconv --list shows them all)";
}

// Usage errors name what the user typed, which may hold control characters too.
std::string FailureMessage(const CLI::App*, const CLI::Error& error) {
    return "tarnwick-cli: " + EscapeControls(error.what()) +
           "\nRun with --help for more information.\n";
}

}  // namespace

const char* ModeName(RepairMode mode) noexcept {
    return mode == RepairMode::Advance ? "advance" : "quick";
}

std::optional<int> ParseCommandLine(int argc, char** argv, CliOptions& options) {
    CLI::App app{kDescription, "tarnwick-cli"};
    app.footer(kFooter);
    app.failure_message(FailureMessage);
    const std::map<std::string, RepairMode> modes = {
        {ModeName(RepairMode::Quick), RepairMode::Quick},
        {ModeName(RepairMode::Advance), RepairMode::Advance}};
    app.add_option("--mode", options.mode,
                   "quick: walk the chain of local headers (default); advance: also read an "
                   "entry at every header any scan finds")
        ->transform(CLI::CheckedTransformer(modes, CLI::ignore_case))
        ->option_text("quick|advance");
    app.add_flag("--list", options.list, "print the recoverable entries of each archive");
    auto* destination =
        app.add_option("--dest", options.destination,
                       "save every entry of each archive into a new time-stamped folder in DIR "
                       "(DIR and its parents are created when missing)")
            ->option_text("DIR");
    app.add_option("--report", options.report,
                   "write a JSON report of every entry saved and what became of it")
        ->option_text("FILE")
        ->needs(destination);
    app.add_option("--code-page", options.codePage,
                   "decode entry names that are not UTF-8 from this code page (an iconv name); "
                   "overrides the CodePage setting. Without either, each archive's code page is "
                   "told from its names, CP437 when they say too little")
        ->option_text("NAME")
        ->check(CLI::Validator(CheckCodePage, "NAME"));
    app.add_flag("--salvage", options.salvage,
                 "decode damaged deflated entries past their damage, writing ? for every byte "
                 "that cannot be known");
    app.add_flag("--no-expansion-limit", options.noExpansionLimit,
                 "let an entry without sizes write more than 1,000 times its compressed size "
                 "and 1 GiB (the free-space reserve still holds)");
    app.add_flag("--links", options.links,
                 "make link entries symbolic links where their target stays inside the "
                 "archive's folder (else, and by default, files holding the target)");
    app.add_option("archives", options.archives, "the ZIP archives to repair")
        ->required()
        ->option_text("ARCHIVE...");
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& help) {
        return app.exit(help);
    } catch (const CLI::ParseError& error) {
        app.exit(error);
        return static_cast<int>(ExitStatus::UsageError);
    }
    if (!options.list && !options.destination) options.list = true;
    return std::nullopt;
}

}  // namespace kelvaro::cli
