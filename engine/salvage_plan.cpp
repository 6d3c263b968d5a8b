#include "engine/salvage_plan.h"

#include <optional>

#include "engine/bit_reader.h"
#include "engine/deflate_walker.h"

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

class Planner {
  public:
    explicit Planner(CompressedSource& source)
        : reader_(source),
          walker_(reader_),
          workLimit_(kSearchWorkFloor + reader_.TotalBits() * kSearchWorkPerBit) {}

    SalvagePlan Plan() {
        std::uint64_t startBit = 0;
        WalkResult walk = walker_.Walk(0, WalkSettings{.fromStreamStart = true});
        for (;;) {
            if (walk.stop == WalkResult::Stop::StreamEnd && EndsTheData(walk.endBit)) {
                AddDecoded(startBit, walk.endBit, walk.output);
                return std::move(plan_);
            }
            AddDecoded(startBit, walk.trustedBit, walk.trustedOutput);
            plan_.damageFound = true;
            const std::optional<std::uint64_t> next = FindNextBlock(walk.searchFromBit);
            const std::optional<BlockTail> tail =
                next ? walker_.FindBlockTail(walk, *next) : std::nullopt;
            const std::uint64_t damageEnd =
                tail ? tail->syncBit : next.value_or(reader_.TotalBits());
            plan_.pieces.push_back(
                {SalvagePiece::Kind::Damaged, walk.trustedBit, damageEnd, 0, false});
            if (!next) return std::move(plan_);
            if (tail && tail->length > 0) {
                plan_.pieces.push_back({SalvagePiece::Kind::Decoded, tail->syncBit, tail->endBit,
                                        tail->length, true, tail->blockBit, tail->headerEnd});
            }
            startBit = *next;
            walk = walker_.Walk(startBit, WalkSettings{});
        }
    }

  private:
    bool EndsTheData(std::uint64_t endBit) const {
        return (endBit + 7) / 8 == reader_.TotalBits() / 8;
    }

    void AddDecoded(std::uint64_t beginBit, std::uint64_t endBit, std::uint64_t length) {
        if (length == 0) return;
        plan_.pieces.push_back(
            {SalvagePiece::Kind::Decoded, beginBit, endBit, length, !plan_.pieces.empty()});
    }

    // The sync point of the first candidate that is confirmed.
    std::optional<std::uint64_t> FindNextBlock(std::uint64_t fromBit) {
        const WalkSettings candidate{.budgetBits = kCandidateBudgetBits,
                                     .confirmBlocks = kConfirmBlocks,
                                     .confirmBits = kConfirmBits,
                                     .strongFixedBits = kStrongFixedBits};
        for (std::uint64_t bit = fromBit; bit + 3 <= reader_.TotalBits(); ++bit) {
            if (work_ > workLimit_) {
                plan_.searchCut = true;
                return std::nullopt;
            }
            if (!walker_.MayStartBlock(bit)) continue;
            const WalkResult walk = walker_.Walk(bit, candidate);
            work_ += walk.endBit - bit + 1;
            if (Confirms(walk)) return walk.syncBit;
        }
        return std::nullopt;
    }

    bool Confirms(const WalkResult& walk) const {
        return walk.stop == WalkResult::Stop::Confirmed ||
               (walk.stop == WalkResult::Stop::StreamEnd && EndsTheData(walk.endBit) &&
                walk.strongBlocksEnded > 0);
    }

    BitReader reader_;
    DeflateWalker walker_;
    SalvagePlan plan_;
    std::uint64_t work_ = 0;
    std::uint64_t workLimit_;
};

}  // namespace

SalvagePlan PlanSalvage(CompressedSource& source) {
    return Planner(source).Plan();
}

}  // namespace kelvaro
