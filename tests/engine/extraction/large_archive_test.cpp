// A real archive beyond 4 GiB: entries larger than 4 GiB and an entry past
// the 4 GiB mark are found and written whole, in both repair modes.
#include <gtest/gtest.h>

#include "engine/extraction/zip_archive.h"
#include <fstream>

#include "tests/support/large_archive.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_writer.h"

namespace kelvaro {
namespace {

namespace fs = std::filesystem;

TEST(LargeArchive, EntriesBeyond4GiBAreReadAndWrittenWhole) {
    test::TempDir dir;
    const fs::path path = dir / "large.zip";
    const test::LargeArchive large = test::WriteLargeArchive(path);

    for (RepairMode mode : {RepairMode::Quick, RepairMode::Advance}) {
        SetRepairMode(mode);
        CZipArchive archive;
        archive.OpenArchive(path, 0, 1, 0);
        ASSERT_EQ(archive.EntryCount(), 3u);
        CFileHeader after;
        archive.GetEntryInfo(2, after);
        EXPECT_EQ(after.fileName, "after.txt");
        EXPECT_GT(after.localHeaderOffset, 0xFFFFFFFFu);
        EXPECT_TRUE(archive.ExtractEntry(2, dir / "out", 65535));
        EXPECT_EQ(test::ReadFile(dir / "out/after.txt"), test::LargeArchive::kText);
    }

    // Writing both 4.5 GiB entries once is enough.
    CZipArchive archive;
    archive.OpenArchive(path, 0, 1, 0);
    for (const char* name : {"zeros.bin", "deflated-zeros.bin"}) {
        const std::size_t index = std::string(name) == "zeros.bin" ? 0 : 1;
        ASSERT_TRUE(archive.ExtractEntry(index, dir / "out", 65535)) << name;
        EXPECT_EQ(fs::file_size(dir / "out" / name), test::LargeArchive::kZerosSize) << name;
        EXPECT_EQ(test::FileCrc32(dir / "out" / name), large.zerosCrc) << name;
        fs::remove(dir / "out" / name);
    }

    // Cut inside the stored entry: what is there is written.
    archive.CloseArchive(true);
    const std::uint64_t cut = large.zerosDataStart + 0x100000123;
    fs::resize_file(path, cut);
    archive.OpenArchive(path, 0, 1, 0);
    ASSERT_EQ(archive.EntryCount(), 1u);
    EXPECT_TRUE(archive.ExtractEntry(0, dir / "out", 65535));
    EXPECT_EQ(fs::file_size(dir / "out/zeros.bin"), cut - large.zerosDataStart);
}

// Writers without Zip64 support keep going past 4 GiB and store only the low
// 32 bits of each offset in the central directory.
TEST(LargeArchive, ThirtyTwoBitCentralOffsetsPast4GiBNameTheirHeaders) {
    test::ZipWriter writer;
    writer.Add("aaaaa.txt", "A", 0).Add("bbbbb.txt", "B", 0);
    std::string bytes = writer.Build();
    const test::Layout layout = writer.LastLayout();
    constexpr std::uint64_t kMoved = std::uint64_t{1} << 32;
    // The central headers name the entries differently, as a rename would.
    for (std::size_t i = 0; i < 2; ++i) {
        bytes.replace(layout.central[i] + 46, 9, i == 0 ? "first.txt" : "later.txt");
    }
    test::TempDir dir;
    const fs::path path = dir / "moved.zip";
    {
        std::ofstream out(path, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(layout.local[1]));
        out.seekp(static_cast<std::streamoff>(kMoved + layout.local[1]));
        out.write(bytes.data() + layout.local[1],
                  static_cast<std::streamsize>(bytes.size() - layout.local[1]));
    }
    SetRepairMode(RepairMode::Quick);
    CZipArchive archive;
    archive.OpenArchive(path, 0, 1, 0);
    std::vector<std::string> names;
    for (std::size_t i = 0; i < archive.EntryCount(); ++i) {
        CFileHeader entry;
        archive.GetEntryInfo(i, entry);
        names.push_back(entry.fileName);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"first.txt", "later.txt"}));

    archive.CloseArchive(true);
    SetRepairMode(RepairMode::Advance);
    archive.OpenArchive(path, 0, 1, 0);
    EXPECT_EQ(archive.EntryCount(), 2u) << "no entry is read at the low 32 bits of an offset";
}

}  // namespace
}  // namespace kelvaro
