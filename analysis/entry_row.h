#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <string>

#include "engine/records/file_header.h"

namespace kelvaro {

// One row of the preview list: the six texts shown for an entry, in column order.
struct EntryRow {
    std::string name;  // relative path with "\" separators, as the engine hands it out
    std::string uncompressedSize;
    std::string compressedSize;
    std::string ratio;
    std::string modifiedTime;
    std::string crc32;

    static EntryRow FromHeader(const CFileHeader& entry);
    std::array<std::string, 6> Texts() const;
};

// "1023   Bytes", "1   KB", "1023   KB", "1   MB", "2   GB": whole units, remainder dropped.
std::string SizeText(std::uint64_t bytes);
// Compressed size as a whole percentage of the uncompressed size ("150%"); "0%" for an
// empty entry. Values above 100 are shown as they are.
std::string RatioText(std::uint64_t compressedSize, std::uint64_t uncompressedSize);
// "05 Mar 2012, 14:03:08" in local time, with English month names whatever the locale.
std::string TimeText(std::time_t time);

}  // namespace kelvaro
