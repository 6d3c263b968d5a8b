#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/salvage/deflate_symbols.h"
#include "engine/storage/compressed_source.h"

namespace kelvaro {

// The first screen of the search for the next block after damage, over every
// bit: a dynamic header whose counts are in range and whose code-length code
// is complete, or a stored block whose length and its complement agree.
// Random bits pass it about once in a few hundred positions, at a cost of a
// few table lookups per bit; what passes still has to be walked. Fixed-Huffman
// blocks, which any three bits may start, are left to the caller.
class BlockScreen {
  public:
    BlockScreen(CompressedSource& source, const DeflateVariant& variant)
        : source_(source), limitsDistanceCount_(variant.distanceCodes < 32) {}

    // The first bit in [fromBit, toBit) that passes, or nothing.
    std::optional<std::uint64_t> Next(std::uint64_t fromBit, std::uint64_t toBit);

  private:
    // Makes the data from byte on stand in chunk_, with zeros past its end.
    void Load(std::uint64_t byte);

    CompressedSource& source_;
    // Deflate allows 30 distance codes; Deflate64's 32 take all 5 bits.
    bool limitsDistanceCount_;
    std::vector<std::uint8_t> chunk_;
    std::uint64_t chunkStart_ = 0;
    std::uint64_t chunkBytes_ = 0;  // of data, before the zeros
};

}  // namespace kelvaro
