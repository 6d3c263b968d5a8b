#include "engine/descriptor_index.h"

#include <algorithm>
#include <array>

namespace kelvaro {

void DescriptorIndex::Build(ScanReader& reader) {
    built_ = true;
    const std::uint64_t length = reader.Length();
    std::uint64_t position = 0;
    while ((position = reader.Find(position, length, zip::kDescriptorSignature)) < length) {
        // A descriptor cut off by the end of the file belongs to no entry.
        const auto bytes = reader.View(position, zip::kDescriptorSize);
        if (bytes.size() == zip::kDescriptorSize) {
            const std::uint64_t size = zip::Read32(bytes.data() + zip::descriptor::kCompressedSize);
            if (size <= position) byDataStart_.emplace_back(position - size, position);
        }
        ++position;
    }
    // Positions were found in order, so a stable sort keeps the first
    // descriptor for each data start in front.
    std::stable_sort(byDataStart_.begin(), byDataStart_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}

std::optional<DataDescriptor> DescriptorIndex::Find(ScanReader& reader, std::uint64_t dataStart) {
    if (!built_) Build(reader);
    const auto match = std::lower_bound(
        byDataStart_.begin(), byDataStart_.end(), dataStart,
        [](const auto& entry, std::uint64_t start) { return entry.first < start; });
    if (match == byDataStart_.end() || match->first != dataStart) return std::nullopt;

    std::array<std::uint8_t, zip::kDescriptorSize> record{};
    reader.ReadRecord(match->second, record);
    return DataDescriptor{zip::Read32(record.data() + zip::descriptor::kCrc),
                          zip::Read32(record.data() + zip::descriptor::kCompressedSize),
                          zip::Read32(record.data() + zip::descriptor::kUncompressedSize)};
}

}  // namespace kelvaro
