#pragma once

#include <cstdint>

namespace kelvaro {

// A stretch of damaged compressed data in an entry and the bytes it stood for.
struct DamagedRange {
    // Byte offsets in the entry's compressed data.
    std::uint64_t compressedBegin = 0;
    std::uint64_t compressedEnd = 0;
    // Offsets in the written output. When positions are known, the lost bytes
    // were [outputBegin, outputEnd) and that stretch holds placeholders (or,
    // for damage at the end, is missing from the file); otherwise outputEnd
    // equals outputBegin and the bytes after the damage follow from there.
    std::uint64_t outputBegin = 0;
    std::uint64_t outputEnd = 0;
};

}  // namespace kelvaro
