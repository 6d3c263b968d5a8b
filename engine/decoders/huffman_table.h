#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kelvaro {

// The code's lowest `length` bits in reverse order: deflate sends Huffman
// codes most significant bit first into a stream read least significant first.
std::uint32_t ReverseBits(std::uint32_t code, unsigned length) noexcept;

// The three codes of a deflate block, which zlib's inflate holds to different
// rules of completeness.
enum class CodeKind { CodeLengths, Literals, Distances };

// Whether zlib's inflate accepts these code lengths (each 0 to 15) for a code
// of this kind: never an over-subscribed code; a code-length code only when it
// is complete; a literal/length or distance code also when it is a single code
// of one bit, and a distance code also when it is empty (a block of literals
// only). Salvage holds a walk over the data to this rule, so that what the
// walk accepts, zlib decodes.
bool ZlibAcceptsCode(std::span<const std::uint8_t> lengths, CodeKind kind) noexcept;

// A decoding table for the canonical prefix codes of deflate streams, whose
// bits are read least significant first. Codes up to rootBits long are found
// with one lookup; longer ones through a second-level table. Codes that the
// lengths leave unassigned (an incomplete code) look up as invalid, so damaged
// data is caught where it is used instead of when the table is built.
class HuffmanTable {
  public:
    struct Entry {
        std::uint16_t symbol = 0;
        std::uint8_t length = 0;   // bits of the code; 0: no symbol has this code
        std::uint8_t subBits = 0;  // internal: > 0 marks a link to a second-level table
        bool Valid() const noexcept { return length != 0; }
    };

    static constexpr unsigned kMaxCodeLength = 15;

    // rootBits: the most bits of the first-level lookup (a code's longest
    // length is used when it is shorter, so that short codes build quickly);
    // maxSymbols: the largest alphabet the table will be built for.
    HuffmanTable(unsigned rootBits, unsigned maxSymbols);

    // What a table made with these arguments allocates.
    static std::size_t MemoryNeeded(unsigned rootBits, unsigned maxSymbols) noexcept {
        return EntryCount(rootBits, maxSymbols) * sizeof(Entry);
    }

    // Builds the code from one length per symbol (0: symbol unused, at most
    // kMaxCodeLength). False when the lengths over-subscribe the code space
    // or there are more symbols than the table was made for. A code without
    // any symbol builds, and every lookup in it is invalid.
    bool Build(std::span<const std::uint8_t> lengths);

    // The symbol whose code starts the given bits (the next bits of the
    // stream, least significant first, at least kMaxCodeLength of them;
    // missing ones may be anything). The caller checks that the entry's
    // length does not exceed the bits it really has.
    Entry Lookup(std::uint64_t bits) const noexcept {
        Entry entry = entries_[bits & rootMask_];
        if (entry.subBits != 0) {
            const std::uint64_t index = (bits >> rootBits_) & ((1u << entry.subBits) - 1);
            entry = entries_[entry.symbol + index];
        }
        return entry;
    }

  private:
    // Every code longer than the root gets at worst a second-level table of
    // its own, of the largest size.
    static std::size_t EntryCount(unsigned rootBits, unsigned maxSymbols) noexcept {
        return (std::size_t{1} << rootBits) +
               (std::size_t{maxSymbols} << (kMaxCodeLength - rootBits));
    }

    unsigned mostRootBits_;
    unsigned rootBits_;  // of the code built last
    std::uint64_t rootMask_;
    unsigned maxSymbols_;
    std::vector<Entry> entries_;
    // Room for Build's work, kept so that building makes no allocation.
    std::vector<std::uint16_t> sorted_;
    std::vector<std::uint32_t> codes_;
};

// The codes of deflate's fixed-Huffman blocks (the same in Deflate64), built once.
const HuffmanTable& FixedLiteralTable();
const HuffmanTable& FixedDistanceTable();

}  // namespace kelvaro
