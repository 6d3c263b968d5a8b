/*
 * Turns lists of deflate code lengths into lookup tables. Build counts the lengths, refuses sets
 * that make no usable code, numbers the codes canonically and copies each into every slot whose
 * low bits match it, so that Lookup needs just one masked index. The two fixed tables go through
 * the same Build on first use and are then shared.
 */
#include "engine/walker_huffman_table.h"

#include <array>

#include "engine/huffman_table.h"

namespace kelvaro {

// A set refused as over-subscribed or incomplete returns before table_ and mask_ are touched, so
// the previous code stays in force. A length above 15 would index past count.
bool WalkerHuffmanTable::Build(std::span<const std::uint8_t> lengths, Kind kind) {
    std::array<std::uint32_t, kMaxLength + 1> count{};
    for (const std::uint8_t length : lengths) ++count[length];
    count[0] = 0;
    unsigned maxLength = 0;
    for (unsigned length = 1; length <= kMaxLength; ++length) {
        if (count[length] != 0) maxLength = length;
    }
    // Kraft's sum, counted in the units of the shortest possible code.
    std::int64_t left = 1;
    for (unsigned length = 1; length <= kMaxLength; ++length) {
        // What is left is the number of unused codes of this length: lengths 1, 2, 2 leave 1 and
        // then 0 (complete), while 1, 1, 1 leave 2 - 3 = -1.
        left = left * 2 - count[length];
        if (left < 0) return false;  // over-subscribed
    }
    if (maxLength == 0) {
        // No codes at all: only a distance code may be empty (a block of
        // literals only); the table then starts no code.
        table_.assign(1, Entry{});
        mask_ = 0;
        return kind == Kind::Distances;
    }
    if (left > 0 && (kind == Kind::CodeLengths || maxLength != 1)) return false;  // incomplete

    std::array<std::uint32_t, kMaxLength + 2> nextCode{};
    for (unsigned length = 1; length <= kMaxLength; ++length) {
        // Lengths 2, 1, 2 for symbols 0, 1, 2 make length 2 start at (0 + 1) << 1 = 2, so the
        // codes are 10, 0 and 11.
        nextCode[length + 1] = (nextCode[length] + count[length]) << 1;
    }
    table_.assign(std::size_t{1} << maxLength, Entry{});
    mask_ = (std::uint32_t{1} << maxLength) - 1;
    for (std::size_t symbol = 0; symbol < lengths.size(); ++symbol) {
        const unsigned length = lengths[symbol];
        if (length == 0) continue;
        const std::uint32_t code = ReverseBits(nextCode[length]++, length);
        const Entry entry{static_cast<std::uint16_t>(symbol), static_cast<std::uint8_t>(length)};
        // Bits above the code belong to what follows it, so each of their values gets the entry:
        // in a table of 4, the one-bit code 0 fills slots 0 and 2.
        for (std::size_t index = code; index < table_.size(); index += std::size_t{1} << length) {
            table_[index] = entry;
        }
    }
    return true;
}

const WalkerHuffmanTable& FixedLiteralTable() {
    static const WalkerHuffmanTable table = [] {
        std::array<std::uint8_t, 288> lengths{};
        for (std::size_t symbol = 0; symbol < lengths.size(); ++symbol) {
            lengths[symbol] = symbol < 144 ? 8 : symbol < 256 ? 9 : symbol < 280 ? 7 : 8;
        }
        WalkerHuffmanTable built;
        built.Build(lengths, WalkerHuffmanTable::Kind::Literals);
        return built;
    }();
    return table;
}

const WalkerHuffmanTable& FixedDistanceTable() {
    static const WalkerHuffmanTable table = [] {
        std::array<std::uint8_t, 32> lengths{};
        // All 32 symbols are needed for a complete code; 30 codes of five bits would be refused as
        // incomplete.
        lengths.fill(5);
        WalkerHuffmanTable built;
        built.Build(lengths, WalkerHuffmanTable::Kind::Distances);
        return built;
    }();
    return table;
}

}  // namespace kelvaro
