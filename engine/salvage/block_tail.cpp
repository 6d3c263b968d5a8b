// Recovering the start and end of a block whose middle was overwritten: the
// block's codes are known from its header, and Huffman codes fall back into
// step with the symbols as written a few symbols after any wrong start.
#include <algorithm>
#include <vector>

#include "engine/salvage/deflate_symbols.h"
#include "engine/salvage/deflate_walker.h"

namespace kelvaro {

namespace {
// How far after the run the paths must have fallen into step.
constexpr std::uint64_t kSyncWindowBits = std::uint64_t{1} << 16;
}  // namespace

std::optional<BlockTail> DeflateWalker::FindBlockTail(const WalkResult& damage,
                                                      std::uint64_t nextBlockBit) {
    if (!damage.damageIsRun) return std::nullopt;
    if (nextBlockBit - damage.damagedBlockBit > damage.longestBlockBits * 3 / 2) {
        return std::nullopt;
    }
    reader_.Seek(damage.damagedBlockBit);
    reader_.Take(1);
    const HuffmanTable* literals = nullptr;
    const HuffmanTable* distances = nullptr;
    if (!ReadCodes(reader_.Take(2), literals, distances)) return std::nullopt;
    BlockTail tail;
    tail.blockBit = damage.damagedBlockBit;
    tail.headerEnd = reader_.Position();

    // The run ends at the first symbol that differs from it; that symbol
    // holds bits of the sound data, so they begin within one symbol after
    // its start.
    reader_.Seek(damage.runStartBit);
    const DeflateSymbol repeated = ReadSymbol(reader_, *literals, *distances, variant_);
    std::uint64_t runEnd;
    for (;;) {
        runEnd = reader_.Position();
        if (runEnd >= nextBlockBit) return std::nullopt;
        const DeflateSymbol symbol = ReadSymbol(reader_, *literals, *distances, variant_);
        if (symbol.kind != repeated.kind || symbol.value != repeated.value ||
            symbol.distance != repeated.distance) {
            break;
        }
    }
    return TailFrom(tail, *literals, *distances, runEnd, nextBlockBit);
}

std::optional<BlockAroundDamage> DeflateWalker::SplitAroundDamage(std::uint64_t blockBit,
                                                                  std::uint64_t damageBegin,
                                                                  std::uint64_t damageEnd,
                                                                  std::uint64_t endBit) {
    reader_.Seek(blockBit);
    reader_.Take(1);
    const HuffmanTable* literals = nullptr;
    const HuffmanTable* distances = nullptr;
    if (!ReadCodes(reader_.Take(2), literals, distances)) return std::nullopt;
    const std::uint64_t headerEnd = reader_.Position();
    if (headerEnd > damageBegin) return std::nullopt;  // the codes themselves are damaged

    // The head: the symbols that end by damageBegin read none of its bits.
    BlockAroundDamage split{headerEnd, 0, std::nullopt};
    for (;;) {
        const DeflateSymbol symbol = ReadSymbol(reader_, *literals, *distances, variant_);
        if (reader_.Position() > damageBegin) break;
        if (symbol.kind == DeflateSymbol::Kind::Literal) {
            ++split.headLength;
        } else if (symbol.kind == DeflateSymbol::Kind::Match) {
            split.headLength += symbol.value;
        } else {
            return std::nullopt;
        }
        split.headEnd = reader_.Position();
    }
    split.tail = TailFrom(BlockTail{.blockBit = blockBit, .headerEnd = headerEnd}, *literals,
                          *distances, damageEnd, endBit);
    return split;
}

std::optional<BlockTail> DeflateWalker::TailFrom(BlockTail tail, const HuffmanTable& literals,
                                                 const HuffmanTable& distances,
                                                 std::uint64_t runEnd,
                                                 std::uint64_t nextBlockBit) {
    // One path starts at every bit of the two symbols' length after the run's
    // end; one of them starts where a symbol was written, so it reads the
    // symbols as written. Where all the paths still alive meet, that one has
    // met them too. Paths that read an invalid code or the block's end die:
    // the written symbols have neither before the block ends.
    std::vector<std::uint64_t> paths(2 * MostSymbolBits(variant_) + 1);
    for (std::size_t k = 0; k < paths.size(); ++k) paths[k] = runEnd + k;
    constexpr std::uint64_t kDead = UINT64_MAX;
    std::uint64_t syncBit = 0;
    for (;;) {
        const std::uint64_t lowest = *std::min_element(paths.begin(), paths.end());
        if (lowest == kDead || lowest > runEnd + kSyncWindowBits) return std::nullopt;
        const bool met = std::all_of(paths.begin(), paths.end(),
                                     [&](std::uint64_t at) { return at == lowest || at == kDead; });
        if (met) {
            syncBit = lowest;
            break;
        }
        for (std::uint64_t& at : paths) {
            if (at != lowest) continue;
            reader_.Seek(at);
            const DeflateSymbol symbol = ReadSymbol(reader_, literals, distances, variant_);
            const bool alive = symbol.kind == DeflateSymbol::Kind::Literal ||
                               symbol.kind == DeflateSymbol::Kind::Match;
            at = alive ? reader_.Position() : kDead;
        }
    }

    // From there the block must end exactly where the next one begins.
    reader_.Seek(syncBit);
    std::uint64_t length = 0;
    for (;;) {
        if (reader_.Position() >= nextBlockBit) return std::nullopt;
        const DeflateSymbol symbol = ReadSymbol(reader_, literals, distances, variant_);
        if (symbol.kind == DeflateSymbol::Kind::Literal) {
            ++length;
        } else if (symbol.kind == DeflateSymbol::Kind::Match) {
            length += symbol.value;
        } else if (symbol.kind == DeflateSymbol::Kind::EndOfBlock) {
            break;
        } else {
            return std::nullopt;
        }
    }
    if (reader_.Position() != nextBlockBit) return std::nullopt;
    tail.syncBit = syncBit;
    tail.endBit = nextBlockBit;
    tail.length = length;
    return tail;
}

}  // namespace kelvaro
