/*
 * Runs the built program through RunCli on small archives written for each test and compares exit
 * status, both output streams, the saved files and the activity log with exact expected text.
 * Archives come from ZipWriter or are plain bytes. Where a test needs settings or a log, its
 * InstalledSettings object is made before the first run and supplies the folder for archives and
 * destinations. Several tests run the program twice on the same folder, so the state left by the
 * first run is part of what the second one checks.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "tests/analysis/installed_settings.h"
#include "tests/cli/cli_run.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_writer.h"

namespace kelvaro::test {
namespace {

namespace fs = std::filesystem;

// Two entries whose central directory is gone behind bytes that only partly
// look like a signature: only the scan for local headers finds them.
std::string DamagedArchive() {
    // The last P of the prefix stands right before the P of the first real local header, so a scan
    // that skips too far after a half match would lose that entry. The 0 stores data.bin
    // uncompressed, while readme.txt is deflated.
    return "PPPPPPPP" + ZipWriter()
                            .Add("docs/readme.txt", "hello, world\n")
                            .Add("data.bin", std::string(3000, 'x'), 0)
                            .Build(false);
}

// Pads to eight lowercase digits, as the listing prints a CRC-32: 0x1a2b becomes 00001a2b. Nine
// chars hold the digits and the terminating null.
std::string Hex(std::uint32_t value) {
    char text[9];
    std::snprintf(text, sizeof text, "%08x", value);
    return text;
}

TEST(TarnwickCli, ListsTheEntriesOfADamagedArchiveAsPreviewRows) {
    InstalledSettings dir;
    const auto archive = dir.Dir().Write("damaged.zip", DamagedArchive());
    const auto result = RunCli({"--list", archive});
    // The whole log is compared, so it is read before the second run below. A listing counts its
    // entries in the log as well, although it saves nothing.
    EXPECT_EQ(dir.Log(), "File Number :      1\r\nFile Name   :      " + archive.native() +
                             "\r\nNumber Of Files Extracted  :      2\r\n\r\n\r\n");
    // Deflate makes the 13 bytes grow to 15, and 15 / 13 gives 115%. The 3000 bytes are 2.93 KB
    // and shown as 2, so sizes are cut down, not rounded. The stored entry has equal sizes, hence
    // 100%.
    EXPECT_EQ(result.out, "docs/readme.txt\t13   Bytes\t15   Bytes\t115%\t05 Mar 2012, 14:03:12\t" +
                              Hex(Crc32("hello, world\n")) +
                              "\n"
                              "data.bin\t2   KB\t2   KB\t100%\t05 Mar 2012, 14:03:12\t" +
                              Hex(Crc32(std::string(3000, 'x'))) + "\n");
    EXPECT_EQ(RunCli({"--names", archive}).out, "docs/readme.txt\ndata.bin\n");
}

TEST(TarnwickCli, SavesASingleArchiveStraightIntoADestinationItMakesAndSaysWhere) {
    InstalledSettings dir;
    const auto archive = dir.Dir().Write("damaged.zip", DamagedArchive());
    // Neither out nor nested exists yet, so the run has to make both levels.
    const auto destination = dir.Dir() / "out" / "nested";
    const auto result = RunCli({"-m", "advance", "-d", destination, archive});
    EXPECT_EQ(result.status, 0) << result.err;
    // Only the start of standard error is fixed here; further lines may follow the summary.
    EXPECT_TRUE(result.err.starts_with(archive.native() + ": 2 entries saved into " +
                                       destination.native() + ": 2 verified\n"))
        << result.err;
    // The entry's own docs folder comes directly under the destination, with no folder named after
    // the archive between them.
    EXPECT_EQ(ReadFile(destination / "docs" / "readme.txt"), "hello, world\n");
    EXPECT_EQ(ReadFile(destination / "data.bin"), std::string(3000, 'x'));
    // The destination path ends the log, with no line end after it.
    EXPECT_TRUE(dir.Log().ends_with(
        "Destination Files Path :\r\n________________________\r\n\r\n\r\n" + destination.native()))
        << dir.Log();
}

// Several archives each get a new folder named after them, never one that is
// there already, so no archive's files mix with another's.
TEST(TarnwickCli, SavesEachOfSeveralArchivesIntoANewFolderNamedAfterIt) {
    InstalledSettings dir;
    // This archive and the one in other share the stem report. The first on the command line takes
    // the plain name, and the second finds it taken and gets "report (2)".
    const auto report = dir.Dir().Write("report.zip", ZipWriter().Add("a.txt", "first").Build());
    fs::create_directories(dir.Dir() / "other");
    const auto sameName =
        dir.Dir().Write("other/report.zip", ZipWriter().Add("a.txt", "second").Build());
    const auto data = dir.Dir().Write("data.v2.zip", ZipWriter().Add("b.txt", "third").Build());
    const auto out = dir.Dir() / "out";
    // An empty folder counts as taken too, so data.v2.zip goes to "data.v2 (2)". Only the last
    // extension is dropped from the archive's name.
    fs::create_directories(out / "data.v2");
    const auto result = RunCli({"-d", out, report, sameName, data});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(ReadFile(out / "report" / "a.txt"), "first");
    EXPECT_EQ(ReadFile(out / "report (2)" / "a.txt"), "second");
    EXPECT_EQ(ReadFile(out / "data.v2 (2)" / "b.txt"), "third");
    EXPECT_TRUE(fs::is_empty(out / "data.v2"));
    EXPECT_NE(result.err.find(data.native() + ": 1 entry saved into " +
                              (out / "data.v2 (2)").native() + ": 1 verified\n"),
              std::string::npos)
        << result.err;
}

// Straight into a folder of the user's, a file there is replaced only with
// --overwrite, and a link there is replaced itself, never written through.
TEST(TarnwickCli, ReplacesFilesInTheDestinationOnlyWithOverwrite) {
    InstalledSettings dir;
    const auto archive = dir.Dir().Write(
        "new.zip",
        ZipWriter().Add("a.txt", "new a").Add("b.txt", "new b").Add("c.txt", "c").Build());
    const auto out = dir.Dir() / "out";
    const auto elsewhere = dir.Dir().Write("elsewhere", "untouched");
    fs::create_directories(out);
    dir.Dir().Write("out/a.txt", "old a");
    // b.txt is a link to a file outside the destination, whose content later shows whether
    // anything was written through the link.
    fs::create_symlink(elsewhere, out / "b.txt");

    // One run meets three cases: a.txt is an existing file, b.txt an existing link, and c.txt is
    // free. The refused entries give status 3, yet c.txt must still be saved.
    const auto kept = RunCli({"-d", out, archive});
    EXPECT_EQ(kept.status, 3);
    EXPECT_NE(kept.err.find("  a.txt: not created: a file of that name is there already\n"),
              std::string::npos)
        << kept.err;
    EXPECT_EQ(ReadFile(out / "a.txt"), "old a");
    EXPECT_TRUE(fs::is_symlink(out / "b.txt"));
    EXPECT_EQ(ReadFile(out / "c.txt"), "c");
    // A refused file is not saved under a numbered name either, unlike the folders of several
    // archives.
    EXPECT_FALSE(fs::exists(out / "a (2).txt"));

    // The same folder is used again, so c.txt from the first run is now an existing file as well
    // and has to be replaced for status 0.
    const auto replaced = RunCli({"-d", out, "--overwrite", archive});
    EXPECT_EQ(replaced.status, 0) << replaced.err;
    EXPECT_EQ(ReadFile(out / "a.txt"), "new a");
    EXPECT_FALSE(fs::is_symlink(out / "b.txt"));
    EXPECT_EQ(ReadFile(out / "b.txt"), "new b");
    // The old content here, together with b.txt being a regular file now, shows that the link was
    // replaced and its target left alone.
    EXPECT_EQ(ReadFile(elsewhere), "untouched");
}

TEST(TarnwickCli, NamesAMissingArchiveAndGoesOnWithTheOthers) {
    InstalledSettings dir;
    const auto archive = dir.Dir().Write("good.zip", ZipWriter().Add("a.txt", "a").Build());
    // The missing archive comes first, so the row printed for good.zip proves that the run went on
    // after the failure. Status 1 stands although the other archive was listed.
    const auto result = RunCli({"--list", dir.Dir() / "missing.zip", archive});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find((dir.Dir() / "missing.zip").native()), std::string::npos)
        << result.err;
    EXPECT_TRUE(result.out.starts_with("a.txt\t1   Bytes\t")) << result.out;
}

TEST(TarnwickCli, PrintsTheAnalysisMessagesAndFailsAnArchiveThatListsNothing) {
    InstalledSettings dir;
    // 200 equal letters hold no zip signature, so neither a directory nor a local header can be
    // found.
    const auto archive = dir.Dir().Write("text.zip", std::string(200, 'z'));
    // With no action option the program lists, as the closing "0 entries listed" shows. Standard
    // output stays empty and the messages go to standard error.
    const auto result = RunCli({archive});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "tarnwick-cli: " + archive.native() +
                              ": File is highly corrupted or version not supported.Recovery not "
                              "possible.\n" +
                              archive.native() + ": 0 entries listed\n");
}

// Usage errors end the run before anything is read or written, with status 2
// and one line that names the option and says what is wrong, escaped like
// every other.
TEST(TarnwickCli, RefusesUsageErrorsInOneLineBeforeDoingAnything) {
    InstalledSettings dir;
    const auto archive = dir.Dir().Write("good.zip", ZipWriter().Add("a.txt", "a").Build());
    // A regular file used as a parent folder makes the creation fail whatever rights the tests run
    // with, even as root, where a read-only folder would not.
    const auto aFile = dir.Dir().Write("file", "");
    const auto out = dir.Dir() / "out";
    const struct {
        std::vector<std::string> arguments;
        std::string says;
    } cases[] = {
        {{"--mode", "fast", archive}, "--mode: \"fast\" is not a mode: quick or advance"},
        {{archive, "-m"}, "--mode needs a value"},
        {{archive, "-d"}, "--dest needs a value"},
        {{archive, "-d", ""}, "--dest: empty"},
        {{archive, "--only"}, "--only needs a value"},
        {{archive, "--only", ""}, "--only: empty"},
        {{archive, "--report"}, "--report needs a value"},
        {{archive, "--report", dir.Dir() / "r.json"}, "--report needs --dest or --test"},
        {{archive, "--code-page", "NOPE-42"}, "--code-page: unknown code page \"NOPE-42\""},
        {{archive, "--code-page", ""}, "--code-page: unknown code page \"\""},
        {{archive, "--code-page", "\x1b[31mRED"}, "--code-page: unknown code page \"\\x1b[31mRED"},
        {{archive, "-t", "-d", out}, "--test excludes --dest"},
        {{archive, "--overwrite"}, "--overwrite requires --dest"},
        {{archive, "-q", "-v"}, "--quiet excludes --verbose"},
        {{archive, "--frobnicate"}, "unknown option --frobnicate"},
        {{archive, "-d", aFile / "out"},
         "--dest: cannot make the folder " + (aFile / "out").native()},
        {{archive, "-d", aFile}, "--dest: cannot make the folder " + aFile.native()},
        {{archive, "-d", out, "--report", dir.Dir() / "no" / "r.json"},
         "--report: cannot write the report " + (dir.Dir() / "no" / "r.json").native()},
        {{"--list"}, "no archive given"},
    };
    // The cases share one installation, so the log check after the loop covers them all: a single
    // case that got as far as logging would fail it.
    for (const auto& c : cases) {
        const auto result = RunCli(c.arguments);
        EXPECT_EQ(result.status, 2) << c.says;
        // The message is compared from its start only, so a reason may follow the path. The count
        // of line feeds then keeps the entire error to one line.
        EXPECT_TRUE(result.err.starts_with("tarnwick-cli: " + c.says)) << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        EXPECT_EQ(result.err.find('\x1b'), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "");
    }
    EXPECT_EQ(dir.Log(), "");
}

TEST(TarnwickCli, ExplainsItselfOnHelpAndWhenCalledWithNothing) {
    const auto help = RunCli({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("Usage: tarnwick-cli [OPTION]... ARCHIVE...\n")) << help.out;
    for (const char* option :
         {"-m, --mode quick|advance", "-l, --list", "--names", "-t, --test", "-d, --dest DIR",
          "--overwrite", "--only PATTERN", "--report FILE", "--code-page NAME", "--salvage",
          "--no-expansion-limit", "-q, --quiet", "-v, --verbose", "--version", "Exit status"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    // Measures each line without its line feed, in bytes: 80 pass and 81 fail. Text after the last
    // line feed is not measured.
    for (std::size_t at = 0, end; (end = help.out.find('\n', at)) != std::string::npos;
         at = end + 1)
        EXPECT_LE(end - at, 80u) << help.out.substr(at, end - at);

    const auto nothing = RunCli({});
    EXPECT_EQ(nothing.status, 2);
    EXPECT_EQ(nothing.out, "");
    // Without arguments the same text goes to standard error with status 2, so a script reading
    // standard output gets nothing.
    EXPECT_EQ(nothing.err, help.out);

    const auto version = RunCli({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "tarnwick-cli 2.0\n");
}

// The manual page, made from the help at build time, with the sections a
// manual page has and the examples a user looks for.
TEST(TarnwickCli, HasAManualPageWithEverySection) {
    const std::string page = ReadFile(MANUAL_PAGE);
    std::size_t at = 0;
    for (const char* section :
         {".SH NAME", ".SH SYNOPSIS", ".SH DESCRIPTION", ".SH OPTIONS", ".SH \"EXIT STATUS\"",
          ".SH FILES", ".SH EXAMPLES", ".SH \"SEE ALSO\""}) {
        // Each search starts where the previous section was found, so the order is checked too.
        // After a missing section the position is npos, and the sections behind it fail as well.
        at = page.find(std::string("\n") + section + "\n", at);
        EXPECT_NE(at, std::string::npos) << section;
    }
    // The option is looked for with its hyphens escaped, as roff needs them to print plain minus
    // signs that can be copied into a shell.
    for (const char* text : {"MORVE.conf", "Activity Log.txt", "report.docx", "archive.z01",
                             "download.zip", "\\-\\-overwrite", "unzip"})
        EXPECT_NE(page.find(text), std::string::npos) << text;
}

}  // namespace
}  // namespace kelvaro::test
