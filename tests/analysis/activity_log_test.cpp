/*
 * Checks the activity log by its effect on disk: each test builds its own InstalledSettings,
 * appends pieces through AppendLog and compares the exact bytes of the resulting file. Several
 * tests change the log, its folder or the configuration between calls, so they also pin down that
 * an append goes by what is on disk at that moment.
 */
#include "analysis/activity_log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/analysis/installed_settings.h"

namespace kelvaro {
namespace {

namespace fs = std::filesystem;

TEST(ActivityLog, AppendsPiecesAsTheyComeToTheFilePathFolder) {
    test::InstalledSettings settings;
    EXPECT_TRUE(AppendLog("File Number :      "));
    EXPECT_TRUE(AppendLog("1"));
    EXPECT_TRUE(AppendLog("\r\n"));
    EXPECT_EQ(settings.Log(), "File Number :      1\r\n");
    EXPECT_EQ(ActivityLogPath(), settings.InstallFolder() / "Activity Log.txt");
}

TEST(ActivityLog, CutsAPieceAt200BytesOnACharacterBoundary) {
    test::InstalledSettings settings;
    AppendLog(std::string(199, 'a'));
    AppendLog("\n");
    // 250 bytes come out as 200; the 50 beyond the limit are dropped, not carried into the next
    // piece.
    AppendLog(std::string(250, 'b'));
    AppendLog("\n");
    // 199 + 2 bytes makes 201, and a cut at 200 would split the character, so both its bytes go
    // and 199 remain.
    AppendLog(std::string(199, 'c') + "\xC3\xA9");  // the é would end at byte 201
    AppendLog("\n");
    // The explicit length 5 keeps the NUL inside the string; the log takes the piece only up to
    // it.
    AppendLog(std::string("ab\0cd", 5));
    EXPECT_EQ(settings.Log(), std::string(199, 'a') + "\n" + std::string(200, 'b') + "\n" +
                                  std::string(199, 'c') + "\nab");
}

TEST(ActivityLog, RestartsALogAboveFiveMebibytes) {
    test::InstalledSettings settings;
    const auto log = settings.InstallFolder() / "Activity Log.txt";
    settings.Dir().Write("install/Activity Log.txt", std::string(ActivityLogSizeLimit, 'x'));
    AppendLog("y");
    EXPECT_EQ(fs::file_size(log), ActivityLogSizeLimit + 1) << "exactly the limit is appended to";
    // The file is now one byte over the limit, so this append replaces the old content instead of
    // extending it.
    AppendLog("z");
    EXPECT_EQ(settings.Log(), "z");
}

TEST(ActivityLog, MakesAReadOnlyLogWritable) {
    test::InstalledSettings settings;
    const auto log = settings.Dir().Write("install/Activity Log.txt", "old ");
    fs::permissions(log, fs::perms::owner_read | fs::perms::group_read);
    EXPECT_TRUE(AppendLog("new"));
    EXPECT_EQ(settings.Log(), "old new");
    // Checks the permission bit itself, as a privileged user could append without it.
    EXPECT_NE(fs::status(log).permissions() & fs::perms::owner_write, fs::perms::none);
}

TEST(ActivityLog, GoesToLogPathOnlyWhenItExists) {
    test::InstalledSettings settings;
    fs::create_directory(settings.Dir() / "logs");
    settings.Dir().Write("config/MORVE.conf",
                         "[General]\nFilePath=" + settings.InstallFolder().native() +
                             "\nLogPath=" + (settings.Dir() / "logs").native());
    AppendLog("there");
    EXPECT_EQ(test::ReadFile(settings.Dir() / "logs" / "Activity Log.txt"), "there");
    // With the LogPath folder gone, the next append falls back to FilePath under the same
    // configuration.
    fs::remove_all(settings.Dir() / "logs");
    AppendLog("here");
    EXPECT_EQ(settings.Log(), "here");
}

TEST(ActivityLog, LosesThePieceWhenTheFolderIsMissing) {
    test::InstalledSettings settings;
    fs::remove_all(settings.InstallFolder());
    EXPECT_FALSE(AppendLog("lost"));
}

TEST(ActivityLog, ClearLeavesOneLineEndInTheViewedLog) {
    test::InstalledSettings settings;
    AppendLog("a lot of history");
    ClearLog(settings.InstallFolder().native());
    EXPECT_EQ(settings.Log(), "\r\n");
    EXPECT_EQ(ViewedLogPath(settings.InstallFolder().native()),
              settings.InstallFolder() / "Activity Log.txt");
}

}  // namespace
}  // namespace kelvaro
