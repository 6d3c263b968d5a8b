#include "engine/storage/damage_tolerant_read.h"

#include <algorithm>
#include <cstring>

namespace kelvaro {

void AddRange(std::vector<ByteRange>& ranges, ByteRange range) {
    // Reads mostly move forward: the new range usually goes at the end.
    auto at = std::upper_bound(
        ranges.begin(), ranges.end(), range.begin,
        [](std::uint64_t begin, const ByteRange& other) { return begin < other.begin; });
    if (at != ranges.begin() && std::prev(at)->end >= range.begin) {
        --at;
        at->end = std::max(at->end, range.end);
    } else {
        at = ranges.insert(at, range);
    }
    const auto merged = std::next(at);
    auto last = merged;
    while (last != ranges.end() && last->begin <= at->end) {
        at->end = std::max(at->end, last->end);
        ++last;
    }
    ranges.erase(merged, last);
}

std::size_t ReadAroundDamage(const platform::File& file, std::uint64_t position,
                             std::uint8_t* buffer, std::size_t n,
                             std::vector<ByteRange>& unreadable) {
    try {
        return file.ReadAt(position, buffer, n);
    } catch (const platform::FileError&) {
    }
    // Halves split at a sector boundary, so that each read ends up covering
    // whole sectors, the unit in which the medium fails.
    const std::uint64_t firstBoundary = (position / kSectorSize + 1) * kSectorSize;
    const std::uint64_t end = position + n;
    if (firstBoundary >= end) {
        std::memset(buffer, 0, n);
        AddRange(unreadable, {position, end});
        return n;
    }
    const std::uint64_t middle =
        std::max(firstBoundary, (position + n / 2) / kSectorSize * kSectorSize);
    const auto head = static_cast<std::size_t>(middle - position);
    const std::size_t got = ReadAroundDamage(file, position, buffer, head, unreadable);
    if (got < head) return got;
    return head + ReadAroundDamage(file, middle, buffer + head, n - head, unreadable);
}

}  // namespace kelvaro
