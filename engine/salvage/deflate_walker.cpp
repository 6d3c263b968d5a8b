#include "engine/salvage/deflate_walker.h"

#include <algorithm>
#include <span>

#include "engine/salvage/deflate_symbols.h"
#include "engine/salvage/garbage_margin.h"

namespace kelvaro {

namespace {

// A literal, or a match shorter than the longest, repeated this many times
// in a row is damage: a compressor writes a match instead of a literal run,
// and a longest match instead of a run of shorter ones.
constexpr unsigned kImplausibleRun = 64;
// Run keys: literals are their byte, matches carry their length and distance
// above bit 40, and a longest match never joins a run.
constexpr std::uint64_t kMatchKey = std::uint64_t{1} << 40;
constexpr std::uint64_t kNoRun = UINT64_MAX;
// How many bytes before a run its stretch of one byte value is looked for.
constexpr std::uint64_t kStretchLookBack = 64;
// Matches left short in a stream that otherwise extends every match as far as
// it goes: as many as a few flipped bits make.
constexpr unsigned kFewShortMatches = 4;
// Matches that an encoder which leaves some short (7-Zip at its higher
// levels) writes before the first of them: a few hundred at most. A stream
// with this many matches before its first short one extends them all.
constexpr std::uint64_t kMatchesWithoutShortOnes = 2048;

}  // namespace

WalkResult DeflateWalker::Walk(std::uint64_t startBit, const WalkSettings& settings) {
    WalkResult result;
    reader_.Seek(startBit);
    fromStreamStart_ = settings.fromStreamStart;
    startBit_ = startBit;
    output_ = 0;
    symbols_ = 0;
    runKey_ = kNoRun;
    keepBytes_ = settings.fromStreamStart || settings.keepBytes;
    shortMatchIsDamage_ = keepBytes_ && settings.shortMatchIsDamage;
    shortMatches_ = 0;
    matches_ = 0;
    Confirm(startBit, nullptr, nullptr);
    const std::uint64_t budgetEnd =
        settings.budgetBits >= UINT64_MAX - startBit ? UINT64_MAX : startBit + settings.budgetBits;
    const std::uint64_t confirmEnd = startBit + std::max<std::uint64_t>(settings.confirmBits, 1);
    std::uint64_t lastBoundaryBit = startBit;
    std::uint64_t lastBoundaryOutput = 0;
    bool confirmArmed = false;

    const auto finish = [&](WalkResult::Stop stop) {
        result.stop = stop;
        result.extendsMatches =
            keepBytes_ &&
            (shortMatches_ == 0 ? matches_ : matchesBeforeShortMatch_) >= kMatchesWithoutShortOnes;
        result.endBit = reader_.Position();
        result.output = output_;
        return result;
    };
    for (;;) {
        checkBit_ = std::min(
            {reader_.TotalBits(), budgetEnd - 1, confirmArmed ? confirmEnd - 1 : UINT64_MAX});
        const std::uint64_t blockFirstSymbol = symbols_;
        const unsigned blockFirstShortMatch = shortMatches_;
        const std::uint64_t blockStartBit = reader_.Position();
        const std::uint64_t blockStartOutput = output_;
        const bool final = reader_.Take(1) != 0;
        const std::uint32_t type = reader_.Take(2);
        if (!result.synced && type != 1) {
            result.synced = true;
            result.syncBit = blockStartBit;
            result.syncOutput = output_;
        }
        const bool afterSync = result.synced;
        matchPending_ = false;  // a flush may have cut the last match short
        BlockEnd end = BlockEnd::Error;
        bool codesRead = false;
        if (type == 0) {
            end = SkipStored();
        } else if (const HuffmanTable * literals, *distances;
                   ReadCodes(type, literals, distances)) {
            codesRead = true;
            // A dynamic header is what random bits hardly ever pass for; a
            // fixed block's codes are known only where it starts at a
            // boundary confirmed already.
            if (type == 2) {
                Confirm(blockStartBit, literals, distances);
            } else if (blockStartBit == confirmed_.bit) {
                confirmedLiterals_ = literals;
                confirmedDistances_ = distances;
            }
            end = DecodeSymbols(*literals, *distances);
        }
        const std::uint64_t position = reader_.Position();
        // The bytes decoded before the header or symbol that failed, or that
        // ran past the end of the data: a plain decoding makes them too.
        const auto outputBeforeFailure = [&] {
            if (!codesRead) return blockStartOutput;
            const std::size_t mask = recent_.size() - 1;
            if (end == BlockEnd::Error) return recent_[symbols_ & mask].output;
            if (end == BlockEnd::Stopped && symbols_ > blockFirstSymbol) {
                return recent_[(symbols_ - 1) & mask].output;
            }
            return end == BlockEnd::Stopped ? blockStartOutput : output_;
        };
        if (position > reader_.TotalBits()) {
            if (settings.dataCut) {
                // The archive ends inside a block: the symbols that ended
                // before the cut are the original's.
                const bool symbolsInBlock = symbols_ > blockFirstSymbol;
                result.trustedBit = lastBoundaryBit;
                result.trustedOutput = end == BlockEnd::Stopped && symbolsInBlock
                                           ? recent_[(symbols_ - 1) & (recent_.size() - 1)].output
                                           : lastBoundaryOutput;
                result.decodedOutput = result.trustedOutput;
            } else {
                MarkTrustedBeforeError(result, outputBeforeFailure());
            }
            result.searchFromBit = reader_.TotalBits();
            return finish(WalkResult::Stop::Damaged);
        }
        if (end == BlockEnd::Ended && type == 0) Confirm(position, nullptr, nullptr);
        if (end == BlockEnd::Error) {
            MarkTrustedBeforeError(result, outputBeforeFailure());
            return finish(WalkResult::Stop::Damaged);
        }
        if (end == BlockEnd::Implausible) {
            MarkTrustedBeforeRun(result);
            result.damageIsRun = true;
            result.damagedBlockBit = blockStartBit;
            return finish(WalkResult::Stop::Damaged);
        }
        if (end == BlockEnd::Stopped) {
            return finish(position >= budgetEnd ? WalkResult::Stop::OverBudget
                                                : WalkResult::Stop::Confirmed);
        }
        ++result.blocksEnded;
        if (settings.blocks != nullptr) {
            settings.blocks->push_back({blockStartBit, position, blockStartOutput,
                                        symbols_ - blockFirstSymbol, final, type == 0,
                                        shortMatches_ - blockFirstShortMatch});
        }
        result.longestBlockBits = std::max(result.longestBlockBits, position - blockStartBit);
        const bool strong = type != 1 || position - blockStartBit >= settings.strongFixedBits;
        if (strong && afterSync) ++result.strongBlocksEnded;
        if (strong && !result.synced) {
            result.synced = true;
            result.syncBit = position;
            result.syncOutput = output_;
        }
        if (final) {
            // Should the stream end before the data does, its end code was
            // misread and the damage lies before it.
            if ((position + 7) / 8 != reader_.TotalBits() / 8) {
                MarkTrustedBeforeError(result, output_);
            }
            return finish(WalkResult::Stop::StreamEnd);
        }
        lastBoundaryBit = position;
        lastBoundaryOutput = output_;
        if (position >= budgetEnd) return finish(WalkResult::Stop::OverBudget);
        if (settings.confirmBlocks != 0 && result.strongBlocksEnded >= settings.confirmBlocks) {
            if (position >= confirmEnd) return finish(WalkResult::Stop::Confirmed);
            confirmArmed = true;
        }
    }
}

bool DeflateWalker::CodesAt(std::uint64_t bit, const HuffmanTable*& literals,
                            const HuffmanTable*& distances) {
    reader_.Seek(bit + 1);
    return ReadCodes(reader_.Take(2), literals, distances);
}

bool DeflateWalker::ReadCodes(std::uint32_t type, const HuffmanTable*& literals,
                              const HuffmanTable*& distances) {
    if (type == 1) {
        literals = &FixedLiteralTable();
        distances = &FixedDistanceTable();
        return true;
    }
    literals = &literals_;
    distances = &distances_;
    return type == 2 && ReadDynamicHeader();
}

DeflateWalker::BlockEnd DeflateWalker::SkipStored() {
    reader_.AlignToByte();
    const std::uint32_t length = reader_.Take(16);
    const std::uint32_t complement = reader_.Take(16);
    if ((length ^ complement) != 0xffff) return BlockEnd::Error;
    if (keepBytes_ && reader_.Position() + length * 8 <= reader_.TotalBits()) {
        for (std::uint32_t i = 0; i < length; ++i) {
            history_.Put(output_ + i, static_cast<std::uint8_t>(reader_.Take(8)));
        }
    } else {
        reader_.Skip(length * 8);
    }
    output_ += length;
    runKey_ = kNoRun;
    return BlockEnd::Ended;
}

bool DeflateWalker::ReadDynamicHeader() {
    const unsigned literalCount = reader_.Take(5) + 257;
    const unsigned distanceCount = reader_.Take(5) + 1;
    const unsigned codeLengthCount = reader_.Take(4) + 4;
    if (literalCount > 286 || distanceCount > variant_.distanceCodes) return false;
    std::array<std::uint8_t, 19> codeLengthLengths{};
    for (unsigned i = 0; i < codeLengthCount; ++i) {
        codeLengthLengths[kCodeLengthOrder[i]] = static_cast<std::uint8_t>(reader_.Take(3));
    }
    if (!ZlibAcceptsCode(codeLengthLengths, CodeKind::CodeLengths) ||
        !codeLengths_.Build(codeLengthLengths)) {
        return false;
    }

    const unsigned total = literalCount + distanceCount;
    unsigned filled = 0;
    constexpr int kWholeCodeSpace = 1 << HuffmanTable::kMaxCodeLength;
    int literalSpace = kWholeCodeSpace;
    int distanceSpace = kWholeCodeSpace;
    while (filled < total) {
        const HuffmanTable::Entry entry = codeLengths_.Lookup(reader_.Peek());
        reader_.Skip(entry.length);
        unsigned repeat = 1;
        std::uint8_t value = static_cast<std::uint8_t>(entry.symbol);
        if (entry.symbol == 16) {
            if (filled == 0) return false;
            value = lengths_[filled - 1];
            repeat = 3 + reader_.Take(2);
        } else if (entry.symbol == 17) {
            value = 0;
            repeat = 3 + reader_.Take(3);
        } else if (entry.symbol == 18) {
            value = 0;
            repeat = 11 + reader_.Take(7);
        }
        if (filled + repeat > total) return false;
        // A code that takes more than its space is refused at once: random
        // bits read as a header mostly fail this way, long before its end.
        for (const unsigned end = filled + repeat; filled < end; ++filled) {
            lengths_[filled] = value;
            if (value == 0) continue;
            int& left = filled < literalCount ? literalSpace : distanceSpace;
            left -= kWholeCodeSpace >> value;
            if (left < 0) return false;
        }
    }
    if (reader_.PastEnd()) return false;
    if (lengths_[256] == 0) return false;  // a block that cannot end
    const std::span<const std::uint8_t> all(lengths_.data(), total);
    return ZlibAcceptsCode(all.first(literalCount), CodeKind::Literals) &&
           ZlibAcceptsCode(all.subspan(literalCount), CodeKind::Distances) &&
           literals_.Build(all.first(literalCount)) && distances_.Build(all.subspan(literalCount));
}

DeflateWalker::BlockEnd DeflateWalker::DecodeSymbols(const HuffmanTable& literals,
                                                     const HuffmanTable& distances) {
    for (;;) {
        const std::uint64_t position = reader_.Position();
        if (position > checkBit_) return BlockEnd::Stopped;
        recent_[symbols_ & (recent_.size() - 1)] = {position, output_};
        const DeflateSymbol symbol = ReadSymbol(reader_, literals, distances, variant_);
        std::uint64_t key;
        if (symbol.kind == DeflateSymbol::Kind::Literal) {
            if (keepBytes_) Produce(static_cast<std::uint8_t>(symbol.value), true);
            ++output_;
            key = symbol.value;
        } else if (symbol.kind == DeflateSymbol::Kind::Match) {
            if (fromStreamStart_ && symbol.distance > output_) return BlockEnd::Error;
            if (keepBytes_) {
                // Bytes from before the walk's start are unknown.
                const auto known = [&](std::uint64_t at) {
                    return at >= symbol.distance && history_.Known(at - symbol.distance);
                };
                Produce(history_.At(output_ - symbol.distance), known(output_));
                for (std::uint64_t at = output_ + 1; at < output_ + symbol.value; ++at) {
                    history_.Put(at, history_.At(at - symbol.distance), known(at));
                }
                ++matches_;
                matchPending_ = symbol.value != variant_.longestMatch &&
                                output_ + symbol.value >= symbol.distance;
                matchPendingSource_ = output_ + symbol.value - symbol.distance;
                matchPendingSymbol_ = symbols_;
            }
            output_ += symbol.value;
            key = symbol.value == variant_.longestMatch
                      ? kNoRun
                      : kMatchKey | std::uint64_t{symbol.value} << 17 | (symbol.distance - 1);
        } else {
            return symbol.kind == DeflateSymbol::Kind::EndOfBlock ? BlockEnd::Ended
                                                                  : BlockEnd::Error;
        }
        if (shortMatchIsDamage_ && shortMatches_ > 0) return BlockEnd::Error;
        if (key != runKey_ || key == kNoRun) {
            runKey_ = key;
            runStartSymbol_ = symbols_;
        } else if (symbols_ - runStartSymbol_ + 1 >= kImplausibleRun) {
            return BlockEnd::Implausible;
        }
        ++symbols_;
    }
}

void DeflateWalker::Confirm(std::uint64_t bit, const HuffmanTable* literals,
                            const HuffmanTable* distances) {
    confirmed_ = {bit, output_};
    confirmedSymbol_ = symbols_;
    confirmedLiterals_ = literals;
    confirmedDistances_ = distances;
    firstShortMatch_ = UINT64_MAX;
    shortMatchesBeforeConfirmed_ = shortMatches_;
}

void DeflateWalker::Produce(std::uint8_t byte, bool known) {
    if (matchPending_ && known && history_.Known(matchPendingSource_) &&
        history_.At(matchPendingSource_) == byte) {
        if (firstShortMatch_ == UINT64_MAX) {
            firstShortMatch_ = matchPendingSymbol_;
            beforeShortMatchFirst_ =
                std::max(confirmedSymbol_,
                         firstShortMatch_ - std::min(firstShortMatch_, kLongestGarbageMargin));
            beforeShortMatch_.clear();
            for (std::uint64_t s = beforeShortMatchFirst_; s <= firstShortMatch_; ++s) {
                beforeShortMatch_.push_back(recent_[s & (recent_.size() - 1)]);
            }
        }
        if (shortMatches_++ == 0) {
            beforeFirstShortMatch_ = confirmed_;
            matchesBeforeShortMatch_ = matches_;
        }
    }
    matchPending_ = false;
    history_.Put(output_, byte, known);
}

std::optional<DeflateWalker::SymbolStart> DeflateWalker::StartOf(std::uint64_t symbol) const {
    if (symbols_ - symbol < recent_.size()) return recent_[symbol & (recent_.size() - 1)];
    if (firstShortMatch_ != UINT64_MAX && symbol >= beforeShortMatchFirst_ &&
        symbol <= firstShortMatch_) {
        return beforeShortMatch_[symbol - beforeShortMatchFirst_];
    }
    return std::nullopt;
}

void DeflateWalker::MarkTrustedBeforeError(WalkResult& result, std::uint64_t decodedOutput) {
    result.decodedOutput = decodedOutput;
    result.trustedBit = confirmed_.bit;
    result.trustedOutput = confirmed_.output;
    // Within the block at the confirmed boundary, the symbols before the
    // first sign of damage are sound but for a margin that random bits
    // would hardly outlast without a sign.
    const std::uint64_t sign = std::min(firstShortMatch_, symbols_);
    if (fromStreamStart_ && confirmedLiterals_ != nullptr && sign > confirmedSymbol_) {
        const std::optional<std::uint64_t> margin =
            GarbageMargin(*confirmedLiterals_, *confirmedDistances_, variant_, history_, output_);
        const std::optional<SymbolStart> start =
            margin && sign >= confirmedSymbol_ + *margin ? StartOf(sign - *margin) : std::nullopt;
        if (start) {
            result.trustedBit = start->bit;
            result.trustedOutput = start->output;
        }
    }
    // A stream whose matches are all as long as they could be but for some
    // before the damage was damaged there too, silently: a flipped bit
    // throws the codes out of step for a few symbols, which then fall back
    // into step without an error. A compressor that leaves matches short
    // does so from early in its stream on, and tells nothing.
    if (fromStreamStart_ && SignsTellDamage(shortMatchesBeforeConfirmed_) &&
        beforeFirstShortMatch_.bit < result.trustedBit) {
        result.trustedBit = beforeFirstShortMatch_.bit;
        result.trustedOutput = beforeFirstShortMatch_.output;
    }
    result.searchFromBit = result.trustedBit + 1;
}

bool DeflateWalker::SignsTellDamage(unsigned signs) const {
    return signs > 0 &&
           (signs <= kFewShortMatches || matchesBeforeShortMatch_ >= kMatchesWithoutShortOnes);
}

void DeflateWalker::MarkTrustedBeforeRun(WalkResult& result) {
    const std::uint64_t runStartBit = recent_[runStartSymbol_ & (recent_.size() - 1)].bit;
    result.trustedBit = startBit_;
    result.trustedOutput = 0;
    // The symbols that ended by firstDamagedBit read none of the damage's bits.
    const std::uint64_t firstDamagedBit =
        RunStretchStart(runStartBit)
            .value_or(runStartBit - std::min(runStartBit, MostSymbolBits(variant_)));
    // The ring still holds the symbols just before the run.
    const std::uint64_t oldest = symbols_ >= recent_.size() ? symbols_ - recent_.size() + 1 : 0;
    for (std::uint64_t symbol = runStartSymbol_ + 1; symbol-- > oldest;) {
        const SymbolStart& start = recent_[symbol & (recent_.size() - 1)];
        if (start.bit <= firstDamagedBit && start.bit >= startBit_) {
            result.trustedBit = start.bit;
            result.trustedOutput = start.output;
            break;
        }
    }
    result.decodedOutput = recent_[runStartSymbol_ & (recent_.size() - 1)].output;
    result.searchFromBit = std::max(runStartBit, startBit_ + 1);
    result.runStartBit = runStartBit;
}

std::optional<std::uint64_t> DeflateWalker::RunStretchStart(std::uint64_t runStartBit) {
    const std::uint64_t endBit = reader_.Position();
    const std::uint64_t firstWhole = runStartBit / 8 + 1;
    const std::uint64_t lastWhole = std::min(endBit, reader_.TotalBits()) / 8;
    if (lastWhole <= firstWhole) return std::nullopt;
    const auto byteAt = [this](std::uint64_t byte) {
        reader_.Seek(byte * 8);
        return reader_.Take(8);
    };
    const std::uint32_t value = byteAt(firstWhole);
    bool constant = true;
    for (std::uint64_t byte = firstWhole + 1; byte < lastWhole && constant; ++byte) {
        constant = byteAt(byte) == value;
    }
    // The stretch begins within a symbol or so of the run, unless the bytes
    // before it held that value already; then where it begins is unknown,
    // and looking further would cost the block search dearly on such data.
    const std::uint64_t earliest =
        std::max(startBit_ / 8, firstWhole - std::min(firstWhole, kStretchLookBack));
    std::uint64_t first = firstWhole;
    while (constant && first > earliest && byteAt(first - 1) == value) --first;
    reader_.Seek(endBit);
    if (!constant || (first == earliest && first != startBit_ / 8)) return std::nullopt;
    return first * 8;
}

}  // namespace kelvaro
