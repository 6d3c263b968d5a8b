#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/salvage/damaged_range.h"

namespace kelvaro::test {

// Lines of random lowercase words, the same for the same size and seed; no
// '?' or '#' in them, so that a placeholder can never pass for a byte of them.
std::string WordLines(std::size_t size, std::uint32_t seed);

// An archive of one deflated entry holding content, with zeros over length
// bytes at seven tenths of its compressed data.
std::string ArchiveWithHole(const std::string& name, const std::string& content,
                            std::size_t length);

// How salvaged bytes compare with the original, placeholder standing for an
// unknown byte: how many placeholders, and the first byte outside the
// damaged ranges that is neither the original's nor a placeholder (inside
// them, the bytes kept unconfirmed may be wrong).
struct PlaceholderComparison {
    std::size_t placeholders = 0;
    std::optional<std::size_t> firstWrong;
};
PlaceholderComparison CompareWithPlaceholders(std::string_view written, std::string_view original,
                                              char placeholder,
                                              std::span<const DamagedRange> damagedRanges = {});

}  // namespace kelvaro::test
