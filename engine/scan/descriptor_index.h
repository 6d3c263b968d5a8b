#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "engine/scan/scan_reader.h"

namespace kelvaro {

struct DataDescriptor {
    std::uint32_t crc32 = 0;
    std::uint64_t compressedSize = 0;
    std::uint64_t uncompressedSize = 0;
    bool wide = false;  // 8-byte sizes

    bool operator==(const DataDescriptor&) const = default;
};

// The CRC-32 and the two sizes of a data descriptor, after any signature.
std::uint64_t DescriptorFieldsSize(bool wide);
// The descriptor whose fields start at `at`.
DataDescriptor ReadDescriptorFields(ScanReader& reader, std::uint64_t at, bool wide);

// Finds the data descriptor of a streamed entry. Writers use four forms: with
// or without the signature, with 4- or 8-byte sizes (8 for Zip64 entries, and
// for some writers for every entry). A form is read where its compressed size
// equals the distance from the entry's data start, and kept when the rest
// agrees: the next header (or the end of the file) follows it, and a stored
// entry's two sizes are equal.
//
// The forms with a signature are looked for first: the first descriptor
// signature at or after the data start of each width, the entry's own width
// (zip64) first. Then the forms without one, which end right before the next
// local or central header or at the end of the file. When no form agrees, a descriptor with a signature
// whose compressed size fits is still taken. The file is searched for
// signatures once, on first use, so that many streamed headers without a
// descriptor cost no more than one.
class DescriptorIndex {
public:
    std::optional<DataDescriptor> Find(ScanReader& reader, std::uint64_t dataStart, bool zip64,
                                       bool stored);

private:
    // (data start a descriptor would belong to, descriptor position), by data start.
    using ByDataStart = std::vector<std::pair<std::uint64_t, std::uint64_t>>;

    void Build(ScanReader& reader);
    static std::optional<std::uint64_t> Lookup(const ByDataStart& index, std::uint64_t dataStart);
    static bool Agrees(ScanReader& reader, const DataDescriptor& descriptor, std::uint64_t end,
                       bool stored);
    static std::optional<DataDescriptor> FindUnsigned(ScanReader& reader, std::uint64_t dataStart,
                                                      bool zip64, bool stored);

    bool built_ = false;
    ByDataStart narrow_;
    ByDataStart wide_;
};

}  // namespace kelvaro
