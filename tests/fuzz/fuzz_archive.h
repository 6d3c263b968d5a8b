#pragma once

#include <cstdint>
#include <span>

namespace kelvaro::test {

// Opens any bytes as an archive in both repair modes, lists every entry and
// extracts it into a scratch folder; then hands the same bytes, as an entry's
// compressed data, to the decoder of every compression method the engine
// knows, so that each is reached whatever methods the entries name. Whatever
// the bytes, it must neither crash nor hang; engine errors are expected and
// swallowed.
void FuzzArchive(std::span<const std::uint8_t> bytes);

}  // namespace kelvaro::test
