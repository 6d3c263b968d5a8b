#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "engine/storage/joined_file.h"

namespace kelvaro {

using CBigFile = JoinedFile;

// The engine's access to the archive file, or to the parts of a split set as
// one (JoinedFile). It never writes to the archive.
// Reads go through a window of the file kept in memory: the local header,
// name, extra field and data of small entries lie side by side, so one read
// of the file serves several of them, and a seek costs no system call.
class CZipStorage {
public:
    // Opens an existing archive for reading; openMode 0 and 1 both read only.
    // Failure is silent: the storage stays closed and the caller reads nothing.
    void Open(const std::filesystem::path& path, int openMode, int volumeFlag);
    // Opens the file other has open, through a descriptor of its own. Failure
    // is silent, as for Open.
    void OpenSameFile(const CZipStorage& other);
    // Reads file from now on: a corrected copy of the archive standing in for it.
    void Adopt(CBigFile file);
    bool IsOpen() const noexcept { return file_.IsOpen(); }

    // Reads up to n bytes at the current position. Nothing left: 0, no error.
    // A gap left by a missing part ends the bytes as the end of the file does.
    // Part of n with allOrNothing: CZipException (bad archive); without it:
    // ShortRead is raised and the count returned.
    std::size_t Read(void* buffer, std::size_t n, bool allOrNothing);
    // Moves the current position; a position before the start raises
    // platform::FileError (EINVAL).
    std::uint64_t Seek(std::int64_t offset, CBigFile::Origin origin);
    std::uint64_t Length() const { return file_.Length(); }
    std::string Path() const { return file_.Path().string(); }
    // The file itself, for positioned reads that leave the current position alone.
    CBigFile& File() noexcept { return file_; }
    const CBigFile& File() const noexcept { return file_; }
    void Close() noexcept;

    bool ShortRead = false;

private:
    template <typename OpenFile>
    void OpenWith(OpenFile open);
    // Reads up to n bytes at the current position and moves past them.
    std::size_t ReadThroughWindow(std::uint8_t* buffer, std::size_t n);
    // As much of n bytes at the current position as comes before a gap.
    std::size_t PresentPart(std::size_t n) const;
    // Reads the window at the current position; false when the file cannot
    // be read there (the window is then empty).
    bool FillWindow();

    CBigFile file_;
    std::uint64_t position_ = 0;
    std::vector<std::uint8_t> window_;
    std::uint64_t windowStart_ = 0;
    std::size_t windowLength_ = 0;
};

}  // namespace kelvaro
