#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/decoders/bit_reader.h"
#include "engine/decoders/huffman_table.h"
#include "engine/salvage/byte_history.h"
#include "engine/salvage/deflate_symbols.h"

namespace kelvaro {

// A block that a walk decoded to its end.
struct WalkedBlock {
    std::uint64_t beginBit = 0;     // its header
    std::uint64_t endBit = 0;       // where the next block begins
    std::uint64_t outputBegin = 0;  // bytes decoded before it
    std::uint64_t symbols = 0;      // literals and matches, its end code not counted
    bool final = false;
    bool stored = false;
    // Matches in it that could have been longer (see WalkResult::signsTellDamage).
    unsigned shortMatches = 0;
};

// How far a walk goes and when it may stop early.
struct WalkSettings {
    // The walk starts at the beginning of the stream: a distance reaching
    // before its first byte is damage. Elsewhere the window before the start
    // is unknown and any distance within 32 KiB is allowed. From the start,
    // the walk also keeps the bytes it decodes, to tell where damage began.
    bool fromStreamStart = false;
    // Elsewhere, the walk keeps the bytes it decodes too, to find matches
    // left short among those it knows.
    bool keepBytes = false;
    // The encoder extends every match as far as it goes: a match left short
    // among known bytes is damage, as an invalid code is.
    bool shortMatchIsDamage = false;
    // The data ends where the archive's file ends: a block it cuts holds the
    // original's symbols up to the cut. Otherwise whatever stands before the
    // end of the data may be damage that decoded without an error.
    bool dataCut = false;
    // The walk gives up once it has gone this many bits past its start.
    std::uint64_t budgetBits = UINT64_MAX;
    // When not 0: the walk stops as confirmed once this many strong blocks
    // have ended cleanly and it has gone at least confirmBits past its start.
    unsigned confirmBlocks = 0;
    std::uint64_t confirmBits = 0;
    // Strong blocks are those that random bits hardly ever pass for: dynamic
    // and stored blocks, and fixed-Huffman blocks of at least this many bits.
    std::uint64_t strongFixedBits = 0;
    // When set, receives a WalkedBlock for every block that ends, in order.
    std::vector<WalkedBlock>* blocks = nullptr;
};

struct WalkResult {
    enum class Stop {
        StreamEnd,   // the final block ended at endBit
        Damaged,     // see trustedBit, trustedOutput and searchFromBit
        Confirmed,   // the confirmation settings were met
        OverBudget,  // the budget ran out first
    };
    Stop stop = Stop::Damaged;
    std::uint64_t endBit = 0;  // where the walk stopped
    std::uint64_t output = 0;  // bytes decoded from the start of the walk to endBit
    // For Damaged: the bytes up to trustedOutput (ending at trustedBit) are
    // sound; the next block, if any, starts at or after searchFromBit. For
    // StreamEnd: the same, for when the stream ends before the data does.
    // Damage decodes without an error for a while (random bits read as
    // symbols of a complete code, an end code among them now and then), so
    // the trusted part ends at the last boundary that the data itself
    // confirms (a dynamic header, the end of a stored block), or, within the
    // block after it, a margin before the first sign of damage.
    std::uint64_t trustedBit = 0;
    std::uint64_t trustedOutput = 0;
    std::uint64_t searchFromBit = 0;
    // For Damaged, and StreamEnd before the end of the data: the bytes
    // decoded before the walk stopped trusting the data (before the header or
    // symbol that failed, the first symbol of a run, or the stream's early
    // end), at least trustedOutput. A plain decoding makes these bytes too;
    // those past trustedOutput may be wrong.
    std::uint64_t decodedOutput = 0;
    // The damage showed as a run of one symbol (a zeroed or overwritten
    // stretch) starting at runStartBit, inside the Huffman-coded block whose
    // header starts at damagedBlockBit.
    bool damageIsRun = false;
    // The longest block that ended in the walk, in bits.
    std::uint64_t longestBlockBits = 0;
    std::uint64_t damagedBlockBit = 0;
    std::uint64_t runStartBit = 0;
    unsigned blocksEnded = 0;
    // Strong blocks that began at or after the sync point and have ended.
    unsigned strongBlocksEnded = 0;
    // The first point of the walk that is surely a block boundary of the
    // stream: the start of the first dynamic or stored block, or the end of
    // the first strong fixed-Huffman block. Fixed codes decoded from a wrong
    // bit fall into step with the real symbols within a few of them, so a
    // walk may open with a fixed block that never was, which then runs on
    // into a real one; the start of a fixed block proves nothing.
    bool synced = false;
    std::uint64_t syncBit = 0;
    std::uint64_t syncOutput = 0;
    // For a walk that keeps its bytes: the encoder extends every match as
    // far as it goes, judged by a long stretch of matches without one left
    // short; in its stream a match that could have been longer is damage.
    bool extendsMatches = false;
};

// Walks deflate blocks at the level of their symbols, without producing
// bytes: it checks every header and code as zlib would, counts the bytes
// each block makes and finds where the data stops being deflate. It also
// treats as damage a run of one literal or one short match repeated many
// times, which no LZ77 compressor writes but which a stretch of zeroed or
// overwritten data decodes to without any error.
// The sound end of a block whose middle was overwritten: from syncBit, its
// symbols decode as they were written up to its end, where the next block
// begins; they make length bytes.
struct BlockTail {
    std::uint64_t blockBit = 0;   // the block's header
    std::uint64_t headerEnd = 0;  // its first symbol
    std::uint64_t syncBit = 0;
    std::uint64_t endBit = 0;
    std::uint64_t length = 0;
};

// The sound parts of a Huffman-coded block with a known stretch of damage
// inside it: its symbols from its header up to headEnd, which make headLength
// bytes, and its end after the damage when that is found.
struct BlockAroundDamage {
    std::uint64_t headEnd = 0;
    std::uint64_t headLength = 0;
    std::optional<BlockTail> tail;
};

class DeflateWalker {
  public:
    explicit DeflateWalker(BitReader& reader, const DeflateVariant& variant = kDeflate)
        : reader_(reader), variant_(variant) {}

    WalkResult Walk(std::uint64_t startBit, const WalkSettings& settings);

    // After damage that showed as a run (see WalkResult), finds the symbols
    // of the damaged block that follow the run and end exactly at
    // nextBlockBit. Nothing when they cannot be found for sure, or when the
    // block would be far longer than any before it: the run then most likely
    // covered its end and the start of the next, whose symbols, decoded with
    // this block's codes, come out nearly right when the data is alike.
    std::optional<BlockTail> FindBlockTail(const WalkResult& damage, std::uint64_t nextBlockBit);

    // For a block from blockBit to endBit whose bits from damageBegin to
    // damageEnd are known to be damaged (a stretch of one byte value in a
    // block that decoded to the wrong number of symbols): its sound head and,
    // when found, its sound tail. Nothing when the damage reaches into its
    // header.
    std::optional<BlockAroundDamage> SplitAroundDamage(std::uint64_t blockBit,
                                                       std::uint64_t damageBegin,
                                                       std::uint64_t damageEnd,
                                                       std::uint64_t endBit);

    // A cheap test of whether a block may start at bit, for the search over
    // every bit: false when its header, or a chain of fixed-Huffman blocks
    // from it, cannot be deflate. A walk must confirm what passes.
    bool MayStartBlock(std::uint64_t bit);

    // The codes of the Huffman-coded block whose header starts at bit, the
    // reader left at its first symbol; false for a stored block or a header
    // that is not deflate. A dynamic block's codes hold until the next call
    // or walk.
    bool CodesAt(std::uint64_t bit, const HuffmanTable*& literals, const HuffmanTable*& distances);

  private:
    enum class BlockEnd { Ended, Error, Implausible, Stopped };
    // The codes of a Huffman-coded block of the given type, whose header has
    // been read up to its type; false for a stored block or a bad header.
    bool ReadCodes(std::uint32_t type, const HuffmanTable*& literals,
                   const HuffmanTable*& distances);
    struct SymbolStart {
        std::uint64_t bit;
        std::uint64_t output;
    };

    bool ReadDynamicHeader();
    // The symbols of a block with these codes from the first written symbol
    // at or within two symbols after runEnd up to its end code, which must end
    // exactly at nextBlockBit.
    std::optional<BlockTail> TailFrom(BlockTail tail, const HuffmanTable& literals,
                                      const HuffmanTable& distances, std::uint64_t runEnd,
                                      std::uint64_t nextBlockBit);
    BlockEnd DecodeSymbols(const HuffmanTable& literals, const HuffmanTable& distances);
    BlockEnd SkipStored();
    void MarkTrustedBeforeRun(WalkResult& result);
    // Where the stretch of one byte value that the run was decoded from
    // begins in the data, when the run's symbols lie inside such a stretch: a
    // zeroed or overwritten stretch begins there at the earliest, and
    // every symbol that ended before it is the original's. Nothing when the
    // run came from other bits.
    std::optional<std::uint64_t> RunStretchStart(std::uint64_t runStartBit);
    // decodedOutput: the bytes decoded before the failure.
    void MarkTrustedBeforeError(WalkResult& result, std::uint64_t decodedOutput);
    // Whether the first signs matches before the confirmed boundary made are
    // damage rather than the encoder's way: too few of them for an encoder
    // that leaves matches short, or only after a long stretch without any.
    bool SignsTellDamage(unsigned signs) const;
    void Confirm(std::uint64_t bit, const HuffmanTable* literals, const HuffmanTable* distances);
    void Produce(std::uint8_t byte, bool known);
    // The start of symbol, when it is still known.
    std::optional<SymbolStart> StartOf(std::uint64_t symbol) const;
    // Where the fixed-Huffman symbols that start at bit end with the block's
    // end code, or nothing when an invalid code comes first. Remembered for
    // every symbol start on the way: decodings from nearby bits fall into
    // step with each other after a few symbols, so the search decodes each
    // symbol of the data about once instead of once per bit before it.
    std::optional<std::uint64_t> FixedBlockEnd(std::uint64_t bit);
    bool MayBeDynamicHeader();

    struct KnownEnd {
        std::uint64_t key = 0;  // the symbol's bit + 1; 0: empty
        std::uint64_t end = 0;  // kNoEnd: an invalid code comes first
    };
    std::vector<KnownEnd> fixedEnds_;
    std::vector<std::uint64_t> fixedPath_;

    BitReader& reader_;
    const DeflateVariant& variant_;
    // Roots as long as the longest codes: one lookup per code, which the
    // search over every bit needs more than small tables.
    HuffmanTable codeLengths_{7, 19};
    HuffmanTable literals_{HuffmanTable::kMaxCodeLength, 286};
    HuffmanTable distances_{HuffmanTable::kMaxCodeLength, 32};
    std::vector<std::uint8_t> lengths_ = std::vector<std::uint8_t>(286 + 30);

    // State of the walk in progress.
    bool fromStreamStart_ = false;
    std::uint64_t startBit_ = 0;
    std::uint64_t output_ = 0;
    std::uint64_t checkBit_ =
        0;  // past it, the budget, the confirmation or the data end is looked at
    std::uint64_t symbols_ = 0;
    // The starts of the last symbols, by symbols_ modulo its size.
    std::array<SymbolStart, 4096> recent_{};
    std::uint64_t runKey_ = 0;
    std::uint64_t runStartSymbol_ = 0;

    // The bytes decoded, kept by a walk from the stream's start.
    bool keepBytes_ = false;
    bool shortMatchIsDamage_ = false;
    ByteHistory history_;
    // The last match that ended before the byte now decoded, when it was not
    // of the longest length: where its source went on.
    bool matchPending_ = false;
    std::uint64_t matchPendingSource_ = 0;
    std::uint64_t matchPendingSymbol_ = 0;
    // The last boundary the data confirms, and the first match after it that
    // could have been longer.
    SymbolStart confirmed_{};
    std::uint64_t confirmedSymbol_ = 0;
    // The codes of the block that begins at the confirmed boundary, when known.
    const HuffmanTable* confirmedLiterals_ = nullptr;
    const HuffmanTable* confirmedDistances_ = nullptr;
    std::uint64_t firstShortMatch_ = UINT64_MAX;
    // The starts of the symbols before that match, from beforeShortMatchFirst_
    // on, kept as it is found: damage may run on for longer than recent_
    // reaches before it shows as an error.
    std::vector<SymbolStart> beforeShortMatch_;
    std::uint64_t beforeShortMatchFirst_ = 0;
    // Matches that could have been longer since the walk began, and before
    // the confirmed boundary; the confirmed boundary before the first one.
    unsigned shortMatches_ = 0;
    unsigned shortMatchesBeforeConfirmed_ = 0;
    // Matches decoded since the walk began, and before the first that could
    // have been longer.
    std::uint64_t matches_ = 0;
    std::uint64_t matchesBeforeShortMatch_ = 0;
    SymbolStart beforeFirstShortMatch_{};
};

}  // namespace kelvaro
