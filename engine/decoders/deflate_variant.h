#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

// The codes of deflate's Huffman-coded blocks (RFC 1951, 3.2.5) and of
// Deflate64, the variant that ZIP's method 9 names.
namespace kelvaro {

// The order in which a dynamic header lists the code-length code's lengths.
inline constexpr std::array<std::uint8_t, 19> kCodeLengthOrder = {
    16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// What sets a variant of deflate apart: Deflate64 (ZIP method 9) has a window
// of 64 KiB, gives length code 285 16 extra bits (lengths 3 to 65,538 instead
// of 258 alone) and adds distance codes 30 and 31.
struct DeflateVariant {
    std::uint32_t window;
    std::array<std::uint16_t, 29> lengthBase;
    std::array<std::uint8_t, 29> lengthExtra;
    unsigned distanceCodes;
    std::array<std::uint32_t, 32> distanceBase;
    std::array<std::uint8_t, 32> distanceExtra;
    std::uint32_t longestMatch;
};

inline constexpr DeflateVariant kDeflate{
    32768,
    {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
     31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258},
    {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0},
    30,
    {1,   2,   3,   4,   5,    7,    9,    13,   17,   25,   33,   49,    65,    97,    129, 193,
     257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577, 0,   0},
    {0, 0, 0, 0, 1, 1, 2,  2,  3,  3,  4,  4,  5,  5,  6, 6,
     7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 0, 0},
    258};

inline constexpr DeflateVariant kDeflate64{
    65536,
    {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
     31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 3},
    {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 16},
    32,
    {1,    2,    3,    4,    5,    7,     9,     13,    17,    25,   33,
     49,   65,   97,   129,  193,  257,   385,   513,   769,   1025, 1537,
     2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577, 32769, 49153},
    {0, 0, 0, 0, 1, 1, 2,  2,  3,  3,  4,  4,  5,  5,  6,  6,
     7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14},
    65538};

inline const DeflateVariant& VariantFor(bool deflate64) {
    return deflate64 ? kDeflate64 : kDeflate;
}

// The most bits one symbol with its extra bits and distance can take.
constexpr std::uint64_t MostSymbolBits(const DeflateVariant& variant) {
    std::uint64_t lengthExtra = 0, distanceExtra = 0;
    for (const std::uint8_t extra : variant.lengthExtra)
        lengthExtra = std::max<std::uint64_t>(lengthExtra, extra);
    for (const std::uint8_t extra : variant.distanceExtra)
        distanceExtra = std::max<std::uint64_t>(distanceExtra, extra);
    return 15 + lengthExtra + 15 + distanceExtra;
}

}  // namespace kelvaro
