// What an entry's extraction tells when the disk it writes to fills up, or the
// medium the archive lies on cannot be read, in the middle of its data.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/extraction/run_ahead_extraction.h"
#include "engine/extraction/zip_archive.h"
#include "engine/scan/repair_state.h"
#include "tests/support/failing_disk.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_writer.h"

namespace kelvaro {
namespace {

namespace fs = std::filesystem;
namespace disk = test::failing_disk;
using Kind = ExtractionOutcome::Kind;

// Large enough to be written ahead on the second thread.
constexpr std::size_t kEntrySize = RunAheadExtraction::kRunAheadSize + 40000;

// The i / 251 term shifts the sequence by one every 251 bytes, so the pattern repeats only after
// 32,128. A block written 65,535 bytes away from its place therefore differs from what belongs
// there.
std::string Patterned(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xff);
    return bytes;
}

// The faults are set through variables of the disk namespace, not through the fixture, so they
// outlast a test unless healed. A test opens its archive first, then sets the fault, extracts and
// heals before it looks at the files.
class ExtractionOnAFailingDisk : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override { SetRepairMode(RepairMode::Quick); }
    // Heals again for a test that ends before its own call.
    void TearDown() override { disk::Heal(); }

    // Opens the archive bytes; the disk is still sound meanwhile.
    void Open(const std::string& bytes) {
        archive_.OpenArchive(dir_.Write("in.zip", bytes), 0, 1, 0);
    }
    // Entry 0, one by one or through the run-ahead (the test's parameter).
    ExtractionOutcome ExtractFirst() {
        if (!GetParam()) {
            archive_.ExtractEntry(0, out_, 65535);
            return archive_.LastOutcome();
        }
        // The run-ahead object lives only for this statement, so the outcome is returned by value.
        return RunAheadExtraction(archive_, out_, 65535).Extract(0);
    }

    // Members are destroyed in reverse order, so the archive goes before the directory its file
    // lies in. out_ is only a path here and is not created.
    test::TempDir dir_;
    fs::path out_ = dir_ / "out";
    CZipArchive archive_;
};

TEST_P(ExtractionOnAFailingDisk, AFullDiskEndsTheEntryWithTheSystemsMessageAndKeepsWhatItHolds) {
    Open(test::ZipWriter().Add("big.bin", Patterned(kEntrySize)).Build());
    fs::create_directories(out_);
    // Set after the folder is made, so that the limit meets the entry's own output.
    disk::roomLeft = 100000;
    const ExtractionOutcome outcome = ExtractFirst();
    disk::Heal();

    EXPECT_EQ(outcome.kind, Kind::WriteFailed) << DescribeOutcome(outcome);
    EXPECT_EQ(outcome.detail, "No space left on device");
    EXPECT_TRUE(outcome.destinationFull);
    ASSERT_EQ(outcome.outputPath, out_ / "big.bin") << "the partial file is kept, named";
    EXPECT_EQ(fs::file_size(outcome.outputPath), 100000u);
    // The exact figure matters: 100,000 is no multiple of 65,535, so after one full block of that
    // size only 34,465 bytes of the next would fit, and they have to be counted too.
    EXPECT_EQ(outcome.bytesWritten, 100000u);
    EXPECT_EQ(test::ReadFile(outcome.outputPath), Patterned(kEntrySize).substr(0, 100000));
    EXPECT_EQ(std::distance(fs::directory_iterator(out_), fs::directory_iterator()), 1);
}

TEST_P(ExtractionOnAFailingDisk, AnUnreadableStretchEndsTheEntryWithItsRangeAndWhatCameBefore) {
    test::ZipWriter writer;
    const std::string data = Patterned(kEntrySize);
    // Method 0 stores the data unchanged, so byte 150,000 of the content is also byte 150,000 of
    // the entry's data in the archive.
    const std::string bytes = writer.Add("stored.bin", data, 0).Build();
    Open(bytes);
    const std::uint64_t bad = writer.LastLayout().data[0] + 150000;
    disk::unreadableByte = static_cast<std::int64_t>(bad);
    const ExtractionOutcome outcome = ExtractFirst();
    disk::Heal();

    EXPECT_EQ(outcome.kind, Kind::ReadError) << DescribeOutcome(outcome);
    EXPECT_EQ(outcome.detail, "Input/output error");
    EXPECT_FALSE(outcome.destinationFull);
    ASSERT_EQ(outcome.unreadable.size(), 1u);
    // The range is half open and may be wider than the one bad byte, as a failed read covers a
    // whole stretch.
    EXPECT_LE(outcome.unreadable[0].begin, bad);
    EXPECT_GT(outcome.unreadable[0].end, bad);
    ASSERT_EQ(outcome.outputPath, out_ / "stored.bin");
    const std::string written = test::ReadFile(outcome.outputPath);
    EXPECT_EQ(outcome.bytesWritten, written.size());
    // Every byte before the read that failed is kept, also those decoded
    // into an output block that the failure left unfilled.
    const std::size_t readBefore = 150000 / CZipInternalInfo::kInputBufferSize *
                                   CZipInternalInfo::kInputBufferSize;
    // readBefore is 150,000 rounded down to whole input buffers; with a buffer of 65,536 bytes it
    // would be 131,072. It is a lower bound, and the next check covers whatever was written beyond
    // it.
    EXPECT_GE(written.size(), readBefore);
    EXPECT_EQ(written, data.substr(0, written.size()));
}

TEST_P(ExtractionOnAFailingDisk, AFileHoldsAPartialNameUntilItsEntryEnds) {
    Open(test::ZipWriter().Add("big.bin", Patterned(kEntrySize)).Build());
    fs::create_directories(out_);
    std::vector<std::string> namesWhileWriting;
    // The hook refers to a local vector, so it must not run once the test body has returned. The
    // names are read only after the extraction has ended, since writing may happen on the second
    // thread.
    disk::beforeWrite = [&] {
        for (const auto& item : fs::directory_iterator(out_))
            namesWhileWriting.push_back(item.path().filename().string());
    };
    const ExtractionOutcome outcome = ExtractFirst();
    disk::Heal();

    EXPECT_EQ(outcome.kind, Kind::Verified) << DescribeOutcome(outcome);
    // Without a recorded name the loop below would pass without checking anything.
    ASSERT_FALSE(namesWhileWriting.empty());
    for (const std::string& name : namesWhileWriting)
        EXPECT_EQ(name, std::string("big.bin") + CZipArchive::kPartialSuffix);
    EXPECT_EQ(test::ReadFile(out_ / "big.bin"), Patterned(kEntrySize));
    EXPECT_EQ(std::distance(fs::directory_iterator(out_), fs::directory_iterator()), 1);
}

// Writing leaves the destination the smaller of its reserve and its share of
// the disk: 5% of this 1,000,000-byte disk.
TEST_P(ExtractionOnAFailingDisk, WritingKeepsAReserveOfFreeSpace) {
    Open(test::ZipWriter().Add("big.bin", Patterned(kEntrySize)).Build());
    fs::create_directories(out_);
    disk::mountedAt = out_;
    disk::diskSize = 1000000;
    // With 50,000 bytes held back, 150,000 may be written, which is less than the entry needs.
    disk::roomLeft = 200000;
    const ExtractionOutcome outcome = ExtractFirst();
    // Read before healing, which ends the disk's simulated state.
    const std::int64_t roomLeft = disk::roomLeft;
    disk::Heal();

    EXPECT_EQ(outcome.kind, Kind::WriteFailed) << DescribeOutcome(outcome);
    EXPECT_EQ(outcome.detail, "the destination keeps its last 50000 bytes free");
    EXPECT_TRUE(outcome.destinationFull);
    EXPECT_GE(roomLeft, 50000);
    ASSERT_EQ(outcome.outputPath, out_ / "big.bin");
    EXPECT_EQ(fs::file_size(outcome.outputPath), outcome.bytesWritten);
    EXPECT_GT(outcome.bytesWritten, 0u);
}

// Runs each test twice: false extracts through ExtractEntry, true through the run-ahead.
INSTANTIATE_TEST_SUITE_P(OneByOneAndRunAhead, ExtractionOnAFailingDisk, ::testing::Bool());

}  // namespace
}  // namespace kelvaro
