#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <string>

#include "engine/records/rare_text.h"

namespace kelvaro {

// One entry of an archive, filled from its local header (and from its own data
// descriptor when the header was written before its sizes were known).
//
// An archive's table holds one per entry, a million for some: the fields are
// ordered so that they pack without gaps.
struct CFileHeader {
    std::uint16_t versionNeeded = 0;
    std::uint16_t flag = 0;
    std::uint16_t method = 8;
    std::uint16_t modTime = 0;
    std::uint16_t modDate = 0;
    std::uint16_t fileNameLength = 0;
    std::uint16_t localExtraFieldLength = 0;
    std::uint16_t extraFieldLength = 0;
    std::uint32_t crc32 = 0;
    // From the central record that names the entry, as versionMadeBy; 0 without one.
    std::uint32_t externalAttributes = 0;
    std::uint64_t compressedSize = 0;
    std::uint64_t uncompressedSize = 0;
    std::uint64_t localHeaderOffset = 0;
    std::string fileName;  // UTF-8
    std::uint16_t versionMadeBy = 0;
    // A streamed entry (sizes after the data) whose data descriptor was not
    // found: its data runs until its deflate stream ends or the next header.
    bool sizesUnknown = false;
    // A streamed entry without its descriptor took its CRC-32 and sizes from
    // the central record that names it: no descriptor after its data to check.
    bool sizesFromCentral = false;
    // Its data descriptor has 8-byte sizes: the local header carries a Zip64
    // block, or the descriptor found after its data has them.
    bool zip64 = false;
    // The name's bytes when they are text of a legacy code page, which the
    // archive's other names help to tell (fileName holds them read in it);
    // empty for names in UTF-8, as nearly all are.
    RareText legacyName;

    // The modification time as a calendar time; out-of-range MS-DOS fields roll over.
    std::time_t ModificationTime() const noexcept;
    // Whether the entry holds no data at all: its size is 0, and known.
    bool HasNoData() const noexcept { return uncompressedSize == 0 && !sizesUnknown; }
    // Whether the central record marks the entry as a folder: by the MS-DOS
    // directory attribute, which DOS and Windows tools set in place of a
    // trailing "/", or by its Unix mode when made on Unix.
    bool HasDirectoryAttributes() const noexcept;
    // Whether its Unix mode makes it a symbolic link, its data the target.
    bool IsSymbolicLink() const noexcept;

    bool operator==(const CFileHeader&) const = default;
};

}  // namespace kelvaro
