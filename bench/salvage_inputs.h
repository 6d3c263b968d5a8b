#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kelvaro::bench {

// The kinds of entry salvage is measured on: prose, CSV rows and log lines.
enum class SalvageContent { Text, Csv, Log };
const char* ContentName(SalvageContent content);

// size bytes of the given kind, the same for the same seed; no byte is '?'.
std::vector<std::uint8_t> MakeSalvageContent(SalvageContent content, std::size_t size,
                                             std::uint64_t seed);

// zlib's raw deflate of data at level.
std::vector<std::uint8_t> RawDeflateAt(const std::vector<std::uint8_t>& data, int level);

}  // namespace kelvaro::bench
