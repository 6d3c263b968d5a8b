/*
 * Checks the storage's two ways of reading near the end of a 5000-byte file, its refusal to open
 * what is not a file, and the table from error codes to causes. Both reading modes share one
 * storage and its position, so each step seeks first unless it means to go on from the last read.
 */
#include <gtest/gtest.h>

#include "engine/zip_exception.h"
#include "engine/zip_storage.h"
#include "tests/support/temp_dir.h"

namespace kelvaro {
namespace {

TEST(Storage, RecordReadsAreAllOrNothingAndDataReadsTolerateTheEnd) {
    test::TempDir dir;
    const auto path = dir.Write("f.bin", std::string(5000, 'x'));
    CZipStorage storage;
    storage.Open(path, 0, 1);
    ASSERT_TRUE(storage.IsOpen());
    std::vector<std::uint8_t> buffer(65535);

    storage.Seek(4990, CBigFile::Origin::Begin);
    // 4990 + 30 passes the end at 5000, so the strict read throws.
    EXPECT_THROW(storage.Read(buffer.data(), 30, true), CZipException);
    storage.Seek(5000, CBigFile::Origin::Begin);
    EXPECT_EQ(storage.Read(buffer.data(), 30, true), 0u) << "nothing left is no error";

    storage.Seek(4000, CBigFile::Origin::Begin);
    EXPECT_EQ(storage.Read(buffer.data(), buffer.size(), false), 1000u);
    EXPECT_TRUE(storage.ShortRead);
    // ShortRead is reset here so that the empty read below can be seen to leave it alone.
    storage.ShortRead = false;
    EXPECT_EQ(storage.Read(buffer.data(), buffer.size(), false), 0u);
    EXPECT_FALSE(storage.ShortRead);

    storage.Close();
    storage.Open(dir / "missing.zip", 0, 1);
    EXPECT_FALSE(storage.IsOpen());
    storage.Open(dir.Path(), 0, 1);
    EXPECT_FALSE(storage.IsOpen()) << "a folder is no archive";
}

TEST(Storage, ErrorCausesFollowTheirCodes) {
    // Both edges of each group are listed, and 0 and -108 just outside them give the general cause
    // 1.
    const std::pair<int, int> cases[] = {{1, 2},   {2, 3},  {-1, 4},   {-2, 5},   {-3, 6},  {-4, 7},
                                         {-5, 8},  {-6, 9}, {-101, 10}, {-107, 16}, {0, 1}, {-108, 1}};
    for (auto [code, cause] : cases) EXPECT_EQ(CZipException::CauseFromCode(code), cause) << code;
}

}  // namespace
}  // namespace kelvaro
