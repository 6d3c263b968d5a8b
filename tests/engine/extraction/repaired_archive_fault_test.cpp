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

// The medium returns other bytes, without an error, when an entry checked
// beforehand (on a copy of the archive, as a second thread does) is read
// again to be copied: the entry is checked anew as it is copied, kept when
// its bytes read true again and left out when they do not, never copied as
// checked.
TEST_F(RepairedArchiveFaults, DataThatReadsOtherwiseThanCheckedIsCheckedAgain) {
    constexpr std::size_t kLength = 200000;
    test::ZipWriter writer;
    writer.Add("large.bin", test::RandomBytes(kLength, 4), 0);
    CZipArchive archive;
    archive.OpenArchive(dir_.Write("large.zip", writer.Build()), 0, 1, 0);
    // Past the block that holds the local header, which is read on its own.
    const std::uint64_t changed = writer.LastLayout().data[0] + kLength * 3 / 4;
    struct Case {
        int changedReads;
        bool kept;
    };
    for (const Case change : {Case{1, true}, Case{-1, false}}) {
        SCOPED_TRACE(change.changedReads);
        CZipArchive checker;
        checker.OpenCopyOf(archive);
        const EntryCheck checked = checker.CheckEntry(0, 65535);
        ASSERT_EQ(checked.outcome.kind, Kind::Verified);
        const fs::path folder = out_ / std::to_string(change.changedReads);
        fs::create_directories(folder);
        RepairedArchive repaired(folder, "large.zip");
        archive_.WriteRepairedEntry(0, repaired, 65535, false);
        disk::changedByte = static_cast<std::int64_t>(changed);
        disk::changedReads = change.changedReads;
        archive.WriteRepairedEntry(0, repaired, 65535, false, &checked);
        EXPECT_EQ(disk::changedReads, change.changedReads > 0 ? 0 : -1);
        disk::Heal();
        const ExtractionOutcome& outcome = archive.LastOutcome();
        EXPECT_EQ(outcome.inRepairedArchive, change.kept);
        EXPECT_EQ(outcome.kind, change.kept ? Kind::Verified : Kind::CrcMismatch);
        const fs::path path = repaired.Finish({});
        EXPECT_EQ(test::ZipCheckerFailures(path), "");
        EXPECT_EQ(repaired.EntryCount(), change.kept ? 2U : 1U);
    }
}

}  // namespace
}  // namespace kelvaro
