#include "engine/salvage/block_screen.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace kelvaro {

namespace {

// The share of the code space, in 128ths, that four 3-bit code lengths take.
constexpr std::array<std::uint32_t, 4096> MakeCodeSpaceTable() {
    std::array<std::uint32_t, 4096> table{};
    for (unsigned lengths = 0; lengths < table.size(); ++lengths) {
        unsigned space = 0;
        for (unsigned i = 0; i < 4; ++i) {
            const unsigned length = (lengths >> (3 * i)) & 7;
            if (length != 0) space += 128u >> length;
        }
        table[lengths] = space;
    }
    return table;
}
constexpr std::array<std::uint32_t, 4096> kCodeSpace = MakeCodeSpaceTable();

// Positions tested together: a word of 64 bits holds the 13 header bits that
// the first tests read for each of them.
constexpr unsigned kGroup = 32;
constexpr std::uint64_t kGroupMask = (std::uint64_t{1} << kGroup) - 1;

// The 64 bits from bit on, of which at least 57 are data (or zeros past its end).
std::uint64_t BitsAt(const std::uint8_t* data, std::uint64_t bit) {
    std::uint64_t word;
    std::memcpy(&word, data + bit / 8, sizeof word);
    return word >> (bit % 8);
}

// Whether the code-length code of a dynamic header starting at bit is
// complete, as zlib requires: its 4 + (4 bits) lengths of 3 bits follow the
// header's 17 bits of flags and counts.
bool CodeLengthCodeComplete(const std::uint8_t* data, std::uint64_t bit) {
    const unsigned count = static_cast<unsigned>((BitsAt(data, bit) >> 13) & 15) + 4;
    const std::uint64_t lengths = BitsAt(data, bit + 17) & ((std::uint64_t{1} << (3 * count)) - 1);
    return kCodeSpace[lengths & 4095] + kCodeSpace[(lengths >> 12) & 4095] +
               kCodeSpace[(lengths >> 24) & 4095] + kCodeSpace[(lengths >> 36) & 4095] +
               kCodeSpace[(lengths >> 48) & 4095] ==
           128;
}

// Of the kGroup positions from bit on, those (bit k of the result for bit + k)
// where a dynamic block may start: its type 2 (header bits 1 and 2 read 0,
// 1), 5 bits of literal/length count below 30 (bits 4 to 7 not all set) and,
// unless Deflate64's, 5 of distance count below 30 (bits 9 to 12 not all
// set); tested for all
// positions at once on the bits of one word. Then its code-length code.
std::uint64_t DynamicStarts(const std::uint8_t* data, std::uint64_t bit, bool limitDistances) {
    const std::uint64_t w = BitsAt(data, bit);
    const std::uint64_t tooManyDistances =
        limitDistances ? (w >> 9) & (w >> 10) & (w >> 11) & (w >> 12) : 0;
    std::uint64_t starts = ~(w >> 1) & (w >> 2) & ~((w >> 4) & (w >> 5) & (w >> 6) & (w >> 7)) &
                           ~tooManyDistances & kGroupMask;
    for (std::uint64_t left = starts; left != 0; left &= left - 1) {
        const auto k = static_cast<unsigned>(std::countr_zero(left));
        if (!CodeLengthCodeComplete(data, bit + k)) starts &= ~(std::uint64_t{1} << k);
    }
    return starts;
}

// The same for stored blocks: type 0, and a length and its complement at the
// first byte boundary after the 3 header bits. Rare, so looked at by boundary.
std::uint64_t StoredStarts(const std::uint8_t* data, std::uint64_t bit) {
    const std::uint64_t w = BitsAt(data, bit);
    const std::uint64_t typeZero = ~(w >> 1) & ~(w >> 2) & kGroupMask;
    std::uint64_t starts = 0;
    for (std::uint64_t boundary = (bit + 10) / 8; boundary <= (bit + kGroup + 9) / 8; ++boundary) {
        std::uint32_t lengths;
        std::memcpy(&lengths, data + boundary, sizeof lengths);
        if (((lengths ^ (lengths >> 16)) & 0xffff) != 0xffff) continue;
        // The header bits whose next boundary this is: 8 * boundary - 10 to - 3.
        const std::uint64_t first = std::max(8 * boundary, bit + 10) - 10;
        for (std::uint64_t start = first; start <= 8 * boundary - 3; ++start) {
            if (start < bit + kGroup) starts |= std::uint64_t{1} << (start - bit);
        }
    }
    return starts & typeZero;
}

}  // namespace

void BlockScreen::Load(std::uint64_t byte) {
    constexpr std::size_t kChunkBytes = 64 * 1024;
    // Room for the longest test from the chunk's last bit.
    constexpr std::size_t kSlack = 16;
    chunk_.resize(kChunkBytes + kSlack);
    chunkStart_ = byte;
    const std::size_t got = source_.ReadAt(byte, chunk_.data(), chunk_.size());
    std::fill(chunk_.begin() + static_cast<std::ptrdiff_t>(got), chunk_.end(), std::uint8_t{0});
    chunkBytes_ = std::min<std::uint64_t>(got, kChunkBytes);
}

std::optional<std::uint64_t> BlockScreen::Next(std::uint64_t fromBit, std::uint64_t toBit) {
    for (std::uint64_t bit = fromBit; bit < toBit;) {
        const std::uint64_t byte = bit / 8;
        if (byte < chunkStart_ || byte >= chunkStart_ + chunkBytes_) {
            Load(byte);
            if (chunkBytes_ == 0) return std::nullopt;
        }
        const std::uint8_t* data = chunk_.data();
        const std::uint64_t base = chunkStart_ * 8;
        // A group may reach past the chunk's data into its slack, which holds
        // the data that follows; the next chunk starts after the group.
        const std::uint64_t chunkEnd = (chunkStart_ + chunkBytes_) * 8;
        for (; bit < chunkEnd && bit < toBit; bit += kGroup) {
            const std::uint64_t at = bit - base;
            std::uint64_t starts =
                DynamicStarts(data, at, limitsDistanceCount_) | StoredStarts(data, at);
            if (toBit - bit < kGroup) starts &= (std::uint64_t{1} << (toBit - bit)) - 1;
            if (starts != 0) return bit + static_cast<unsigned>(std::countr_zero(starts));
        }
    }
    return std::nullopt;
}

}  // namespace kelvaro
