#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/salvage/changed_bit.h"
#include "engine/salvage/damaged_range.h"
#include "engine/salvage/salvage_plan.h"
#include "engine/storage/compressed_source.h"

namespace kelvaro {

// Receives an entry's salvaged bytes in order.
class SalvageSink {
  public:
    virtual ~SalvageSink() = default;
    // May throw (a write error ends the salvage with it).
    virtual void Write(std::span<const std::uint8_t> bytes) = 0;
};

struct SalvageOptions {
    // The entry's uncompressed size when it is known; with it, the bytes
    // after a single damaged stretch land at their true offsets.
    std::optional<std::uint64_t> uncompressedSize;
    // The entry's CRC-32, when known: with its size, it tells when damage
    // was one flipped bit, which is then undone (see FindChangedBit).
    std::optional<std::uint32_t> crc32 = std::nullopt;
    // The entry's CRC-32 or size said its data is damaged: a stream that
    // decodes cleanly is then looked at for where the damage lies.
    bool knownDamaged = false;
    // Written for every byte that cannot be known.
    std::uint8_t placeholder = '?';
    // The data is Deflate64 (ZIP method 9), not deflate.
    bool deflate64 = false;
    // The work the search for one flipped bit may do.
    ChangedBitLimits bitSearch = {};
};

struct SalvageReport {
    // False: the stream decodes to its end and nothing in it shows damage
    // (a changed literal, say, that only the CRC-32 notices); every decoded
    // byte is written and nothing can be said of where the fault lies.
    bool damageFound = false;
    // True when every byte written after damage stands at its offset in the
    // entry; false when only their order is known.
    bool positionsKnown = true;
    // The search for blocks after damage reached its work limit.
    bool searchCut = false;
    std::uint64_t decodedBeforeDamage = 0;   // bytes of the sound start of the entry
    std::uint64_t recoveredAfterDamage = 0;  // known bytes decoded after damage
    std::uint64_t placeholders = 0;          // placeholder bytes written, in gaps and after them
    // Bytes kept inside a damaged range because the damaged stream decoded
    // them before it failed (or, decoding cleanly, in the blocks placed as
    // damage): a plain decoding writes them too, but they may be wrong.
    std::uint64_t unconfirmed = 0;
    std::uint64_t bytesWritten = 0;
    std::vector<DamagedRange> damagedRanges;
    // The damage was one flipped bit of the data, changed back: every byte
    // written is the entry's, as its size and CRC-32 confirm. The damaged
    // range is the byte that held it, with no byte lost; the bytes before
    // its symbol count as before the damage, the rest as recovered after it.
    bool bitCorrected = false;
};

// Decodes an entry's raw deflate (or Deflate64) data past any damage in it, and writes the
// entry's bytes to sink in order: the sound start, then for each stretch of
// damage the bytes that the stream still decoded before it failed there
// (unconfirmed, inside the damaged range), when its length is known
// placeholders for the rest of it, then the
// bytes of the blocks found after it, with a placeholder for every byte
// copied from the unknown data before them. Work is bounded per bit of data
// and memory by a few megabytes, whatever the entry's size. May raise
// CZipException (zlib cannot start), the platform's file error, and
// whatever the sink raises.
SalvageReport SalvageDeflate(CompressedSource& source, const SalvageOptions& options,
                             SalvageSink& sink);

// The same in two steps: the plan made by PlanSalvage for this source, then
// the writing, so that a caller can look at the plan (has damage been
// found?) before it writes anything.
SalvageReport WriteSalvaged(CompressedSource& source, const SalvagePlan& plan,
                            const SalvageOptions& options, SalvageSink& sink);

}  // namespace kelvaro
