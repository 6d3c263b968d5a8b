// Reading from a medium that fails in places.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/storage/damage_tolerant_read.h"
#include "engine/storage/zip_storage.h"
#include "tests/engine/storage/failing_medium.h"
#include "tests/engine/storage/patterned_storage.h"

namespace kelvaro {
namespace {

// One byte is made unreadable, then the same storage is read well before it, across it and right
// behind it, so a failed read must not spoil a later one.
TEST(StorageOnAFailingMedium, BytesBeforeABadStretchAreReadAndTheStretchItselfFails) {
    test::PatternedStorage file;
    CZipStorage& storage = file.storage;
    const std::string& content = file.content;
    ASSERT_TRUE(storage.IsOpen());
    // The range is half-open: byte 40000 fails, 40001 reads again.
    test::FailReadsIn(40000, 40001);

    std::vector<std::uint8_t> buffer(100);
    storage.Seek(1000, CBigFile::Origin::Begin);
    ASSERT_EQ(storage.Read(buffer.data(), buffer.size(), true), buffer.size());
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), content.substr(1000, 100));
    ASSERT_EQ(storage.Read(buffer.data(), buffer.size(), true), buffer.size());
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), content.substr(1100, 100));

    storage.Seek(39990, CBigFile::Origin::Begin);
    // Bytes 39990 to 40009 take in the bad one. The ten good bytes in front of it do not make this
    // a short read: the whole call throws.
    EXPECT_THROW(storage.Read(buffer.data(), 20, true), platform::FileError);

    storage.Seek(40001, CBigFile::Origin::Begin);
    ASSERT_EQ(storage.Read(buffer.data(), buffer.size(), true), buffer.size());
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), content.substr(40001, 100));
    test::FailReadsIn(0, 0);
}

// The failing stretch is narrowed down to the sectors it touches; every other
// byte is read, and a stretch met twice is named once.
TEST(StorageOnAFailingMedium, AReadAroundDamageNarrowsItDownToTheFailingSectors) {
    test::PatternedStorage file;
    const std::string& content = file.content;
    // Damage widens to 512-byte sectors and is then cut to the request and the file. Byte 40000
    // lies in sector 78, from 78 * 512 = 39936 to 40448; 1000 to 5096 touches sectors 1 to 9, so
    // 512 to 5120.
    const struct {
        std::uint64_t badBegin, badEnd, readAt;
        std::size_t length;
        std::vector<ByteRange> unreadable;
    } cases[] = {
        {40000, 40001, 0, 200000, {{39936, 40448}}},
        {1000, 5096, 0, 65536, {{512, 5120}}},
        {199400, 200000, 150000, 50000, {{199168, 200000}}},
        {100, 200, 1000, 5000, {}},
        {100, 200, 150, 10, {{150, 160}}},
        // A bad last sector that the read runs past: nothing beyond the end
        // of the file is made up.
        {199400, 200000, 190000, 20000, {{199168, 200000}}},
    };
    for (const auto& c : cases) {
        test::FailReadsIn(c.badBegin, c.badEnd);
        // The filler is neither zero nor left over from a read, so zeros found in a lost stretch
        // must have been written by the call.
        std::vector<std::uint8_t> buffer(c.length, 0xAA);
        std::vector<ByteRange> unreadable;
        const std::size_t inFile = std::min(c.length, content.size() - c.readAt);
        // Both passes append to the same list, which would show a range added twice. The returned
        // count includes the lost bytes.
        for (int pass = 0; pass < 2; ++pass) {
            EXPECT_EQ(ReadAroundDamage(file.storage.File(), c.readAt, buffer.data(), c.length,
                                       unreadable),
                      inFile);
        }
        // Reset before the checks, since a failing ASSERT leaves the test at once and would carry
        // the damage into the next one.
        test::FailReadsIn(0, 0);
        EXPECT_EQ(unreadable, c.unreadable) << c.badBegin;
        for (std::size_t i = 0; i < inFile; ++i) {
            const std::uint64_t at = c.readAt + i;
            const bool lost = std::any_of(unreadable.begin(), unreadable.end(), [at](ByteRange r) {
                return at >= r.begin && at < r.end;
            });
            // The cast matters for bytes from 0x80 up: a signed char would compare as a negative
            // int and never match.
            ASSERT_EQ(buffer[i], lost ? 0 : static_cast<std::uint8_t>(content[at])) << at;
        }
    }
}

}  // namespace
}  // namespace kelvaro
