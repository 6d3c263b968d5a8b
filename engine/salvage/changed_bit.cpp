#include "engine/salvage/changed_bit.h"

#include <zlib.h>

#include <algorithm>
#include <span>
#include <vector>

#include "engine/decoders/bit_reader.h"
#include "engine/salvage/deflate_walker.h"
#include "engine/salvage/raw_inflater.h"

namespace kelvaro {

namespace {

constexpr std::size_t kChunkBytes = 64 * 1024;
// Symbols that the decoding of a changed bit may take to fall back into step
// with the data's own symbols; one that has not by then is decoded in full.
constexpr unsigned kLocalSymbols = 256;

// The output of the sound blocks before the stretch searched, which no
// change inside it alters: its size, its CRC-32 and its last window of bytes,
// so that each try decodes from the stretch on, not from the entry's start.
struct DecodedBefore {
    std::uint64_t size = 0;
    std::uint32_t crc32 = 0;
    std::vector<std::uint8_t> window;
};

DecodedBefore DecodePrefix(CompressedSource& source, const DeflateVariant& variant,
                           std::uint64_t size, std::vector<std::uint8_t>& chunk) {
    DecodedBefore before;
    RawInflater inflater(source, 0, {}, variant);
    while (before.size < size) {
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), size - before.size));
        const std::size_t got = inflater.Produce(std::span(chunk).first(want));
        before.crc32 = static_cast<std::uint32_t>(crc32_z(before.crc32, chunk.data(), got));
        before.window.insert(before.window.end(), chunk.begin(),
                             chunk.begin() + static_cast<std::ptrdiff_t>(got));
        if (before.window.size() > variant.window) {
            before.window.erase(before.window.begin(),
                                before.window.end() - static_cast<std::ptrdiff_t>(variant.window));
        }
        before.size += got;
        if (got < want) break;
    }
    return before;
}

// Whether the data decodes from beginBit on, after the bytes before, to
// exactly check's bytes and ends there.
bool DecodesTo(CompressedSource& source, const DeflateVariant& variant, std::uint64_t beginBit,
               const DecodedBefore& before, const ExpectedOutput& check,
               std::vector<std::uint8_t>& chunk) {
    RawInflater inflater(source, beginBit, before.window, variant);
    std::uint64_t size = before.size;
    std::uint32_t crc = before.crc32;
    for (;;) {
        const std::size_t got = inflater.Produce(chunk);
        size += got;
        if (size > check.size) return false;
        crc = static_cast<std::uint32_t>(crc32_z(crc, chunk.data(), got));
        if (got < chunk.size()) break;
    }
    return inflater.Ended() && size == check.size && crc == check.crc32;
}

struct SymbolStart {
    std::uint64_t bit = 0;
    std::uint64_t output = 0;  // bytes decoded before it, from the stream's start
};

// A block of the stretch searched, as the data decodes: where each of its
// symbols starts and, when it ends, where (one entry more than its symbols).
struct StretchBlock {
    std::uint64_t headerBit = 0;
    std::uint64_t outputBegin = 0;
    bool stored = false;
    bool ends = false;
    std::vector<SymbolStart> symbols;
};

class ChangedBitSearch {
  public:
    ChangedBitSearch(CompressedSource& source, const DeflateVariant& variant,
                     const ExpectedOutput& check, const ChangedBitLimits& limits)
        : source_(source),
          variant_(variant),
          check_(check),
          limits_(limits),
          deadline_(std::chrono::steady_clock::now() + limits.time),
          reader_(source),
          walker_(reader_, variant),
          changed_(source, 0),
          chunk_(kChunkBytes) {}

    std::optional<ChangedBit> Run(const SalvagePlan& plan, const SalvagePiece& damage);

  private:
    enum class Verdict { Rejected, Undecided, Found };

    StretchBlock DecodeBlock(std::uint64_t headerBit, std::uint64_t outputBegin);
    Verdict TryBit(const StretchBlock& block, std::size_t symbol, std::uint64_t bit);
    Verdict TryHeaderBit(const StretchBlock& block, std::uint64_t bit);
    // How the data decodes with bit changed, from the start of symbol on,
    // until it falls back into step with its own symbols.
    Verdict DecodeLocally(const StretchBlock& block, std::size_t symbol);
    // Builds the codes of the block at headerBit unless they are built.
    bool CodesOf(std::uint64_t headerBit);
    // Whether a changed bit whose decoding falls back into step, having made
    // outputChange more bytes and symbolChange more symbols, can be the
    // damage undone.
    Verdict AfterStep(std::int64_t outputChange, std::int64_t symbolChange) const;
    Verdict DecodeFully(std::uint64_t bit);
    bool OutOfWork() const {
        return tries_ >= limits_.tries || std::chrono::steady_clock::now() > deadline_;
    }

    CompressedSource& source_;
    const DeflateVariant& variant_;
    const ExpectedOutput& check_;
    const ChangedBitLimits& limits_;
    std::chrono::steady_clock::time_point deadline_;
    BitReader reader_;
    DeflateWalker walker_;
    ChangedBitSource changed_;
    std::vector<std::uint8_t> chunk_;
    unsigned tries_ = 0;
    static constexpr std::uint64_t kNoCodes = UINT64_MAX;
    std::uint64_t codesOf_ = kNoCodes;  // the block whose codes are built
    const HuffmanTable* literals_ = nullptr;
    const HuffmanTable* distances_ = nullptr;
    // The stream decodes to its end as it is; otherwise it fails at failBit_.
    bool decodesToEnd_ = false;
    std::uint64_t failBit_ = 0;
    std::uint64_t output_ = 0;  // what the stream decodes to as it is, when it does
    // Where the damage was placed by a block's symbol count: how undoing it
    // changes that count.
    std::optional<std::int64_t> symbolChangeWanted_;
    bool fewerSymbolsWanted_ = false;
    // When the failure was a distance reaching before the stream's start:
    // the bytes it lacked. Decoding in step with the data again, a changed
    // bit passes the failure only by making that many more bytes before it.
    std::uint64_t failShortfall_ = UINT64_MAX;
    std::uint64_t stretchBegin_ = 0;
    DecodedBefore before_;
};

std::optional<ChangedBit> ChangedBitSearch::Run(const SalvagePlan& plan,
                                                const SalvagePiece& damage) {
    std::vector<WalkedBlock> blocks;
    const WalkResult walk =
        walker_.Walk(0, WalkSettings{.fromStreamStart = true, .blocks = &blocks});
    // A run of one symbol is a zeroed or overwritten stretch, not a bit.
    if (walk.damageIsRun) return std::nullopt;
    decodesToEnd_ = walk.stop == WalkResult::Stop::StreamEnd &&
                    (walk.endBit + 7) / 8 == reader_.TotalBits() / 8;
    failBit_ = walk.endBit;
    output_ = walk.output;
    // The block in which the damage lies, and the one before, which may
    // have caused the failure: where the decoding failed, or, when it does
    // not, where the plan places the damage's start.
    std::size_t last = blocks.size();
    if (decodesToEnd_) {
        last = 0;
        while (last + 1 < blocks.size() && blocks[last].endBit <= damage.beginBit) ++last;
    } else if (walk.stop == WalkResult::Stop::StreamEnd && !blocks.empty()) {
        last = blocks.size() - 1;  // its end code was misread
    }
    std::size_t first = last > 0 ? last - 1 : 0;
    if (decodesToEnd_ && plan.placedBySymbolCounts) {
        // The block whose count is wrong, alone: a changed bit elsewhere
        // that moved where a block ends would not leave the stream
        // decoding cleanly, and undoing the damage gives it the count the
        // others share (the last block, fewer symbols than it has).
        while (last + 1 < blocks.size() && blocks[last].beginBit < plan.miscountedBlockBit) ++last;
        first = last;
        const WalkedBlock& miscounted = blocks[last];
        fewerSymbolsWanted_ = miscounted.final;
        symbolChangeWanted_ = static_cast<std::int64_t>(plan.sharedSymbolCount) -
                              static_cast<std::int64_t>(miscounted.symbols);
    }
    stretchBegin_ = first < blocks.size() ? blocks[first].beginBit : 0;
    const std::uint64_t outputBefore = first < blocks.size() ? blocks[first].outputBegin : 0;
    before_ = DecodePrefix(source_, variant_, outputBefore, chunk_);
    if (before_.size != outputBefore) return std::nullopt;

    std::vector<StretchBlock> stretch;
    stretch.push_back(DecodeBlock(stretchBegin_, outputBefore));
    if (last != first && stretch.back().ends) {
        const SymbolStart& end = stretch.back().symbols.back();
        stretch.push_back(DecodeBlock(end.bit, end.output));
    }
    // The bits nearest the failure first.
    for (auto block = stretch.rbegin(); block != stretch.rend(); ++block) {
        const std::vector<SymbolStart>& symbols = block->symbols;
        const std::uint64_t endBit =
            block->ends ? symbols.back().bit
                        : std::min(failBit_ + MostSymbolBits(variant_), reader_.TotalBits());
        const std::uint64_t firstSymbolBit =
            symbols.empty() || block->stored ? endBit : symbols.front().bit;
        std::size_t symbol = symbols.size();
        for (std::uint64_t bit = endBit; bit-- > block->headerBit;) {
            if (OutOfWork()) return std::nullopt;
            while (symbol > 0 && symbols[symbol - 1].bit > bit) --symbol;
            const bool inSymbols = bit >= firstSymbolBit;
            const Verdict verdict =
                inSymbols ? TryBit(*block, symbol - 1, bit) : TryHeaderBit(*block, bit);
            if (verdict == Verdict::Found) {
                return ChangedBit{bit, inSymbols ? symbols[symbol - 1].output : block->outputBegin};
            }
        }
    }
    return std::nullopt;
}

StretchBlock ChangedBitSearch::DecodeBlock(std::uint64_t headerBit, std::uint64_t outputBegin) {
    StretchBlock block;
    block.headerBit = headerBit;
    block.outputBegin = outputBegin;
    reader_.Seek(headerBit + 1);
    block.stored = reader_.Take(2) == 0;
    // A stored block's bytes can neither fail the decoding nor change a
    // count: only its header is searched, and its end is what follows it.
    if (block.stored) {
        reader_.AlignToByte();
        const std::uint32_t length = reader_.Take(16);
        block.ends = (length ^ reader_.Take(16)) == 0xffff;
        reader_.Skip(length * 8);
        if (block.ends) block.symbols.push_back({reader_.Position(), outputBegin + length});
        return block;
    }
    if (!CodesOf(headerBit)) return block;
    std::uint64_t output = outputBegin;
    for (;;) {
        const std::uint64_t position = reader_.Position();
        block.symbols.push_back({position, output});
        if (position > failBit_ || position > reader_.TotalBits()) break;
        const DeflateSymbol symbol = ReadSymbol(reader_, *literals_, *distances_, variant_);
        if (symbol.kind == DeflateSymbol::Kind::EndOfBlock) {
            block.ends = reader_.Position() <= reader_.TotalBits();
            block.symbols.push_back({reader_.Position(), output});
            break;
        }
        if (symbol.kind == DeflateSymbol::Kind::Invalid) break;
        if (symbol.kind == DeflateSymbol::Kind::Match && symbol.distance > output) {
            failShortfall_ = symbol.distance - output;
            break;
        }
        output += symbol.kind == DeflateSymbol::Kind::Literal ? 1 : symbol.value;
    }
    return block;
}

ChangedBitSearch::Verdict ChangedBitSearch::TryHeaderBit(const StretchBlock& block,
                                                         std::uint64_t bit) {
    if (block.stored) {
        // Its type, and its length with the complement: the bits between
        // are padding, and a changed byte of its data fails nothing.
        const std::uint64_t lengthBit = (block.headerBit + 3 + 7) & ~std::uint64_t{7};
        const bool counts = bit < block.headerBit + 3 || (bit >= lengthBit && bit < lengthBit + 32);
        return counts ? DecodeFully(bit) : Verdict::Rejected;
    }
    // A changed header that is no longer deflate fails at once.
    codesOf_ = kNoCodes;
    reader_.ChangeBit(bit);
    reader_.Seek(block.headerBit + 1);
    const bool stored = reader_.Take(2) == 0;
    const bool valid = stored || walker_.CodesAt(block.headerBit, literals_, distances_);
    reader_.ChangeBit(BitReader::kNoChange);
    return valid ? DecodeFully(bit) : Verdict::Rejected;
}

ChangedBitSearch::Verdict ChangedBitSearch::TryBit(const StretchBlock& block, std::size_t symbol,
                                                   std::uint64_t bit) {
    if (!CodesOf(block.headerBit)) return Verdict::Rejected;
    reader_.ChangeBit(bit);
    const Verdict verdict = DecodeLocally(block, symbol);
    reader_.ChangeBit(BitReader::kNoChange);
    return verdict == Verdict::Undecided ? DecodeFully(bit) : verdict;
}

bool ChangedBitSearch::CodesOf(std::uint64_t headerBit) {
    if (codesOf_ != headerBit) {
        codesOf_ = walker_.CodesAt(headerBit, literals_, distances_) ? headerBit : kNoCodes;
    }
    return codesOf_ == headerBit;
}

ChangedBitSearch::Verdict ChangedBitSearch::DecodeLocally(const StretchBlock& block,
                                                          std::size_t symbol) {
    const std::vector<SymbolStart>& own = block.symbols;
    reader_.Seek(own[symbol].bit);
    std::uint64_t output = own[symbol].output;
    std::size_t next = symbol + 1;
    for (unsigned decoded = 0; decoded < kLocalSymbols; ++decoded) {
        const DeflateSymbol read = ReadSymbol(reader_, *literals_, *distances_, variant_);
        const std::uint64_t position = reader_.Position();
        if (read.kind == DeflateSymbol::Kind::Invalid || position > reader_.TotalBits()) {
            return Verdict::Rejected;
        }
        if (read.kind == DeflateSymbol::Kind::EndOfBlock) {
            // Ending where the block ends, it is in step again. Ending
            // elsewhere, it moves every block after it: in a stream that
            // decodes cleanly as it is, that cannot undo the damage; where
            // the decoding fails, a full decoding tells.
            if (!block.ends || position != own.back().bit) {
                return decodesToEnd_ ? Verdict::Rejected : Verdict::Undecided;
            }
            return AfterStep(static_cast<std::int64_t>(output - own.back().output),
                             static_cast<std::int64_t>(decoded) -
                                 static_cast<std::int64_t>(own.size() - 1 - symbol));
        }
        if (read.kind == DeflateSymbol::Kind::Match && read.distance > output) {
            return Verdict::Rejected;
        }
        output += read.kind == DeflateSymbol::Kind::Literal ? 1 : read.value;
        while (next < own.size() && own[next].bit < position) ++next;
        const bool inStep = next < own.size() && own[next].bit == position &&
                            (next + 1 < own.size() || !block.ends);
        if (inStep) {
            return AfterStep(
                static_cast<std::int64_t>(output - own[next].output),
                static_cast<std::int64_t>(decoded + 1) - static_cast<std::int64_t>(next - symbol));
        }
        if (!block.ends && position > failBit_) return Verdict::Undecided;
    }
    return Verdict::Undecided;
}

ChangedBitSearch::Verdict ChangedBitSearch::AfterStep(std::int64_t outputChange,
                                                      std::int64_t symbolChange) const {
    // In step again, the data decodes on as it does without the change: to
    // the same failure, unless that was a distance reaching before the
    // stream's start, and the bytes before it have moved.
    if (!decodesToEnd_) {
        const bool mayPass =
            outputChange > 0 && static_cast<std::uint64_t>(outputChange) >= failShortfall_;
        return mayPass ? Verdict::Undecided : Verdict::Rejected;
    }
    if (output_ + static_cast<std::uint64_t>(outputChange) != check_.size) return Verdict::Rejected;
    if (symbolChangeWanted_ &&
        (fewerSymbolsWanted_ ? symbolChange >= 0 : symbolChange != *symbolChangeWanted_)) {
        return Verdict::Rejected;
    }
    return Verdict::Undecided;
}

ChangedBitSearch::Verdict ChangedBitSearch::DecodeFully(std::uint64_t bit) {
    ++tries_;
    changed_.MoveTo(bit);
    return DecodesTo(changed_, variant_, stretchBegin_, before_, check_, chunk_)
               ? Verdict::Found
               : Verdict::Rejected;
}

}  // namespace

std::size_t ChangedBitSource::ReadAt(std::uint64_t offset, std::uint8_t* buffer, std::size_t n) {
    const std::size_t got = source_.ReadAt(offset, buffer, n);
    const std::uint64_t byte = bit_ / 8;
    if (byte >= offset && byte - offset < got) {
        buffer[byte - offset] ^= static_cast<std::uint8_t>(1u << (bit_ % 8));
    }
    return got;
}

std::optional<ChangedBit> FindChangedBit(CompressedSource& source, const SalvagePlan& plan,
                                         const DeflateVariant& variant, const ExpectedOutput& check,
                                         const ChangedBitLimits& limits) {
    const auto damage = std::find_if(
        plan.pieces.begin(), plan.pieces.end(),
        [](const SalvagePiece& piece) { return piece.kind == SalvagePiece::Kind::Damaged; });
    if (damage == plan.pieces.end()) return std::nullopt;
    return ChangedBitSearch(source, variant, check, limits).Run(plan, *damage);
}

}  // namespace kelvaro
