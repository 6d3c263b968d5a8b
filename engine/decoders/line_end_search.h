#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kelvaro {

// What an entry's data must come to once its lost CR bytes are back.
struct LineEndTarget {
    bool deflated = true;  // raw deflate; otherwise stored
    std::uint32_t crc32 = 0;
    std::uint64_t uncompressedSize = 0;
    std::uint64_t compressedSize = 0;  // as the entry's records give it
};

// How much one entry's search may cost before it gives up.
struct LineEndBudget {
    std::size_t tries = 3000;
    std::chrono::milliseconds time{2000};
    // Larger entries are not searched: each try decodes the whole entry.
    std::uint64_t largestEntry = 64 << 20;
};

struct LineEndSearch {
    // The positions in data before which a CR goes back, ascending; nothing
    // when no choice within the budget makes the entry whole.
    std::optional<std::vector<std::size_t>> restoredBefore;
    std::size_t tries = 0;
};

// A text-mode transfer that turned CR LF into LF took compressedSize -
// data.size() bytes out of the entry's data, each a CR before one of its LF
// bytes. The search puts them back where the entry then decodes to its size
// and CRC-32, the only proof it accepts. A deflate stream derails soon after
// a byte it lost, so the LF bytes just before the point where decoding fails
// are tried first, and each choice that moves that point on is followed
// further; stored data has no such point and is tried from its end.
LineEndSearch FindLostCarriageReturns(std::span<const std::uint8_t> data,
                                      const LineEndTarget& target, const LineEndBudget& budget);

}  // namespace kelvaro
