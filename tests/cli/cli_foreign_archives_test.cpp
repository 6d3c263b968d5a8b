// Archives from other machines and other decades: tarnwick-cli saves names
// that are not UTF-8 in the code page their archive tells, says which in its
// report and lets a given code page win; makes folders that DOS marked by
// their attributes; and makes links only when asked.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "tests/analysis/installed_settings.h"
#include "tests/cli/cli_run.h"
#include "tests/support/encoded_name.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_writer.h"

namespace kelvaro::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Names a Japanese Windows wrote: 表 ends in the byte of "\".
std::string JapaneseArchive() {
    return ZipWriter()
        .Add(Encoded("表だよ/一覧表.txt", "CP932"), "list\n", 0)
        .Add(Encoded("資料.xls", "CP932"), "sheet\n", 0)
        .Build();
}

struct Saved {
    CliResult run;
    fs::path folder;
    json archive;  // its object in the report
};

Saved Save(const InstalledSettings& dir, std::vector<std::string> options,
           const std::string& bytes = JapaneseArchive()) {
    const fs::path archive = dir.Dir().Write("archive.zip", bytes);
    const fs::path destination = dir.Dir() / "out";
    fs::remove_all(destination);
    options.insert(options.end(), {"--dest", destination, "--report", dir.Dir() / "report.json",
                                   archive.native()});
    Saved saved{RunCli(options), {}, {}};
    const json report = json::parse(ReadFile(dir.Dir() / "report.json"));
    saved.archive = report["archives"][0];
    saved.folder = saved.archive["folder"].get<std::string>();
    return saved;
}

TEST(TarnwickCliForeignArchives, SavesNamesInTheCodePageTheArchiveTellsAndReportsIt) {
    InstalledSettings dir;
    const Saved saved = Save(dir, {});
    EXPECT_EQ(saved.run.status, 0) << saved.run.err;
    EXPECT_EQ(ReadFile(saved.folder / "表だよ" / "一覧表.txt"), "list\n");
    EXPECT_EQ(ReadFile(saved.folder / "資料.xls"), "sheet\n");
    EXPECT_EQ(saved.archive["code_page"], "CP932");
    EXPECT_EQ(saved.archive["entries"][0]["name"], "表だよ\\一覧表.txt");
}

TEST(TarnwickCliForeignArchives, AGivenCodePageWinsOverWhatTheNamesTell) {
    InstalledSettings dir;
    const Saved byOption = Save(dir, {"--code-page", "CP437"});
    EXPECT_EQ(byOption.archive["code_page"], "CP437");
    // CP437 reads the second byte of 表 as a separator and makes up folders.
    EXPECT_TRUE(fs::exists(byOption.folder / "ò" / "é╛éµ" / "êΩùùò" / ".txt"));

    dir.Dir().Write("config/MORVE.conf",
                    "[General]\nFilePath=" + dir.InstallFolder().native() + "\nCodePage=CP850\n");
    EXPECT_EQ(Save(dir, {}).archive["code_page"], "CP850");
}

TEST(TarnwickCliForeignArchives, MakesAFolderMarkedOnlyByItsDosAttribute) {
    InstalledSettings dir;
    Entry folder;
    folder.name = "def";
    folder.externalAttributes = 0x10;
    const Saved saved = Save(dir, {}, ZipWriter().Add(folder).Add("def/foo", "inside\n").Build());
    EXPECT_EQ(saved.run.status, 0) << saved.run.err;
    EXPECT_EQ(ReadFile(saved.folder / "def" / "foo"), "inside\n");
}

TEST(TarnwickCliForeignArchives, MakesLinksOnlyWhenAskedByOptionOrSetting) {
    InstalledSettings dir;
    Entry link;
    link.name = "alias.txt";
    link.data = "real.txt";
    link.versionMadeBy = 0x0314;
    link.externalAttributes = 0120777u << 16;
    const std::string bytes = ZipWriter().Add("real.txt", "text\n").Add(link).Build();

    const Saved plain = Save(dir, {}, bytes);
    EXPECT_EQ(plain.run.status, 0) << plain.run.err;
    EXPECT_EQ(plain.archive["entries"][1]["detail"], "link written as a file");
    EXPECT_EQ(ReadFile(plain.folder / "alias.txt"), "real.txt");

    const Saved byOption = Save(dir, {"--links"}, bytes);
    EXPECT_EQ(byOption.archive["entries"][1]["detail"], "link to real.txt");
    EXPECT_EQ(fs::read_symlink(byOption.folder / "alias.txt"), "real.txt");

    dir.Dir().Write("config/MORVE.conf",
                    "[General]\nFilePath=" + dir.InstallFolder().native() + "\nLinks=1\n");
    EXPECT_TRUE(fs::is_symlink(Save(dir, {}, bytes).folder / "alias.txt"));
}

}  // namespace
}  // namespace kelvaro::test
