#pragma once

#include <array>
#include <cstdint>

#include "engine/decoders/bit_reader.h"
#include "engine/decoders/huffman_table.h"

// The symbols of deflate's Huffman-coded blocks (RFC 1951, 3.2.5).
namespace kelvaro {

inline constexpr std::array<std::uint16_t, 29> kLengthBase = {
    3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
    31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
inline constexpr std::array<std::uint8_t, 29> kLengthExtra = {
    0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
inline constexpr std::array<std::uint16_t, 30> kDistanceBase = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
inline constexpr std::array<std::uint8_t, 30> kDistanceExtra = {
    0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
    6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which a dynamic header lists the code-length code's lengths.
inline constexpr std::array<std::uint8_t, 19> kCodeLengthOrder = {
    16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// The most bits one symbol with its extra bits and distance can take.
inline constexpr std::uint64_t kMostSymbolBits = 15 + 5 + 15 + 13;

struct DeflateSymbol {
    enum class Kind { Literal, Match, EndOfBlock, Invalid };
    Kind kind;
    std::uint32_t value;  // the literal, or the match's length
    std::uint32_t distance;
};

// Reads one symbol with its extra bits and distance at the reader's position.
[[gnu::always_inline]] inline DeflateSymbol ReadSymbol(BitReader& reader,
                                                       const HuffmanTable& literals,
                                                       const HuffmanTable& distances) {
    const HuffmanTable::Entry literal = literals.Lookup(reader.Peek());
    if (literal.length == 0) return {DeflateSymbol::Kind::Invalid, 0, 0};
    reader.Skip(literal.length);
    if (literal.symbol < 256) return {DeflateSymbol::Kind::Literal, literal.symbol, 0};
    if (literal.symbol == 256) return {DeflateSymbol::Kind::EndOfBlock, 0, 0};
    const unsigned index = literal.symbol - 257u;
    if (index >= kLengthBase.size()) return {DeflateSymbol::Kind::Invalid, 0, 0};
    const std::uint32_t length = kLengthBase[index] + reader.Take(kLengthExtra[index]);
    const HuffmanTable::Entry distanceCode = distances.Lookup(reader.Peek());
    if (distanceCode.length == 0 || distanceCode.symbol >= kDistanceBase.size()) {
        return {DeflateSymbol::Kind::Invalid, 0, 0};
    }
    reader.Skip(distanceCode.length);
    const std::uint32_t distance =
        kDistanceBase[distanceCode.symbol] + reader.Take(kDistanceExtra[distanceCode.symbol]);
    return {DeflateSymbol::Kind::Match, length, distance};
}

}  // namespace kelvaro
