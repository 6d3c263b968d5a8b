#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

namespace kelvaro::bench {

// One entry's data as it goes into an archive, compressed once and reusable.
struct PackedEntry {
    std::uint16_t method = 0;  // 0 stored, 8 deflated, 93 Zstandard
    std::uint32_t crc32 = 0;
    std::uint32_t uncompressedSize = 0;
    std::vector<std::uint8_t> data;
};

// Raw deflate at zlib's default level (method 8), or a Zstandard frame at
// zstd's default level (method 93); stored instead when that does not shrink
// the data, as archivers do.
PackedEntry Pack(std::span<const std::uint8_t> content, std::uint16_t method = 8);

// Writes a plain archive (local headers, central directory, end record, and
// the Zip64 end records once there are more entries than the 16-bit count
// holds) to an open file. Offsets are counted from where the archive starts,
// so an archive written in the middle of other bytes is what a disk image
// holding it would show.
class ZipFileWriter {
  public:
    explicit ZipFileWriter(std::FILE* out) : out_(out) {}

    void Add(const std::string& name, const PackedEntry& entry);
    void Finish();
    // Where the data of the last entry ends, counted from the archive's start:
    // the central directory begins there.
    std::uint64_t LocalChainEnd() const noexcept { return localChainEnd_; }
    std::uint64_t Written() const noexcept { return written_; }

  private:
    struct CentralRecord {
        std::string name;
        std::uint16_t method;
        std::uint32_t crc32;
        std::uint32_t compressedSize;
        std::uint32_t uncompressedSize;
        std::uint32_t localHeaderOffset;
    };

    void Put(std::span<const std::uint8_t> bytes);
    void WriteCentralDirectory();
    void WriteEndRecords(std::uint64_t centralStart, std::uint64_t centralSize);

    std::FILE* out_;
    std::uint64_t written_ = 0;
    std::uint64_t localChainEnd_ = 0;
    std::vector<CentralRecord> central_;
};

}  // namespace kelvaro::bench
