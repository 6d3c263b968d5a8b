// tarnwick-cli --repaired-archive: each archive's whole entries go into a new
// ZIP file beside the others' that other tools test whole, the report and the
// summary say which entries it holds, and the run ends as a save does.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/analysis/installed_settings.h"
#include "tests/cli/cli_run.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_checkers.h"
#include "tests/support/zip_writer.h"

namespace kelvaro::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Numbering makes each line differ: Lines(2) gives "0: a line of a document part" and then the
// same text after "1: ".
std::string Lines(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += std::to_string(i) + ": a line of a document part\n";
    return text;
}

// A .docx without its central directory whose second part is damaged.
std::string DamagedDocx() {
    ZipWriter writer;
    writer.Add("[Content_Types].xml", Lines(5))
        .Add("word/document.xml", Lines(500))
        .Add("word/styles.xml", Lines(20));
    std::string bytes = writer.Build(false);
    // LastLayout describes the latest Build, so the offset is taken after it. Index 1 is
    // word/document.xml, and 300 bytes in lies past its local header, which stays intact along
    // with both neighbours.
    const std::uint64_t damage = writer.LastLayout().data[1] + 300;
    // Inverting is sure to change each of the eight bytes, whatever it held, and keeps the length,
    // so the offsets of later entries still hold.
    for (std::uint64_t at = damage; at < damage + 8; ++at)
        bytes[at] = static_cast<char>(~bytes[at]);
    return bytes;
}

// Each test gets its own install folder, destination and report path. The members depend on their
// order: dir_ refers into settings_, and out_ and report_ are built from dir_, so settings_ must
// stay first. The destination is only named here, not created, which the usage test relies on.
class RepairedArchiveCli : public ::testing::Test {
  protected:
    // Options go after the fixed arguments, so a caller passes further flags first and the archive
    // paths last. A destination and a report are given on every run.
    CliResult Repair(std::vector<std::string> options) {
        std::vector<std::string> arguments = {"--repaired-archive", "-d", out_.native(), "--report",
                                              report_.native()};
        arguments.insert(arguments.end(), options.begin(), options.end());
        return RunCli(arguments);
    }
    // Reads the file afresh on each call, so it shows the latest run, and parse throws if that run
    // left no valid JSON.
    json Report() const { return json::parse(ReadFile(report_)); }

    InstalledSettings settings_;
    const TempDir& dir_ = settings_.Dir();
    fs::path out_ = dir_ / "out";
    fs::path report_ = dir_ / "report.json";
};

TEST_F(RepairedArchiveCli, LeavesDamagedEntriesOutOrStoresThemAnewAndReadsBackVerified) {
    const fs::path docx = dir_.Write("report.docx", DamagedDocx());
    // Both passes save into the same folder. The first file is still there when the second is
    // written, so the second name gets " (2)" before its extension.
    for (const bool include : {false, true}) {
        const CliResult run =
            Repair(include ? std::vector<std::string>{"--include-damaged", docx.native()}
                           : std::vector<std::string>{docx.native()});
        const fs::path repaired =
            out_ / (include ? "report (repaired) (2).docx" : "report (repaired).docx");
        // Storing the damaged entry does not make the run a success: the status is 3 in both
        // passes.
        EXPECT_EQ(run.status, 3) << run.err;
        EXPECT_NE(run.err.find("report.docx: 3 entries, " + std::to_string(include ? 3 : 2) +
                               " in " + repaired.native()),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(ZipCheckerFailures(repaired), "");

        const json archive = Report()["archives"][0];
        EXPECT_EQ(archive["repaired_archive"], repaired.native());
        // Nothing is extracted to a folder in this mode, so the report gives the new archive's
        // path and a null folder.
        EXPECT_TRUE(archive["folder"].is_null());
        std::vector<bool> kept;
        for (const json& entry : archive["entries"]) kept.push_back(entry["in_repaired_archive"]);
        // Entries keep the order of the source archive, so only the middle flag, that of the
        // damaged part, follows the option.
        EXPECT_EQ(kept, (std::vector<bool>{true, include, true}));

        // Our own reading of it finds every entry it holds whole.
        const CliResult again = RunCli({"-t", repaired.native()});
        // Status 0 is expected with the damaged entry included too: what was stored for it must
        // agree with its new header.
        EXPECT_EQ(again.status, 0) << again.err;
    }
}

TEST_F(RepairedArchiveCli, IncludeDamagedSettingStoresDamagedEntries) {
    // The settings file has to be in place before the run starts. Repair is called without
    // --include-damaged, so only this setting can bring in entry 1, the damaged part.
    dir_.Write("config/MORVE.conf", "[General]\nFilePath=" + settings_.InstallFolder().native() +
                                        "\nIncludeDamaged=1\n");
    const fs::path docx = dir_.Write("report.docx", DamagedDocx());
    Repair({docx.native()});
    EXPECT_EQ(Report()["archives"][0]["entries"][1]["in_repaired_archive"], true);
}

// Encrypted entries are copied with their flags: the password still opens them.
TEST_F(RepairedArchiveCli, EncryptedEntriesAreCopiedUnverifiedAndOpenWithTheirPassword) {
    dir_.Write("secret.txt", Lines(40));
    // Changing into the folder first makes zip store the bare name secret.txt. The quotes keep a
    // path with spaces in one piece, and the assertion ends the test here if zip is not installed
    // or fails.
    const std::string command =
        "cd '" + dir_.Path().native() + "' && zip -q -P hunter2 locked.zip secret.txt > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const CliResult run = Repair({(dir_ / "locked.zip").native()});
    // Without the password the content cannot be checked, so the run ends with 3 although the
    // entry is copied into the new archive.
    EXPECT_EQ(run.status, 3);
    const json entry = Report()["archives"][0]["entries"][0];
    EXPECT_EQ(entry["outcome"], "encrypted");
    EXPECT_EQ(entry["detail"], "copied unverified");
    EXPECT_EQ(entry["in_repaired_archive"], true);
    EXPECT_EQ(ZipCheckerFailures(out_ / "locked (repaired).zip", "hunter2"), "");
}

// No empty archive is written for an archive without one whole entry.
TEST_F(RepairedArchiveCli, AnArchiveWithoutAWholeEntryGetsNoArchive) {
    ZipWriter writer;
    writer.Add("only.bin", RandomBytes(4000, 5), 0);
    std::string bytes = writer.Build();
    // The entry is stored, not deflated, so a changed byte cannot stop a decoder and shows only as
    // a wrong CRC. XOR with a nonzero value is sure to change it.
    bytes[writer.LastLayout().data[0] + 10] ^= 0x55;
    const CliResult run = Repair({dir_.Write("broken.zip", bytes).native()});
    EXPECT_EQ(run.status, 3);
    EXPECT_NE(run.err.find("broken.zip: not saved: no entry was recovered whole"),
              std::string::npos)
        << run.err;
    // is_empty throws for a path that does not exist, so this expects the destination folder to
    // have been made, with nothing left in it.
    EXPECT_TRUE(fs::is_empty(out_));
    const json archive = Report()["archives"][0];
    EXPECT_TRUE(archive["repaired_archive"].is_null());
    EXPECT_EQ(archive["entries"][0]["in_repaired_archive"], false);
}

TEST_F(RepairedArchiveCli, AListingOrNoDestinationIsAUsageError) {
    const fs::path zip = dir_.Write("a.zip", ZipWriter().Add("a.txt", "a").Build());
    // Four misuses: no destination, a listing with -l, one with --names, and --include-damaged
    // without --repaired-archive. The first element spells out its type because the nested braces
    // of the others give the loop nothing to deduce from.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--repaired-archive", zip.native()},
          {"--repaired-archive", "-l", "-d", out_.native(), zip.native()},
          {"--repaired-archive", "--names", "-d", out_.native(), zip.native()},
          {"--include-damaged", "-d", out_.native(), zip.native()}}) {
        const CliResult run = RunCli(arguments);
        EXPECT_EQ(run.status, 2) << arguments[1];
        // The cases share one fixture, so this also shows that no earlier case created the folder:
        // the arguments are refused before any output is made.
        EXPECT_FALSE(fs::exists(out_));
    }
}

}  // namespace
}  // namespace kelvaro::test
