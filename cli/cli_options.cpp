/*
 * Turns the command line into a CliOptions, or into the exit status that ends the program at once.
 * Each option is declared to CLI11 with the variable it fills and, where needed, a validator that
 * runs during the parse. Rules between options that CLI11 is not told about are checked after the
 * parse, and only then are the mode, the verbosity and the implied listing worked out. Usage
 * errors, whether raised by CLI11 or by these checks, end with the same status and the same
 * one-line form on standard error.
 */
#include "cli/cli_options.h"

#include <CLI/CLI.hpp>
#include <cctype>
#include <iostream>
#include <memory>
#include <string>

#include "cli/archive_result.h"
#include "cli/help_formatter.h"
#include "cli/terminal_text.h"
#include "platform/text_codec.h"

namespace kelvaro::cli {

namespace {

constexpr const char* kDescription =
    "Repair damaged ZIP archives: find every entry that can still be read, without\n"
    "trusting the central directory, and list it, test it or save it as a plain file\n"
    "checked against its CRC-32.";

// The exit statuses listed at the end mirror ExitStatus, and the defaults described mirror the end
// of ParseCommandLine, so a change to either has to be made in this text too.
constexpr const char* kFooter =
    "Without -l, --names, -t and -d the archives are listed. Listing never decodes:\n"
    "-t decodes every entry and checks it as a save would, writing nothing.\n"
    "With -d, a single archive's entries go straight into DIR, where a file they\n"
    "would replace is refused (\"not created\") unless --overwrite is given; several\n"
    "archives each go to a new folder named after the archive (DIR/report for\n"
    "report.zip, \" (2)\", \" (3)\"... when that name is taken). DIR and its parents\n"
    "are made when missing; the summary names the folder.\n"
    "With --repaired-archive, each archive's entries found whole go into a new ZIP\n"
    "file, DIR/report (repaired).docx for report.docx, their compressed bytes copied\n"
    "as they are; damaged entries are left out (--include-damaged, or\n"
    "IncludeDamaged=1 in MORVE.conf, stores what was recovered of them), encrypted\n"
    "entries and unknown methods are copied unchecked (\"copied unverified\").\n"
    "A --only PATTERN is a shell glob (*, ?, [...]) over the whole name with /\n"
    "separators, * matching / too; a pattern that names a folder takes what lies in\n"
    "it. Entries that match no pattern are neither listed nor read.\n"
    "After each archive, standard error gets a summary (\"report.zip: 41 entries\n"
    "saved into out/report: 38 verified, 2 CRC mismatch, 1 cut short\"), one line\n"
    "per entry that was not\n"
    "verified and one per damage found in the archive's structure (bytes before the\n"
    "first header, central directory or end record missing or damaged, a file cut\n"
    "inside an entry, entries found only by the scan), and the damage of a transfer\n"
    "that was undone (a download resumed at the wrong offset or stopped, line ends\n"
    "converted in text mode). Every step also goes to the\n"
    "activity log, as in the Tarnwick program.\n"
    "--salvage (or Salvage=1 in MORVE.conf) decodes a damaged deflated entry past its\n"
    "damage: the bytes that cannot be known become ? placeholders, the bytes that the\n"
    "damaged data still decoded are kept but counted as unconfirmed, and the entry is\n"
    "reported as salvaged, never as verified.\n"
    "Names that are not UTF-8 are read in the code page their archive's names tell\n"
    "together (CP437 when they say too little), unless --code-page or CodePage gives\n"
    "one; the report's code_page says which. A folder marked only by its attributes\n"
    "is made a folder. --links (or Links=1) makes link entries symbolic links when\n"
    "their target stays inside the folder; otherwise they are files holding the\n"
    "target (detail \"link written as a file\").\n"
    "Exit status: 0 when every entry was verified (a listing: when every archive\n"
    "listed an entry and showed no damage); 3 when an entry was not, part of an\n"
    "archive could not be read, or a listed archive is damaged; 1 when an archive is\n"
    "missing, unreadable or yields no entry (1 wins over 3); 2 for a usage error;\n"
    "130 when stopped by SIGINT or SIGTERM (the report tells what was done).\n";

// A CLI11 validator answers with an empty string to accept a value and with the error text to
// refuse it. The other Check functions here follow the same convention.
std::string CheckCodePage(const std::string& name) {
    if (platform::IsKnownCodePage(name)) return {};
    return "unknown code page \"" + name +
           "\": give a name that iconv knows, such as CP437, CP1252 or ISO-8859-1 "
           "(iconv --list shows them all)";
}

// Modes are taken in any case, as before.
std::string CheckMode(std::string& name) {
    // The name is changed in place and CLI11 keeps the changed text, so "ADVANCE" reaches
    // ApplyMode as "advance" and an exact comparison is enough there. The cast to unsigned char is
    // needed because tolower is undefined for negative values, which a plain char can hold for
    // bytes above 127.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name == ModeName(RepairMode::Quick) || name == ModeName(RepairMode::Advance)) return {};
    return "\"" + name + "\" is not a mode: quick or advance";
}

// Catches a value given as "", which CLI11 counts as present. Without this check, -d "" would set
// a destination with an empty path and Decodes() would be true.
std::string CheckNotEmpty(const std::string& value) {
    return value.empty() ? "empty" : std::string();
}

// One line, naming the option; what the user typed may hold control characters.
std::string FailureMessage(const CLI::App*, const CLI::Error& error) {
    // CLI11 words its errors in its own way, so two common kinds are recast by their type:
    // "--dest: 1 required DIR missing" is cut at the colon and becomes "--dest needs a value".
    // Other errors keep the library's text.
    std::string text = error.what();
    if (dynamic_cast<const CLI::ExtrasError*>(&error)) {
        // "The following argument was not expected: --foo"
        text = "unknown option " + text.substr(text.find(": ") + 2);
    } else if (dynamic_cast<const CLI::ArgumentMismatch*>(&error)) {
        // "--dest: 1 required DIR missing"
        text = text.substr(0, text.find(':')) + " needs a value";
    }
    return "tarnwick-cli: " + EscapeControls(text) + " (--help tells more)\n";
}

// Any name but "advance" gives Quick, so this relies on CheckMode having refused unknown names
// during the parse.
void ApplyMode(const std::string& name, CliOptions& options) {
    options.mode = name == ModeName(RepairMode::Advance) ? RepairMode::Advance : RepairMode::Quick;
}

// Prints and returns the status together, so that a failed check in ParseCommandLine can end it
// with a single return.
std::optional<int> UsageError(const std::string& text) {
    std::cerr << "tarnwick-cli: " << EscapeControls(text) << " (--help tells more)\n";
    return static_cast<int>(ExitStatus::UsageError);
}

}  // namespace

// The one place where the modes are spelled: the default, the validator and ApplyMode all take the
// names from here, so they cannot drift apart.
const char* ModeName(RepairMode mode) noexcept {
    return mode == RepairMode::Advance ? "advance" : "quick";
}

// Fields whose option is not given keep the value the caller put in options. When a status is
// returned, options may already be partly or wholly filled and does not describe a run that should
// go ahead.
std::optional<int> ParseCommandLine(int argc, char** argv, CliOptions& options) {
    CLI::App app{kDescription, "tarnwick-cli"};
    app.formatter(std::make_shared<HelpFormatter>());
    app.footer(kFooter);
    app.failure_message(FailureMessage);
    app.set_help_flag("-h,--help", "print this help and exit");
    app.set_version_flag("--version", std::string("tarnwick-cli ") + KELVARO_VERSION,
                         "print the version and exit");
    // CLI11 fills this local during the parse, and ApplyMode turns it into the enum afterwards. It
    // starts from the caller's mode, so leaving out -m keeps that mode.
    std::string mode = ModeName(options.mode);
    app.add_option("-m,--mode", mode,
                   "quick: walk the chain of local headers (default); advance: also read an "
                   "entry at every header any scan finds")
        ->check(CLI::Validator(CheckMode, "MODE"))
        ->option_text("quick|advance");
    app.add_flag("-l,--list", options.list,
                 "list each archive's entries: name, sizes, ratio, time and CRC-32 (hex), "
                 "tab-separated; nothing is decoded");
    app.add_flag("--names", options.namesOnly, "list the entries' names alone, one a line");
    auto* test = app.add_flag("-t,--test", options.test,
                              "decode every entry and check it against its CRC-32, writing "
                              "nothing");
    // Because of excludes, -t together with -d fails inside the parse. The pointer is kept so that
    // the options that need a destination can refer to it.
    auto* destination =
        app.add_option("-d,--dest", options.destination,
                       "save the entries: one archive's straight into DIR, several each into a "
                       "new folder DIR/NAME named after the archive")
            ->option_text("DIR")
            ->check(CLI::Validator(CheckNotEmpty, "DIR"))
            ->excludes(test);
    app.add_flag("--repaired-archive", options.repairedArchive,
                 "write each archive's whole entries into a new ZIP file, DIR/NAME (repaired).EXT, "
                 "in place of a folder of files")
        ->needs(destination);
    // Declared without needs; that --repaired-archive must accompany it is checked after the
    // parse.
    app.add_flag("--include-damaged", options.includeDamaged,
                 "with --repaired-archive, also store what was recovered of damaged entries");
    app.add_flag("--overwrite", options.overwrite,
                 "let the files saved replace those of the same name in DIR")
        ->needs(destination);
    // An option bound to a vector would take all the words that follow it. With extra arguments
    // off, each --only takes one, so in "--only *.txt a.zip" the last word stays an archive; more
    // patterns come from repeating the option.
    app.add_option("--only", options.only,
                   "only the entries whose name matches the glob (repeatable)")
        ->option_text("PATTERN")
        ->allow_extra_args(false)
        ->check(CLI::Validator(CheckNotEmpty, "PATTERN"));
    // The pointer is kept to ask after the parse whether the option was given.
    auto* report = app.add_option("--report", options.report,
                                  "write a JSON report of every entry saved or tested and what "
                                  "became of it")
                       ->option_text("FILE")
                       ->check(CLI::Validator(CheckNotEmpty, "FILE"));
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
    // Two flags feed one Verbosity, so they are parsed into locals and combined after the parse.
    // CLI11 holds references to them, so they must outlive the call to parse.
    bool quiet = false;
    bool verbose = false;
    auto* quietFlag =
        app.add_flag("-q,--quiet", quiet, "errors only: nothing for an archive that ended well");
    app.add_flag("-v,--verbose", verbose, "also name each entry as it is written or tested")
        ->excludes(quietFlag);
    // Not marked as required, so a command line without archives passes the parse and gets its own
    // message below.
    app.add_option("archives", options.archives, "the ZIP archives to repair")
        ->option_text("ARCHIVE...");
    // Called with nothing but the program's name, the help goes to standard error with a failing
    // status, whereas --help is a success.
    if (argc <= 1) {
        std::cerr << app.help();
        return static_cast<int>(ExitStatus::UsageError);
    }
    // CLI11 reports --help and --version by throwing, and both types derive from ParseError. Their
    // handlers must come first, or asking for help would end as a usage error.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& help) {
        return app.exit(help);
    } catch (const CLI::CallForVersion& version) {
        return app.exit(version);
    } catch (const CLI::ParseError& error) {
        // Prints the message through FailureMessage. The code that exit returns is CLI11's own and
        // is dropped in favour of this program's status for usage errors.
        app.exit(error);
        return static_cast<int>(ExitStatus::UsageError);
    }
    if (options.archives.empty()) return UsageError("no archive given");
    // A report tells what became of decoded entries, and a plain listing decodes none.
    if (report->count() > 0 && !options.Decodes())
        return UsageError("--report needs --dest or --test");
    // Tests both listing flags, because --names has not yet been turned into a listing at this
    // point.
    if (options.repairedArchive && (options.list || options.namesOnly))
        return UsageError("--repaired-archive: a repaired archive is written, not listed");
    if (options.includeDamaged && !options.repairedArchive)
        return UsageError("--include-damaged needs --repaired-archive");
    ApplyMode(mode, options);
    // The excludes above rules out both flags being set, so the order of the two tests does not
    // matter.
    options.verbosity = quiet ? Verbosity::Quiet : verbose ? Verbosity::Verbose : Verbosity::Normal;
    // --names is a form of listing, so it turns the list on even beside -d or -t, and the run then
    // both lists and decodes.
    if (options.namesOnly) options.list = true;
    // The default action: "tarnwick-cli a.zip" asks for nothing and so lists, while "-d out a.zip"
    // makes Decodes() true and leaves the list off.
    if (!options.list && !options.Decodes()) options.list = true;
    return std::nullopt;
}

}  // namespace kelvaro::cli
