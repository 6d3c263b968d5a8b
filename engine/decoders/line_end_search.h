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
    std::size_t tries = 20000;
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
// and CRC-32, the only proof it accepts. Where decoding fails tells the LF
// bytes to try first (those just before it), and each choice that lets it
// get further is followed first. A Huffman-coded stream often falls back
// into step after a lost byte and ends as if whole: then every LF is a
// candidate, and the budget decides. What deflate keeps in stored blocks is
// found block by block, each block's place from the CRC-32. Stored data has
// no such point at all, but is its own output: one or two CRs lost from it
// are found from the CRC-32 directly, in one pass over its LF bytes.
LineEndSearch FindLostCarriageReturns(std::span<const std::uint8_t> data,
                                      const LineEndTarget& target, const LineEndBudget& budget);

}  // namespace kelvaro
