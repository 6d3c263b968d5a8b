#include "engine/salvage/deflate_salvage.h"

#include <algorithm>
#include <vector>

#include "engine/decoders/bit_reader.h"
#include "engine/salvage/changed_bit.h"
#include "engine/salvage/deflate_symbols.h"
#include "engine/salvage/raw_inflater.h"
#include "engine/salvage/salvage_plan.h"

namespace kelvaro {

namespace {

constexpr std::size_t kChunkBytes = 64 * 1024;
// What an unknown byte reads as in the two decodings after damage.
constexpr std::uint8_t kLowFill = 0x00;
constexpr std::uint8_t kHighFill = 0xff;

// The end of a damaged block as a stream of its own: the block's header,
// marked final, then its symbols from where they were found again.
std::vector<std::uint8_t> SpliceBlockTail(CompressedSource& source, const SalvagePiece& piece) {
    BitReader reader(source);
    std::vector<std::uint8_t> bytes;
    std::uint64_t filled = 0;  // bits
    const auto append = [&](std::uint64_t from, std::uint64_t to) {
        for (std::uint64_t bit = from; bit < to;) {
            const unsigned count = static_cast<unsigned>(std::min<std::uint64_t>(16, to - bit));
            reader.Seek(bit);
            std::uint32_t value = reader.Take(count);
            if (bit == piece.headerBit) value |= 1;  // the final-block flag
            for (unsigned i = 0; i < count; ++i, ++filled) {
                if (filled % 8 == 0) bytes.push_back(0);
                bytes.back() =
                    static_cast<std::uint8_t>(bytes.back() | ((value >> i) & 1) << (filled % 8));
            }
            bit += count;
        }
    };
    append(piece.headerBit, piece.headerEnd);
    append(piece.beginBit, piece.endBit);
    return bytes;
}

// How the bytes written are laid out: the unconfirmed bytes kept of each
// piece, no more than the entry's size leaves room for (they cannot be the
// original's past it), and, when the bytes after damage can be put at their
// true offsets, the length of the gap before them. That is known when there
// is one damaged stretch with bytes after it: its length is what the entry's
// size leaves over; with more, how the rest divides is unknown.
struct Layout {
    std::vector<std::uint64_t> kept;  // by piece
    std::optional<std::uint64_t> gapLength;
};

Layout LayOut(const SalvagePlan& plan, const std::optional<std::uint64_t>& size) {
    Layout layout;
    std::uint64_t decoded = 0;
    for (const SalvagePiece& piece : plan.pieces) decoded += piece.length;
    std::uint64_t room = !size ? UINT64_MAX : *size > decoded ? *size - decoded : 0;
    unsigned innerGaps = 0;
    for (std::size_t i = 0; i < plan.pieces.size(); ++i) {
        const SalvagePiece& piece = plan.pieces[i];
        layout.kept.push_back(std::min(piece.unconfirmed, room));
        room -= layout.kept.back();
        decoded += layout.kept.back();
        if (piece.kind != SalvagePiece::Kind::Damaged) continue;
        if (i + 1 == plan.pieces.size()) {
            if (innerGaps == 0) layout.gapLength = 0;
            return layout;
        }
        ++innerGaps;
    }
    if (innerGaps == 0) {
        layout.gapLength = 0;
    } else if (innerGaps == 1 && size && *size >= decoded) {
        layout.gapLength = *size - decoded;
    }
    return layout;
}

class Salvager {
  public:
    Salvager(CompressedSource& source, const SalvageOptions& options, SalvageSink& sink)
        : source_(source),
          options_(options),
          sink_(sink),
          variant_(VariantFor(options.deflate64)),
          low_(kChunkBytes),
          high_(kChunkBytes),
          lowWindow_(variant_.window, kLowFill),
          highWindow_(variant_.window, kHighFill) {}

    SalvageReport Run(const SalvagePlan& plan) {
        report_.damageFound = plan.damageFound;
        report_.searchCut = plan.searchCut;
        const Layout layout = LayOut(plan, options_.uncompressedSize);
        report_.positionsKnown = layout.gapLength.has_value();
        for (std::size_t i = 0; i < plan.pieces.size(); ++i) {
            const SalvagePiece& piece = plan.pieces[i];
            const std::uint64_t kept = layout.kept[i];
            if (piece.kind == SalvagePiece::Kind::Damaged) {
                AddDamage(piece, layout.gapLength);
                continue;
            }
            keptWritten_ = 0;
            keptShortfall_ = 0;
            if (!piece.afterDamage) {
                DecodeFromStart(piece.length, kept);
            } else if (piece.headerEnd != 0) {
                const std::vector<std::uint8_t> block = SpliceBlockTail(source_, piece);
                MemorySource blockSource(block);
                DecodeAfterDamage(blockSource, 0, piece.length, kept);
            } else {
                DecodeAfterDamage(source_, piece.beginBit, piece.length, kept);
            }
        }
        return report_;
    }

  private:
    // The damage's range begins with the unconfirmed bytes kept before it.
    void AddDamage(const SalvagePiece& piece, const std::optional<std::uint64_t>& gapLength) {
        DamagedRange range{piece.beginBit / 8, (piece.endBit + 7) / 8,
                           report_.bytesWritten - keptWritten_, report_.bytesWritten};
        const bool atEnd = piece.endBit >= source_.Size() * 8;
        if (atEnd) {
            // Nothing follows: the file ends with its last byte decoded.
            if (report_.positionsKnown && options_.uncompressedSize &&
                *options_.uncompressedSize > range.outputEnd) {
                range.outputEnd = *options_.uncompressedSize;
            }
        } else if (gapLength) {
            // Kept bytes that the decoding did not make after all are lost too.
            WritePlaceholders(*gapLength + keptShortfall_);
            range.outputEnd = report_.bytesWritten;
        } else {
            // What came before the bytes that follow is unknown, all of it.
            std::fill(lowWindow_.begin(), lowWindow_.end(), kLowFill);
            std::fill(highWindow_.begin(), highWindow_.end(), kHighFill);
        }
        report_.damagedRanges.push_back(range);
        keptWritten_ = 0;
        keptShortfall_ = 0;
    }

    void DecodeFromStart(std::uint64_t length, std::uint64_t kept) {
        RawInflater inflater(source_, 0, {}, variant_);
        std::optional<RawInflater> none;
        report_.decodedBeforeDamage = Decode(inflater, none, length, false);
        if (report_.decodedBeforeDamage < length) {
            report_.positionsKnown = false;  // zlib stopped before the walk did
            return;
        }
        Decode(inflater, none, kept, true);
    }

    // Decodes twice, with every unknown byte of the window (all of it when
    // the damage's length is unknown) read as two different values: a byte
    // that comes out differently was copied from an unknown one. Once a whole
    // window of known bytes has come out, nothing later can reach back to
    // the unknown, and one decoder goes on alone.
    void DecodeAfterDamage(CompressedSource& source, std::uint64_t beginBit, std::uint64_t length,
                           std::uint64_t kept) {
        RawInflater low(source, beginBit, lowWindow_, variant_);
        std::optional<RawInflater> high(std::in_place, source, beginBit, highWindow_, variant_);
        knownRun_ = 0;
        if (Decode(low, high, length, false) < length) {
            report_.positionsKnown = false;
            return;
        }
        Decode(low, high, kept, true);
    }

    // Writes the next count bytes of low's decoding, or fewer when it ends
    // first, compared with high's while high still runs.
    std::uint64_t Decode(RawInflater& low, std::optional<RawInflater>& high, std::uint64_t count,
                         bool unconfirmed) {
        std::uint64_t written = 0;
        while (written < count) {
            const std::size_t want =
                static_cast<std::size_t>(std::min<std::uint64_t>(kChunkBytes, count - written));
            std::size_t got = low.Produce(std::span(low_).first(want));
            if (high) {
                got = std::min(got, high->Produce(std::span(high_).first(got)));
                for (std::size_t i = 0; i < got; ++i) {
                    knownRun_ = low_[i] != high_[i] ? 0 : knownRun_ + 1;
                }
                if (knownRun_ >= variant_.window) high.reset();
                Emit(std::span(low_).first(got), std::span(high_).first(got), unconfirmed);
            } else {
                Emit(std::span(low_).first(got), {}, unconfirmed);
            }
            written += got;
            if (got < want) break;
        }
        if (unconfirmed) {
            keptWritten_ += written;
            keptShortfall_ += count - written;
        }
        return written;
    }

    void WritePlaceholders(std::uint64_t count) {
        std::fill(low_.begin(), low_.end(), kLowFill);
        std::fill(high_.begin(), high_.end(), kHighFill);
        while (count > 0) {
            const std::size_t n =
                static_cast<std::size_t>(std::min<std::uint64_t>(count, kChunkBytes));
            Emit(std::span(low_).first(n), std::span(high_).first(n), false);
            count -= n;
        }
    }

    // Writes bytes decoded after damage, or from the start when high is
    // empty: where low and high differ the byte is unknown and a placeholder
    // is written. Both windows keep the last window of the output as each
    // decoding sees it, unconfirmed bytes as unknown ones: what later
    // decodings copy from them may be wrong as well.
    void Emit(std::span<std::uint8_t> low, std::span<const std::uint8_t> high, bool unconfirmed) {
        if (low.empty()) return;
        if (unconfirmed) {
            std::ranges::fill(Room(lowWindow_, low.size()), kLowFill);
            std::ranges::fill(Room(highWindow_, low.size()), kHighFill);
        } else {
            Remember(lowWindow_, low);
            Remember(highWindow_, high.empty() ? low : high);
        }
        const bool afterDamage = !report_.damagedRanges.empty();
        std::uint64_t known = low.size();
        if (!high.empty()) {
            for (std::size_t i = 0; i < low.size(); ++i) {
                if (low[i] != high[i]) {
                    low[i] = options_.placeholder;
                    ++report_.placeholders;
                    --known;
                }
            }
        }
        if (unconfirmed) {
            report_.unconfirmed += known;
        } else if (afterDamage) {
            report_.recoveredAfterDamage += known;
        }
        sink_.Write(low);
        report_.bytesWritten += low.size();
    }

    // Makes room for n bytes at the window's end, moving what it holds
    // towards its start, and returns that room.
    static std::span<std::uint8_t> Room(std::vector<std::uint8_t>& window, std::size_t n) {
        n = std::min(n, window.size());
        std::copy(window.begin() + static_cast<std::ptrdiff_t>(n), window.end(), window.begin());
        return std::span(window).last(n);
    }

    static void Remember(std::vector<std::uint8_t>& window, std::span<const std::uint8_t> bytes) {
        const std::span<std::uint8_t> room = Room(window, bytes.size());
        std::copy(bytes.end() - static_cast<std::ptrdiff_t>(room.size()), bytes.end(),
                  room.begin());
    }

    CompressedSource& source_;
    const SalvageOptions& options_;
    SalvageSink& sink_;
    const DeflateVariant& variant_;
    std::vector<std::uint8_t> low_;
    std::vector<std::uint8_t> high_;
    std::vector<std::uint8_t> lowWindow_;
    std::vector<std::uint8_t> highWindow_;
    // Bytes that low and high have made alike in a row.
    std::uint64_t knownRun_ = 0;
    // Of the decoded piece before the next damage: the unconfirmed bytes
    // written, and those its decoding ended before making.
    std::uint64_t keptWritten_ = 0;
    std::uint64_t keptShortfall_ = 0;
    SalvageReport report_;
};

}  // namespace

SalvageReport WriteSalvaged(CompressedSource& source, const SalvagePlan& plan,
                            const SalvageOptions& options, SalvageSink& sink) {
    if (options.crc32 && options.uncompressedSize && plan.damageFound) {
        const ExpectedOutput check{*options.crc32, *options.uncompressedSize};
        if (const std::optional<ChangedBit> changed =
                FindChangedBit(source, plan, VariantFor(options.deflate64), check,
                               options.bitSearch)) {
            ChangedBitSource corrected(source, changed->bit);
            SalvagePlan whole;
            whole.pieces.push_back(
                {SalvagePiece::Kind::Decoded, 0, source.Size() * 8, check.size, false});
            SalvageReport report = Salvager(corrected, options, sink).Run(whole);
            report.damageFound = true;
            report.bitCorrected = true;
            report.decodedBeforeDamage = changed->outputBefore;
            report.recoveredAfterDamage = report.bytesWritten - changed->outputBefore;
            const std::uint64_t byte = changed->bit / 8;
            report.damagedRanges.push_back(
                {byte, byte + 1, changed->outputBefore, changed->outputBefore});
            return report;
        }
    }
    return Salvager(source, options, sink).Run(plan);
}

SalvageReport SalvageDeflate(CompressedSource& source, const SalvageOptions& options,
                             SalvageSink& sink) {
    const SalvagePlan plan = PlanSalvage(source, {.knownDamaged = options.knownDamaged,
                                                  .uncompressedSize = options.uncompressedSize,
                                                  .deflate64 = options.deflate64});
    return WriteSalvaged(source, plan, options, sink);
}

}  // namespace kelvaro
