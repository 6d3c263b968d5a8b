/*
 * Narrows a block to the whole pages inside it and passes them to madvise, ignoring the result
 * because it is only a hint.
 */
#include "platform/large_pages.h"

#include <sys/mman.h>

#include <cstdint>

namespace kelvaro::platform {

void PreferLargePages(void* block, std::size_t bytes) noexcept {
    constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;
    constexpr std::uintptr_t kPage = 4096;
    if (block == nullptr || bytes < kLargePage) return;
    // madvise takes whole pages; the block's own ends may share theirs.
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    // Rounded inwards: 2 MiB at 0x1010 become 0x2000 to 0x201000.
    const std::uintptr_t begin = (start + kPage - 1) & ~(kPage - 1);
    const std::uintptr_t end = (start + bytes) & ~(kPage - 1);
    if (end <= begin) return;
    ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

}  // namespace kelvaro::platform
