/*
 * Pairs central records with table entries by position, through a binary search of the table's
 * ascending front and a hash map for the rest, or by a hash of name, CRC-32 and sizes.
 * RecoveryScan tries the position first and the identity second. Results are indices into a table
 * held by reference, so the table may grow, but an appended entry must go through Add to be found
 * by position.
 */
#include "engine/scan/entry_lookup.h"

#include <algorithm>
#include <cstddef>
#include <functional>

namespace kelvaro {

EntryLookup::EntryLookup(const std::vector<CFileHeader>& table, std::uint64_t fileLength)
    : table_(table), fileLength_(fileLength) {
    orderedEnd_ = table.empty() ? 0 : 1;
    // An equal position ends the ordered part too: with positions 0, 50, 50, 90 it holds two
    // entries, the second 50 is dropped as a duplicate and 90 goes to the map.
    while (orderedEnd_ < table.size() &&
           table[orderedEnd_ - 1].localHeaderOffset < table[orderedEnd_].localHeaderOffset) {
        ++orderedEnd_;
    }
    for (std::size_t index = orderedEnd_; index < table.size(); ++index) AddPosition(index);
}

void EntryLookup::Add(std::size_t index) {
    AddPosition(index);
    // Before the identity map exists nothing is lost here, as IndexIdentities walks the whole
    // table, appended entries included.
    if (identitiesIndexed_) AddIdentity(index);
}

void EntryLookup::AddPosition(std::size_t index) {
    // The first entry read at a position stands for it.
    const std::uint64_t position = table_[index].localHeaderOffset;
    if (!InOrderedPart(position)) byPosition_.emplace(position, index);
}

std::optional<std::size_t> EntryLookup::InOrderedPart(std::uint64_t position) const {
    // Central records mostly name the entries in their order: the one after
    // the entry found last is looked at first.
    if (next_ < orderedEnd_ && table_[next_].localHeaderOffset == position) return next_++;
    const auto end = table_.begin() + static_cast<std::ptrdiff_t>(orderedEnd_);
    const auto found = std::lower_bound(
        table_.begin(), end, position,
        [](const CFileHeader& entry, std::uint64_t at) { return entry.localHeaderOffset < at; });
    if (found == end || found->localHeaderOffset != position) return std::nullopt;
    next_ = static_cast<std::size_t>(found - table_.begin()) + 1;
    return next_ - 1;
}

void EntryLookup::IndexIdentities() {
    identitiesIndexed_ = true;
    byIdentity_.reserve(table_.size());
    for (std::size_t index = 0; index < table_.size(); ++index) AddIdentity(index);
}

void EntryLookup::AddIdentity(std::size_t index) {
    const CFileHeader& entry = table_[index];
    // Without its sizes an entry can be known by its position only.
    if (!entry.sizesUnknown) byIdentity_.emplace(IdentityHash(entry), index);
}

std::optional<std::size_t> EntryLookup::FindAtPosition(const CentralRecord& record) const {
    constexpr std::uint64_t k4GiB = std::uint64_t{1} << 32;
    const std::uint64_t offset = record.localHeaderOffset;
    // A wide offset is whole, so its step leaves the file after one try; a 32-bit offset of 100 in
    // a 5 GiB file is tried at 100 and at 4 GiB + 100.
    const std::uint64_t step = record.wideOffset ? fileLength_ + 1 : k4GiB;
    for (std::uint64_t position = offset; position < fileLength_; position += step) {
        if (const auto index = InOrderedPart(position)) return index;
        if (const auto found = byPosition_.find(position); found != byPosition_.end()) {
            return found->second;
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> EntryLookup::FindByIdentity(const CFileHeader& named) {
    if (!identitiesIndexed_) IndexIdentities();
    const auto [first, last] = byIdentity_.equal_range(IdentityHash(named));
    for (auto candidate = first; candidate != last; ++candidate) {
        // Different entries can share a hash, so the fields themselves decide.
        if (SameIdentity(table_[candidate->second], named)) return candidate->second;
    }
    return std::nullopt;
}

std::size_t EntryLookup::IdentityHash(const CFileHeader& entry) {
    std::size_t hash = std::hash<std::string>{}(entry.fileName);
    // The hash must cover no field that SameIdentity ignores, or equal entries could be missed.
    for (const std::uint64_t value :
         {std::uint64_t{entry.crc32}, entry.compressedSize, entry.uncompressedSize}) {
        hash ^= std::hash<std::uint64_t>{}(value) + 0x9E3779B97F4A7C15u + (hash << 6) + (hash >> 2);
    }
    return hash;
}

bool EntryLookup::SameIdentity(const CFileHeader& a, const CFileHeader& b) {
    return a.fileName == b.fileName && a.crc32 == b.crc32 && a.compressedSize == b.compressedSize &&
           a.uncompressedSize == b.uncompressedSize;
}

}  // namespace kelvaro
