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

TEST(TarnwickCli, SavesEveryEntryIntoATimeStampedFolder) {
    InstalledSettings dir;
    const auto archive = dir.Dir().Write("damaged.zip", DamagedArchive());
    fs::create_directory(dir.Dir() / "out");
    const auto result = RunCli({"--mode", "advance", "--dest", dir.Dir() / "out", archive});
    EXPECT_EQ(result.status, 0) << result.err;
    const auto folders = SavedFolders(dir.Dir() / "out");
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

TEST(TarnwickCli, PrintsTheAnalysisMessagesOnStandardError) {
    InstalledSettings dir;
    const auto archive = dir.Dir().Write("text.zip", std::string(200, 'z'));
    const auto result = RunCli({archive});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("File is highly corrupted or version not supported."),
              std::string::npos)
        << result.err;
}

TEST(TarnwickCli, RefusesAnUnknownModeAndExplainsItselfOnHelp) {
    EXPECT_NE(RunCli({"--mode", "fast", "x.zip"}).status, 0);
    const auto help = RunCli({"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* word : {"--mode", "--list", "--dest", "QX_Recovered_Zip", "Exit status"})
        EXPECT_NE(help.out.find(word), std::string::npos) << word;
}

}  // namespace
}  // namespace kelvaro::test
