#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/storage/compressed_source.h"

namespace kelvaro {

// Reads deflate's bit stream (least significant bit first) at any bit
// position of a compressed source, through a cached stretch of it so that
// jumping between nearby positions costs no reads. Bits past the end of the
// data read as zeros; callers compare Position() with TotalBits() to tell.
class BitReader {
  public:
    explicit BitReader(CompressedSource& source);

    std::uint64_t TotalBits() const noexcept { return totalBits_; }
    std::uint64_t Position() const noexcept { return position_; }
    bool PastEnd() const noexcept { return position_ > totalBits_; }
    void Seek(std::uint64_t bit) noexcept { position_ = bit; }

    // The next 32 bits without consuming them.
    std::uint32_t Peek() { return static_cast<std::uint32_t>(Peek56()); }
    // The next 56 bits without consuming them (the bits above are not data).
    std::uint64_t Peek56() {
        const std::uint64_t byte = position_ >> 3;
        if (byte < cacheStart_ || byte + 8 > cacheEnd_) {
            if (byte >= dataBytes_) return 0;
            Fill(byte);
        }
        std::uint64_t word;
        std::memcpy(&word, cache_.data() + (byte - cacheStart_), sizeof word);
        return word >> (position_ & 7);
    }
    void Skip(unsigned bits) noexcept { position_ += bits; }
    // Consumes and returns count bits (count at most 24).
    std::uint32_t Take(unsigned count) {
        const std::uint32_t value = Peek() & ((std::uint32_t{1} << count) - 1);
        position_ += count;
        return value;
    }
    void AlignToByte() noexcept { position_ = (position_ + 7) & ~std::uint64_t{7}; }
    // Reads the data as if its bit at bit were the other value, until called
    // again; kNoChange reads it as it is. For trying a correction without a
    // copy of the data: the change is made in the cache, at no cost to reads.
    static constexpr std::uint64_t kNoChange = UINT64_MAX;
    void ChangeBit(std::uint64_t bit) noexcept {
        FlipCached();
        changedBit_ = bit;
        FlipCached();
    }

  private:
    void Fill(std::uint64_t byte);
    void FlipCached() noexcept {
        if (changedBit_ == kNoChange) return;
        const std::uint64_t byte = changedBit_ >> 3;
        if (byte < cacheStart_ || byte >= cacheStart_ + cached_) return;
        cache_[byte - cacheStart_] ^= static_cast<std::uint8_t>(1u << (changedBit_ & 7));
    }

    CompressedSource& source_;
    std::uint64_t dataBytes_;
    std::uint64_t totalBits_;
    std::uint64_t position_ = 0;
    std::vector<std::uint8_t> cache_;
    std::uint64_t cacheStart_ = 0;
    // Where an 8-byte read must end to stay inside the cache (which holds the
    // zeros past the end of the data as well).
    std::uint64_t cacheEnd_ = 0;
    std::size_t cached_ = 0;  // bytes of data in the cache
    std::uint64_t changedBit_ = kNoChange;
};

}  // namespace kelvaro
