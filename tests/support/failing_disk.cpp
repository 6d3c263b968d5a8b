/*
 * Simulates disk faults by defining the C library's file functions in the test program itself, so
 * that calls to these names arrive here. Each wrapper at the end passes to a function that looks
 * at the switches below and either fails with errno set, alters the result or makes the real
 * system call. The real calls go through syscall, because calling the library name would lead back
 * into the wrapper. The switches are plain globals shared by all tests, and Heal turns every one
 * of them off.
 */
#include "tests/support/failing_disk.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <system_error>

namespace kelvaro::test::failing_disk {

// Bytes that may still be written: -1 means no limit, 0 a full disk.
std::int64_t roomLeft = -1;
// Limits the room and size switches to files below this folder; empty means everywhere.
std::filesystem::path mountedAt;
std::uint64_t diskSize = 0;
bool noInodes = false;
std::int64_t unreadableByte = -1;
std::int64_t changedByte = -1;
// How many more reads change the byte: -1 for all of them, 0 for none.
int changedReads = -1;
bool ignoresCase = false;
// Called before each write to a regular file, whatever the other switches say.
std::function<void()> beforeWrite;

void Heal() {
    roomLeft = -1;
    mountedAt.clear();
    diskSize = 0;
    noInodes = false;
    unreadableByte = -1;
    changedByte = -1;
    changedReads = -1;
    ignoresCase = false;
    beforeWrite = nullptr;
}

namespace {

bool IsRegularFile(int fd) {
    struct stat status {};
    return ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

bool OnTheDisk(int fd) {
    if (mountedAt.empty()) return true;
    std::error_code error;
    // The link holds the resolved path of the open file, so mountedAt must be given without
    // symbolic links. The added slash keeps /tmp/disk2 from passing as part of /tmp/disk.
    const std::filesystem::path path =
        std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), error);
    return !error && path.native().starts_with(mountedAt.native() + "/");
}

ssize_t Write(int fd, const void* buffer, size_t count) {
    if (IsRegularFile(fd)) {
        // Runs before the room is checked, so the hook can still change roomLeft for this very
        // write.
        if (beforeWrite) beforeWrite();
        if (roomLeft >= 0 && OnTheDisk(fd)) {
            if (roomLeft == 0 && count > 0) {
                errno = ENOSPC;
                return -1;
            }
            // Writes what fits, as a disk that is filling up does: with 100 bytes left, a write of
            // 300 returns 100 and the next one fails with ENOSPC.
            count = std::min(count, static_cast<size_t>(roomLeft));
            const auto written = static_cast<ssize_t>(syscall(SYS_write, fd, buffer, count));
            if (written > 0) roomLeft -= written;
            return written;
        }
    }
    return static_cast<ssize_t>(syscall(SYS_write, fd, buffer, count));
}

// A name that exists fails as it would anyway: the system looks before it allocates.
bool Exists(int at, const char* name) {
    struct stat status {};
    // Links are not followed, so a dangling link also counts as an existing name.
    return ::fstatat(at, name, &status, AT_SYMLINK_NOFOLLOW) == 0;
}

int OpenAt(int at, const char* name, int flags, mode_t mode) {
    if (noInodes && (flags & O_CREAT) && !Exists(at, name)) {
        errno = ENOSPC;
        return -1;
    }
    return static_cast<int>(syscall(SYS_openat, at, name, flags, mode));
}

int MakeFolderAt(int at, const char* name, mode_t mode) {
    if (noInodes && !Exists(at, name)) {
        errno = ENOSPC;
        return -1;
    }
    return static_cast<int>(syscall(SYS_mkdirat, at, name, mode));
}

ssize_t ReadAt(int fd, void* buffer, size_t count, off_t offset) {
    // The end of the range is exclusive: byte 100 does not fail a read of 100 bytes from offset 0,
    // but does fail one of 101.
    if (unreadableByte >= offset && unreadableByte < offset + static_cast<off_t>(count)) {
        errno = EIO;
        return -1;
    }
    const auto got = static_cast<ssize_t>(syscall(SYS_pread64, fd, buffer, count, offset));
    // Tested against the bytes really read; a failed read gives -1, which makes the range empty.
    // Inverting every bit, as in 0x0F to 0xF0, makes sure the byte differs.
    if (changedByte >= offset && changedByte < offset + got && changedReads != 0) {
        auto* byte = static_cast<unsigned char*>(buffer) + (changedByte - offset);
        *byte = static_cast<unsigned char>(~*byte);
        if (changedReads > 0) --changedReads;
    }
    return got;
}

// Whether the folder holds a name equal to name but for the case of ASCII letters.
bool HoldsCaseTwin(int at, const char* name) {
    // Opened anew through the system call, so that reading the folder leaves the caller's
    // descriptor alone. On success fdopendir takes the new descriptor over and closedir closes it.
    const int fd = static_cast<int>(syscall(SYS_openat, at, ".", O_RDONLY | O_DIRECTORY));
    DIR* folder = ::fdopendir(fd);
    if (!folder) return false;
    bool found = false;
    while (const dirent* item = ::readdir(folder)) found |= ::strcasecmp(item->d_name, name) == 0;
    ::closedir(folder);
    return found;
}

int RenameAt(int from, const char* fromName, int to, const char* toName, unsigned flags) {
    // Only a rename that must not replace anything is refused; others go to the system even when a
    // twin exists.
    if (ignoresCase && (flags & RENAME_NOREPLACE) && HoldsCaseTwin(to, toName)) {
        errno = EEXIST;
        return -1;
    }
    return static_cast<int>(syscall(SYS_renameat2, from, fromName, to, toName, flags));
}

int SpaceOf(int fd, struct statvfs* status) {
    *status = {};
    if (diskSize > 0 && roomLeft >= 0 && OnTheDisk(fd)) {
        // With a block size of 1 the block counts are bytes: diskSize 1000 and roomLeft 300 report
        // 300 bytes free.
        status->f_bsize = 1;
        status->f_frsize = 1;
        status->f_blocks = diskSize;
        status->f_bfree = static_cast<fsblkcnt_t>(roomLeft);
        status->f_bavail = static_cast<fsblkcnt_t>(roomLeft);
        return 0;
    }
    struct statfs real {};
    if (syscall(SYS_fstatfs, fd, &real) != 0) return -1;
    status->f_bsize = static_cast<unsigned long>(real.f_bsize);
    // The block counts are in units of the fragment size, so a file system that reports none gets
    // its block size instead.
    status->f_frsize = static_cast<unsigned long>(real.f_frsize ? real.f_frsize : real.f_bsize);
    status->f_blocks = real.f_blocks;
    status->f_bfree = real.f_bfree;
    status->f_bavail = real.f_bavail;
    return 0;
}

mode_t ModeOf(int flags, va_list arguments) {
    return (flags & (O_CREAT | O_TMPFILE)) ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

}  // namespace
}  // namespace kelvaro::test::failing_disk

namespace disk = kelvaro::test::failing_disk;

extern "C" ssize_t write(int fd, const void* buffer, size_t count) {
    return disk::Write(fd, buffer, count);
}
extern "C" int openat(int at, const char* name, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = disk::ModeOf(flags, arguments);
    va_end(arguments);
    return disk::OpenAt(at, name, flags, mode);
}
// Code built for large files may call this name instead of openat, so both need the same
// treatment.
extern "C" int openat64(int at, const char* name, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = disk::ModeOf(flags, arguments);
    va_end(arguments);
    return disk::OpenAt(at, name, flags, mode);
}
extern "C" int mkdir(const char* path, mode_t mode) {
    // AT_FDCWD resolves a relative path against the working directory, as mkdir itself does.
    return disk::MakeFolderAt(AT_FDCWD, path, mode);
}
extern "C" int mkdirat(int at, const char* name, mode_t mode) {
    return disk::MakeFolderAt(at, name, mode);
}
extern "C" int renameat2(int from, const char* fromName, int to, const char* toName,
                         unsigned flags) {
    return disk::RenameAt(from, fromName, to, toName, flags);
}
extern "C" int fstatvfs(int fd, struct statvfs* status) { return disk::SpaceOf(fd, status); }
extern "C" ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
    return disk::ReadAt(fd, buffer, count, offset);
}
extern "C" ssize_t pread64(int fd, void* buffer, size_t count, off_t offset) {
    return disk::ReadAt(fd, buffer, count, offset);
}
