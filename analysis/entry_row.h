#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

#include "engine/records/file_header.h"

namespace kelvaro {

// One row of the preview list: what an entry shows, kept as values and made
// into the six column texts only when a row is shown, so that an archive of a
// million entries is listed without formatting a million rows up front.
struct EntryRow {
    static constexpr std::size_t kColumnCount = 6;

    std::string name;  // relative path with "\" separators, as the engine hands it out
    std::uint64_t uncompressedSize = 0;
    std::uint64_t compressedSize = 0;
    std::time_t modified = 0;
    std::uint32_t crc32 = 0;

    // The row of an entry as the archive's table holds it: its name's "/"
    // separators become "\", as the engine hands names out.
    static EntryRow FromStoredEntry(const CFileHeader& entry);
    // The same without the name, which costs a copy: for the texts of the
    // other columns.
    static EntryRow ValuesOf(const CFileHeader& entry);
    static std::string ShownName(const CFileHeader& entry);
    // The text of one column: name, uncompressed size, compressed size,
    // ratio, modified time, CRC-32.
    std::string Text(std::size_t column) const;
    std::array<std::string, kColumnCount> Texts() const;
};

// "1023   Bytes", "1   KB", "1023   KB", "1   MB", "2   GB": whole units, remainder dropped.
std::string SizeText(std::uint64_t bytes);
// Compressed size as a whole percentage of the uncompressed size ("150%"); "0%" for an
// empty entry. Values above 100 are shown as they are.
std::string RatioText(std::uint64_t compressedSize, std::uint64_t uncompressedSize);
// "05 Mar 2012, 14:03:08" in local time, with English month names whatever the locale.
std::string TimeText(std::time_t time);

}  // namespace kelvaro
