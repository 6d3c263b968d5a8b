#pragma once

#include <cstdint>

namespace kelvaro {

// A stretch [begin, end) of byte offsets in the archive file, such as one that
// could not be read.
struct ByteRange {
    std::uint64_t begin = 0;
    std::uint64_t end = 0;

    bool operator==(const ByteRange&) const = default;
};

}  // namespace kelvaro
