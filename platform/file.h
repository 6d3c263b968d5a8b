#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

namespace kelvaro::platform {

// A failed system call on a file: the error the engine lets pass unchanged.
class FileError : public std::runtime_error {
public:
    FileError(const std::string& operation, const std::filesystem::path& path, int errorNumber);
    int ErrorNumber() const noexcept { return errorNumber_; }
    const std::filesystem::path& Path() const noexcept { return path_; }

private:
    std::filesystem::path path_;
    int errorNumber_;
};

// An open file with 64-bit positions. Owns its descriptor; closing never throws.
class File {
public:
    enum class Origin { Begin, Current };

    File() = default;
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File();

    // Opens an existing regular file for reading only. Throws FileError when it
    // cannot, and for a folder, a FIFO or a device (EISDIR, ENXIO): reading
    // those would fail or wait for ever.
    static File OpenForReading(const std::filesystem::path& path);
    // Takes ownership of an open descriptor.
    static File Adopt(int fd, std::filesystem::path path) noexcept {
        return File(fd, std::move(path));
    }
    // Creates or truncates a file for writing, with permissions from the umask.
    static File CreateForWriting(const std::filesystem::path& path);
    // Opens for appending, creating the file when missing.
    static File OpenForAppending(const std::filesystem::path& path);
    // Another descriptor of the same open file, for positioned reads on another
    // thread; even a file renamed or replaced since it was opened stays the one read.
    File Duplicate() const;

    bool IsOpen() const noexcept { return fd_ >= 0; }
    const std::filesystem::path& Path() const noexcept { return path_; }

    // Reads up to n bytes at the current position; fewer only at the end of the file.
    std::size_t Read(void* buffer, std::size_t n);
    // Reads up to n bytes at position without moving the current position.
    std::size_t ReadAt(std::uint64_t position, void* buffer, std::size_t n) const;
    std::uint64_t Seek(std::int64_t offset, Origin origin);
    std::uint64_t Length() const;
    void Write(const void* buffer, std::size_t n);
    // Sets the last modification time and stamps the last access with now.
    bool SetModificationTime(std::time_t modified) noexcept;
    // The file system holding the file: the bytes an unprivileged write may
    // still add, and its size. Nothing when the system cannot tell.
    struct Space {
        std::uint64_t available = 0;
        std::uint64_t total = 0;
    };
    std::optional<Space> FileSystemSpace() const noexcept;
    // Empties the file and moves to its start.
    void Truncate();
    // Cuts the file back to its first length bytes and moves to its end.
    void TruncateTo(std::uint64_t length);
    // Writes n bytes at position without moving the current position.
    void WriteAt(std::uint64_t position, const void* buffer, std::size_t n);

    // Takes an advisory exclusive lock without waiting; false when another holds one.
    bool TryLockExclusive();

    void Close() noexcept;

private:
    File(int fd, std::filesystem::path path) noexcept : fd_(fd), path_(std::move(path)) {}
    static File OpenWithFlags(const std::filesystem::path& path, int flags, const char* operation);

    int fd_ = -1;
    std::filesystem::path path_;
};

}  // namespace kelvaro::platform
