/*
 * Appends short pieces of text to a log file that several running copies may share, and works out
 * where that file lies. AppendLog takes the path from ActivityLogPath, gets a locked descriptor
 * from OpenLocked, starts a new file when the old one is too large, and writes what Piece leaves
 * of the text. The lock belongs to the open file, so it ends when Descriptor closes it. ClearLog
 * deletes the file at ViewedLogPath, but its line end goes through AppendLog and so to the path
 * the settings give.
 */
#include "analysis/activity_log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/filesystem.h"
#include "platform/settings.h"
#include "platform/text_codec.h"

namespace kelvaro {

namespace {

namespace fs = std::filesystem;

// Owns one descriptor. A negative number from a failed open is accepted and not closed; copying is
// deleted because two owners would close the same number twice.
class Descriptor {
  public:
    explicit Descriptor(int fd) noexcept : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int Get() const noexcept { return fd_; }

  private:
    int fd_;
};

fs::path InFolder(std::string folder) {
    if (folder.empty()) folder = UserDataFolder().native();
    // The separator is added only when missing: "/data" and "/data/" both give "/data/Activity
    // Log.txt".
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder + std::string(ActivityLogFileName);
}

void MakeWritableByOwner(const fs::path& path) {
    struct stat status {};
    // The mask drops the file type bits that stat reports and keeps the rest, so 0444 becomes
    // 0644. A missing file is left for the open to create.
    if (::stat(path.c_str(), &status) == 0 && (status.st_mode & S_IWUSR) == 0)
        ::chmod(path.c_str(), (status.st_mode & 07777) | S_IWUSR);
}

// The piece as written: well-formed UTF-8, ending at its first zero byte, at
// most ActivityLogPieceLimit bytes and never ending inside a character.
std::string Piece(std::string_view text) {
    text = text.substr(0, text.find('\0'));
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    std::string piece = platform::IsValidUtf8({bytes, text.size()})
                            ? std::string(text)
                            : platform::RepairUtf8({bytes, text.size()});
    if (piece.size() <= ActivityLogPieceLimit) return piece;
    // Steps back over UTF-8 continuation bytes (10xxxxxx). With a three-byte character starting at
    // byte 199, byte 200 is a continuation, so the cut moves to 199 and the whole character is
    // dropped.
    std::size_t cut = ActivityLogPieceLimit;
    while (cut > 0 && (static_cast<unsigned char>(piece[cut]) & 0xC0) == 0x80) --cut;
    piece.resize(cut);
    return piece;
}

// Device and inode together identify a file, whatever its name. False also when the path no longer
// exists, which sends OpenLocked round again.
bool SameFile(int fd, const fs::path& path) {
    struct stat open {
    }, named{};
    return ::fstat(fd, &open) == 0 && ::stat(path.c_str(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

// Opens the log and locks it, waiting for another copy's append to end. A copy
// that waited may find that the other one restarted the log meanwhile: it then
// holds a deleted file and opens the new one.
int OpenLocked(const fs::path& path) {
    for (;;) {
        MakeWritableByOwner(path);
        // O_CLOEXEC matters for the lock too: a child program that inherited the descriptor would
        // keep the file locked after this process closed it.
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
        if (fd < 0) return -1;
        int locked;
        do locked = ::flock(fd, LOCK_EX);
        while (locked != 0 && errno == EINTR);
        if (locked == 0 && SameFile(fd, path)) return fd;
        ::close(fd);
        if (locked != 0) return -1;
    }
}

bool WriteAll(int fd, const std::string& bytes) {
    // write may take only part of the bytes, so each turn goes on from where the last one ended.
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        written += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

fs::path UserDataFolder() {
    fs::path base;
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME counts as unset, and HOME is tried instead.
    if (dataHome && fs::path(dataHome).is_absolute()) {
        base = dataHome;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = fs::path(home) / ".local" / "share";
    } else {
        return {};
    }
    fs::path folder = base / "Kelvaro";
    std::error_code ignored;
    // A failure here is not reported: the path is returned all the same, and the later open of the
    // log fails.
    fs::create_directories(folder, ignored);
    return folder;
}

fs::path ActivityLogPath() {
    const std::string logPath = platform::ReadSetting(platform::LogPath);
    if (!logPath.empty() && platform::Exists(logPath)) return InFolder(logPath);
    return InFolder(platform::ReadSetting(platform::FilePath));
}

bool AppendLog(std::string_view text) {
    const fs::path path = ActivityLogPath();
    auto log = std::make_unique<Descriptor>(OpenLocked(path));
    if (log->Get() < 0) return false;
    struct stat status {};
    // Tested before the write, and a log of exactly the limit still passes, so a file can end up
    // to one piece above it.
    if (::fstat(log->Get(), &status) == 0 &&
        static_cast<std::uintmax_t>(status.st_size) > ActivityLogSizeLimit) {
        // Still holding the lock, so no other copy appends to the file being deleted.
        ::unlink(path.c_str());
        log = std::make_unique<Descriptor>(OpenLocked(path));
        if (log->Get() < 0) return false;
    }
    return WriteAll(log->Get(), Piece(text));
}

fs::path ViewedLogPath(std::string_view keptFilePath) {
    return InFolder(std::string(keptFilePath));
}

void ClearLog(std::string_view keptFilePath) {
    platform::RemoveFile(ViewedLogPath(keptFilePath));
    AppendLog("\r\n");
}

}  // namespace kelvaro
