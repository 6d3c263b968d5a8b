#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A small ZIP writer for building test archives, plus the byte surgery that
// damages them. Archives are byte strings; offsets of every record are kept
// so that a test can name the damage it makes.
namespace kelvaro::test {

struct Entry {
    std::string name;
    std::string data;
    std::uint16_t method = 8;  // 0 stored, 8 deflated, or any with `compressed`
    bool streamed = false;     // bit 3: zero sizes in the header, descriptor after the data
    bool descriptorSignature = true;
    bool descriptor = true;            // a streamed entry's descriptor follows its data
    bool wideDescriptor = false;       // its sizes are 8 bytes each even without Zip64 blocks
    std::uint32_t streamedSizes = 0;   // what a streamed entry's local header holds for its sizes
    std::uint16_t extraFlags = 0;      // OR-ed into the general purpose flag
    std::uint16_t time = 0x7066;       // 14:03:12
    std::uint16_t date = 0x4065;       // 5 March 2012
    std::string extra;                 // extra field bytes, in the local and the central header
    bool zip64 = false;                // sizes (and the central offset) in Zip64 blocks
    std::uint16_t versionMadeBy = 20;  // in the central header: MS-DOS, version 2.0
    std::uint32_t externalAttributes = 0;  // in the central header
    // The entry's data as the archive holds it, already compressed with
    // method; data stays the uncompressed bytes (CRC-32 and size).
    std::optional<std::string> compressed;
};

struct Layout {
    std::vector<std::uint64_t> local;    // local header offsets
    std::vector<std::uint64_t> data;     // data offsets
    std::vector<std::uint64_t> central;  // central header offsets
    std::uint64_t endRecord = 0;
};

class ZipWriter {
  public:
    ZipWriter& Add(Entry entry);
    ZipWriter& Add(std::string name, std::string data, std::uint16_t method = 8);
    // The archive bytes: local records, then (unless left out) the central
    // directory and the end record.
    std::string Build(bool withCentralDirectory = true);
    const Layout& LastLayout() const { return layout_; }

  private:
    std::vector<Entry> entries_;
    Layout layout_;
};

std::string RawDeflate(std::string_view data);
// A Zip64 extended information block holding the given 64-bit values.
std::string Zip64Block(std::initializer_list<std::uint64_t> values);
std::uint32_t Crc32(std::string_view data);

void Put16(std::string& bytes, std::size_t at, std::uint16_t value);
void Put32(std::string& bytes, std::size_t at, std::uint32_t value);
std::uint32_t Get32(const std::string& bytes, std::size_t at);

// Deterministic pseudo-random bytes.
std::string RandomBytes(std::size_t size, std::uint32_t seed);

}  // namespace kelvaro::test
