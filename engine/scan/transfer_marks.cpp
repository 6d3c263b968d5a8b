/*
 * Reads a joined file block by block, so memory stays at one or two blocks whatever its length.
 * Line ends are counted forwards to the end, while the other two searches walk downwards and stop
 * at their first answer. The functions share no state and can be called in any order.
 */
#include "engine/scan/transfer_marks.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace kelvaro {
namespace {

constexpr std::size_t kBlockSize = 1 << 20;

}  // namespace

LineEndCounts CountLineEnds(const JoinedFile& file) {
    LineEndCounts counts;
    std::vector<std::uint8_t> block(kBlockSize);
    // Lives outside the loop so that a CR ending one block still pairs with an LF opening the
    // next.
    std::uint8_t before = 0;
    std::uint64_t position = 0;
    for (;;) {
        const std::size_t got = file.ReadAt(position, block.data(), block.size());
        if (got == 0) break;
        for (std::size_t i = 0; i < got; ++i) {
            if (block[i] == '\n') {
                ++counts.lineFeeds;
                if (before == '\r') ++counts.afterCarriageReturn;
            }
            before = block[i];
        }
        position += got;
    }
    return counts;
}

std::optional<std::uint64_t> ZeroTailStart(const JoinedFile& file) {
    std::vector<std::uint8_t> block(64 * 1024);
    std::uint64_t end = file.Length();
    while (end > 0) {
        const std::uint64_t start = end > block.size() ? end - block.size() : 0;
        const auto size = static_cast<std::size_t>(end - start);
        if (file.ReadAt(start, block.data(), size) != size) break;
        // A short block fills only the front of the buffer, so the reverse search skips the stale
        // bytes behind it.
        const auto last =
            std::find_if(block.rbegin() + static_cast<std::ptrdiff_t>(block.size() - size),
                         block.rend(), [](std::uint8_t byte) { return byte != 0; });
        if (last != block.rend()) {
            // The distance to rend is the byte's index plus one: with start 0 and the last nonzero
            // byte at 9, end becomes 10, the first zero.
            end = start + static_cast<std::uint64_t>(block.rend() - last);
            break;
        }
        end = start;
    }
    if (file.Length() - end < kZeroTailMinimum) return std::nullopt;
    return end;
}

std::optional<ByteRange> FindRepeatedStretch(const JoinedFile& file, std::uint64_t lateFrom,
                                             std::uint64_t length) {
    if (length == 0 || length > lateFrom) return std::nullopt;
    std::vector<std::uint8_t> low(kBlockSize);
    std::vector<std::uint8_t> high(kBlockSize);
    // Walking down from lateFrom: p is in the repeat's first copy when the
    // byte at p equals the one length bytes later. The highest run of such
    // positions at least length long ends where the repeat starts.
    std::uint64_t run = 0;
    std::uint64_t runTop = lateFrom;
    std::uint64_t top = lateFrom;
    while (top > 0) {
        const std::uint64_t bottom = top > kBlockSize ? top - kBlockSize : 0;
        const auto size = static_cast<std::size_t>(top - bottom);
        // Both reads must be full, so a file ending before lateFrom + length yields nothing.
        if (file.ReadAt(bottom, low.data(), size) != size ||
            file.ReadAt(bottom + length, high.data(), size) != size) {
            return std::nullopt;
        }
        for (std::size_t i = size; i-- > 0;) {
            if (low[i] != high[i]) {
                run = 0;
                continue;
            }
            // The run carries over block borders. With lateFrom 10 and length 3, matches at 9, 8
            // and 7 set runTop to 10 and return [10, 13).
            if (run == 0) runTop = bottom + i + 1;
            if (++run == length) return ByteRange{runTop, runTop + length};
        }
        top = bottom;
    }
    return std::nullopt;
}

}  // namespace kelvaro
