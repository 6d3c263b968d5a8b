// Every entry that a central record names is accounted for: found, or told
// as unrecovered; and what the central records tell completes the entries found.
#include <gtest/gtest.h>

#include <utility>

#include "engine/extraction/zip_archive.h"
#include "tests/engine/archive_test_support.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_writer.h"

namespace kelvaro {
namespace {

using Names = std::vector<std::string>;
using Why = UnrecoveredEntry::Why;
using Kind = ExtractionOutcome::Kind;
using Told = std::vector<std::pair<std::string, Kind>>;

struct Reading {
    Names entries;
    Told unrecovered;
};

Reading Read(const std::filesystem::path& path, RepairMode mode) {
    SetRepairMode(mode);
    CZipArchive archive;
    archive.OpenArchive(path, 0, 1, 0);
    Reading reading;
    for (std::size_t i = 0; i < archive.EntryCount(); ++i) {
        CFileHeader entry;
        archive.GetEntryInfo(i, entry);
        reading.entries.push_back(entry.fileName);
    }
    for (const auto& lost : archive.UnrecoveredEntries()) {
        reading.unrecovered.emplace_back(lost.entry.fileName, lost.outcome.kind);
    }
    return reading;
}

test::ZipWriter ThreeEntries() {
    test::ZipWriter writer;
    writer.Add("a.txt", std::string(300, 'a')).Add("dir/b.txt", "bee", 0).Add("c/part1.xml", "sea");
    return writer;
}

// Central records whose offsets were all written `shift` bytes off.
std::string WithShiftedOffsets(std::uint32_t shift) {
    test::ZipWriter writer = ThreeEntries();
    std::string bytes = writer.Build();
    for (const std::uint64_t central : writer.LastLayout().central) {
        test::Put32(bytes, central + 42, test::Get32(bytes, central + 42) + shift);
    }
    return bytes;
}

TEST(CentralAccounting, EveryEntryACentralRecordNamesIsFoundOrTold) {
    test::TempDir dir;
    test::ZipWriter writer = ThreeEntries();
    const std::string intact = writer.Build();
    const test::Layout layout = writer.LastLayout();
    std::string unsigned2 = intact;
    unsigned2[layout.local[1] + 1] = '\0';
    const std::string cut = writer.Build(false).substr(0, layout.local[1] + 20);
    const std::string prefix = test::RandomBytes(1000, 3);
    // The last central record holds "c/part" of its name when the file ends.
    const std::string cutInName = intact.substr(0, layout.central[2] + 46 + 6);
    const Names all = {"a.txt", "dir\\b.txt", "c\\part1.xml"};

    const struct {
        const char* damage;
        std::string bytes;
        Reading quick;
        Reading advance;
    } cases[] = {
        {"none", intact, {all, {}}, {all, {}}},
        // Quick Repair walks past the header it cannot see; Advance Repair reads
        // it where its central record says, after the others.
        {"second signature broken",
         unsigned2,
         {{"a.txt", "c\\part1.xml"}, {{"dir\\b.txt", Kind::NotFound}}},
         {{"a.txt", "c\\part1.xml", "dir\\b.txt"}, {}}},
        {"cut 20 bytes into the second header",
         cut,
         {{"a.txt"}, {{"", Kind::CutShort}}},
         {{"a.txt"}, {{"", Kind::CutShort}}}},
        // The entries are found elsewhere than their records say, and are the
        // entries those records name, not further ones.
        {"prefix not counted in the offsets", prefix + intact, {all, {}}, {all, {}}},
        {"offsets written wrongly", WithShiftedOffsets(0x10000000), {all, {}}, {all, {}}},
        {"offsets off by a few bytes", WithShiftedOffsets(3), {all, {}}, {all, {}}},
        // A record cut inside its name holds only the start of it: the local
        // header's whole name stands.
        {"cut inside the last central record's name", cutInName, {all, {}}, {all, {}}},
    };
    for (const auto& c : cases) {
        const auto path = dir.Write("x.zip", c.bytes);
        for (const auto& [mode, expected] :
             {std::pair{RepairMode::Quick, c.quick}, std::pair{RepairMode::Advance, c.advance}}) {
            const Reading reading = Read(path, mode);
            EXPECT_EQ(reading.entries, expected.entries)
                << c.damage << " in mode " << static_cast<int>(mode);
            EXPECT_EQ(reading.unrecovered, expected.unrecovered)
                << c.damage << " in mode " << static_cast<int>(mode);
        }
    }
}

TEST(CentralAccounting, AnEntryNotFoundKeepsWhatItsCentralRecordSays) {
    test::TempDir dir;
    test::ZipWriter writer = ThreeEntries();
    std::string bytes = writer.Build();
    bytes[writer.LastLayout().local[1]] = 'X';
    SetRepairMode(RepairMode::Quick);
    CZipArchive archive;
    archive.OpenArchive(dir.Write("x.zip", bytes), 0, 1, 0);
    const auto lost = archive.UnrecoveredEntries();
    ASSERT_EQ(lost.size(), 1u);
    EXPECT_EQ(lost[0].entry.method, 0);
    EXPECT_EQ(lost[0].entry.uncompressedSize, 3u);
    EXPECT_EQ(lost[0].entry.crc32, test::Crc32("bee"));
    EXPECT_EQ(lost[0].entry.localHeaderOffset, writer.LastLayout().local[1]);
    EXPECT_EQ(DescribeOutcome(lost[0].outcome), "not found");
}

class CentralSizes : public test::ExtractionFixture {};

// Writers that stream entries without descriptors leave the sizes and CRC-32
// to the central directory alone.
TEST_F(CentralSizes, StreamedEntriesWithoutDescriptorsAreCheckedAgainstTheirCentralRecords) {
    test::ZipWriter writer;
    for (int i = 0; i < 8; ++i) {
        test::Entry entry;
        // Appended, not prefixed: GCC 12 at -O3 takes "s" + std::string for an overlapping copy.
        entry.name = std::string("s").append(std::to_string(i)).append(".txt");
        entry.data =
            test::RandomBytes(200 + 50 * static_cast<std::size_t>(i), 9) + std::string(300, 'x');
        entry.method = i % 2 ? 0 : 8;
        entry.streamed = true;
        entry.descriptor = false;
        writer.Add(std::move(entry));
    }
    const struct {
        const char* archive;
        std::string bytes;
        Kind kind;
    } cases[] = {
        {"central directory intact", writer.Build(), Kind::Verified},
        {"no central directory", writer.Build(false), Kind::Unchecked},
    };
    for (const auto& c : cases) {
        for (std::size_t i = 0; i < 8; ++i) {
            EXPECT_EQ(Extract(c.bytes, i).kind, c.kind) << c.archive << ", entry " << i;
        }
    }
}

}  // namespace
}  // namespace kelvaro
