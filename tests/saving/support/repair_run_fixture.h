#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/analysis/installed_settings.h"
#include "tests/controls/support/scripted_seams.h"
#include "tests/saving/support/repair_run_driver.h"

namespace kelvaro::test {

// One repair run's world: an installation with its activity log, archives made
// by the test, the scripted message boxes and folder chooser, the recording
// desktop shell, and the run state as the main window's Repair leaves it.
class RepairRunFixture : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Writes an archive of the given entries (name, text) and returns its path.
    std::filesystem::path Archive(const std::string& fileName,
                                  const std::vector<std::pair<std::string, std::string>>& entries);
    // A file of `size` bytes that holds no archive.
    std::filesystem::path Junk(const std::string& fileName, std::size_t size);
    // Fills SourceFileList and TotalFileCount as Repair does.
    void StartRun(const std::vector<std::filesystem::path>& archives, bool skipPreview = false);
    // A destination folder of the test, made on first use.
    std::filesystem::path Destination(const std::string& name);
    // Every file saved under `destination`, as paths relative to their
    // QX_Recovered_Zip folder.
    std::set<std::string> SavedFiles(const std::filesystem::path& destination) const;

    void ExpectQuestion(const QString& text, std::string_view caption, Answer answer);
    void ExpectNotice(const QString& text, std::string_view caption);
    std::string Log() const { return installation_.Log(); }

    InstalledSettings installation_;
    TempDir files_;
    ScriptedPrompts prompts_;
    RecordingShell shell_;
    RepairRunDriver driver_;
};

}  // namespace kelvaro::test
