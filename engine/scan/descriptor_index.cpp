#include "engine/scan/descriptor_index.h"

#include <algorithm>
#include <array>

namespace kelvaro {
namespace {

// Ties on the data start are ordered by position, which keeps the first
// descriptor for each data start in front. The sort works in place and the
// spare room of the growth goes back: a file of nothing but descriptor
// signatures costs 16 bytes per form and signature, not a multiple of that.
void SortByDataStart(std::vector<std::pair<std::uint64_t, std::uint64_t>>& index) {
    std::sort(index.begin(), index.end());
    index.shrink_to_fit();
}

}  // namespace

void DescriptorIndex::Build(ScanReader& reader) {
    built_ = true;
    const std::uint64_t length = reader.Length();
    std::uint64_t position = 0;
    while ((position = reader.Find(position, length, zip::kDescriptorSignature)) < length) {
        // A descriptor cut off by the end of the file belongs to no entry.
        const auto bytes = reader.View(position, zip::kZip64DescriptorSize);
        const std::uint8_t* size = bytes.data() + zip::descriptor::kCompressedSize;
        // Entry data always follows a 30-byte local header.
        if (bytes.size() >= zip::kDescriptorSize &&
            zip::Read32(size) + zip::kLocalHeaderSize <= position) {
            narrow_.emplace_back(position - zip::Read32(size), position);
        }
        if (bytes.size() == zip::kZip64DescriptorSize && position >= zip::kLocalHeaderSize &&
            zip::Read64(size) <= position - zip::kLocalHeaderSize) {
            wide_.emplace_back(position - zip::Read64(size), position);
        }
        ++position;
    }
    SortByDataStart(narrow_);
    SortByDataStart(wide_);
}

std::optional<std::uint64_t> DescriptorIndex::Lookup(const ByDataStart& index,
                                                     std::uint64_t dataStart) {
    const auto match = std::lower_bound(
        index.begin(), index.end(), dataStart,
        [](const auto& entry, std::uint64_t start) { return entry.first < start; });
    if (match == index.end() || match->first != dataStart) return std::nullopt;
    return match->second;
}

std::optional<DataDescriptor> DescriptorIndex::Find(ScanReader& reader, std::uint64_t dataStart,
                                                    bool zip64) {
    if (!built_) Build(reader);
    for (const bool wide : {zip64, !zip64}) {
        const auto position = Lookup(wide ? wide_ : narrow_, dataStart);
        if (!position) continue;
        std::array<std::uint8_t, zip::kZip64DescriptorSize> record{};
        const auto bytes = reader.View(*position, record.size());
        std::copy(bytes.begin(), bytes.end(), record.begin());
        const std::uint8_t* fields = record.data();
        if (wide) {
            return DataDescriptor{zip::Read32(fields + zip::descriptor::kCrc),
                                  zip::Read64(fields + zip::descriptor::kCompressedSize),
                                  zip::Read64(fields + zip::descriptor::kCompressedSize + 8)};
        }
        return DataDescriptor{zip::Read32(fields + zip::descriptor::kCrc),
                              zip::Read32(fields + zip::descriptor::kCompressedSize),
                              zip::Read32(fields + zip::descriptor::kUncompressedSize)};
    }
    return std::nullopt;
}

}  // namespace kelvaro
