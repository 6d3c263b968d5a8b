#pragma once

#include <cstdint>

namespace kelvaro {

// A stretch of damaged compressed data in an entry and the bytes it stood for.
struct DamagedRange {
    // Byte offsets in the entry's compressed data.
    std::uint64_t compressedBegin = 0;
    std::uint64_t compressedEnd = 0;
    // Offsets in the written output: every byte that the damage may have
    // made wrong lies in [outputBegin, outputEnd). It opens with the bytes
    // that the damaged stream still decoded, kept but unconfirmed. When
    // positions are known, the rest of it holds placeholders for the bytes
    // lost (or, for damage at the end, is missing from the file); otherwise
    // it ends with the unconfirmed bytes, and the bytes after the damage
    // follow from there, the lost ones of unknown length left out.
    std::uint64_t outputBegin = 0;
    std::uint64_t outputEnd = 0;
};

}  // namespace kelvaro
