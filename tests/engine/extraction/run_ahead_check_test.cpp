// Entries checked before they are written, on this thread or another, go
// into the repaired archive exactly as entries checked while they are
// written: the same outcomes and the same bytes, damaged entries still left
// out or stored anew, and an entry whose data changed since its check is
// checked again.
#include "engine/extraction/run_ahead_check.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/extraction/repaired_archive.h"
#include "engine/extraction/run_ahead_extraction.h"
#include "engine/extraction/zip_archive.h"
#include "engine/scan/repair_state.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_checkers.h"
#include "tests/support/zip_writer.h"

namespace kelvaro {
namespace {

namespace fs = std::filesystem;
using Kind = ExtractionOutcome::Kind;

constexpr std::size_t kBuffer = 65535;
constexpr std::size_t kLarge = 100000;

// Large stored and deflated entries, a small one between them, one damaged
// in its deflate data, and one whose name an earlier entry has taken; then
// enough small ones for batches, stored and deflated, among them one that
// does not match its CRC-32, one whose sizes follow its data (the second
// thread does not take it, nor the entries after it before it is written)
// and one whose name is taken.
std::string Mixed() {
    test::ZipWriter writer;
    writer.Add("stored.bin", test::RandomBytes(kLarge, 1), 0)
        .Add("small.txt", "a few words\n")
        .Add("deflated.bin", test::RandomBytes(kLarge, 2) + std::string(kLarge, 'x'))
        .Add("damaged.bin", test::RandomBytes(kLarge, 3))
        .Add("stored.bin", test::RandomBytes(kLarge, 4), 0)
        .Add("last.txt", std::string(kLarge, 'y'));
    for (std::size_t i = 0; i < 80; ++i) {
        const std::string text = "entry " + std::to_string(i) + std::string(i * 7, 'z');
        test::Entry entry;
        entry.name = "many/" + std::to_string(i) + ".txt";
        entry.data = text;
        if (i % 5 == 0) entry.method = 0;
        if (i == 30) entry.compressed = test::RawDeflate("not " + text);
        if (i == 46) entry.streamed = true;
        if (i == 60) entry.name = "small.txt";
        writer.Add(std::move(entry));
    }
    std::string bytes = writer.Build();
    const std::uint64_t damage = writer.LastLayout().data[3] + kLarge / 2;
    for (std::uint64_t at = damage; at < damage + 16; ++at)
        bytes[at] = static_cast<char>(~bytes[at]);
    return bytes;
}

std::string Describe(const ExtractionOutcome& outcome) {
    return DescribeOutcome(outcome) + (outcome.inRepairedArchive ? " kept" : " left out") +
           " crc " + std::to_string(outcome.computedCrc32) + " bytes " +
           std::to_string(outcome.bytesWritten);
}

struct Written {
    std::vector<std::string> outcomes;
    fs::path path;
    std::string bytes;
};

class RunAheadCheckTest : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        SetRepairMode(RepairMode::Quick);
        input_ = dir_.Write("in.zip", Mixed());
    }

    // Writes the repaired archive of the input into its own folder; checked
    // gives the check of entry i, if any, before it is written.
    using Checks = std::function<std::optional<EntryCheck>(CZipArchive&, std::size_t)>;
    Written Write(const std::string& folder, const Checks& checked) {
        CZipArchive archive;
        archive.OpenArchive(input_, 0, 1, 0);
        fs::create_directories(dir_ / folder);
        RepairedArchive repaired(dir_ / folder, "in.zip");
        Written written;
        for (std::size_t i = 0; i < archive.EntryCount(); ++i) {
            const std::optional<EntryCheck> check = checked(archive, i);
            archive.WriteRepairedEntry(i, repaired, kBuffer, GetParam(), check ? &*check : nullptr);
            written.outcomes.push_back(Describe(archive.LastOutcome()));
        }
        written.path = repaired.Finish({});
        written.bytes = test::ReadFile(written.path);
        return written;
    }

    Written WrittenWhileChecked() {
        return Write("plain", [](CZipArchive&, std::size_t) { return std::nullopt; });
    }

    test::TempDir dir_;
    fs::path input_;
};

TEST_P(RunAheadCheckTest, CheckedBeforehandGivesTheSameArchiveAsCheckedWhileWritten) {
    const Written plain = WrittenWhileChecked();
    EXPECT_NE(plain.outcomes[3].find(GetParam() ? " kept" : " left out"), std::string::npos);
    const Written checked = Write("checked", [](CZipArchive& archive, std::size_t i) {
        return std::optional(archive.CheckEntry(i, kBuffer));
    });
    EXPECT_EQ(checked.outcomes, plain.outcomes);
    EXPECT_TRUE(checked.bytes == plain.bytes);
    EXPECT_EQ(test::ZipCheckerFailures(checked.path), "");
}

TEST_P(RunAheadCheckTest, TwoThreadsCheckingAheadGiveTheSameArchive) {
    const Written plain = WrittenWhileChecked();
    // Every entry large, the small ones too; or the small ones in batches.
    for (const std::uint64_t runAheadSize : {std::uint64_t{1}, RunAheadExtraction::kRunAheadSize}) {
        SCOPED_TRACE(runAheadSize);
        std::optional<RunAheadCheck> ahead;
        const Written checked = Write(
            "ahead" + std::to_string(runAheadSize), [&](CZipArchive& archive, std::size_t i) {
                if (i == 0) {
                    std::vector<std::size_t> entries(archive.EntryCount());
                    for (std::size_t e = 0; e < entries.size(); ++e) entries[e] = e;
                    ahead.emplace(archive, entries, kBuffer, runAheadSize);
                }
                std::optional<EntryCheck> check = ahead->Take(i);
                // The second thread ends before the archive it checks.
                if (i + 1 == archive.EntryCount()) ahead.reset();
                return check;
            });
        EXPECT_EQ(checked.outcomes, plain.outcomes);
        EXPECT_TRUE(checked.bytes == plain.bytes);
        EXPECT_EQ(test::ZipCheckerFailures(checked.path), "");
    }
}

INSTANTIATE_TEST_SUITE_P(DamagedLeftOutOrIncluded, RunAheadCheckTest, ::testing::Bool());

// The archive shrinks between an entry's check and its copy: its data is
// checked again, found cut short and left out, and the archive stays whole.
TEST(RunAheadCheckStale, DataThatNoLongerReadsAsCheckedIsCheckedAgain) {
    SetRepairMode(RepairMode::Quick);
    test::TempDir dir;
    test::ZipWriter writer;
    writer.Add("first.bin", test::RandomBytes(kLarge, 5))
        .Add("second.bin", test::RandomBytes(kLarge, 6));
    const fs::path input = dir.Write("in.zip", writer.Build());
    CZipArchive archive;
    archive.OpenArchive(input, 0, 1, 0);
    const EntryCheck first = archive.CheckEntry(0, kBuffer);
    const EntryCheck second = archive.CheckEntry(1, kBuffer);
    ASSERT_EQ(second.outcome.kind, Kind::Verified);
    fs::resize_file(input, writer.LastLayout().data[1] + kLarge / 2);
    fs::create_directories(dir / "out");
    RepairedArchive repaired(dir / "out", "in.zip");
    archive.WriteRepairedEntry(0, repaired, kBuffer, false, &first);
    EXPECT_TRUE(archive.LastOutcome().inRepairedArchive);
    archive.WriteRepairedEntry(1, repaired, kBuffer, false, &second);
    EXPECT_NE(archive.LastOutcome().kind, Kind::Verified);
    EXPECT_FALSE(archive.LastOutcome().inRepairedArchive);
    const fs::path path = repaired.Finish({});
    EXPECT_EQ(test::ZipCheckerFailures(path), "");
    EXPECT_EQ(repaired.EntryCount(), 1U);
}

// Small entries have no block to stop between: the check point passed
// before each entry of a batch past the window says stop from its fifth
// call on, and no check begins after it.
TEST(RunAheadCheckStop, AStopReachesTheSmallEntriesOfABatch) {
    SetRepairMode(RepairMode::Quick);
    test::TempDir dir;
    test::ZipWriter writer;
    for (int i = 0; i < 200; ++i) writer.Add("f" + std::to_string(i), "entry " + std::to_string(i));
    CZipArchive archive;
    archive.OpenArchive(dir.Write("in.zip", writer.Build()), 0, 1, 0);
    std::atomic<int> calls{0};
    archive.SetCheckPoint([&calls] { return ++calls < 5; });
    std::vector<std::size_t> entries(archive.EntryCount());
    for (std::size_t e = 0; e < entries.size(); ++e) entries[e] = e;
    std::size_t checks = 0;
    {
        RunAheadCheck ahead(archive, entries, kBuffer, RunAheadExtraction::kRunAheadSize);
        if (ahead.Take(0)) ++checks;
        // The second thread runs on past the window, into a batch, until the stop.
        for (int waited = 0; calls < 5 && waited < 20000; ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_GE(calls, 5);
        for (std::size_t i = 1; i < entries.size(); ++i) {
            const std::optional<EntryCheck> check = ahead.Take(i);
            if (!check) continue;
            ++checks;
            EXPECT_EQ(check->outcome.kind, Kind::Verified) << i;
        }
    }
    // Those in the window, and one for each check point that let it go on.
    EXPECT_LE(checks, RunAheadCheck::kWindow + 1 + 4);
}

}  // namespace
}  // namespace kelvaro
