#include "platform/folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace kelvaro::platform {
namespace {

int OpenRetrying(int at, const char* name, int flags, mode_t mode = 0) {
    int fd;
    do {
        fd = ::openat(at, name, flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

}  // namespace

Folder::Folder(Folder&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

Folder& Folder::operator=(Folder&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
    }
    return *this;
}

Folder::~Folder() {
    if (fd_ >= 0) ::close(fd_);
}

Folder Folder::Open(const std::filesystem::path& path) {
    const int fd = OpenRetrying(AT_FDCWD, path.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) throw FileError("open folder", path, errno);
    return Folder(fd, path);
}

Folder Folder::MakeChild(const std::string& name) const {
    const std::filesystem::path path = path_ / name;
    if (::mkdirat(fd_, name.c_str(), 0777) != 0 && errno != EEXIST) {
        throw FileError("create folder", path, errno);
    }
    // O_NOFOLLOW refuses a link in the folder's place, O_DIRECTORY a file.
    const int fd = OpenRetrying(fd_, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    if (fd < 0) throw FileError("open folder", path, errno);
    return Folder(fd, path);
}

Folder Folder::MakeBeneath(const std::filesystem::path& relative) const {
    Folder current = Folder(::fcntl(fd_, F_DUPFD_CLOEXEC, 0), path_);
    if (current.fd_ < 0) throw FileError("open folder", path_, errno);
    for (const auto& level : relative) {
        if (level.empty()) continue;
        current = current.MakeChild(level.string());
    }
    return current;
}

File Folder::CreateFile(const std::string& name) const {
    const std::filesystem::path path = path_ / name;
    constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW;
    // Most names are new: the file is created at once. Only a name that is
    // taken is looked at, and O_EXCL keeps whatever takes its place between
    // the look and the creation from being opened.
    int fd = OpenRetrying(fd_, name.c_str(), kFlags, 0666);
    if (fd < 0 && errno == EEXIST) {
        struct stat status {};
        if (::fstatat(fd_, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
            // A link in the file's place is refused, not replaced: it was not ours.
            if (S_ISLNK(status.st_mode)) throw FileError("create", path, ELOOP);
            if (!S_ISDIR(status.st_mode) && ::unlinkat(fd_, name.c_str(), 0) != 0) {
                throw FileError("replace", path, errno);
            }
        }
        fd = OpenRetrying(fd_, name.c_str(), kFlags, 0666);
    }
    if (fd < 0) throw FileError("create", path, errno);
    return File::Adopt(fd, path);
}

}  // namespace kelvaro::platform
