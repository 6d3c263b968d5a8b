/*
 * Computes XXH64 piece by piece. Update folds the input into four lanes, one 32-byte stripe at a
 * time, and keeps an incomplete stripe in pending_ for the next call. Digest combines the lanes,
 * the total length and the pending bytes without changing the state, so more input may follow it.
 */
#include "engine/decoders/xxhash64.h"

#include <bit>
#include <cstring>

namespace kelvaro {

namespace {

constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87ULL;
constexpr std::uint64_t kPrime2 = 0xC2B2AE3D27D4EB4FULL;
constexpr std::uint64_t kPrime3 = 0x165667B19E3779F9ULL;
constexpr std::uint64_t kPrime4 = 0x85EBCA77C2B2AE63ULL;
constexpr std::uint64_t kPrime5 = 0x27D4EB2F165667C5ULL;

std::uint64_t Load64(const std::uint8_t* bytes) noexcept {
    std::uint64_t value = 0;
    // Built from the highest byte down, so the value is little-endian on any host.
    for (int i = 7; i >= 0; --i) value = value << 8 | bytes[i];
    return value;
}

std::uint64_t Load32(const std::uint8_t* bytes) noexcept {
    std::uint64_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | bytes[i];
    return value;
}

std::uint64_t Round(std::uint64_t lane, std::uint64_t input) noexcept {
    lane += input * kPrime2;
    return std::rotl(lane, 31) * kPrime1;
}

std::uint64_t Merge(std::uint64_t hash, std::uint64_t lane) noexcept {
    hash ^= Round(0, lane);
    return hash * kPrime1 + kPrime4;
}

}  // namespace

void Xxh64::Reset() noexcept {
    // The starting lanes for seed 0; the subtraction wraps modulo 2^64.
    lanes_ = {kPrime1 + kPrime2, kPrime2, 0, 0 - kPrime1};
    pendingLength_ = 0;
    totalLength_ = 0;
}

void Xxh64::Update(std::span<const std::uint8_t> bytes) noexcept {
    totalLength_ += bytes.size();
    const auto consumeStripe = [this](const std::uint8_t* stripe) {
        for (std::size_t i = 0; i < lanes_.size(); ++i)
            lanes_[i] = Round(lanes_[i], Load64(stripe + 8 * i));
    };
    std::size_t at = 0;
    if (pendingLength_ > 0) {
        // With 20 bytes pending and 50 given, 12 complete the stripe; of the other 38 the loop
        // below takes 32 and 6 become pending.
        const std::size_t take = std::min(kStripe - pendingLength_, bytes.size());
        std::memcpy(pending_.data() + pendingLength_, bytes.data(), take);
        pendingLength_ += take;
        at = take;
        // Going on would set the pending count to 0 and lose the bytes gathered so far.
        if (pendingLength_ < kStripe) return;
        consumeStripe(pending_.data());
        pendingLength_ = 0;
    }
    for (; bytes.size() - at >= kStripe; at += kStripe) consumeStripe(bytes.data() + at);
    pendingLength_ = bytes.size() - at;
    if (pendingLength_ > 0) std::memcpy(pending_.data(), bytes.data() + at, pendingLength_);
}

std::uint64_t Xxh64::Digest() const noexcept {
    std::uint64_t hash;
    // Below 32 bytes no stripe has reached the lanes, so they are left out.
    if (totalLength_ >= kStripe) {
        hash = std::rotl(lanes_[0], 1) + std::rotl(lanes_[1], 7) + std::rotl(lanes_[2], 12) +
               std::rotl(lanes_[3], 18);
        for (const std::uint64_t lane : lanes_) hash = Merge(hash, lane);
    } else {
        hash = kPrime5;
    }
    hash += totalLength_;
    const std::uint8_t* tail = pending_.data();
    std::size_t left = pendingLength_;
    // At most 31 bytes are left here: 31 are taken as three words of 8, one of 4 and three single
    // bytes.
    for (; left >= 8; left -= 8, tail += 8) {
        hash ^= Round(0, Load64(tail));
        hash = std::rotl(hash, 27) * kPrime1 + kPrime4;
    }
    if (left >= 4) {
        hash ^= Load32(tail) * kPrime1;
        hash = std::rotl(hash, 23) * kPrime2 + kPrime3;
        left -= 4;
        tail += 4;
    }
    for (; left > 0; --left, ++tail) {
        hash ^= *tail * kPrime5;
        hash = std::rotl(hash, 11) * kPrime1;
    }
    // The final mixing lets high bits affect the low ones, which matters to a caller that keeps
    // only the low 32.
    hash ^= hash >> 33;
    hash *= kPrime2;
    hash ^= hash >> 29;
    hash *= kPrime3;
    hash ^= hash >> 32;
    return hash;
}

}  // namespace kelvaro
