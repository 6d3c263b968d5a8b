/*
 * Archives with Zip64 entries are built in memory, damaged at offsets worked out from the header
 * layout, and written to a temporary directory. They are then opened again to compare the entry
 * table, and in some tests the extracted files, with what went in. The offsets count 30 bytes of
 * fixed local header, then the name, then the Zip64 block with its 2-byte id, 2-byte length and
 * 8-byte sizes, so a changed name moves them.
 */
#include <gtest/gtest.h>

#include "engine/extraction/zip_archive.h"
#include "tests/engine/archive_test_support.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_writer.h"

namespace kelvaro {
namespace {

constexpr RepairMode kBothModes[] = {RepairMode::Quick, RepairMode::Advance};

test::Entry Zip64Entry(std::string name, std::string data, std::uint16_t method,
                       bool streamed = false) {
    test::Entry entry;
    entry.name = std::move(name);
    entry.data = std::move(data);
    entry.method = method;
    entry.zip64 = true;
    entry.streamed = streamed;
    return entry;
}

class Zip64 : public ::testing::Test {
protected:
    // The mark that a descriptor was seen lives outside any archive object and would otherwise
    // carry over from one test to the next.
    void SetUp() override { ClearDescriptorSeen(); }
    test::TempDir dir_;
};

TEST_F(Zip64, SizesAndOffsetsComeFromTheBlocks) {
    const std::string text(30000, 't');
    test::ZipWriter writer;
    writer.Add(Zip64Entry("one.txt", text, 8))
        .Add(Zip64Entry("two.bin", "stored", 0))
        .Add("plain.txt", "plain");
    std::string bytes = writer.Build();
    const auto layout = writer.LastLayout();
    bytes.replace(layout.local[1], 4, "XXXX");  // only its central header still names it

    for (RepairMode mode : kBothModes) {
        const auto entries = test::ReadEntries(dir_.Write("z.zip", bytes), mode);
        // Quick finds only the two entries whose local signatures are intact; Advance also takes
        // two.bin from its central header and puts it last in the table.
        ASSERT_EQ(entries.size(), mode == RepairMode::Quick ? 2u : 3u);
        EXPECT_EQ(entries[0].uncompressedSize, text.size());
        EXPECT_EQ(entries[0].compressedSize, test::RawDeflate(text).size());
        EXPECT_EQ(entries.back().fileName, mode == RepairMode::Quick ? "plain.txt" : "two.bin");
    }

    // Quick Repair pairs the Zip64 central header with its local header.
    std::string garbled = writer.Build();
    // This second build is undamaged and laid out as the first. Its local name now reads #?!.txt,
    // so one.txt can come only from the central header.
    garbled.replace(layout.local[0] + 30, 3, "#?!");
    EXPECT_EQ(test::ReadEntries(dir_.Write("g.zip", garbled), RepairMode::Quick)[0].fileName,
              "one.txt");
}

TEST_F(Zip64, AMissingOrShortBlockLeavesThe32BitValues) {
    test::ZipWriter writer;
    writer.Add(Zip64Entry("z.txt", "zip64", 0));
    const std::string bytes = writer.Build(false);
    const std::size_t block = 30 + 5;  // after the name
    std::string missing = bytes;
    // The first two bytes of the block are its id; with another id there is no Zip64 block to be
    // found.
    test::Put16(missing, block, 0x9999);
    std::string cut = bytes;
    // A length of 8 has room for one of the two sizes, and the test expects neither to be taken.
    test::Put16(cut, block + 2, 8);
    for (const std::string& damaged : {missing, cut}) {
        const auto entries = test::ReadEntries(dir_.Write("d.zip", damaged), RepairMode::Quick);
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].compressedSize, 0xFFFFFFFFu);
        EXPECT_EQ(entries[0].uncompressedSize, 0xFFFFFFFFu);
    }
}

TEST_F(Zip64, AJumpPastTheEndOfTheFileDoesNotWrapAround) {
    test::Entry entry = Zip64Entry("huge", "x", 0);
    test::ZipWriter writer;
    writer.Add(entry).Add("next.txt", "n", 0);
    // Without a central directory, the local header is the only source for the size planted below.
    std::string bytes = writer.Build(false);
    // The compressed size in the Zip64 block: the largest there is.
    test::Put32(bytes, 30 + 4 + 4 + 8, 0xFFFFFFFF);
    // This is the upper half of the same field. Added unchecked to a data start of, say, 54, the
    // full value would wrap around to 53, and the scan would go on to find next.txt.
    test::Put32(bytes, 30 + 4 + 4 + 12, 0xFFFFFFFF);
    const auto entries = test::ReadEntries(dir_.Write("h.zip", bytes), RepairMode::Quick);
    ASSERT_EQ(entries.size(), 1u) << "the rest of the file lies inside the first entry's data";
    EXPECT_EQ(entries[0].compressedSize, UINT64_MAX);
}

TEST_F(Zip64, StreamedEntriesTakeTheir24ByteDescriptors) {
    const std::string deflated = std::string(40000, 'd') + test::RandomBytes(3000, 2);
    test::ZipWriter writer;
    writer.Add(Zip64Entry("d.bin", deflated, 8, true)).Add(Zip64Entry("s.txt", "stored", 0, true));
    test::Entry bare = Zip64Entry("bare.txt", "no signature", 0, true);
    // Without the signature the descriptor is 20 bytes: the CRC-32 and two 8-byte sizes.
    bare.descriptorSignature = false;
    writer.Add(bare).Add("after.txt", "a", 0);
    // No central directory is written, so the sizes of the streamed entries have to come from
    // their descriptors.
    const auto path = dir_.Write("s.zip", writer.Build(false));
    for (RepairMode mode : kBothModes) {
        const auto entries = test::ReadEntries(path, mode);
        ASSERT_EQ(entries.size(), 4u);
        EXPECT_EQ(entries[0].uncompressedSize, deflated.size());
        EXPECT_EQ(entries[1].compressedSize, 6u);
        // Found without its signature, right before the next header.
        EXPECT_FALSE(entries[2].sizesUnknown);
        EXPECT_EQ(entries[2].uncompressedSize, 12u);
        EXPECT_TRUE(entries[2].zip64);
    }

    SetRepairMode(RepairMode::Quick);
    // The reads above have met descriptors, so the mark is cleared again before the archive is
    // opened for extraction.
    ClearDescriptorSeen();
    CZipArchive archive;
    archive.OpenArchive(path, 0, 1, 0);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_TRUE(archive.ExtractEntry(i, dir_ / "out", 65535));
    EXPECT_TRUE(test::ReadFile(dir_ / "out/d.bin") == deflated);
    EXPECT_EQ(test::ReadFile(dir_ / "out/s.txt"), "stored");
    EXPECT_EQ(test::ReadFile(dir_ / "out/bare.txt"), "no signature")
        << "the 20 bytes of a bare Zip64 descriptor are left out";
}

TEST_F(Zip64, TheDescriptorAfterTheDataIsCheckedIn64Bits) {
    test::Entry entry = Zip64Entry("c.txt", "checked", 0);
    // The flag announces a descriptor although the entry is not streamed; the test appends one
    // itself, right after the data that ends the file.
    entry.extraFlags = 0x0008;
    std::string bytes = test::ZipWriter().Add(entry).Build(false);
    std::string descriptor = std::string("PK\x07\x08", 4);
    descriptor += bytes.substr(14, 4);  // the CRC-32
    // Both sizes are 7, the length of the content, lowest byte first. The explicit 16 is needed
    // because the text holds zero bytes.
    descriptor += std::string("\x07\0\0\0\0\0\0\0\x07\0\0\0\0\0\0\0", 16);
    const auto path = dir_.Write("c.zip", bytes + descriptor);
    SetRepairMode(RepairMode::Quick);
    CZipArchive archive;
    archive.OpenArchive(path, 0, 1, 0);
    EXPECT_TRUE(archive.ExtractEntry(0, dir_ / "out", 65535));

    // The field starts at index 16, so this sets its fifth byte and makes the size 8 * 2^32 + 7.
    // The lower 32 bits still read 7, and only a comparison in 64 bits can tell the difference.
    descriptor[20] = 8;  // uncompressed size 8: disagrees
    archive.CloseArchive(true);
    archive.OpenArchive(dir_.Write("m.zip", bytes + descriptor), 0, 1, 0);
    EXPECT_THROW(archive.ExtractEntry(0, dir_ / "out", 65535), CZipException);
}

}  // namespace
}  // namespace kelvaro
