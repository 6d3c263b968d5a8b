// An archive on a medium that fails in places: the scan passes over what it
// cannot read, and everything outside that stretch is recovered.
#include <gtest/gtest.h>

#include "engine/extraction/zip_archive.h"
#include "tests/engine/storage/failing_medium.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_writer.h"

namespace kelvaro {
namespace {

constexpr std::size_t kEntries = 9;

std::string Name(std::size_t i) {
    return "f" + std::to_string(i) + ".bin";
}

TEST(ScanOnAFailingMedium, AnUnreadableStretchIsPassedOverAndToldAndTheRestIsRecovered) {
    test::TempDir dir;
    test::ZipWriter writer;
    for (std::size_t i = 0; i < kEntries; ++i) {
        writer.Add(Name(i), test::RandomBytes(1500, static_cast<std::uint32_t>(i)), 0);
    }
    const std::string bytes = writer.Build();
    const test::Layout layout = writer.LastLayout();
    const std::uint64_t length = bytes.size();
    const auto path = dir.Write("x.zip", bytes);

    const struct {
        const char* where;
        ByteRange bad;
        ByteRange unreadable;  // the failing sectors
    } cases[] = {
        {"the first 4 KiB", {0, 4096}, {0, 4096}},
        {"the last 600 bytes", {length - 600, length}, {(length - 600) / 512 * 512, length}},
    };
    for (const auto& c : cases) {
        for (const RepairMode mode : {RepairMode::Quick, RepairMode::Advance}) {
            SCOPED_TRACE(std::string(c.where) + " in mode " +
                         std::to_string(static_cast<int>(mode)));
            SetRepairMode(mode);
            CZipArchive archive;
            test::FailReadsIn(c.bad.begin, c.bad.end);
            ASSERT_NO_THROW(archive.OpenArchive(path, 0, 1, 0));
            EXPECT_EQ(archive.UnreadableRanges(), std::vector<ByteRange>{c.unreadable});

            // An entry whose header lies in the stretch is lost, and told when
            // its central record could be read; every other entry is found,
            // and written whole when its data lies outside the stretch.
            std::vector<std::string> found;
            std::vector<std::string> expected;
            std::vector<std::string> lost;
            for (std::size_t i = 0; i < kEntries; ++i) {
                const bool headerLost =
                    layout.local[i] + 30 > c.unreadable.begin && layout.local[i] < c.unreadable.end;
                (headerLost ? lost : expected).push_back(Name(i));
            }
            const test::TempDir out;
            for (std::size_t i = 0; i < archive.EntryCount(); ++i) {
                CFileHeader entry;
                archive.GetEntryInfo(i, entry);
                found.push_back(entry.fileName);
                const std::uint64_t dataEnd =
                    entry.localHeaderOffset + 30 + entry.fileNameLength + entry.compressedSize;
                if (dataEnd > c.unreadable.begin && entry.localHeaderOffset < c.unreadable.end) {
                    continue;
                }
                archive.ExtractEntry(i, out.Path(), 65535);
                EXPECT_TRUE(archive.LastOutcome().IsVerified()) << entry.fileName;
            }
            test::FailReadsIn(0, 0);
            EXPECT_EQ(found, expected);
            std::vector<std::string> told;
            for (const auto& entry : archive.UnrecoveredEntries()) {
                EXPECT_EQ(entry.outcome.kind, ExtractionOutcome::Kind::NotFound);
                told.push_back(entry.entry.fileName);
            }
            EXPECT_EQ(told, lost);
        }
    }
}

}  // namespace
}  // namespace kelvaro
