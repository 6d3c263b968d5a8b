/*
 * Finds a signature by letting memchr jump to its first byte and comparing the whole signature
 * there; the length test up front keeps lastStart from falling before the span.
 */
#include "engine/storage/signature_search.h"

#include <cstring>

namespace kelvaro::zip {

std::size_t FindSignature(std::span<const std::uint8_t> bytes, const Signature& signature) noexcept {
    if (bytes.size() < signature.size()) return kNotFound;
    const std::uint8_t* begin = bytes.data();
    // Only positions whose four bytes all lie inside the span can match.
    const std::uint8_t* lastStart = begin + bytes.size() - signature.size();
    const std::uint8_t* cursor = begin;
    while (cursor <= lastStart) {
        const auto* hit = static_cast<const std::uint8_t*>(
            std::memchr(cursor, signature[0], static_cast<std::size_t>(lastStart - cursor) + 1));
        if (hit == nullptr) return kNotFound;
        if (Matches(hit, signature)) return static_cast<std::size_t>(hit - begin);
        // Moves on by one byte only, since a match may begin inside a failed candidate.
        cursor = hit + 1;
    }
    return kNotFound;
}

}  // namespace kelvaro::zip
