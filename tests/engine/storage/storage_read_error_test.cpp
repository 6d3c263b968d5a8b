// A medium that fails to read one byte, made by standing in for the C
// library's positioned read in this test program alone.
#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "engine/storage/zip_storage.h"
#include "tests/engine/storage/patterned_storage.h"

namespace {

// The offset of the unreadable byte; none while negative.
off_t badByte = -1;

ssize_t FailingPread(int fd, void* buffer, size_t count, off_t offset) {
    if (badByte >= offset && badByte < offset + static_cast<off_t>(count)) {
        errno = EIO;
        return -1;
    }
    return syscall(SYS_pread64, fd, buffer, count, offset);
}

}  // namespace

extern "C" ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
    return FailingPread(fd, buffer, count, offset);
}
extern "C" ssize_t pread64(int fd, void* buffer, size_t count, off_t offset) {
    return FailingPread(fd, buffer, count, offset);
}

namespace kelvaro {
namespace {

TEST(StorageOnAFailingMedium, BytesBeforeABadStretchAreReadAndTheStretchItselfFails) {
    test::PatternedStorage file;
    CZipStorage& storage = file.storage;
    const std::string& content = file.content;
    ASSERT_TRUE(storage.IsOpen());
    badByte = 40000;

    std::vector<std::uint8_t> buffer(100);
    storage.Seek(1000, CBigFile::Origin::Begin);
    ASSERT_EQ(storage.Read(buffer.data(), buffer.size(), true), buffer.size());
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), content.substr(1000, 100));
    ASSERT_EQ(storage.Read(buffer.data(), buffer.size(), true), buffer.size());
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), content.substr(1100, 100));

    storage.Seek(39990, CBigFile::Origin::Begin);
    EXPECT_THROW(storage.Read(buffer.data(), 20, true), platform::FileError);

    storage.Seek(40001, CBigFile::Origin::Begin);
    ASSERT_EQ(storage.Read(buffer.data(), buffer.size(), true), buffer.size());
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), content.substr(40001, 100));
    badByte = -1;
}

}  // namespace
}  // namespace kelvaro
