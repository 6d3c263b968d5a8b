/*
 * Wraps a POSIX file descriptor in an object that owns it and closes it when destroyed; -1 stands
 * for closed. Reads and writes loop over partial transfers and retry interrupted calls. Most
 * failures are raised as FileError with the errno value, while setting the time, asking for space
 * and locking report failure through their result. Read, Write and Seek share the descriptor's
 * position; ReadAt and WriteAt leave it alone.
 */
#include "platform/file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace kelvaro::platform {
namespace {

// Repeats a read until n bytes are in or the file ends; an interrupted call is
// retried, any other failure raised.
template <typename ReadOnce>
std::size_t ReadFully(void* buffer, std::size_t n, const std::filesystem::path& path,
                      ReadOnce readOnce) {
    auto* bytes = static_cast<unsigned char*>(buffer);
    std::size_t total = 0;
    while (total < n) {
        // The bytes done so far are passed along for positioned reads: if 60 of 100 bytes arrive,
        // the next call asks for 40 at offset 60.
        const ssize_t got = readOnce(bytes + total, n - total, total);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw FileError("read", path, errno);
        }
        // Zero bytes mean the end of the file, so a total below n is a normal result and not an
        // error.
        if (got == 0) break;
        total += static_cast<std::size_t>(got);
    }
    return total;
}

}  // namespace

FileError::FileError(const std::string& operation, const std::filesystem::path& path,
                     int errorNumber)
    : std::runtime_error(operation + " '" + path.string() + "': " + std::strerror(errorNumber)),
      path_(path),
      errorNumber_(errorNumber) {}

// The source is left with -1, so its destructor does not close the descriptor that now belongs
// here.
File::File(File&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

File& File::operator=(File&& other) noexcept {
    // Moving a file onto itself would otherwise close its own descriptor first.
    if (this != &other) {
        Close();
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
    }
    return *this;
}

File::~File() { Close(); }

File File::OpenWithFlags(const std::filesystem::path& path, int flags, const char* operation) {
    int fd;
    do {
        // The mode matters only when O_CREAT makes a new file, and the umask still reduces it.
        // O_CLOEXEC keeps the descriptor from programs started by this process.
        fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) throw FileError(operation, path, errno);
    return File(fd, path);
}

File File::OpenForReading(const std::filesystem::path& path) {
    // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
    File file = OpenWithFlags(path, O_RDONLY | O_NONBLOCK, "open");
    struct stat status {};
    // The checks look at the opened descriptor and not at the path, so they hold for the very file
    // that will be read. If one throws, file closes the descriptor on the way out.
    if (::fstat(file.fd_, &status) != 0) throw FileError("stat", path, errno);
    if (S_ISDIR(status.st_mode)) throw FileError("open", path, EISDIR);
    if (!S_ISREG(status.st_mode)) throw FileError("open", path, ENXIO);
    ::fcntl(file.fd_, F_SETFL, ::fcntl(file.fd_, F_GETFL) & ~O_NONBLOCK);
    return file;
}

File File::CreateForWriting(const std::filesystem::path& path) {
    return OpenWithFlags(path, O_WRONLY | O_CREAT | O_TRUNC, "create");
}

File File::OpenForAppending(const std::filesystem::path& path) {
    // With O_APPEND each Write goes to the end of the file, wherever Seek has moved the position.
    return OpenWithFlags(path, O_RDWR | O_CREAT | O_APPEND, "open");
}

File File::Duplicate() const {
    // The duplicate shares its position and any flock lock with this file, so a Seek or Read
    // through one moves the other; each must still be closed.
    const int fd = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) throw FileError("open", path_, errno);
    return File(fd, path_);
}

std::size_t File::Read(void* buffer, std::size_t n) {
    return ReadFully(buffer, n, path_, [this](unsigned char* at, std::size_t left, std::size_t) {
        return ::read(fd_, at, left);
    });
}

std::size_t File::ReadAt(std::uint64_t position, void* buffer, std::size_t n) const {
    return ReadFully(buffer, n, path_,
                     [this, position](unsigned char* at, std::size_t left, std::size_t done) {
                         // A continued read has to move on by itself, since pread does not advance
                         // the position: from 1000 with 60 bytes done it goes on at 1060.
                         return ::pread(fd_, at, left, static_cast<off_t>(position + done));
                     });
}

std::uint64_t File::Seek(std::int64_t offset, Origin origin) {
    // A position past the end is accepted; one before the start fails with EINVAL.
    const off_t result = ::lseek(fd_, offset, origin == Origin::Begin ? SEEK_SET : SEEK_CUR);
    if (result < 0) throw FileError("seek", path_, errno);
    return static_cast<std::uint64_t>(result);
}

std::uint64_t File::Length() const {
    struct stat status {};
    if (::fstat(fd_, &status) != 0) throw FileError("stat", path_, errno);
    return static_cast<std::uint64_t>(status.st_size);
}

void File::Write(const void* buffer, std::size_t n) {
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    while (n > 0) {
        const ssize_t put = ::write(fd_, bytes, n);
        if (put < 0) {
            if (errno == EINTR) continue;
            throw FileError("write", path_, errno);
        }
        bytes += put;
        n -= static_cast<std::size_t>(put);
    }
}

bool File::SetModificationTime(std::time_t modified) noexcept {
    struct timespec times[2] = {};
    // UTIME_NOW sets the access time to the present; the modification time gets whole seconds, its
    // nanoseconds being zero.
    times[0].tv_nsec = UTIME_NOW;
    times[1].tv_sec = modified;
    return ::futimens(fd_, times) == 0;
}

std::optional<File::Space> File::FileSystemSpace() const noexcept {
    struct statvfs status {};
    if (::fstatvfs(fd_, &status) != 0) return std::nullopt;
    // f_bavail counts the blocks open to unprivileged users. Widening before the multiplication
    // matters where the fields are 32 bits wide: 2,000,000 blocks of 4096 bytes are 8,192,000,000
    // bytes.
    return Space{static_cast<std::uint64_t>(status.f_bavail) * status.f_frsize,
                 static_cast<std::uint64_t>(status.f_blocks) * status.f_frsize};
}

void File::Truncate() {
    TruncateTo(0);
}

void File::TruncateTo(std::uint64_t length) {
    if (::ftruncate(fd_, static_cast<off_t>(length)) != 0)
        throw FileError("truncate", path_, errno);
    // ftruncate does not move the position; after shrinking, a Write at the old one would leave a
    // gap of zeros.
    Seek(static_cast<std::int64_t>(length), Origin::Begin);
}

void File::WriteAt(std::uint64_t position, const void* buffer, std::size_t n) {
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < n) {
        const ssize_t put = ::pwrite(fd_, bytes + done, n - done, static_cast<off_t>(position + done));
        if (put < 0) {
            if (errno == EINTR) continue;
            throw FileError("write", path_, errno);
        }
        done += static_cast<std::size_t>(put);
    }
}

// LOCK_NB makes this return at once. False covers a lock held elsewhere as well as any other
// failure.
bool File::TryLockExclusive() { return ::flock(fd_, LOCK_EX | LOCK_NB) == 0; }

void File::Close() noexcept {
    if (fd_ >= 0) {
        ::close(fd_);
        // Makes a second Close, such as the destructor's, do nothing instead of closing a number
        // the system may have reused.
        fd_ = -1;
    }
}

}  // namespace kelvaro::platform
