#include <gtest/gtest.h>

#include "engine/extraction/zip_archive.h"
#include "tests/engine/archive_test_support.h"
#include "tests/support/salvage_corpus.h"
#include "tests/support/salvage_fixture.h"
#include "tests/support/seven_zip.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_writer.h"

namespace kelvaro {
namespace {

using Kind = ExtractionOutcome::Kind;

class SalvageExtraction : public test::ExtractionFixture {
  protected:
    // The file of the last extraction, which a later one into the same folder leaves alone.
    std::string Written() const { return test::ReadFile(archive_.LastOutcome().outputPath); }

    const std::string original_ = test::WordLines(600000, 12);
    const std::string holed_ = test::ArchiveWithHole("text.txt", original_, 2000);
};

TEST_F(SalvageExtraction, OffByDefaultLeavesDamagedEntriesAsTheyWere) {
    const ExtractionOutcome& outcome = Extract(holed_);
    EXPECT_NE(outcome.kind, Kind::Salvaged);
    EXPECT_FALSE(outcome.IsVerified());
    EXPECT_EQ(outcome.placeholders, 0u);
    EXPECT_TRUE(outcome.damagedRanges.empty());
}

TEST_F(SalvageExtraction, DamagedEntryIsSalvagedWithPlaceholdersAtTheirOffsets) {
    archive_.SetSalvage(true, '#');
    const ExtractionOutcome& outcome = Extract(holed_);
    ASSERT_EQ(outcome.kind, Kind::Salvaged);
    EXPECT_FALSE(outcome.IsVerified());
    const std::string written = Written();
    ASSERT_EQ(written.size(), original_.size());
    EXPECT_EQ(outcome.bytesWritten, written.size());
    EXPECT_EQ(outcome.computedCrc32, test::Crc32(written));
    const test::PlaceholderComparison comparison =
        test::CompareWithPlaceholders(written, original_, '#', outcome.damagedRanges);
    ASSERT_FALSE(comparison.firstWrong) << "at " << *comparison.firstWrong;
    EXPECT_EQ(outcome.placeholders, comparison.placeholders);
    EXPECT_GT(outcome.recoveredAfterDamage, 0u);
    EXPECT_EQ(outcome.decodedBeforeDamage + outcome.recoveredAfterDamage + outcome.placeholders +
                  outcome.unconfirmed,
              written.size());
    EXPECT_TRUE(outcome.positionsKnown);
    ASSERT_EQ(outcome.damagedRanges.size(), 1u);
    EXPECT_NE(DescribeOutcome(outcome).find("salvaged: "), std::string::npos);
}

// Salvage searches and writes long after plain decoding has given up: its
// reads and writes pass check points of their own, so a stop asked for then
// ends the entry as a stop inside plain decoding does, its file kept.
TEST_F(SalvageExtraction, AStopDuringSalvageEndsTheEntryAsStopped) {
    int calls = 0;
    archive_.SetCheckPoint([&] { return ++calls > 0; });
    Extract(holed_);
    const int plainDecoding = calls;

    archive_.SetSalvage(true, '#');
    calls = 0;
    ASSERT_EQ(Extract(holed_).kind, Kind::Salvaged);
    ASSERT_GT(calls, plainDecoding + 1);

    calls = 0;
    archive_.SetCheckPoint([&] { return ++calls <= plainDecoding + 1; });
    const ExtractionOutcome& stopped = Extract(holed_);
    EXPECT_EQ(stopped.kind, Kind::Stopped) << DescribeOutcome(stopped);
    EXPECT_TRUE(std::filesystem::exists(stopped.outputPath));
}

// The entry's data with one bit flipped at offset (from the start of its
// compressed data). zlib decodes both fixtures' streams to their end without
// an error: only the CRC-32 tells.
std::string WithBitFlipped(const std::string& original, std::uint64_t offset) {
    test::ZipWriter writer;
    writer.Add("text.txt", original);
    std::string archive = writer.Build();
    archive[writer.LastLayout().data[0] + offset] ^= 0x10;
    return archive;
}

// This flip throws the codes of its block out of step for a while: the block
// ends with another number of symbols than the blocks around it, which zlib
// filled to the same count. That block is where the damage lies, and the bit
// in it whose change makes the entry's size and CRC-32 match is changed back:
// the entry is salvaged whole, the flipped byte its damaged range.
TEST_F(SalvageExtraction, FlippedBitThatChangesItsBlocksSymbolCountIsSalvaged) {
    constexpr std::uint64_t kFlip = 190627;
    const std::string archive = WithBitFlipped(original_, kFlip);
    ASSERT_EQ(Extract(archive).kind, Kind::CrcMismatch);

    archive_.SetSalvage(true, '#');
    const ExtractionOutcome& outcome = Extract(archive);
    ASSERT_EQ(outcome.kind, Kind::Salvaged);
    const std::string written = Written();
    ASSERT_EQ(written.size(), original_.size());
    const test::PlaceholderComparison comparison =
        test::CompareWithPlaceholders(written, original_, '#', outcome.damagedRanges);
    ASSERT_FALSE(comparison.firstWrong) << "at " << *comparison.firstWrong;
    EXPECT_EQ(outcome.placeholders, comparison.placeholders);
    EXPECT_GT(outcome.decodedBeforeDamage, 0u);
    EXPECT_GT(outcome.recoveredAfterDamage, 0u);
    EXPECT_EQ(outcome.decodedBeforeDamage + outcome.recoveredAfterDamage + outcome.placeholders +
                  outcome.unconfirmed,
              written.size());
    EXPECT_TRUE(outcome.positionsKnown);
    ASSERT_EQ(outcome.damagedRanges.size(), 1u);
    EXPECT_LE(outcome.damagedRanges[0].compressedBegin, kFlip);
    EXPECT_GT(outcome.damagedRanges[0].compressedEnd, kFlip);
    EXPECT_TRUE(outcome.bitCorrected);
    EXPECT_EQ(written, original_);
    EXPECT_NE(DescribeOutcome(outcome).find("one damaged bit corrected"), std::string::npos);
}

// This flip changes bytes but leaves every block its symbol count (a literal
// turned into another of the same code length, or a changed extra bit), and
// nothing in the stream says where the damage lies. The entry stays a CRC
// mismatch with zlib's bytes.
TEST_F(SalvageExtraction, FlippedBitThatNothingPlacesStaysACrcMismatch) {
    const std::string archive = WithBitFlipped(original_, 190620);
    ASSERT_EQ(Extract(archive).kind, Kind::CrcMismatch);
    const std::string asDecoded = Written();
    ASSERT_NE(asDecoded, original_);

    archive_.SetSalvage(true, '#');
    const ExtractionOutcome& outcome = Extract(archive);
    EXPECT_EQ(outcome.kind, Kind::CrcMismatch);
    EXPECT_EQ(outcome.placeholders, 0u);
    EXPECT_TRUE(outcome.damagedRanges.empty());
    EXPECT_EQ(Written(), asDecoded);
}

// Deflate64 (here 7-Zip's) goes through the same walker and search, with its
// window of 64 KiB and its own length and distance codes.
TEST_F(SalvageExtraction, Deflate64EntryIsSalvagedLikeADeflatedOne) {
    std::string archive = test::SevenZipArchive({{"text.txt", original_}}, "Deflate64");
    const test::EntryData data = test::OnlyEntryData(archive);
    std::fill_n(archive.begin() + static_cast<std::ptrdiff_t>(data.offset + data.size * 7 / 10),
                2000, '\0');
    ASSERT_NE(Extract(archive).kind, Kind::Verified);

    archive_.SetSalvage(true, '#');
    const ExtractionOutcome& outcome = Extract(archive);
    ASSERT_EQ(outcome.kind, Kind::Salvaged);
    const std::string written = Written();
    ASSERT_EQ(written.size(), original_.size());
    const test::PlaceholderComparison comparison =
        test::CompareWithPlaceholders(written, original_, '#', outcome.damagedRanges);
    ASSERT_FALSE(comparison.firstWrong) << "at " << *comparison.firstWrong;
    EXPECT_EQ(outcome.placeholders, comparison.placeholders);
    EXPECT_GT(outcome.decodedBeforeDamage, original_.size() / 2);
    EXPECT_GT(outcome.recoveredAfterDamage, original_.size() / 10);
    EXPECT_TRUE(outcome.positionsKnown);
}

TEST_F(SalvageExtraction, SoundEntryIsVerifiedWithSalvageOn) {
    archive_.SetSalvage(true);
    const ExtractionOutcome& outcome =
        Extract(test::ZipWriter().Add("text.txt", original_).Build());
    EXPECT_EQ(outcome.kind, Kind::Verified);
    EXPECT_EQ(Written(), original_);
}

TEST_F(SalvageExtraction, DataOfNoBytesHasNothingToSalvage) {
    // A deflated entry that claims content, its data lost entirely.
    test::Entry entry;
    entry.name = "text.txt";
    entry.data = "gone";
    entry.compressed = "";
    const std::string archive = test::ZipWriter().Add(entry).Build();
    for (const bool salvage : {false, true}) {
        archive_.SetSalvage(salvage);
        const ExtractionOutcome& outcome = Extract(archive);
        EXPECT_EQ(outcome.kind, Kind::CutShort) << DescribeOutcome(outcome);
        EXPECT_EQ(outcome.bytesWritten, 0u);
    }
}

}  // namespace
}  // namespace kelvaro
