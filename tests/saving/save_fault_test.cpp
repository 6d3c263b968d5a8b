// The save on a destination that runs out of inodes or space.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "analysis/run_state.h"
#include "platform/local_time.h"
#include "saving/destination_folder.h"
#include "saving/save_worker.h"
#include "tests/analysis/installed_settings.h"
#include "tests/support/failing_disk.h"
#include "tests/support/zip_writer.h"

namespace kelvaro {
namespace {

namespace fs = std::filesystem;
namespace disk = test::failing_disk;
using Kind = ExtractionOutcome::Kind;

// Records what the save tells of each archive and entry.
struct RecordingHost : SaveHost {
    std::vector<std::string> archives;
    std::vector<std::string> notSaved;  // why, for each archive not saved
    std::vector<ExtractionOutcome> outcomes;
    std::function<void(const std::string&)> onArchive;
    bool done = false;

    void SetCurrentProgress(int) override {}
    void SetOverallProgress(int) override {}
    void ShowArchive(const fs::path& archive) override {
        archives.push_back(archive.filename());
        if (onArchive) onArchive(archives.back());
    }
    void ShowArchiveNumber(int) override {}
    void ShowArchiveCount(int) override {}
    void ShowDestinationFolder(const fs::path&) override {}
    void EntrySaved(std::size_t, const CFileHeader&, const ExtractionOutcome& outcome) override {
        outcomes.push_back(outcome);
    }
    void ArchiveNotSaved(const std::string& why) override { notSaved.push_back(why); }
    void SavingDone() override { done = true; }
};

class SaveOnAFailingDisk : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directory(Destination());
        SetRepairMode(RepairMode::Quick);
    }
    void TearDown() override { disk::Heal(); }
    fs::path Destination() const { return settings_.Dir() / "out"; }
    void Save(const std::vector<std::pair<std::string, std::string>>& archives) {
        SourceFileList().Clear();
        for (const auto& [name, bytes] : archives)
            SourceFileList().Append(settings_.Dir().Write(name, bytes));
        SetTotalFileCount(static_cast<int>(archives.size()));
        SaveWorker(host_, control_, SaveRequest::ForAllArchives(Destination()), archive_, [] {
            return kOneSecond;
        }).Run();
    }
    fs::path Folder() const {
        return DestinationFolderName(Destination(), platform::ToLocalTime(kOneSecond));
    }

    static constexpr std::time_t kOneSecond = 1331000000;
    test::InstalledSettings settings_;
    RecordingHost host_;
    SaveControl control_;
    CZipArchive archive_;
};

// Two archives saved within one second, the disk out of inodes after the
// first: the second has no folder, and never writes into the first's.
TEST_F(SaveOnAFailingDisk, AnArchiveWhoseFolderCannotBeMadeIsNotSavedAtAll) {
    host_.onArchive = [](const std::string& name) { disk::noInodes = name == "second.zip"; };
    Save({{"tiny.zip", test::ZipWriter().Add("a.txt", std::string(4000, 'T')).Build()},
          {"second.zip", test::ZipWriter().Add("a.txt", "second's a.txt").Build()}});
    disk::Heal();

    EXPECT_TRUE(host_.done);
    ASSERT_EQ(host_.outcomes.size(), 1u) << "the second archive's entries are not tried";
    EXPECT_EQ(host_.outcomes[0].kind, Kind::Verified);
    const std::string why =
        "create folder '" + Folder().native() + " (2)': No space left on device";
    EXPECT_EQ(host_.notSaved, std::vector<std::string>{why});
    EXPECT_EQ(test::ReadFile(Folder() / "a.txt"), std::string(4000, 'T'));
    EXPECT_EQ(std::distance(fs::directory_iterator(Destination()), fs::directory_iterator()), 1);
    EXPECT_NE(settings_.Log().find("Archive not saved, its folder cannot be made :      " + why),
              std::string::npos)
        << settings_.Log();
}

// The disk fills up inside the second entry: it keeps what it holds and says
// why, and the entries after it are not tried.
TEST_F(SaveOnAFailingDisk, AFullDestinationEndsTheArchiveWithOneMessage) {
    test::ZipWriter writer;
    for (const char* name : {"a", "b", "c", "d"}) writer.Add(name, std::string(5000, *name), 0);
    disk::mountedAt = Destination();
    disk::roomLeft = 7000;
    Save({{"full.zip", writer.Build()}});
    disk::Heal();

    ASSERT_EQ(host_.outcomes.size(), 4u);
    EXPECT_EQ(host_.outcomes[0].kind, Kind::Verified);
    EXPECT_EQ(host_.outcomes[1].kind, Kind::WriteFailed);
    EXPECT_EQ(host_.outcomes[1].bytesWritten, 2000u);
    EXPECT_EQ(fs::file_size(Folder() / "b"), 2000u);
    for (std::size_t i : {2u, 3u}) {
        EXPECT_EQ(host_.outcomes[i].kind, Kind::NotWritten) << i;
        EXPECT_EQ(host_.outcomes[i].detail, "No space left on device");
        EXPECT_TRUE(host_.outcomes[i].outputPath.empty());
    }
    EXPECT_FALSE(fs::exists(Folder() / "c"));
    const std::string log = settings_.Log();
    const std::string message =
        "Destination full, the entries left are not written :      No space left on device";
    ASSERT_NE(log.find(message), std::string::npos) << log;
    EXPECT_EQ(log.find(message), log.rfind(message)) << "said once";
    EXPECT_NE(log.find("Not recovered whole :      d (not written)"), std::string::npos);
}

// A stop that comes while a large entry is being written (on the thread that
// writes large entries ahead) ends it after the block being written: the file
// keeps that block, and the log names it.
TEST_F(SaveOnAFailingDisk, AStopInsideALargeEntryEndsItAfterTheBlockBeingWritten) {
    const std::string large = test::RandomBytes(4 << 20, 7);
    // The first write of the entry's data, not of the log.
    disk::beforeWrite = [this] {
        if (fs::exists(Folder() / (std::string("large.bin") + CZipArchive::kPartialSuffix)))
            control_.RequestStop();
    };
    Save({{"large.zip", test::ZipWriter().Add("large.bin", large, 0).Build()}});
    disk::Heal();

    EXPECT_FALSE(host_.done);
    ASSERT_EQ(host_.outcomes.size(), 1u);
    EXPECT_EQ(host_.outcomes[0].kind, Kind::Stopped);
    EXPECT_EQ(host_.outcomes[0].outputPath, Folder() / "large.bin");
    EXPECT_TRUE(test::ReadFile(Folder() / "large.bin") == large.substr(0, 65535));
    EXPECT_TRUE(settings_.Log().ends_with("\r\nNot recovered whole :      large.bin (stopped)"))
        << settings_.Log();
}

}  // namespace
}  // namespace kelvaro
