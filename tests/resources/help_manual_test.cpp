// The help manual as it is installed beside the skins: every page carries the
// title the program's help check knows, and every link and picture is there.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "resources/fixed_texts.h"
#include "tests/support/temp_dir.h"

namespace kelvaro {
namespace {

namespace fs = std::filesystem;

TEST(HelpManualTest, EveryPageIsTitledForTheHelpCheckAndLinksOnlyToWhatIsThere) {
    const fs::path folder = KELVARO_HELP_FOLDER;
    ASSERT_TRUE(fs::is_regular_file(folder.parent_path() / HelpIndexPage));
    // Captures the target without its fragment: href="a.html#b" gives a.html. A target with a
    // colon, such as a web address, does not match, nor does a bare "#b", since one character must
    // come before the #.
    const std::regex reference(R"re((?:href|src)="([^"#:]+)(?:#[^"]*)?")re");
    int pages = 0;
    for (const auto& file : fs::directory_iterator(folder)) {
        if (file.path().extension() != ".html") continue;
        ++pages;
        const std::string page = test::ReadFile(file.path());
        SCOPED_TRACE(file.path().filename().string());
        EXPECT_NE(page.find("<title>" + std::string(HelpWindowTitle) + "</title>"),
                  std::string::npos);
        // The iterator points into page and reference, so both have to outlive the loop.
        for (std::sregex_iterator found(page.begin(), page.end(), reference), end; found != end;
             ++found) {
            EXPECT_TRUE(fs::exists(folder / (*found)[1].str())) << (*found)[1].str();
        }
    }
    // Without a lower bound the test would pass on a folder with no pages at all.
    EXPECT_GE(pages, 7);
}

TEST(HelpManualTest, TheManualOfTheFilePathFolderComesBeforeTheInstalledOne) {
    const test::TempDir dir;
    // The skin folder is shared by the whole process, so it is saved here and put back at the end.
    const fs::path savedSkinFolder = SkinFolder();
    SetSkinFolder(dir / "share");
    EXPECT_EQ(HelpManual((dir / "install").string()), fs::path());
    const fs::path installed = dir.Write("share/help/index.html", "");
    // An empty folder name leaves only the manual beside the skins to be found.
    EXPECT_EQ(HelpManual(""), installed);
    EXPECT_EQ(HelpManual((dir / "install").string()), installed);
    const fs::path own = dir.Write("install/help/index.html", "");
    EXPECT_EQ(HelpManual((dir / "install").string()), own);
    SetSkinFolder(savedSkinFolder);
}

}  // namespace
}  // namespace kelvaro
