/*
 * Builds a small three-entry archive on disk and checks that both repair modes read it the same
 * way, with entries in the order they were added.
 */
#include <gtest/gtest.h>

#include "engine/zip_archive.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_writer.h"

namespace kelvaro {
namespace {

TEST(ArchiveReading, IntactArchiveGivesItsEntriesInFileOrderInEitherMode) {
    test::TempDir dir;
    const auto path = dir.Write("a.zip", test::ZipWriter()
                                             .Add("a.txt", "alpha", 0)
                                             .Add("b.txt", "bravo", 0)
                                             .Add("c.txt", "charlie", 0)
                                             .Build());
    for (RepairMode mode : {RepairMode::Quick, RepairMode::Advance}) {
        // The mode is set through a free function, not on the archive, so it is chosen before the
        // archive is created and opened.
        SetRepairMode(mode);
        CZipArchive archive;
        archive.OpenArchive(path, 0, 1, 0);
        ASSERT_EQ(archive.EntryCount(), 3u);
        CFileHeader entry;
        // Indexes start at 0, so 2 is the last entry, whose content "charlie" has 7 bytes.
        ASSERT_TRUE(archive.GetEntryInfo(2, entry));
        EXPECT_EQ(entry.fileName, "c.txt");
        EXPECT_EQ(entry.uncompressedSize, 7u);
        archive.CloseArchive(true);
    }
}

}  // namespace
}  // namespace kelvaro
