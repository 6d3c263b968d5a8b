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

std::uint64_t DescriptorFieldsSize(bool wide) {
    return wide ? 20 : 12;
}

DataDescriptor ReadDescriptorFields(ScanReader& reader, std::uint64_t at, bool wide) {
    std::array<std::uint8_t, 20> fields{};
    const auto bytes = reader.View(at, static_cast<std::size_t>(DescriptorFieldsSize(wide)));
    std::copy(bytes.begin(), bytes.end(), fields.begin());
    const std::uint8_t* sizes = fields.data() + 4;
    if (wide) return {zip::Read32(fields.data()), zip::Read64(sizes), zip::Read64(sizes + 8), true};
    return {zip::Read32(fields.data()), zip::Read32(sizes), zip::Read32(sizes + 4), false};
}

bool DescriptorIndex::Agrees(ScanReader& reader, const DataDescriptor& descriptor,
                             std::uint64_t end, bool stored) {
    if (stored && descriptor.compressedSize != descriptor.uncompressedSize) return false;
    return end == reader.Length() || reader.HeaderAt(end);
}

std::optional<DataDescriptor> DescriptorIndex::FindUnsigned(ScanReader& reader,
                                                            std::uint64_t dataStart, bool zip64,
                                                            bool stored) {
    if (dataStart > reader.Length()) return std::nullopt;
    // The last entry's descriptor ends the file.
    const std::uint64_t next = reader.FindHeader(dataStart);
    for (const bool wide : {zip64, !zip64}) {
        const std::uint64_t fields = DescriptorFieldsSize(wide);
        if (next - dataStart < fields) continue;
        const DataDescriptor descriptor = ReadDescriptorFields(reader, next - fields, wide);
        if (descriptor.compressedSize == next - fields - dataStart &&
            Agrees(reader, descriptor, next, stored)) {
            return descriptor;
        }
    }
    return std::nullopt;
}

std::optional<DataDescriptor> DescriptorIndex::Find(ScanReader& reader, std::uint64_t dataStart,
                                                    bool zip64, bool stored) {
    if (!built_) Build(reader);
    std::optional<DataDescriptor> fitting;
    for (const bool wide : {zip64, !zip64}) {
        const auto position = Lookup(wide ? wide_ : narrow_, dataStart);
        if (!position) continue;
        const std::uint64_t at = *position + sizeof(zip::Signature);
        const DataDescriptor descriptor = ReadDescriptorFields(reader, at, wide);
        if (Agrees(reader, descriptor, at + DescriptorFieldsSize(wide), stored)) return descriptor;
        if (!fitting) fitting = descriptor;
    }
    if (const auto unsignedForm = FindUnsigned(reader, dataStart, zip64, stored)) {
        return unsignedForm;
    }
    return fitting;
}

}  // namespace kelvaro
