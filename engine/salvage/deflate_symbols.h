/*
 * Decodes one Huffman-coded symbol at a time from a bit reader, using the block's two code tables
 * and the variant's length and distance tables. The reader moves as bits are consumed and isn't
 * rewound on Invalid, so a caller that needs the symbol's start must note it beforehand, as
 * DecodeSymbols does in recent_.
 */
#pragma once

#include <cstdint>

#include "engine/decoders/bit_reader.h"
#include "engine/decoders/deflate_variant.h"
#include "engine/decoders/huffman_table.h"

// The symbols of deflate's Huffman-coded blocks (RFC 1951, 3.2.5).
namespace kelvaro {

struct DeflateSymbol {
    enum class Kind { Literal, Match, EndOfBlock, Invalid };
    Kind kind;
    std::uint32_t value;  // the literal, or the match's length
    // Zero unless kind is Match.
    std::uint32_t distance;
};

// Reads one symbol with its extra bits and distance at the reader's position.
[[gnu::always_inline]] inline DeflateSymbol ReadSymbol(BitReader& reader,
                                                       const HuffmanTable& literals,
                                                       const HuffmanTable& distances,
                                                       const DeflateVariant& variant) {
    const HuffmanTable::Entry literal = literals.Lookup(reader.Peek());
    // Length 0 means that no code fits the next bits; nothing has been consumed yet.
    if (literal.length == 0) return {DeflateSymbol::Kind::Invalid, 0, 0};
    reader.Skip(literal.length);
    if (literal.symbol < 256) return {DeflateSymbol::Kind::Literal, literal.symbol, 0};
    if (literal.symbol == 256) return {DeflateSymbol::Kind::EndOfBlock, 0, 0};
    // Symbol 266 gives index 9: base 13 plus one extra bit, so length 13 or 14.
    const unsigned index = literal.symbol - 257u;
    if (index >= variant.lengthBase.size()) return {DeflateSymbol::Kind::Invalid, 0, 0};
    const std::uint32_t length =
        variant.lengthBase[index] + reader.Take(variant.lengthExtra[index]);
    const HuffmanTable::Entry distanceCode = distances.Lookup(reader.Peek());
    // The fixed codes can yield symbols that the variant doesn't define, so the range check must
    // precede the table reads below.
    if (distanceCode.length == 0 || distanceCode.symbol >= variant.distanceCodes) {
        return {DeflateSymbol::Kind::Invalid, 0, 0};
    }
    reader.Skip(distanceCode.length);
    const std::uint32_t distance = variant.distanceBase[distanceCode.symbol] +
                                   reader.Take(variant.distanceExtra[distanceCode.symbol]);
    // The distance may reach before the output's start; DecodeSymbols checks that.
    return {DeflateSymbol::Kind::Match, length, distance};
}

}  // namespace kelvaro
