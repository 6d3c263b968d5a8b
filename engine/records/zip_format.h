#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>

// Record layouts of a ZIP archive as the engine reads them. All fields are
// little-endian; offsets are from the start of the record.
namespace kelvaro::zip {

using Signature = std::array<std::uint8_t, 4>;
inline constexpr Signature kLocalHeaderSignature{0x50, 0x4B, 0x03, 0x04};
inline constexpr Signature kCentralHeaderSignature{0x50, 0x4B, 0x01, 0x02};
inline constexpr Signature kDescriptorSignature{0x50, 0x4B, 0x07, 0x08};
inline constexpr Signature kEndSignature{0x50, 0x4B, 0x05, 0x06};
inline constexpr Signature kZip64EndSignature{0x50, 0x4B, 0x06, 0x06};
inline constexpr Signature kZip64LocatorSignature{0x50, 0x4B, 0x06, 0x07};

inline constexpr std::size_t kLocalHeaderSize = 30;
inline constexpr std::size_t kCentralHeaderSize = 46;
inline constexpr std::size_t kDescriptorSize = 16;
// The descriptor of an entry whose local header carries a Zip64 block has
// 8-byte sizes.
inline constexpr std::size_t kZip64DescriptorSize = 24;
// Names longer than this are not read: the header is treated as nameless.
inline constexpr std::uint16_t kMaxNameLength = 500;
// A central header starting within the last 49 bytes is not looked for.
inline constexpr std::uint64_t kCentralScanTail = 50;

namespace local {
inline constexpr std::size_t kVersionNeeded = 4, kFlag = 6, kMethod = 8, kTime = 10, kDate = 12,
                             kCrc = 14, kCompressedSize = 18, kUncompressedSize = 22,
                             kNameLength = 26, kExtraLength = 28;
}
namespace central {
inline constexpr std::size_t kVersionMadeBy = 4, kVersionNeeded = 6, kFlag = 8, kMethod = 10, kTime = 12, kDate = 14,
                             kCrc = 16, kCompressedSize = 20, kUncompressedSize = 24,
                             kNameLength = 28, kExtraLength = 30, kExternalAttributes = 38,
                             kDiskStart = 34, kLocalHeaderOffset = 42;
}
namespace descriptor {
inline constexpr std::size_t kCrc = 4, kCompressedSize = 8, kUncompressedSize = 12;
}

// The high byte of "version made by": the system whose attributes the
// external attributes field holds.
inline constexpr std::uint8_t kMadeByUnix = 3;
// MS-DOS attributes, in the low byte of the external attributes.
inline constexpr std::uint32_t kDosDirectory = 0x10;
// A Unix mode's file type, in the high 16 bits when made by Unix.
inline constexpr std::uint32_t kUnixTypeMask = 0170000;
inline constexpr std::uint32_t kUnixDirectory = 0040000;
inline constexpr std::uint32_t kUnixSymbolicLink = 0120000;

inline constexpr std::uint16_t kFlagEncrypted = 0x0001;
inline constexpr std::uint16_t kFlagDataDescriptor = 0x0008;
inline constexpr std::uint16_t kFlagUtf8Name = 0x0800;
inline constexpr std::uint16_t kMethodStored = 0;
inline constexpr std::uint16_t kMethodDeflated = 8;
inline constexpr std::uint16_t kMethodDeflate64 = 9;
inline constexpr std::uint16_t kMethodBzip2 = 12;
inline constexpr std::uint16_t kMethodLzma = 14;
// Zstandard was given 20 first and 93 later; archives carry both.
inline constexpr std::uint16_t kMethodZstdEarly = 20;
inline constexpr std::uint16_t kMethodZstd = 93;
inline constexpr std::uint16_t kMethodXz = 95;
// For method 14: the LZMA stream ends with an end marker.
inline constexpr std::uint16_t kFlagLzmaEndMarker = 0x0002;

// A 32-bit field holding this says: the real value is in the Zip64 block.
inline constexpr std::uint32_t kZip64Marker = 0xFFFFFFFF;
// A disk number that did not fit in 16 bits.
inline constexpr std::uint16_t kZip64DiskMarker = 0xFFFF;
inline constexpr std::uint16_t kZip64ExtraId = 0x0001;
// Info-ZIP's Unicode Path field: version 1, the CRC-32 of the header's name
// bytes, then the name in UTF-8.
inline constexpr std::uint16_t kUnicodePathExtraId = 0x7075;

inline std::uint16_t Read16(const std::uint8_t* p) noexcept {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t Read32(const std::uint8_t* p) noexcept {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

inline std::uint64_t Read64(const std::uint8_t* p) noexcept {
    return static_cast<std::uint64_t>(Read32(p)) |
           (static_cast<std::uint64_t>(Read32(p + 4)) << 32);
}

inline bool Matches(const std::uint8_t* p, const Signature& signature) noexcept {
    return p[0] == signature[0] && p[1] == signature[1] && p[2] == signature[2] &&
           p[3] == signature[3];
}

// Positions plus sizes read from damaged records may be anything: never wrap.
inline std::uint64_t SaturatingAdd(std::uint64_t a, std::uint64_t b) noexcept {
    return a > std::numeric_limits<std::uint64_t>::max() - b
               ? std::numeric_limits<std::uint64_t>::max()
               : a + b;
}

}  // namespace kelvaro::zip
