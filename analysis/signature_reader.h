#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/file.h"

namespace kelvaro {

// How the four bytes at a position compare with the local file header
// signature 0x50 0x4B 0x03 0x04, byte by byte at the same place.
enum class SignatureMatch { Full, Partial, None };

// Hands out the bytes at successive positions of an archive for the workers'
// signature scans, which look at every position: reads large blocks instead of
// four bytes per position.
class SignatureReader {
  public:
    SignatureReader(const platform::File& file, std::uint64_t length);

    // Compares the bytes at position (positions only increase). Bytes past the
    // end of the file match nothing. Raises platform::FileError when the read fails.
    SignatureMatch MatchAt(std::uint64_t position);

  private:
    static constexpr std::size_t kBlockSize = 1 << 16;

    const platform::File& file_;
    std::uint64_t length_;
    std::vector<std::uint8_t> block_;
    std::uint64_t blockStart_ = 0;
    std::size_t blockBytes_ = 0;
};

}  // namespace kelvaro
