#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/records/file_header.h"
#include "engine/scan/central_record.h"

namespace kelvaro {

// Finds the entry of a table that a central record names, through a binary
// search or hash maps, so that pairing every record of a large archive costs
// no walk through the table.
class EntryLookup {
public:
    // Indexes every entry of table, which must outlive the lookup; fileLength
    // bounds the positions a 32-bit offset may stand for.
    EntryLookup(const std::vector<CFileHeader>& table, std::uint64_t fileLength);

    // Indexes the entry at index, appended to the table since.
    void Add(std::size_t index);

    // The entry at the position the record names (for a 32-bit offset, any
    // position with those low 32 bits), if any.
    std::optional<std::size_t> FindAtPosition(const CentralRecord& record) const;
    // An entry whose name, sizes and CRC-32 equal those of the entry a
    // central record describes, wherever it was found: writers that get
    // offsets wrong (a prefix not counted, offsets wrapped at 4 GiB) still
    // describe their entries rightly.
    std::optional<std::size_t> FindByIdentity(const CFileHeader& named);

private:
    // The map by name, sizes and CRC-32 is made on the first record that
    // names no position of an entry: an intact archive never needs it.
    void IndexIdentities();
    void AddIdentity(std::size_t index);
    static std::size_t IdentityHash(const CFileHeader& entry);
    static bool SameIdentity(const CFileHeader& a, const CFileHeader& b);
    // The entry of the ordered part of the table at position, if any.
    std::optional<std::size_t> InOrderedPart(std::uint64_t position) const;
    void AddPosition(std::size_t index);

    const std::vector<CFileHeader>& table_;
    std::uint64_t fileLength_;
    // The table's first entries, up to here, stand in ascending order of their
    // positions, as a walk of the local headers finds them: they are found by
    // a binary search and need no index of their own, which for a million
    // entries would take tens of megabytes.
    std::size_t orderedEnd_ = 0;
    mutable std::size_t next_ = 0;  // the entry after the one found there last
    std::unordered_map<std::uint64_t, std::size_t> byPosition_;  // the others
    std::unordered_multimap<std::size_t, std::size_t> byIdentity_;
    bool identitiesIndexed_ = false;
};

}  // namespace kelvaro
