#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/records/zip_format.h"
#include "engine/storage/byte_range.h"
#include "engine/storage/zip_storage.h"

namespace kelvaro {

// Reads an archive for the recovery scans through a window of file bytes, so
// that testing every position and reading the records found costs no system
// call per record. Reads that follow on from the window grow it; a jump far
// ahead reads a small window, since only a header is wanted there.
class ScanReader {
public:
    struct BlockSizes {
        std::size_t jump = 64 * 1024;
        // Reads of a MiB cost a system call per MiB, as little as larger
        // ones would; the window is there while the entry table grows,
        // and larger, it would weigh as much as tens of thousands of entries.
        std::size_t largest = 1024 * 1024;
    };

    ScanReader(const CBigFile& file, std::string path);
    ScanReader(const CBigFile& file, std::string path, BlockSizes sizes);

    std::uint64_t Length() const noexcept { return length_; }
    const std::string& Path() const noexcept { return path_; }
    // Where a disk of a spanned set begins; nothing when its part is missing.
    std::optional<std::uint64_t> DiskStart(std::uint64_t disk) const {
        return file_.DiskStart(disk);
    }
    // The stretches of the file that could not be read so far, sorted and merged.
    const std::vector<ByteRange>& Unreadable() const noexcept { return unreadable_; }

    // The bytes of [position, position + n) that lie inside the file.
    std::span<const std::uint8_t> View(std::uint64_t position, std::size_t n);

    // A fixed-size record: zero-filled when it starts at or past the end of the
    // file; a record cut by the end of the file raises bad archive.
    void ReadRecord(std::uint64_t position, std::span<std::uint8_t> record);

    // The first position p in [from, limit) whose four bytes lie inside the
    // file and equal the signature; limit when there is none.
    std::uint64_t Find(std::uint64_t from, std::uint64_t limit, const zip::Signature& signature);
    // The first local or central header at or after from; Length() when none.
    std::uint64_t FindHeader(std::uint64_t from);
    // Whether a local or central header starts at position.
    bool HeaderAt(std::uint64_t position);

private:
    // At least minimum bytes at position (fewer only at the end of the file),
    // and as many of wanted as the window holds or a refill brings.
    std::span<const std::uint8_t> Peek(std::uint64_t position, std::size_t minimum,
                                       std::size_t wanted);
    void Fill(std::uint64_t position, std::size_t n);

    const CBigFile& file_;
    std::string path_;
    std::uint64_t length_;
    BlockSizes sizes_;
    std::vector<std::uint8_t> window_;
    std::uint64_t windowStart_ = 0;
    std::size_t windowSize_ = 0;
    std::size_t nextBlock_;
    std::vector<ByteRange> unreadable_;
};

}  // namespace kelvaro
