#include "engine/decoders/bit_reader.h"

#include <algorithm>

namespace kelvaro {

namespace {
// Large enough that a candidate's walk rarely leaves it, small enough to
// hold for an entry of any size.
constexpr std::size_t kCacheBytes = std::size_t{1} << 20;
// Kept before the requested byte, so that the search, which steps back a
// little after a failed walk, stays inside the cache.
constexpr std::uint64_t kBackMargin = 4096;
}  // namespace

BitReader::BitReader(CompressedSource& source)
    : source_(source),
      dataBytes_(source.Size()),
      totalBits_(source.Size() * 8),
      cache_(kCacheBytes + 8) {}

void BitReader::Fill(std::uint64_t byte) {
    cacheStart_ = byte > kBackMargin ? byte - kBackMargin : 0;
    const std::size_t got = source_.ReadAt(cacheStart_, cache_.data(), kCacheBytes);
    cached_ = got;
    FlipCached();
    std::fill(cache_.begin() + static_cast<std::ptrdiff_t>(got), cache_.end(), std::uint8_t{0});
    const bool holdsTheEnd = cacheStart_ + got >= dataBytes_;
    cacheEnd_ = cacheStart_ + got + (holdsTheEnd ? 8 : 0);
}

}  // namespace kelvaro
