/*
 * Turns lists of code lengths into tables that decode a prefix code in one or two lookups. Build
 * rejects unusable lengths, numbers the codes canonically, sorts the symbols by code, then fills
 * the first-level slots and appends second-level tables behind them in the same array. It also
 * resets the root width and mask, which Lookup must use with exactly these entries.
 * ZlibAcceptsCode shares the counting helpers but applies stricter completeness rules and builds
 * nothing.
 */
#include "engine/decoders/huffman_table.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace kelvaro {

std::uint32_t ReverseBits(std::uint32_t code, unsigned length) noexcept {
    std::uint32_t reversed = 0;
    for (unsigned i = 0; i < length; ++i) {
        reversed = (reversed << 1) | (code & 1);
        code >>= 1;
    }
    return reversed;
}

namespace {

// Kraft's sum of the lengths, counted in units of the longest code: how much
// of the code space they leave unused; negative when they over-subscribe it.
std::int64_t UnusedCodeSpace(const std::array<unsigned, HuffmanTable::kMaxCodeLength + 1>& count) {
    std::int64_t left = 1;
    for (unsigned length = 1; length <= HuffmanTable::kMaxCodeLength; ++length) {
        // Each further bit doubles the free codes. Lengths 1, 2, 2 give 1, then 0, and stay at 0:
        // complete. A lone one-bit code leaves 1, which has doubled to 16384 by length 15.
        left = (left << 1) - count[length];
        if (left < 0) return left;
    }
    return left;
}

std::array<unsigned, HuffmanTable::kMaxCodeLength + 1> CountLengths(
    std::span<const std::uint8_t> lengths) {
    std::array<unsigned, HuffmanTable::kMaxCodeLength + 1> count{};
    // The length is used as an index unchecked, so it must be at most kMaxCodeLength; Build tests
    // that first.
    for (const std::uint8_t length : lengths) ++count[length];
    // Unused symbols take no code space, and Build's numbering reads count[0] when it computes the
    // first code.
    count[0] = 0;
    return count;
}

}  // namespace

bool ZlibAcceptsCode(std::span<const std::uint8_t> lengths, CodeKind kind) noexcept {
    const std::array<unsigned, HuffmanTable::kMaxCodeLength + 1> count = CountLengths(lengths);
    const std::int64_t left = UnusedCodeSpace(count);
    if (left < 0) return false;
    unsigned codes = 0;
    for (const unsigned n : count) codes += n;
    if (codes == 0) return kind == CodeKind::Distances;
    if (left == 0) return true;
    return kind != CodeKind::CodeLengths && codes == 1 && count[1] == 1;
}

// Everything is sized here for the worst case: 9 root bits and 288 symbols give 512 + 288 * 64 =
// 18944 entries. rootBits may not exceed kMaxCodeLength.
HuffmanTable::HuffmanTable(unsigned rootBits, unsigned maxSymbols)
    : mostRootBits_(rootBits),
      rootBits_(rootBits),
      rootMask_((std::uint64_t{1} << rootBits) - 1),
      maxSymbols_(maxSymbols),
      entries_(EntryCount(rootBits, maxSymbols)),
      sorted_(maxSymbols),
      codes_(maxSymbols) {}

bool HuffmanTable::Build(std::span<const std::uint8_t> lengths) {
    // All the checks come before the first change to a member, so a refused build leaves the
    // previous table usable.
    if (lengths.size() > maxSymbols_) return false;
    for (const std::uint8_t length : lengths) {
        if (length > kMaxCodeLength) return false;
    }
    const std::array<unsigned, kMaxCodeLength + 1> count = CountLengths(lengths);
    // More codes of a length than the code space leaves: no prefix code.
    if (UnusedCodeSpace(count) < 0) return false;
    unsigned longest = 0;
    for (unsigned length = 1; length <= kMaxCodeLength; ++length) {
        if (count[length] != 0) longest = length;
    }
    // At least one bit, so that an empty code still gets two slots, both invalid.
    rootBits_ = std::min(mostRootBits_, std::max(longest, 1u));
    rootMask_ = (std::uint64_t{1} << rootBits_) - 1;

    // Canonical codes: shorter codes first, within a length in symbol order.
    std::array<std::uint32_t, kMaxCodeLength + 1> next{};
    std::array<unsigned, kMaxCodeLength + 1> start{};
    std::uint32_t code = 0;
    unsigned position = 0;
    for (unsigned length = 1; length <= kMaxCodeLength; ++length) {
        // Lengths 2, 1, 2 make the first one-bit code 0 and the first two-bit code (0 + 1) << 1 =
        // 2, so symbols 1, 0, 2 get 0, 10, 11.
        code = (code + count[length - 1]) << 1;
        next[length] = code;
        start[length] = position;
        position += count[length];
    }
    const std::span<std::uint16_t> sorted = std::span(sorted_).first(position);
    const std::span<std::uint32_t> codes = std::span(codes_).first(lengths.size());
    for (std::size_t symbol = 0; symbol < lengths.size(); ++symbol) {
        const unsigned length = lengths[symbol];
        if (length == 0) continue;
        sorted[start[length]++] = static_cast<std::uint16_t>(symbol);
        codes[symbol] = next[length]++;
    }

    const std::size_t rootSize = std::size_t{1} << rootBits_;
    // Slots that no code fills must read as invalid, not as leftovers of an earlier build.
    std::fill(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(rootSize), Entry{});
    std::size_t used = rootSize;
    // The second-level table being filled: the root bits its codes share.
    std::uint32_t currentPrefix = UINT32_MAX;
    std::size_t subStart = 0;
    unsigned subBits = 0;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        const std::uint16_t symbol = sorted[i];
        const unsigned length = lengths[symbol];
        const std::uint32_t reversed = ReverseBits(codes[symbol], length);
        if (length <= rootBits_) {
            // The bits above a short code belong to whatever follows, so every value of them needs
            // the entry: with 3 root bits, code 10 reverses to 01 and fills slots 1 and 5.
            for (std::size_t slot = reversed; slot < rootSize; slot += std::size_t{1} << length)
                entries_[slot] = {symbol, static_cast<std::uint8_t>(length), 0};
            continue;
        }
        const std::uint32_t prefix = codes[symbol] >> (length - rootBits_);
        if (prefix != currentPrefix) {
            // Codes sharing these root bits follow one another in canonical
            // order, the longest last: it sets the second-level table's size.
            std::size_t last = i;
            while (last + 1 < sorted.size()) {
                const unsigned nextLength = lengths[sorted[last + 1]];
                // The shift cannot go negative: sorted runs by rising length, and the current code
                // is already longer than the root.
                if (codes[sorted[last + 1]] >> (nextLength - rootBits_) != prefix) break;
                ++last;
            }
            subBits = lengths[sorted[last]] - rootBits_;
            subStart = used;
            used += std::size_t{1} << subBits;
            std::fill(entries_.begin() + static_cast<std::ptrdiff_t>(subStart),
                      entries_.begin() + static_cast<std::ptrdiff_t>(used), Entry{});
            // A link reuses symbol as the table's offset in entries_, so that offset must fit 16
            // bits. No shorter code can own this slot, as it would be a prefix of the longer one.
            entries_[reversed & rootMask_] = {static_cast<std::uint16_t>(subStart), 0,
                                              static_cast<std::uint8_t>(subBits)};
            currentPrefix = prefix;
        }
        const unsigned subLength = length - rootBits_;
        // The slot leaves out the root bits, but the entry keeps the full length, so the caller
        // consumes both parts at once.
        for (std::size_t slot = reversed >> rootBits_; slot < (std::size_t{1} << subBits);
             slot += std::size_t{1} << subLength)
            entries_[subStart + slot] = {symbol, static_cast<std::uint8_t>(length), 0};
    }
    return true;
}

const HuffmanTable& FixedLiteralTable() {
    static const HuffmanTable table = [] {
        std::array<std::uint8_t, 288> lengths{};
        for (std::size_t symbol = 0; symbol < lengths.size(); ++symbol) {
            // The code is complete: in 512ths, 288 + 112 + 96 + 16 = 512, so each of the 512 root
            // slots is filled and no second level arises.
            lengths[symbol] = symbol < 144 ? 8 : symbol < 256 ? 9 : symbol < 280 ? 7 : 8;
        }
        HuffmanTable built(9, 288);
        built.Build(lengths);
        return built;
    }();
    return table;
}

const HuffmanTable& FixedDistanceTable() {
    static const HuffmanTable table = [] {
        std::array<std::uint8_t, 32> lengths{};
        // All 32 five-bit codes are assigned, so Lookup returns symbols 30 and 31 as valid entries
        // too.
        lengths.fill(5);
        HuffmanTable built(5, 32);
        built.Build(lengths);
        return built;
    }();
    return table;
}

}  // namespace kelvaro
