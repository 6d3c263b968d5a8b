#pragma once

#include <cstddef>
#include <cstdint>

namespace kelvaro {

// Counts what one decompression library allocates for an entry and refuses
// any block that would take the total past the entry's limit, so that a
// hostile header announcing a huge dictionary fails instead of taking the
// machine's memory. The libraries' allocation hooks call Allocate and
// Release; Exceeded tells afterwards whether a failure was the limit's.
class MemoryBudget {
public:
    explicit MemoryBudget(std::uint64_t limit) noexcept : limit_(limit) {}
    MemoryBudget(const MemoryBudget&) = delete;
    MemoryBudget& operator=(const MemoryBudget&) = delete;

    // A block of count × size bytes, zeroed, or null when it does not fit
    // the budget (Exceeded() becomes true) or the system has no memory.
    void* Allocate(std::uint64_t count, std::uint64_t size) noexcept;
    // Gives back a block from Allocate; null is ignored.
    void Release(void* block) noexcept;

    bool Exceeded() const noexcept { return exceeded_; }
    std::uint64_t Limit() const noexcept { return limit_; }

private:
    std::uint64_t limit_;
    std::uint64_t allocated_ = 0;
    bool exceeded_ = false;
};

}  // namespace kelvaro
