/*
 * Tests the reading and writing of MORVE.conf on real files in a temporary folder. The calls under
 * test take no path: they find the file through two XDG variables, which the fixture sets before
 * each test and removes after it. A test therefore writes its files first and then calls
 * ReadSetting(), WriteSetting() or SettingsFile(). The tests change the environment of the whole
 * process, so they cannot share it with others running at the same time.
 */
#include "platform/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/temp_dir.h"

namespace kelvaro::platform {
namespace {

// Points the XDG lookup at two folders of a test: a user one and a system one.
class SettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::create_directories(dir_ / "user");
        std::filesystem::create_directories(dir_ / "system");
        setenv("XDG_CONFIG_HOME", (dir_ / "user").c_str(), 1);
        // The list starts with a folder that does not exist, so a lookup has to go past it to
        // reach the system folder.
        setenv("XDG_CONFIG_DIRS", ("/nonexistent:" + (dir_ / "system").native()).c_str(), 1);
    }
    void TearDown() override {
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("XDG_CONFIG_DIRS");
    }
    void WriteUser(const std::string& text) const { dir_.Write("user/MORVE.conf", text); }

    test::TempDir dir_;
};

TEST_F(SettingsTest, ReadsValuesOfTheGeneralSectionOnly) {
    WriteUser(
        "; written by the installer\n"
        "[Other]\nLogPath=/wrong\n"
        "[General]\r\nFilePath = /opt/kelvaro data\r\nCodePage=CP437\n"
        "Quoted=\"  spaced \\\"out\\\" \"\n");
    EXPECT_EQ(ReadSetting(FilePath), "/opt/kelvaro data");
    EXPECT_EQ(ReadSetting(CodePage), "CP437");
    // Quotes keep the outer blanks, and \" inside them becomes a plain quote.
    EXPECT_EQ(ReadSetting("Quoted"), "  spaced \"out\" ");
    EXPECT_EQ(ReadSetting(LogPath), "");
}

TEST_F(SettingsTest, AValueOf260CharactersOrMoreReadsAsEmpty) {
    // 1 + 258 = 259 characters, the longest value that is still read.
    const std::string longest = "/" + std::string(258, 'a');
    // LogPath has 1 + 299 = 300 characters. CodePage has 1 + 257 = 258 and an emoji: 259 code
    // points but 260 UTF-16 units, so it fails only when units are counted.
    WriteUser("[General]\nFilePath=" + longest + "\nLogPath=/" + std::string(299, 'b') +
              "\nCodePage=/" + std::string(257, 'c') + "\xF0\x9F\x98\x80\n");
    EXPECT_EQ(ReadSetting(FilePath), longest);
    EXPECT_EQ(ReadSetting(LogPath), "");
    EXPECT_EQ(ReadSetting(CodePage), "") << "an emoji takes two of the 259 units";
}

TEST_F(SettingsTest, TheUserFileComesBeforeTheSystemOne) {
    dir_.Write("system/MORVE.conf", "[General]\nFilePath=/system\n");
    EXPECT_EQ(ReadSetting(FilePath), "/system");
    WriteUser("[General]\nFilePath=/user\n");
    EXPECT_EQ(ReadSetting(FilePath), "/user");
    EXPECT_EQ(SettingsFile(), dir_ / "user/MORVE.conf");
}

TEST_F(SettingsTest, AWrittenValueGoesToTheUsersFileAndKeepsEveryOtherLine) {
    const std::filesystem::path user = dir_ / "user/MORVE.conf";
    // No file anywhere: one is made.
    ASSERT_TRUE(WriteSetting(Salvage, "1"));
    EXPECT_EQ(test::ReadFile(user), "[General]\nSalvage=1\n");
    // Takes away the user's file, so that the next write starts from the system file alone.
    std::filesystem::remove(user);

    // Only the installation's: the user's copy keeps its values.
    dir_.Write("system/MORVE.conf", "[General]\nFilePath=/opt/kelvaro\n");
    ASSERT_TRUE(WriteSetting(Salvage, "1"));
    EXPECT_EQ(ReadSetting(FilePath), "/opt/kelvaro");
    EXPECT_EQ(ReadSetting(Salvage), "1");
    EXPECT_EQ(test::ReadFile(dir_ / "system/MORVE.conf"), "[General]\nFilePath=/opt/kelvaro\n");

    // The user's own: set where it stands, in [General] only.
    WriteUser("; mine\n[Other]\nSalvage=7\n[General]\nSalvage = 1\nCodePage=CP437\n");
    ASSERT_TRUE(WriteSetting(Salvage, "0"));
    // The line is written anew without its blanks, while the 7 in [Other] and the comment stay.
    EXPECT_EQ(test::ReadFile(user),
              "; mine\n[Other]\nSalvage=7\n[General]\nSalvage=0\nCodePage=CP437\n");
}

TEST_F(SettingsTest, NoFileReadsAsEmpty) {
    EXPECT_EQ(SettingsFile(), "");
    EXPECT_EQ(ReadSetting(FilePath), "");
}

}  // namespace
}  // namespace kelvaro::platform
