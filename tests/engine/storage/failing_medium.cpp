// A failing medium, made by standing in for the C library's positioned read
// in the test program that links this file.
#include "tests/engine/storage/failing_medium.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace {

std::uint64_t badBegin = 0;
std::uint64_t badEnd = 0;

ssize_t FailingPread(int fd, void* buffer, size_t count, off_t offset) {
    const auto begin = static_cast<std::uint64_t>(offset);
    if (count > 0 && begin < badEnd && badBegin < begin + count) {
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

namespace kelvaro::test {

void FailReadsIn(std::uint64_t begin, std::uint64_t end) {
    badBegin = begin;
    badEnd = end;
}

}  // namespace kelvaro::test
