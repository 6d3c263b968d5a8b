#include "engine/decoders/memory_budget.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace kelvaro {

namespace {
// Each block starts with its size, so that Release can give it back to the
// budget; the header keeps the block's alignment at that of max_align_t.
constexpr std::size_t kHeaderSize = alignof(std::max_align_t);
}  // namespace

void* MemoryBudget::Allocate(std::uint64_t count, std::uint64_t size) noexcept {
    if (size != 0 && count > (limit_ - allocated_) / size) {
        exceeded_ = true;
        return nullptr;
    }
    const std::uint64_t bytes = count * size;
    if (bytes > SIZE_MAX - kHeaderSize) return nullptr;
    auto* start = static_cast<unsigned char*>(std::calloc(1, bytes + kHeaderSize));
    if (start == nullptr) return nullptr;
    std::memcpy(start, &bytes, sizeof bytes);
    allocated_ += bytes;
    return start + kHeaderSize;
}

void MemoryBudget::Release(void* block) noexcept {
    if (block == nullptr) return;
    auto* start = static_cast<unsigned char*>(block) - kHeaderSize;
    std::uint64_t bytes = 0;
    std::memcpy(&bytes, start, sizeof bytes);
    allocated_ -= bytes;
    std::free(start);
}

}  // namespace kelvaro
