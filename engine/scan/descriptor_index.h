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
};

// Finds the data descriptor of a streamed entry: the first descriptor
// signature at or after the entry's data start whose compressed size equals
// its distance from that start. A Zip64 entry's descriptor has 8-byte sizes;
// when none of the entry's own form is found, the other form is tried. The
// file is searched once, on first use, so that many streamed headers without
// a descriptor cost no more than one.
class DescriptorIndex {
public:
    std::optional<DataDescriptor> Find(ScanReader& reader, std::uint64_t dataStart, bool zip64);

private:
    // (data start a descriptor would belong to, descriptor position), by data start.
    using ByDataStart = std::vector<std::pair<std::uint64_t, std::uint64_t>>;

    void Build(ScanReader& reader);
    static std::optional<std::uint64_t> Lookup(const ByDataStart& index, std::uint64_t dataStart);

    bool built_ = false;
    ByDataStart narrow_;
    ByDataStart wide_;
};

}  // namespace kelvaro
