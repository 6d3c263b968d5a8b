#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/storage/joined_file.h"

namespace kelvaro {

// Random access to one entry's compressed data, so that salvage can jump
// back and forth in an entry of many gigabytes while holding little of it.
class CompressedSource {
  public:
    virtual ~CompressedSource() = default;
    // The number of bytes of compressed data.
    virtual std::uint64_t Size() const = 0;
    // Copies up to n bytes from offset (0 = the first byte of the data) and
    // returns how many; fewer only at the end of the data. May throw the
    // platform's file error.
    virtual std::size_t ReadAt(std::uint64_t offset, std::uint8_t* buffer, std::size_t n) = 0;
};

// Data held in memory by the caller, who keeps it alive.
class MemorySource final : public CompressedSource {
  public:
    explicit MemorySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::uint64_t Size() const override { return bytes_.size(); }
    std::size_t ReadAt(std::uint64_t offset, std::uint8_t* buffer, std::size_t n) override;

  private:
    std::span<const std::uint8_t> bytes_;
};

// A stretch of an open file: length bytes from start. The file must stay
// open while the source is used; reads never move its position.
class FileRangeSource final : public CompressedSource {
  public:
    FileRangeSource(const JoinedFile& file, std::uint64_t start, std::uint64_t length)
        : file_(file), start_(start), length_(length) {}
    std::uint64_t Size() const override { return length_; }
    std::size_t ReadAt(std::uint64_t offset, std::uint8_t* buffer, std::size_t n) override;

  private:
    const JoinedFile& file_;
    std::uint64_t start_;
    std::uint64_t length_;
};

}  // namespace kelvaro
