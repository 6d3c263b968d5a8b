#include "engine/salvage/garbage_margin.h"

#include <vector>

#include "engine/salvage/deflate_symbols.h"

namespace kelvaro {

namespace {

constexpr int kTrials = 64;
// A trial that shows no sign in this many symbols counts as this many.
constexpr std::uint64_t kLongestTrial = 1024;
// Random bits show their first sign after a number of symbols that falls off
// about geometrically; this many times its mean leaves odds of e^-16.
constexpr std::uint64_t kMeansInMargin = 16;
constexpr std::uint64_t kMarginFloor = 16;
constexpr std::size_t kMostMade = std::size_t{1} << 20;

// Random 64-bit words, the same for every run.
std::uint64_t SplitMix(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9e3779b97f4a7c15);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
    z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
    return z ^ (z >> 31);
}

// Symbols decoded from random bits until the first sign of damage.
std::uint64_t SymbolsUntilSign(const HuffmanTable& literals, const HuffmanTable& distances,
                               const DeflateVariant& variant, const ByteHistory& history,
                               std::uint64_t output, std::uint64_t& random,
                               std::vector<std::uint8_t>& made) {
    made.clear();
    const auto byteAt = [&](std::uint64_t offset) {
        return offset >= output ? made[offset - output] : history.At(offset);
    };
    bool pending = false;
    std::uint64_t pendingSource = 0;  // the byte after the last match's source
    for (std::uint64_t symbol = 0; symbol < kLongestTrial; ++symbol) {
        // A symbol with its extra bits takes at most 48 of the 64.
        std::uint64_t bits = SplitMix(random);
        const HuffmanTable::Entry literal = literals.Lookup(bits);
        if (literal.length == 0 || literal.symbol == 256) return symbol;
        bits >>= literal.length;
        const std::uint64_t at = output + made.size();
        if (literal.symbol < 256) {
            if (pending && byteAt(pendingSource) == literal.symbol) return symbol;
            pending = false;
            made.push_back(static_cast<std::uint8_t>(literal.symbol));
            continue;
        }
        const unsigned index = literal.symbol - 257u;
        if (index >= variant.lengthBase.size()) return symbol;
        const std::uint32_t length =
            variant.lengthBase[index] +
            static_cast<std::uint32_t>(bits & ((1u << variant.lengthExtra[index]) - 1));
        bits >>= variant.lengthExtra[index];
        const HuffmanTable::Entry code = distances.Lookup(bits);
        if (code.length == 0 || code.symbol >= variant.distanceCodes) return symbol;
        bits >>= code.length;
        const std::uint64_t distance =
            variant.distanceBase[code.symbol] +
            (bits & ((std::uint64_t{1} << variant.distanceExtra[code.symbol]) - 1));
        if (distance > at) return symbol;
        if (pending && byteAt(pendingSource) == byteAt(at - distance)) return symbol;
        // Deflate64's long matches could fill memory: what they copy is
        // known by then to look like data.
        if (made.size() + length > kMostMade) return kLongestTrial;
        for (std::uint32_t i = 0; i < length; ++i) made.push_back(byteAt(at + i - distance));
        pending = length != variant.longestMatch;
        pendingSource = at + length - distance;
    }
    return kLongestTrial;
}

}  // namespace

std::optional<std::uint64_t> GarbageMargin(const HuffmanTable& literals,
                                           const HuffmanTable& distances,
                                           const DeflateVariant& variant,
                                           const ByteHistory& history, std::uint64_t output) {
    std::uint64_t random = 0x5eed;
    std::vector<std::uint8_t> made;
    made.reserve(kMostMade);
    std::uint64_t total = 0;
    for (int trial = 0; trial < kTrials; ++trial) {
        total += SymbolsUntilSign(literals, distances, variant, history, output, random, made);
    }
    const std::uint64_t margin = kMeansInMargin * total / kTrials + kMarginFloor;
    if (margin > kLongestGarbageMargin) return std::nullopt;
    return margin;
}

}  // namespace kelvaro
