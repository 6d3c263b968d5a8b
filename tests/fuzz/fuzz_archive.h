#pragma once

#include <cstdint>
#include <span>

namespace kelvaro::test {

// Opens any bytes as an archive in both repair modes, lists every entry and
// extracts it into a scratch folder. Whatever the bytes, it must neither
// crash nor hang; engine errors are expected and swallowed.
void FuzzArchive(std::span<const std::uint8_t> bytes);

}  // namespace kelvaro::test
