#include <gtest/gtest.h>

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
    return "PPPPPPPP" + ZipWriter()
                            .Add("docs/readme.txt", "hello, world\n")
                            .Add("data.bin", std::string(3000, 'x'), 0)
                            .Build(false);
}

std::vector<fs::path> SavedFolders(const fs::path& destination) {
    std::vector<fs::path> folders;
    for (const auto& item : fs::directory_iterator(destination)) folders.push_back(item.path());
    return folders;
}

TEST(TarnwickCli, ListsTheEntriesOfADamagedArchiveAsPreviewRows) {
    InstalledSettings dir;
    const auto archive = dir.Dir().Write("damaged.zip", DamagedArchive());
    const auto result = RunCli({"--list", archive});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(dir.Log(), "File Number :      1\r\nFile Name   :      " + archive.native() +
                             "\r\nNumber Of Files Extracted  :      2\r\n\r\n\r\n");
    EXPECT_EQ(result.out,
              "docs\\readme.txt\t13   Bytes\t15   Bytes\t115%\t05 Mar 2012, 14:03:12\t" +
                  std::to_string(Crc32("hello, world\n")) +
                  "\n"
                  "data.bin\t2   KB\t2   KB\t100%\t05 Mar 2012, 14:03:12\t" +
                  std::to_string(Crc32(std::string(3000, 'x'))) + "\n");
}

TEST(TarnwickCli, SavesEveryEntryIntoATimeStampedFolderOfADestinationItMakes) {
    InstalledSettings dir;
    const auto archive = dir.Dir().Write("damaged.zip", DamagedArchive());
    const auto destination = dir.Dir() / "out" / "nested";
    const auto result = RunCli({"--mode", "advance", "--dest", destination, archive});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, archive.native() + ": 2 entries: 2 verified\n");
    const auto folders = SavedFolders(destination);
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_TRUE(folders[0].filename().native().starts_with("QX_Recovered_Zip  "));
    EXPECT_EQ(ReadFile(folders[0] / "docs" / "readme.txt"), "hello, world\n");
    EXPECT_EQ(ReadFile(folders[0] / "data.bin"), std::string(3000, 'x'));
    EXPECT_TRUE(dir.Log().ends_with(
        "Destination Files Path :\r\n________________________\r\n\r\n\r\n" + folders[0].native()))
        << dir.Log();
}

TEST(TarnwickCli, NamesAMissingArchiveAndGoesOnWithTheOthers) {
    InstalledSettings dir;
    const auto archive = dir.Dir().Write("good.zip", ZipWriter().Add("a.txt", "a").Build());
    const auto result = RunCli({"--list", dir.Dir() / "missing.zip", archive});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find((dir.Dir() / "missing.zip").native()), std::string::npos)
        << result.err;
    EXPECT_TRUE(result.out.starts_with("a.txt\t1   Bytes\t")) << result.out;
}

TEST(TarnwickCli, PrintsTheAnalysisMessagesAndFailsAnArchiveThatListsNothing) {
    InstalledSettings dir;
    const auto archive = dir.Dir().Write("text.zip", std::string(200, 'z'));
    const auto result = RunCli({archive});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "tarnwick-cli: " + archive.native() +
                              ": File is highly corrupted or version not supported.Recovery not "
                              "possible.\n" +
                              archive.native() + ": 0 entries listed\n");
}

// Usage errors end the run before anything is read or written, with status 2
// and a message that says what is wrong, escaped like every other.
TEST(TarnwickCli, RefusesUsageErrorsBeforeDoingAnything) {
    InstalledSettings dir;
    const auto archive = dir.Dir().Write("good.zip", ZipWriter().Add("a.txt", "a").Build());
    const auto aFile = dir.Dir().Write("file", "");
    const struct {
        std::vector<std::string> arguments;
        std::string says;
    } cases[] = {
        {{"--mode", "fast", archive}, "--mode"},
        {{archive, "--code-page", "NOPE-42"}, "unknown code page \"NOPE-42\""},
        {{archive, "--code-page", ""}, "unknown code page \"\""},
        {{archive, "--code-page", "\x1b[31mRED"}, "\\x1b[31mRED"},
        {{archive, "--report", dir.Dir() / "r.json"}, "--dest"},
        {{archive, "--dest", aFile / "out"}, "cannot make the folder " + (aFile / "out").native()},
        {{archive, "--dest", aFile}, "cannot make the folder " + aFile.native()},
        {{archive, "--dest", dir.Dir() / "out", "--report", dir.Dir() / "no" / "r.json"},
         "cannot write the report " + (dir.Dir() / "no" / "r.json").native()},
        {{"--list"}, "archives"},
    };
    for (const auto& c : cases) {
        const auto result = RunCli(c.arguments);
        EXPECT_EQ(result.status, 2) << c.says;
        EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
        EXPECT_EQ(result.err.find('\x1b'), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "");
    }
    EXPECT_EQ(dir.Log(), "");
}

TEST(TarnwickCli, ExplainsItselfOnHelp) {
    const auto help = RunCli({"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* word : {"--mode", "--list", "--dest", "--report", "--code-page",
                             "QX_Recovered_Zip", "Exit status"})
        EXPECT_NE(help.out.find(word), std::string::npos) << word;
}

}  // namespace
}  // namespace kelvaro::test
