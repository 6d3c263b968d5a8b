#include "engine/decoders/huffman_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace kelvaro {
namespace {

using Lengths = std::vector<std::uint8_t>;

// The sets of code lengths zlib's inflate takes and refuses, per kind of code.
TEST(ZlibAcceptsCode, FollowsZlibsCompletenessRules) {
    struct Case {
        const char* name;
        Lengths lengths;
        CodeKind kind;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"complete", {1, 2, 3, 3}, CodeKind::CodeLengths, true},
        {"over-subscribed", {1, 1, 2}, CodeKind::Literals, false},
        {"incomplete literal code", {1, 2, 0, 0}, CodeKind::Literals, false},
        {"incomplete code-length code", {2, 2, 2}, CodeKind::CodeLengths, false},
        {"one code of one bit, literals", {0, 1, 0}, CodeKind::Literals, true},
        {"one code of one bit, distances", {1}, CodeKind::Distances, true},
        {"one code of one bit, code lengths", {1, 0}, CodeKind::CodeLengths, false},
        {"one code of two bits", {2}, CodeKind::Distances, false},
        {"no code, distances", {0, 0}, CodeKind::Distances, true},
        {"no code, literals", {0, 0}, CodeKind::Literals, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZlibAcceptsCode(c.lengths, c.kind), c.accepted) << c.name;
    }
}

// Codes longer than the root go through second-level tables; codes shorter
// than the root shrink it. Either way every code looks up its own symbol.
TEST(HuffmanTable, EveryCodeLooksUpItsSymbol) {
    // Lengths 1, 2, ..., 14, 15, 15: a complete code reaching the longest length.
    Lengths lengths;
    for (std::uint8_t length = 1; length <= 15; ++length) lengths.push_back(length);
    lengths.push_back(15);
    for (const unsigned rootBits : {4u, 9u, 15u}) {
        HuffmanTable table(rootBits, 20);
        ASSERT_TRUE(table.Build(lengths));
        std::uint32_t code = 0;
        for (std::size_t symbol = 0; symbol < lengths.size(); ++symbol) {
            // Canonical code of this symbol: all ones, then a zero, except the last.
            const unsigned length = lengths[symbol];
            code = symbol == 0 ? 0 : (code + 1) << (length - lengths[symbol - 1]);
            const HuffmanTable::Entry entry = table.Lookup(ReverseBits(code, length));
            EXPECT_EQ(entry.symbol, symbol) << "root " << rootBits;
            EXPECT_EQ(entry.length, length) << "root " << rootBits;
        }
    }
    HuffmanTable shortCodes(15, 4);
    ASSERT_TRUE(shortCodes.Build(Lengths{2, 2, 2, 0}));
    EXPECT_EQ(shortCodes.Lookup(ReverseBits(0b10, 2)).symbol, 2u);
    EXPECT_FALSE(shortCodes.Lookup(ReverseBits(0b11, 2)).Valid());
}

}  // namespace
}  // namespace kelvaro
