/*
 * Both sources cut a request down to the bytes left after offset and return 0 at or past their
 * end.
 */
#include "engine/storage/compressed_source.h"

#include <algorithm>
#include <cstring>

namespace kelvaro {

std::size_t MemorySource::ReadAt(std::uint64_t offset, std::uint8_t* buffer, std::size_t n) {
    if (offset >= bytes_.size()) return 0;
    // The check above keeps this subtraction from wrapping: 10 bytes, offset 8 and n 5 give 2.
    const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(n, bytes_.size() - offset));
    std::memcpy(buffer, bytes_.data() + offset, count);
    return count;
}

std::size_t FileRangeSource::ReadAt(std::uint64_t offset, std::uint8_t* buffer, std::size_t n) {
    if (offset >= length_) return 0;
    const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(n, length_ - offset));
    return file_.ReadAt(start_ + offset, buffer, count);
}

}  // namespace kelvaro
