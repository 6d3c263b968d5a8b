/*
 * Works on the entries of one folder through its open descriptor, so renaming or moving that
 * folder does not send later calls elsewhere. Open gives the first Folder and MakeChild the next
 * one down; each owns its own descriptor, and path_ serves only to name files and errors. Names
 * should be single components, because O_NOFOLLOW checks just the last part of a path.
 */
#include "platform/folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include "platform/numbered_name.h"

namespace kelvaro::platform {
namespace {

// Tries again when a signal interrupts the open. On failure errno is still that of the last
// attempt, which callers read.
int OpenRetrying(int at, const char* name, int flags, mode_t mode = 0) {
    int fd;
    do {
        fd = ::openat(at, name, flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

}  // namespace

// The source is left with -1, so its destructor closes nothing.
Folder::Folder(Folder&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

Folder& Folder::operator=(Folder&& other) noexcept {
    // Without this test a self-move would close the descriptor and then keep its dead number.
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

Folder Folder::MakeChild(const std::string& name, bool& made) const {
    // Built before the system calls, so that its allocation cannot disturb errno before it is
    // read.
    const std::filesystem::path path = PathOf(name);
    made = ::mkdirat(fd_, name.c_str(), 0777) == 0;
    // EEXIST is no failure yet: the open below decides whether what stands there is a folder.
    if (!made && errno != EEXIST) throw FileError("create folder", path, errno);
    // O_NOFOLLOW refuses a link in the folder's place, O_DIRECTORY a file.
    const int fd = OpenRetrying(fd_, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    if (fd < 0) throw FileError("open folder", path, errno);
    return Folder(fd, path);
}

std::filesystem::path Folder::PathOf(const std::string& name) const {
    std::string path = path_.native();
    // "/a" and "b" give "/a/b", "/" and "b" give "/b", and an empty path gives just "b".
    if (!path.empty() && path.back() != '/') path += '/';
    path += name;
    return path;
}

File Folder::CreateNewFile(std::string& name) const {
    // The name asked for, once it is taken: nearly every file gets it at once.
    std::optional<std::string> wanted;
    for (std::uint64_t number = 2;; ++number) {
        // O_EXCL fails on anything at the name, a link included, so whatever
        // was there is never opened.
        const int fd =
            OpenRetrying(fd_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
        if (fd >= 0) return File::Adopt(fd, PathOf(name));
        // Only a taken name is worth another try; an error such as a missing permission would meet
        // the next name too.
        if (errno != EEXIST) throw FileError("create", PathOf(name), errno);
        // Kept from the first collision, so that later tries number the original name and not one
        // already numbered.
        if (!wanted) wanted = name;
        name = NumberedName(*wanted, number);
    }
}

bool Folder::Holds(const std::string& name) const noexcept {
    struct stat status {};
    return ::fstatat(fd_, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
}

bool Folder::Rename(const std::string& from, const std::string& to, bool replace) const {
    // With RENAME_NOREPLACE the kernel checks and renames in one step, so no entry can appear at
    // `to` in between and be lost.
    const unsigned flags = replace ? 0 : RENAME_NOREPLACE;
    if (::renameat2(fd_, from.c_str(), fd_, to.c_str(), flags) == 0) return true;
    if (!replace && errno == EEXIST) return false;
    throw FileError("rename", PathOf(from), errno);
}

std::optional<std::string> Folder::ReadSmallFile(const std::string& name, std::size_t limit) const {
    const int fd = OpenRetrying(fd_, name.c_str(), O_RDONLY | O_NOFOLLOW);
    if (fd < 0) return std::nullopt;
    // From here the File owns the descriptor, so each way out closes it.
    File file = File::Adopt(fd, PathOf(name));
    // The spare byte shows a file that is too long: with a limit of 10, an 11-byte file fills all
    // 11 and is refused, while one of 10 passes.
    std::string bytes(limit + 1, '\0');
    std::size_t got = 0;
    try {
        for (std::size_t n;
             got < bytes.size() && (n = file.Read(bytes.data() + got, bytes.size() - got)) > 0;) {
            got += n;
        }
    } catch (const FileError&) {
        return std::nullopt;
    }
    if (got > limit) return std::nullopt;
    bytes.resize(got);
    return bytes;
}

void Folder::ReplaceWithLink(const std::string& name, const std::string& target) const {
    // Made beside it under a name of its own first, so that `name` is never
    // missing, whatever fails.
    for (std::uint64_t number = 2;; ++number) {
        const std::string temporary = NumberedName("." + name + ".link", number);
        if (::symlinkat(target.c_str(), fd_, temporary.c_str()) == 0) {
            if (::renameat(fd_, temporary.c_str(), fd_, name.c_str()) == 0) return;
            // Saved first, since unlinkat may overwrite errno.
            const int error = errno;
            ::unlinkat(fd_, temporary.c_str(), 0);
            throw FileError("rename", PathOf(temporary), error);
        }
        // A taken temporary name leads to the next number; other errors end the search.
        if (errno != EEXIST) throw FileError("create link", PathOf(temporary), errno);
    }
}

bool Folder::RemoveFile(const std::string& name) const noexcept {
    return ::unlinkat(fd_, name.c_str(), 0) == 0;
}

bool Folder::RemoveEmptyFile(const std::string& name) const {
    struct stat status {};
    // The link itself is examined, so one pointing to an empty file fails the regular file test
    // below.
    if (::fstatat(fd_, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (!S_ISREG(status.st_mode) || status.st_size != 0) return false;
    return ::unlinkat(fd_, name.c_str(), 0) == 0;
}

}  // namespace kelvaro::platform
