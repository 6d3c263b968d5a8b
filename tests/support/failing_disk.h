#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

// A destination disk and an archive medium that fail on demand, made by
// standing in for the C library's write, mkdir, openat and pread. Only a
// test program that compiles failing_disk.cpp itself gets them; everything
// else in it then goes through them, untouched while nothing is asked to fail.
namespace kelvaro::test::failing_disk {

// Bytes that writes to regular files beneath `mountedAt` (all of them while
// empty) may still add; writes fail with ENOSPC once they are used up (a
// write that crosses the end writes what fits). Negative: no limit.
extern std::int64_t roomLeft;
extern std::filesystem::path mountedAt;
// When set, the size the disk reports of itself, roomLeft being what it
// reports free; 0: the real disk's figures.
extern std::uint64_t diskSize;
// Making a folder or a file fails with ENOSPC, as on a disk out of inodes.
extern bool noInodes;
// The offset of a byte that positioned reads fail on with EIO; negative: none.
extern std::int64_t unreadableByte;
// The offset of a byte that positioned reads return inverted, without an
// error, as a failing medium may return other bytes than it holds; negative:
// none. changedReads: how many reads covering it do so (negative: all).
extern std::int64_t changedByte;
extern int changedReads;
// Renaming without replacing sees names that differ only in the case of ASCII
// letters as the same, as a destination that ignores case does.
extern bool ignoresCase;
// Called before each write to a regular file, when set.
extern std::function<void()> beforeWrite;

// Puts everything back as it was.
void Heal();

}  // namespace kelvaro::test::failing_disk
