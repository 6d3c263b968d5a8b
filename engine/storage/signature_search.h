#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/records/zip_format.h"

namespace kelvaro::zip {

inline constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);

// Index of the first place where all four signature bytes lie inside bytes
// and match, or kNotFound.
std::size_t FindSignature(std::span<const std::uint8_t> bytes, const Signature& signature) noexcept;

}  // namespace kelvaro::zip
