#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "engine/decoders/deflate_variant.h"
#include "engine/salvage/salvage_plan.h"
#include "engine/storage/compressed_source.h"

namespace kelvaro {

// A compressed source read with one of its bits changed.
class ChangedBitSource final : public CompressedSource {
  public:
    ChangedBitSource(CompressedSource& source, std::uint64_t bit) : source_(source), bit_(bit) {}
    std::uint64_t Size() const override { return source_.Size(); }
    std::size_t ReadAt(std::uint64_t offset, std::uint8_t* buffer, std::size_t n) override;
    void MoveTo(std::uint64_t bit) noexcept { bit_ = bit; }

  private:
    CompressedSource& source_;
    std::uint64_t bit_;
};

// What the entry's records say its data decodes to.
struct ExpectedOutput {
    std::uint32_t crc32 = 0;
    std::uint64_t size = 0;
};

// The work one entry's search may do: each try decodes the data from the
// start of the stretch searched to its end.
struct ChangedBitLimits {
    unsigned tries = 1024;
    std::chrono::milliseconds time{2000};
};

struct ChangedBit {
    std::uint64_t bit = 0;
    std::uint64_t outputBefore = 0;  // bytes decoded before the symbol or block it lies in
};

// The one bit whose change makes the data decode to exactly check's size and
// CRC-32, the stream ending cleanly there: damage of a single flipped bit,
// undone. Looked for where the plan's first damage can lie: in the block in
// which the plan places its start and in the block before, up to where the
// decoding failed (or to the end of the damage the plan placed), the bits
// nearest the failure first, since a flipped bit mostly shows soon after it.
// Nothing when no damage was placed, or no bit is found within limits.
std::optional<ChangedBit> FindChangedBit(CompressedSource& source, const SalvagePlan& plan,
                                         const DeflateVariant& variant, const ExpectedOutput& check,
                                         const ChangedBitLimits& limits = {});

}  // namespace kelvaro
