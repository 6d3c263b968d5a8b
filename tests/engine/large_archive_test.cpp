// A real archive beyond 4 GiB: entries larger than 4 GiB and an entry past
// the 4 GiB mark are found and written whole, in both repair modes.
#include <gtest/gtest.h>

#include "engine/zip_archive.h"
#include "tests/support/large_archive.h"
#include "tests/support/temp_dir.h"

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

}  // namespace
}  // namespace kelvaro
