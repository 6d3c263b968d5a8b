#pragma once

#include <cstdint>
#include <optional>

#include "engine/decoders/huffman_table.h"
#include "engine/salvage/byte_history.h"
#include "engine/salvage/deflate_symbols.h"

namespace kelvaro {

// Compressors of the zlib family (zlib, Info-ZIP's zip, gzip) always extend
// a match as far as it goes: unless a match has the longest length, the byte
// after it differs from the byte after its source. Random bits decoded with
// a block's codes break that rule within a few matches, and so do the
// symbols of any other compressor's stream now and then.
//
// How many symbols before the first sign of damage (a match that could have
// been longer, an invalid code, an end code too early) the damage may have
// begun, judged by decoding random bits with these codes after the bytes of
// history up to output: a margin that random bits outlast only once in
// millions. Nothing when random bits decoded with these codes show too few
// such signs for any margin to be trusted (a code of literals mostly, or
// data so repetitive that any match seems as long as it could be).
// The longest margin GarbageMargin gives, in symbols.
inline constexpr std::uint64_t kLongestGarbageMargin = 2048;

std::optional<std::uint64_t> GarbageMargin(const HuffmanTable& literals,
                                           const HuffmanTable& distances,
                                           const DeflateVariant& variant,
                                           const ByteHistory& history, std::uint64_t output);

}  // namespace kelvaro
