#include "engine/scan/end_record.h"

#include <cstdint>

namespace kelvaro {
namespace {

using zip::kEndSignature;
using zip::kZip64EndSignature;
using zip::kZip64LocatorSignature;
constexpr std::uint64_t kEndSize = 22;
constexpr std::uint64_t kLongestComment = 65535;
constexpr std::uint64_t kZip64LocatorSize = 20;
constexpr std::uint64_t kZip64EndSize = 56;

// The Zip64 end record that a writer puts right before its locator, which
// stands right before the end record.
std::optional<EndRecord> Zip64EndRecord(ScanReader& reader, std::uint64_t endPosition) {
    if (endPosition < kZip64LocatorSize + kZip64EndSize) return std::nullopt;
    const std::uint64_t locator = endPosition - kZip64LocatorSize;
    const std::uint64_t position = locator - kZip64EndSize;
    // Each view holds only until the next: the window may move to serve it.
    const auto locatorBytes = reader.View(locator, 4);
    if (locatorBytes.size() < 4 || !zip::Matches(locatorBytes.data(), kZip64LocatorSignature)) {
        return std::nullopt;
    }
    const auto record = reader.View(position, kZip64EndSize);
    if (record.size() < kZip64EndSize || !zip::Matches(record.data(), kZip64EndSignature)) {
        return std::nullopt;
    }
    return EndRecord{position, zip::Read64(record.data() + 32), zip::Read64(record.data() + 40)};
}

}  // namespace

std::optional<EndRecord> FindEndRecord(ScanReader& reader) {
    const std::uint64_t length = reader.Length();
    if (length < kEndSize) return std::nullopt;
    const std::uint64_t limit = length - kEndSize + 1;
    const std::uint64_t from = limit > kLongestComment + 1 ? limit - kLongestComment - 1 : 0;
    std::uint64_t last = limit;
    for (std::uint64_t found = reader.Find(from, limit, kEndSignature); found < limit;
         found = reader.Find(found + 1, limit, kEndSignature)) {
        last = found;
    }
    if (last == limit) return std::nullopt;
    const auto record = reader.View(last, kEndSize);
    const std::uint16_t entries = zip::Read16(record.data() + 10);
    const std::uint32_t size = zip::Read32(record.data() + 12);
    // Fields that did not fit hold all ones; the Zip64 record holds them.
    if (entries == 0xFFFF || size == zip::kZip64Marker) {
        if (auto wide = Zip64EndRecord(reader, last)) return wide;
    }
    return EndRecord{last, entries, size};
}

}  // namespace kelvaro
