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

std::size_t ReadAroundDamage(const JoinedFile& file, std::uint64_t position,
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
        // A failing sector may reach past the end of the file: what lies
        // there was never part of it, so it is neither lost nor read.
        const std::uint64_t length = file.Length();
        if (position >= length) return 0;
        const auto inFile = static_cast<std::size_t>(std::min(end, length) - position);
        std::memset(buffer, 0, inFile);
        AddRange(unreadable, {position, position + inFile});
        return inFile;
    }
    const std::uint64_t middle =
        std::max(firstBoundary, (position + n / 2) / kSectorSize * kSectorSize);
    const auto head = static_cast<std::size_t>(middle - position);
    const std::size_t got = ReadAroundDamage(file, position, buffer, head, unreadable);
    if (got < head) return got;
    return head + ReadAroundDamage(file, middle, buffer + head, n - head, unreadable);
}

}  // namespace kelvaro
