/*
 * Asks and changes things about paths with one system call each. No function throws: a failed call
 * comes back as false or, for the descriptor limit, as a fallback number.
 */
#include "platform/filesystem.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvaro::platform {

bool Exists(const std::filesystem::path& path) noexcept {
    struct stat status {};
    // lstat looks at a link itself, so a dangling one counts as existing, while IsDirectory uses
    // stat and accepts a link to a folder.
    return ::lstat(path.c_str(), &status) == 0;
}

bool IsDirectory(const std::filesystem::path& path) noexcept {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool MakeDirectory(const std::filesystem::path& path) noexcept {
    return ::mkdir(path.c_str(), 0777) == 0;
}

bool SetModificationTime(const std::filesystem::path& path, std::time_t modified) noexcept {
    struct timespec times[2] = {};
    // Slot 0 is the access time and slot 1 the modification time.
    times[0].tv_nsec = UTIME_NOW;
    times[1].tv_sec = modified;
    return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

bool RemoveFile(const std::filesystem::path& path) noexcept { return ::unlink(path.c_str()) == 0; }

std::uint64_t OpenFileLimit() noexcept {
    rlimit limit{};
    // The smallest soft limit any Linux system starts programs with.
    constexpr std::uint64_t kUsual = 1024;
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return kUsual;
    return limit.rlim_cur;
}

}  // namespace kelvaro::platform
