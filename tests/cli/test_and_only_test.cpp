// A test decodes and checks every entry as a save does, writing nothing; --only
// narrows a listing, a test or a save to the entries its globs pick.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "tests/analysis/installed_settings.h"
#include "tests/cli/cli_run.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_writer.h"

namespace kelvaro::test {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// Everything beneath folder but the activity log's installation.
std::set<std::string> Contents(const fs::path& folder) {
    // Paths are kept relative to the folder, so two snapshots of it can be compared as sets
    // whatever its location.
    std::set<std::string> contents;
    for (const auto& item : fs::recursive_directory_iterator(folder)) {
        const std::string relative = fs::relative(item.path(), folder).native();
        // This is a prefix test on the relative path, so it drops a top-level "install" folder
        // with all beneath it, and would also drop a file called "installed.txt". A folder
        // "out/install" is kept, because its path starts with "out".
        if (!relative.starts_with("install") && !relative.starts_with("xdg"))
            contents.insert(relative);
    }
    return contents;
}

// A verified entry, a folder, one whose CRC-32 field was changed and one cut
// by the end of the file.
std::string MixedArchive() {
    // The order of the entries matters: bad.txt is the third, at index 2, and cut.bin comes last
    // so that shortening the file damages it alone.
    ZipWriter writer;
    writer.Add("docs/", "", 0).Add("docs/good.txt", "good text\n").Add("bad.txt", "bad text\n", 0);
    writer.Add("cut.bin", RandomBytes(4000, 7), 0);
    std::string bytes = writer.Build(false);
    // LastLayout() is read after Build(), which lays the entries out. Offset 14 in a ZIP local
    // header is the CRC-32 field: it follows a 4-byte signature and five 2-byte fields. The data
    // stays as it was, so bad.txt decodes in full and fails just its checksum.
    Put32(bytes, writer.LastLayout().local[2] + 14, 0x12345678);
    // cut.bin holds 4000 random bytes, so dropping the final 1000 bytes of the archive reaches
    // into its data and leaves its beginning in place.
    return bytes.substr(0, bytes.size() - 1000);
}

TEST(TarnwickCliTest, ChecksEveryEntryAsTheSaveDoesAndWritesNothing) {
    InstalledSettings install;
    const fs::path archive = install.Dir().Write("mixed.zip", MixedArchive());
    const fs::path testReport = install.Dir() / "test.json";
    // Taken after the archive is written, so mixed.zip is in both snapshots and only what the run
    // adds or removes can make them differ.
    const std::set<std::string> before = Contents(install.Dir().Path());

    const auto tested = RunCli({"-t", "--report", testReport, archive});
    EXPECT_EQ(tested.status, 3) << tested.err;
    // The counts add up to the four entries: docs/ and docs/good.txt verified, bad.txt with the
    // wrong CRC, and cut.bin cut short. Only the start of the text is compared, so lines may
    // follow the one for bad.txt.
    EXPECT_TRUE(tested.err.starts_with(archive.native() +
                                       ": 4 entries tested: 2 verified, 1 CRC mismatch, "
                                       "1 cut short\n  bad.txt: CRC mismatch\n"))
        << tested.err;
    std::set<std::string> after = Contents(install.Dir().Path());
    // The report was asked for by the command line, so it is the one new file allowed.
    after.erase("test.json");
    EXPECT_EQ(after, before);

    const fs::path saveReport = install.Dir() / "save.json";
    const auto saved = RunCli({"-d", install.Dir() / "out", "--report", saveReport, archive});
    EXPECT_EQ(saved.status, 3) << saved.err;
    const json test = json::parse(ReadFile(testReport))["archives"][0];
    const json save = json::parse(ReadFile(saveReport))["archives"][0];
    EXPECT_TRUE(test["folder"].is_null());
    // The loop reads both lists with one index, so a difference in length has to end the test
    // first.
    ASSERT_EQ(test["entries"].size(), save["entries"].size());
    for (std::size_t i = 0; i < test["entries"].size(); ++i) {
        const json& checked = test["entries"][i];
        const json& written = save["entries"][i];
        SCOPED_TRACE(written["name"]);
        EXPECT_TRUE(checked["output_path"].is_null());
        // These fields have to agree between the two runs, including bytes_written, which a test
        // reports as the save would although it writes no output. The output path is left out
        // because it is null for a test.
        for (const char* key : {"name", "outcome", "bytes_written", "computed_crc32"})
            EXPECT_EQ(checked[key], written[key]) << key;
    }
}

TEST(TarnwickCliTest, OnlyTakesTheEntriesItsPatternsPick) {
    // The cases fix how patterns match: "*.txt" also takes img/deep/z.txt, and "docs" takes what
    // lies in that folder. The status is 0 as long as one pattern picks something, even beside an
    // unmatched "nothing*", and 1 when none does. An unmatched pattern has to stand last in its
    // list, where the message check looks for it.
    const struct {
        std::vector<std::string> patterns;
        std::set<std::string> picked;
        int status;
    } cases[] = {
        {{"*.txt"}, {"docs/a.txt", "top.txt", "img/deep/z.txt"}, 0},
        {{"docs"}, {"docs/a.txt", "docs/b.csv"}, 0},
        {{"docs/*.csv", "img/x.png", "nothing*"}, {"docs/b.csv", "img/x.png"}, 0},
        {{"?op.txt"}, {"top.txt"}, 0},
        {{"nothing*"}, {}, 1},
    };
    InstalledSettings install;
    const fs::path archive = install.Dir().Write("only.zip", ZipWriter()
                                                                 .Add("docs/a.txt", "a")
                                                                 .Add("docs/b.csv", "b")
                                                                 .Add("top.txt", "t")
                                                                 .Add("img/x.png", "x")
                                                                 .Add("img/deep/z.txt", "z")
                                                                 .Build());
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.patterns.front());
        // A fresh folder for each case, out1 to out5, keeps files saved by an earlier case out of
        // the count.
        const fs::path out = install.Dir() / ("out" + std::to_string(++run));
        std::vector<std::string> arguments = {"-d", out, archive};
        std::vector<std::string> listing = {"--names", archive};
        for (const std::string& pattern : c.patterns) {
            // The save and the listing get the same patterns, each behind its own --only, so both
            // can be held to one expected set.
            for (auto* command : {&arguments, &listing}) {
                command->push_back("--only");
                command->push_back(pattern);
            }
        }
        const auto result = RunCli(arguments);
        EXPECT_EQ(result.status, c.status) << result.err;
        std::set<std::string> files;
        // This iterator throws when its folder does not exist, so the case that picks nothing
        // still needs out to be there after the run.
        for (const auto& item : fs::recursive_directory_iterator(out))
            if (item.is_regular_file()) files.insert(fs::relative(item.path(), out).native());
        EXPECT_EQ(files, c.picked);
        const bool unmatched = c.patterns.back() == "nothing*";
        // Comparing with a bool checks both directions: the message has to appear for the
        // unmatched pattern and must be absent from the other cases.
        EXPECT_EQ(result.err.find("tarnwick-cli: " + archive.native() +
                                  ": no entry matches --only \"nothing*\"\n") != std::string::npos,
                  unmatched)
            << result.err;

        std::set<std::string> listed;
        const std::string names = RunCli(listing).out;
        // Takes one name per newline. For "top.txt\n" the newline is found at 7, the name is
        // characters 0 to 6, and the next search from 8 ends the loop. Text without a closing
        // newline is not counted, so a last name lacking one fails the comparison.
        for (std::size_t at = 0, end; (end = names.find('\n', at)) != std::string::npos;
             at = end + 1)
            listed.insert(names.substr(at, end - at));
        EXPECT_EQ(listed, c.picked);
    }
}

TEST(TarnwickCliTest, QuietTellsOnlyWhatWentWrongAndVerboseTellsEachEntry) {
    InstalledSettings install;
    const fs::path good = install.Dir().Write("good.zip", ZipWriter().Add("a.txt", "a").Build());
    const fs::path bad = install.Dir().Write("bad.zip", MixedArchive());

    // The good archive goes first, so any line about it would come before the one for the bad
    // archive and break the starts_with check below. One bad archive is enough to give the whole
    // run status 3.
    const auto quiet = RunCli({"-q", "-t", good, bad});
    EXPECT_EQ(quiet.status, 3);
    EXPECT_EQ(quiet.err.find(good.native()), std::string::npos) << quiet.err;
    EXPECT_TRUE(quiet.err.starts_with(bad.native() + ": 4 entries tested: ")) << quiet.err;
    EXPECT_EQ(RunCli({"-q", "-l", good}).err, "");

    const auto tested = RunCli({"-v", "-t", good});
    // The whole text is compared, which fixes the order, entry line before summary, and the
    // singular "1 entry".
    EXPECT_EQ(tested.err, "  a.txt: verified\n" + good.native() + ": 1 entry tested: 1 verified\n");
    const fs::path out = install.Dir() / "out";
    const auto saved = RunCli({"-v", "-d", out, good});
    // A verbose save names the file it wrote, where a verbose test names the entry.
    EXPECT_TRUE(saved.err.starts_with("  " + (out / "a.txt").native() + ": verified\n"))
        << saved.err;
}

}  // namespace
}  // namespace kelvaro::test
