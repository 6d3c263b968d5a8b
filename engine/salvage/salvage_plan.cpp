#include "engine/salvage/salvage_plan.h"

#include <algorithm>
#include <map>
#include <optional>

#include "engine/decoders/bit_reader.h"
#include "engine/salvage/block_screen.h"
#include "engine/salvage/deflate_walker.h"

namespace kelvaro {

namespace {

// A candidate is confirmed once two strong blocks after its sync point have
// ended cleanly and the walk has gone this far, or once a strong block ends
// the stream at the end of the data. Random bits pass as a short
// fixed-Huffman block every few hundred bits and as the start of the next
// often enough, so short fixed blocks do not count; a false one of this
// length practically never occurs.
constexpr unsigned kConfirmBlocks = 2;
constexpr std::uint64_t kConfirmBits = 4096;
constexpr std::uint64_t kStrongFixedBits = 16384;
// The most a candidate's walk may read: a few blocks of any common compressor.
constexpr std::uint64_t kCandidateBudgetBits = std::uint64_t{4} << 20;
// The search's work, in bits walked, per bit of data searched, and a floor
// for small entries; past it the search gives up.
constexpr std::uint64_t kSearchWorkPerBit = 512;
constexpr std::uint64_t kSearchWorkFloor = std::uint64_t{1} << 26;
// How far after damage fixed-Huffman blocks are looked for when no other kind
// follows it: streams of such blocks alone are short ones, or written by an
// encoder told to, and the search for them costs some ten times more per bit.
constexpr std::uint64_t kFixedSearchBits = std::uint64_t{8} << 20;

// The symbols zlib's deflate puts in every block but the last: it ends a
// block when its buffer of symbols is full, which at the default memLevel of 8
// holds 16383 of them (literals and matches; the end code is not one). Blocks
// that a flush ends, or that another encoder writes, hold other counts.
constexpr unsigned kAgreeingBlocks = 3;
// Bytes of one value, 0x00 or 0xff, in a row that Huffman-coded data hardly
// ever holds (its shortest codes would have to repeat, where a match would
// stand), but zeroed or erased storage does.
constexpr std::uint64_t kErasedStretchBytes = 4;

// The block in which a stream that decodes cleanly to its end, yet is known to
// be damaged, most likely holds its fault, judged by the blocks' symbol
// counts: when at least kAgreeingBlocks Huffman-coded blocks before the last
// share one count and exactly one other block before the last holds a
// different count, that one was misread (a flipped bit threw its codes out of
// step, or turned one code into one of another length). A last block with more
// symbols than the shared count is misread as well, if no other block
// differs. Limits: a fault that keeps every count (one literal turned into
// another of the same code length, a changed extra bit) is not placed;
// encoders other than zlib, and zlib with flushes or another memLevel, may
// leave no common count or more than one block apart, and then nothing is
// placed. Stored blocks carry no symbol count and are left out.
struct SuspectBlock {
    std::size_t index = 0;
    std::uint64_t sharedCount = 0;
};
std::optional<SuspectBlock> SuspectBlockBySymbolCount(const std::vector<WalkedBlock>& blocks) {
    std::map<std::uint64_t, unsigned> countsSeen;
    for (const WalkedBlock& block : blocks) {
        if (!block.final && !block.stored) ++countsSeen[block.symbols];
    }
    if (countsSeen.empty()) return std::nullopt;
    const auto common =
        std::max_element(countsSeen.begin(), countsSeen.end(),
                         [](const auto& a, const auto& b) { return a.second < b.second; });
    if (common->second < kAgreeingBlocks) return std::nullopt;
    std::optional<SuspectBlock> suspect;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const WalkedBlock& block = blocks[i];
        if (block.stored) continue;
        const bool differs =
            block.final ? block.symbols > common->first : block.symbols != common->first;
        if (!differs) continue;
        if (suspect) return std::nullopt;  // two blocks apart: no telling which
        suspect = SuspectBlock{i, common->first};
    }
    return suspect;
}

class Planner {
  public:
    Planner(CompressedSource& source, const DeflateVariant& variant)
        : reader_(source),
          walker_(reader_, variant),
          screen_(source, variant),
          workLimit_(kSearchWorkFloor + reader_.TotalBits() * kSearchWorkPerBit) {}

    SalvagePlan Plan(const SalvageClues& clues) {
        std::uint64_t startBit = 0;
        std::vector<WalkedBlock> blocks;
        WalkResult walk = walker_.Walk(
            0, WalkSettings{.fromStreamStart = true, .dataCut = clues.dataCut, .blocks = &blocks});
        if (walk.stop == WalkResult::Stop::StreamEnd && EndsTheData(walk.endBit)) {
            const bool damaged = clues.knownDamaged ||
                                 (clues.uncompressedSize && *clues.uncompressedSize != walk.output);
            if (damaged) PlaceSilentDamage(walk, blocks);
            if (!plan_.damageFound) AddDecoded(0, walk.endBit, walk.output);
            return std::move(plan_);
        }
        // Where the encoder extends every match, a match left short after
        // damage tells of more damage, as an invalid code does.
        const bool extendsMatches = walk.extendsMatches;
        for (;;) {
            if (walk.stop == WalkResult::Stop::StreamEnd && EndsTheData(walk.endBit)) {
                AddDecoded(startBit, walk.endBit, walk.output);
                return std::move(plan_);
            }
            AddDecoded(startBit, walk.trustedBit, walk.trustedOutput,
                       walk.decodedOutput - walk.trustedOutput);
            plan_.damageFound = true;
            const std::optional<std::uint64_t> next = FindNextBlock(walk.searchFromBit);
            if (!next) {
                plan_.pieces.push_back(
                    {SalvagePiece::Kind::Damaged, walk.trustedBit, reader_.TotalBits(), 0, false});
                return std::move(plan_);
            }
            // Without a sound end of the damaged block, the damage runs up to
            // the next block and nothing of its own end is kept.
            const BlockTail tail =
                walker_.FindBlockTail(walk, *next).value_or(BlockTail{.syncBit = *next});
            plan_.pieces.push_back(
                {SalvagePiece::Kind::Damaged, walk.trustedBit, tail.syncBit, 0, false});
            if (tail.length > 0) {
                plan_.pieces.push_back({SalvagePiece::Kind::Decoded, tail.syncBit, tail.endBit,
                                        tail.length, true, tail.blockBit, tail.headerEnd});
            }
            startBit = *next;
            walk = walker_.Walk(startBit, WalkSettings{.keepBytes = extendsMatches,
                                                       .shortMatchIsDamage = extendsMatches,
                                                       .dataCut = clues.dataCut});
        }
    }

  private:
    // A stream that decodes cleanly but is damaged: the suspect block, when
    // its symbol count gives it away, is salvaged as damage of unknown
    // content between the sound blocks around it. Damage seldom stays in one
    // place: in a stream that otherwise extends every match as far as it
    // goes, the blocks with matches left short are damaged as well, and so
    // is every block between them (a fault in one may show only in a later
    // one that copies from it). After the suspect block, only matches left
    // short among bytes that no damaged block made count.
    void PlaceSilentDamage(const WalkResult& walk, const std::vector<WalkedBlock>& blocks) {
        const std::optional<SuspectBlock> found = SuspectBlockBySymbolCount(blocks);
        if (!found) return;
        const std::size_t suspect = found->index;
        std::size_t first = suspect;
        std::size_t last = suspect;
        if (walk.extendsMatches) {
            for (std::size_t i = 0; i < suspect; ++i) {
                if (blocks[i].shortMatches > 0) first = std::min(first, i);
            }
            std::vector<WalkedBlock> after;
            if (!blocks[suspect].final) {
                walker_.Walk(blocks[suspect].endBit,
                             WalkSettings{.keepBytes = true, .blocks = &after});
            }
            for (std::size_t i = 0; i < after.size() && suspect + 1 + i < blocks.size(); ++i) {
                if (after[i].shortMatches > 0) last = suspect + 1 + i;
            }
        }
        plan_.damageFound = true;
        plan_.placedBySymbolCounts = true;
        plan_.miscountedBlockBit = blocks[found->index].beginBit;
        plan_.sharedSymbolCount = found->sharedCount;
        if (first == last && !blocks[first].stored && PlaceErasedStretch(walk, blocks, first)) {
            return;
        }
        // What the damaged blocks decode to is kept, unconfirmed.
        const std::uint64_t outputAfter = blocks[last].final ? walk.output
                                                             : blocks[last + 1].outputBegin;
        AddDecoded(0, blocks[first].beginBit, blocks[first].outputBegin,
                   outputAfter - blocks[first].outputBegin);
        if (blocks[last].final) {
            plan_.pieces.push_back({SalvagePiece::Kind::Damaged, blocks[first].beginBit,
                                    reader_.TotalBits(), 0, false});
            return;
        }
        plan_.pieces.push_back({SalvagePiece::Kind::Damaged, blocks[first].beginBit,
                                blocks[last].endBit, 0, false});
        AddDecoded(blocks[last].endBit, walk.endBit, walk.output - outputAfter);
    }

    // Where the suspect block holds zeroed or erased stretches, the damage
    // lies there: the symbols before them and after them are kept. False
    // when it holds none, or its header is among them.
    bool PlaceErasedStretch(const WalkResult& walk, const std::vector<WalkedBlock>& blocks,
                            std::size_t suspect) {
        const WalkedBlock& block = blocks[suspect];
        const std::optional<std::pair<std::uint64_t, std::uint64_t>> erased =
            ErasedStretches(block.beginBit, block.endBit);
        if (!erased) return false;
        const std::optional<BlockAroundDamage> split =
            walker_.SplitAroundDamage(block.beginBit, erased->first, erased->second, block.endBit);
        if (!split) return false;
        // The stream decodes the stretch between the block's head and its
        // tail too, in step with the tail from where the tail is found:
        // those bytes are kept, unconfirmed.
        const bool final = block.final;
        const std::uint64_t blockLength =
            (final ? walk.output : blocks[suspect + 1].outputBegin) - block.outputBegin;
        const std::uint64_t tailLength = !final && split->tail ? split->tail->length : 0;
        const std::uint64_t sound = split->headLength + tailLength;
        AddDecoded(0, split->headEnd, block.outputBegin + split->headLength,
                   blockLength > sound ? blockLength - sound : 0);
        const std::uint64_t damageEnd =
            final ? reader_.TotalBits() : split->tail ? split->tail->syncBit : block.endBit;
        plan_.pieces.push_back(
            {SalvagePiece::Kind::Damaged, split->headEnd, damageEnd, 0, false});
        if (final) return true;
        if (const std::optional<BlockTail>& tail = split->tail) {
            plan_.pieces.push_back({SalvagePiece::Kind::Decoded, tail->syncBit, tail->endBit,
                                    tail->length, true, tail->blockBit, tail->headerEnd});
        }
        AddDecoded(block.endBit, walk.endBit, walk.output - blocks[suspect + 1].outputBegin);
        return true;
    }

    // From the first byte of the first stretch of kErasedStretchBytes or
    // more bytes of 0x00 or 0xff in [beginBit, endBit) to the end of the last.
    std::optional<std::pair<std::uint64_t, std::uint64_t>> ErasedStretches(std::uint64_t beginBit,
                                                                           std::uint64_t endBit) {
        std::optional<std::pair<std::uint64_t, std::uint64_t>> found;
        std::uint64_t runStart = 0;
        std::uint32_t runValue = 0x100;
        for (std::uint64_t byte = (beginBit + 7) / 8; byte <= endBit / 8; ++byte) {
            std::uint32_t value = 0x100;  // past the block: ends any run
            if (byte < endBit / 8) {
                reader_.Seek(byte * 8);
                value = reader_.Take(8);
            }
            if (value == runValue) continue;
            if (byte - runStart >= kErasedStretchBytes && (runValue == 0 || runValue == 0xff)) {
                if (!found) found.emplace(runStart * 8, byte * 8);
                found->second = byte * 8;
            }
            runStart = byte;
            runValue = value;
        }
        return found;
    }

    bool EndsTheData(std::uint64_t endBit) const {
        return (endBit + 7) / 8 == reader_.TotalBits() / 8;
    }

    void AddDecoded(std::uint64_t beginBit, std::uint64_t endBit, std::uint64_t length,
                    std::uint64_t unconfirmed = 0) {
        if (length == 0 && unconfirmed == 0) return;
        plan_.pieces.push_back({.kind = SalvagePiece::Kind::Decoded,
                                .beginBit = beginBit,
                                .endBit = endBit,
                                .length = length,
                                .afterDamage = !plan_.pieces.empty(),
                                .unconfirmed = unconfirmed});
    }

    // The sync point of the first candidate that is confirmed: dynamic and
    // stored blocks first, which the screen finds at little cost per bit.
    // Only when none follows does the stream perhaps hold fixed-Huffman
    // blocks alone, which any three bits may start: those are looked for
    // over a stretch of the data after the damage.
    std::optional<std::uint64_t> FindNextBlock(std::uint64_t fromBit) {
        const std::uint64_t total = reader_.TotalBits();
        for (std::optional<std::uint64_t> bit = screen_.Next(fromBit, total); bit;
             bit = screen_.Next(*bit + 1, total)) {
            if (const std::optional<std::uint64_t> sync = TryCandidate(*bit)) return sync;
            if (plan_.searchCut) return std::nullopt;
        }
        const std::uint64_t fixedEnd = fromBit + std::min(total - fromBit, kFixedSearchBits);
        for (std::uint64_t bit = fromBit; bit + 3 <= fixedEnd; ++bit) {
            reader_.Seek(bit);
            if (((reader_.Take(3) >> 1) & 3) != 1) continue;
            if (const std::optional<std::uint64_t> sync = TryCandidate(bit)) return sync;
            if (plan_.searchCut) return std::nullopt;
        }
        return std::nullopt;
    }

    // Walks from a candidate that the cheap tests pass; the sync point when
    // the walk confirms it.
    std::optional<std::uint64_t> TryCandidate(std::uint64_t bit) {
        const WalkSettings candidate{.budgetBits = kCandidateBudgetBits,
                                     .confirmBlocks = kConfirmBlocks,
                                     .confirmBits = kConfirmBits,
                                     .strongFixedBits = kStrongFixedBits};
        if (work_ > workLimit_) {
            plan_.searchCut = true;
            return std::nullopt;
        }
        if (!walker_.MayStartBlock(bit)) return std::nullopt;
        const WalkResult walk = walker_.Walk(bit, candidate);
        work_ += walk.endBit - bit + 1;
        if (Confirms(walk)) return walk.syncBit;
        return std::nullopt;
    }

    bool Confirms(const WalkResult& walk) const {
        return walk.stop == WalkResult::Stop::Confirmed ||
               (walk.stop == WalkResult::Stop::StreamEnd && EndsTheData(walk.endBit) &&
                walk.strongBlocksEnded > 0);
    }

    BitReader reader_;
    DeflateWalker walker_;
    BlockScreen screen_;
    SalvagePlan plan_;
    std::uint64_t work_ = 0;
    std::uint64_t workLimit_;
};

}  // namespace

SalvagePlan PlanSalvage(CompressedSource& source, const SalvageClues& clues) {
    return Planner(source, VariantFor(clues.deflate64)).Plan(clues);
}

}  // namespace kelvaro
