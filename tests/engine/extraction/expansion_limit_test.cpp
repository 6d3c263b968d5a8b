#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/engine/archive_test_support.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_writer.h"

namespace kelvaro {
namespace {

namespace fs = std::filesystem;
using Kind = ExtractionOutcome::Kind;

// A megabyte of zeros deflates to about a kilobyte: with a limit of 10 times
// the compressed data and 100,000 bytes, only an entry whose sizes are lost
// is stopped; one with sizes is written whole to its CRC-32.
class ExpansionLimit : public test::ExtractionFixture {
  protected:
    static constexpr std::uint64_t kFloor = 100000;
    void SetUp() override {
        test::ExtractionFixture::SetUp();
        archive_.SetOutputLimits({.expansionRatio = 10, .expansionFloor = kFloor});
    }
    static std::string Archive(bool sizesLost) {
        test::Entry entry;
        entry.name = "zeros.bin";
        entry.data = std::string(1000000, '\0');
        entry.streamed = sizesLost;
        std::string bytes = test::ZipWriter().Add(entry).Build(!sizesLost);
        // Without its descriptor, the entry runs to the end of its stream.
        if (sizesLost) bytes.resize(bytes.size() - 16);
        return bytes;
    }
};

TEST_F(ExpansionLimit, StopsOnlyAnEntryWithoutSizes) {
    const ExtractionOutcome& lost = Extract(Archive(true));
    EXPECT_EQ(lost.kind, Kind::ExpansionLimit) << DescribeOutcome(lost);
    EXPECT_LE(lost.bytesWritten, kFloor);
    EXPECT_EQ(fs::file_size(lost.outputPath), lost.bytesWritten);

    const ExtractionOutcome& sized = Extract(Archive(false));
    EXPECT_EQ(sized.kind, Kind::Verified) << DescribeOutcome(sized);
    EXPECT_EQ(sized.bytesWritten, 1000000u);
}

// A stream decodes past a size field that is too small; past that size, the
// limit holds as for an entry without sizes.
TEST_F(ExpansionLimit, HoldsPastASizeFieldThatIsTooSmall) {
    std::string bytes = Archive(false);
    test::Put32(bytes, 22, 1000);
    test::Put32(bytes, bytes.find("PK\x01\x02") + 24, 1000);
    const ExtractionOutcome& outcome = Extract(bytes);
    EXPECT_EQ(outcome.kind, Kind::ExpansionLimit) << DescribeOutcome(outcome);
    EXPECT_LE(outcome.bytesWritten, kFloor);
}

TEST_F(ExpansionLimit, IsLiftedByARatioOfZero) {
    archive_.SetOutputLimits({.expansionRatio = 0, .expansionFloor = kFloor});
    const ExtractionOutcome& outcome = Extract(Archive(true));
    EXPECT_EQ(outcome.kind, Kind::Unchecked) << DescribeOutcome(outcome);
    EXPECT_EQ(outcome.bytesWritten, 1000000u);
}

}  // namespace
}  // namespace kelvaro
