// A repaired archive on a disk that fills up, or from an archive that cannot
// be read in places: nothing is told as kept that is not in a finished file.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/extraction/repaired_archive.h"
#include "engine/extraction/zip_archive.h"
#include "engine/scan/repair_state.h"
#include "tests/support/failing_disk.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_checkers.h"
#include "tests/support/zip_writer.h"

namespace kelvaro {
namespace {

namespace fs = std::filesystem;
namespace disk = test::failing_disk;
using Kind = ExtractionOutcome::Kind;

class RepairedArchiveFaults : public ::testing::Test {
  protected:
    void SetUp() override {
        SetRepairMode(RepairMode::Quick);
        fs::create_directories(out_);
        writer_.Add("one.bin", test::RandomBytes(20000, 1), 0)
            .Add("two.bin", test::RandomBytes(20000, 2), 0)
            .Add("three.bin", test::RandomBytes(20000, 3), 0);
        archive_.OpenArchive(dir_.Write("in.zip", writer_.Build()), 0, 1, 0);
    }
    void TearDown() override { disk::Heal(); }

    test::TempDir dir_;
    fs::path out_ = dir_ / "out";
    test::ZipWriter writer_;
    CZipArchive archive_;
};

TEST_F(RepairedArchiveFaults, AFullDiskFailsTheEntryAndLeavesNoArchive) {
    disk::mountedAt = out_;
    disk::roomLeft = 30000;
    RepairedArchive repaired(out_, "in.zip");
    archive_.WriteRepairedEntry(0, repaired, 65535, false);
    EXPECT_TRUE(archive_.LastOutcome().inRepairedArchive);
    archive_.WriteRepairedEntry(1, repaired, 65535, false);
    const ExtractionOutcome& failed = archive_.LastOutcome();
    EXPECT_EQ(failed.kind, Kind::WriteFailed);
    EXPECT_TRUE(failed.destinationFull);
    EXPECT_FALSE(failed.inRepairedArchive);
    EXPECT_THROW(repaired.Finish({}), platform::FileError);
    EXPECT_FALSE(repaired.Finished());
}

TEST_F(RepairedArchiveFaults, AnUnreadableEntryIsLeftOutAndTheOthersStayWhole) {
    disk::unreadableByte = static_cast<std::int64_t>(writer_.LastLayout().data[1] + 100);
    RepairedArchive repaired(out_, "in.zip");
    std::vector<Kind> kinds;
    for (std::size_t i = 0; i < 3; ++i) {
        archive_.WriteRepairedEntry(i, repaired, 65535, false);
        kinds.push_back(archive_.LastOutcome().kind);
    }
    EXPECT_EQ(kinds, (std::vector<Kind>{Kind::Verified, Kind::ReadError, Kind::Verified}));
    disk::Heal();
    const fs::path path = repaired.Finish({});
    EXPECT_EQ(test::ZipCheckerFailures(path), "");
    EXPECT_EQ(repaired.EntryCount(), 2U);
}

}  // namespace
}  // namespace kelvaro
