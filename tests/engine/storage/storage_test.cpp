/*
 * Drives a storage over real files and compares what it returns with the bytes known to be there.
 * The flag passed to Read separates the two contracts tested: true demands the full count or
 * nothing, false accepts less at the end and records it in ShortRead. Each read starts where the
 * last seek or read left the position, so the order of calls within a test matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/records/zip_exception.h"
#include "engine/storage/zip_storage.h"
#include "tests/engine/storage/patterned_storage.h"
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
    // Ten bytes are left for the thirty asked, and a partial record throws.
    EXPECT_THROW(storage.Read(buffer.data(), 30, true), CZipException);
    storage.Seek(5000, CBigFile::Origin::Begin);
    EXPECT_EQ(storage.Read(buffer.data(), 30, true), 0u) << "nothing left is no error";

    storage.Seek(4000, CBigFile::Origin::Begin);
    // From 4000 to 5000 there are 1000 bytes, fewer than asked, so the flag goes up.
    EXPECT_EQ(storage.Read(buffer.data(), buffer.size(), false), 1000u);
    EXPECT_TRUE(storage.ShortRead);
    // Cleared by hand to show that the following read, which starts at the very end and returns 0,
    // does not raise it again.
    storage.ShortRead = false;
    EXPECT_EQ(storage.Read(buffer.data(), buffer.size(), false), 0u);
    EXPECT_FALSE(storage.ShortRead);

    storage.Close();
    storage.Open(dir / "missing.zip", 0, 1);
    EXPECT_FALSE(storage.IsOpen());
    storage.Open(dir.Path(), 0, 1);
    EXPECT_FALSE(storage.IsOpen()) << "a folder is no archive";
}

// Reads in and out of the storage's window of the file: within it, across its
// end, larger than it, backwards after a long read, and up to the file's end.
TEST(Storage, ReadsGiveTheFileBytesWhereverTheyFallAgainstTheWindow) {
    test::PatternedStorage file;
    CZipStorage& storage = file.storage;
    const std::string& content = file.content;
    ASSERT_TRUE(storage.IsOpen());

    // The order is part of the test, as what one read leaves in the window meets the next. The
    // second goes back to 0 after a read that ended at 101000; 65530 + 30 = 65560 crosses offset
    // 65536.
    const struct {
        std::uint64_t at;
        std::size_t n;
    } reads[] = {{1000, 100000},  {0, 30},         {30, 20},       {65530, 30},
                 {70000, 100000}, {100, 16384},    {65536, 65536}, {199990, 10},
                 {199000, 5000},  {131000, 16384}, {5, 1}};
    for (const auto& read : reads) {
        std::vector<std::uint8_t> buffer(read.n);
        EXPECT_EQ(storage.Seek(static_cast<std::int64_t>(read.at), CBigFile::Origin::Begin),
                  read.at);
        const std::size_t expected = std::min<std::size_t>(read.n, content.size() - read.at);
        storage.ShortRead = false;
        ASSERT_EQ(storage.Read(buffer.data(), read.n, false), expected) << read.at;
        EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + static_cast<long>(expected)),
                  content.substr(read.at, expected))
            << read.at;
        // The position must follow the bytes handed out, not those fetched ahead: 199000 plus the
        // 1000 left in the file gives 200000.
        EXPECT_EQ(storage.Seek(0, CBigFile::Origin::Current), read.at + expected) << read.at;
    }

    storage.Seek(10, CBigFile::Origin::Begin);
    EXPECT_EQ(storage.Seek(-4, CBigFile::Origin::Current), 6u);
    // From 6, going back 7 would land at -1, before the start of the file.
    EXPECT_THROW(storage.Seek(-7, CBigFile::Origin::Current), platform::FileError);
}

TEST(Storage, ErrorCausesFollowTheirCodes) {
    // Codes -1 to -6 give 3 minus the code, so -6 becomes 9. The ends of the lower group, -101 and
    // -107, give 10 and 16. Codes outside the groups, here 0 and -108, fall back to 1.
    const std::pair<int, int> cases[] = {{1, 2},   {2, 3},  {-1, 4},   {-2, 5},   {-3, 6},  {-4, 7},
                                         {-5, 8},  {-6, 9}, {-101, 10}, {-107, 16}, {0, 1}, {-108, 1}};
    for (auto [code, cause] : cases) EXPECT_EQ(CZipException::CauseFromCode(code), cause) << code;
}

}  // namespace
}  // namespace kelvaro
