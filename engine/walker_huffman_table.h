#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace kelvaro {

// A canonical Huffman code of deflate, as a table indexed by the next bits
// of the stream. Build refuses exactly the sets of code lengths that zlib's
// inflate refuses, so that what a walk over the data accepts, zlib decodes.
class WalkerHuffmanTable {
  public:
    // Code-length codes must be complete; literal/length and distance codes
    // may also be a single code of one bit, and distance codes may be empty.
    enum class Kind { CodeLengths, Literals, Distances };

    struct Entry {
        std::uint16_t symbol = 0;
        std::uint8_t length = 0;  // 0: the bits start no code
    };

    static constexpr unsigned kMaxLength = 15;

    // False when the lengths (each 0 to 15) make an over-subscribed code, or
    // an incomplete one where the kind does not allow it.
    bool Build(std::span<const std::uint8_t> lengths, Kind kind);

    // The code that starts the given bits (the stream's next bits, first bit
    // lowest).
    Entry Lookup(std::uint32_t bits) const noexcept { return table_[bits & mask_]; }
    bool Empty() const noexcept { return mask_ == 0 && table_[0].length == 0; }

  private:
    std::vector<Entry> table_ = std::vector<Entry>(1);
    std::uint32_t mask_ = 0;
};

// The codes of fixed-Huffman blocks, built once.
const WalkerHuffmanTable& FixedLiteralTable();
const WalkerHuffmanTable& FixedDistanceTable();

}  // namespace kelvaro
