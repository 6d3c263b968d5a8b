#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/storage/compressed_source.h"

namespace kelvaro {

// One stretch of an entry's compressed data as salvage sees it: data that
// decodes (to length bytes), or damage between two such stretches.
struct SalvagePiece {
    enum class Kind { Decoded, Damaged };
    Kind kind = Kind::Decoded;
    std::uint64_t beginBit = 0;
    std::uint64_t endBit = 0;  // where the piece's trusted part ends
    std::uint64_t length = 0;  // bytes a decoded piece yields
    // A decoded piece that starts after damage: the 32 KiB before it are unknown.
    bool afterDamage = false;
    // For the end of a block whose middle was damaged: its header lies at
    // [headerBit, headerEnd), its symbols go on at beginBit. 0 when the piece
    // starts at a block boundary.
    std::uint64_t headerBit = 0;
    std::uint64_t headerEnd = 0;
    // For a decoded piece that damage follows: the bytes its decoding went
    // on to make past endBit before the data failed it (or, in a stream that
    // decodes cleanly, that the damaged blocks decode to). A plain decoding
    // makes them too, so they are kept; but the damage may have begun before
    // them, so they stand inside the damage's range, unconfirmed.
    std::uint64_t unconfirmed = 0;
};

struct SalvagePlan {
    // In the order of the data; every decoded piece makes at least one byte.
    std::vector<SalvagePiece> pieces;
    bool damageFound = false;
    // The search for the next block stopped at its work limit; what follows
    // counts as damaged.
    bool searchCut = false;
    // The stream decoded cleanly; the damage that the clues tell of was
    // placed in one block by the blocks' symbol counts.
    bool placedBySymbolCounts = false;
    // Then: the header of the block whose count differs, and the count that
    // the blocks around it share.
    std::uint64_t miscountedBlockBit = 0;
    std::uint64_t sharedSymbolCount = 0;
};

// What the entry's records say of its data, beyond the data itself.
struct SalvageClues {
    // The entry's CRC-32 or size did not match what its data decodes to.
    bool knownDamaged = false;
    // The entry's uncompressed size, when known: a stream that decodes to
    // another size is damaged.
    std::optional<std::uint64_t> uncompressedSize;
    // The data ends where the archive's file ends, before the size its
    // records give: what stands before the cut is the original's.
    bool dataCut = false;
    // The data is Deflate64 (ZIP method 9), not deflate.
    bool deflate64 = false;
};

// Walks an entry's deflate stream, and where it stops being sound, searches
// every bit after the damage for the next block that decodes, confirmed by
// the block after it (or by ending the stream at the end of the data), and
// walks on from there. The search costs a bounded amount of work per bit of
// data, whatever the data holds. A stream that decodes cleanly to its end is
// searched for damage only when the clues say it is damaged, and then only
// placed where the stream gives evidence of it (see salvage_plan.cpp);
// without evidence the plan finds no damage. Reads the source, writes nothing.
SalvagePlan PlanSalvage(CompressedSource& source, const SalvageClues& clues = {});

}  // namespace kelvaro
