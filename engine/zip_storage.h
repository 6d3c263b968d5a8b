#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "platform/file.h"

namespace kelvaro {

using CBigFile = platform::File;

// The engine's access to the archive file. It never writes to the archive.
class CZipStorage {
public:
    // Opens an existing archive for reading; openMode 0 and 1 both read only.
    // Failure is silent: the storage stays closed and the caller reads nothing.
    void Open(const std::filesystem::path& path, int openMode, int volumeFlag);
    bool IsOpen() const noexcept { return file_.IsOpen(); }

    // Reads up to n bytes at the current position. Nothing left: 0, no error.
    // Part of n with allOrNothing: CZipException (bad archive); without it:
    // ShortRead is raised and the count returned.
    std::size_t Read(void* buffer, std::size_t n, bool allOrNothing);
    std::uint64_t Seek(std::int64_t offset, CBigFile::Origin origin);
    std::uint64_t Length() const { return file_.Length(); }
    std::string Path() const { return file_.Path().string(); }
    CBigFile& File() noexcept { return file_; }
    void Close() noexcept { file_.Close(); }

    bool ShortRead = false;

private:
    CBigFile file_;
};

}  // namespace kelvaro
