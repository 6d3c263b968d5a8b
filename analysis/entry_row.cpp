/*
 * Turns an archive entry's header into a preview row and formats the row's values as text.
 * FromStoredEntry combines ValuesOf with ShownName; Text then picks the formatter for one column,
 * and Texts calls it for each column in turn. Nothing is cached, so every call formats anew.
 */
#include "analysis/entry_row.h"

#include <cstdio>

#include "engine/records/entry_path.h"
#include "platform/local_time.h"

namespace kelvaro {

namespace {

// The texts must read the same on every desktop, so the month names do not
// come from the locale (a Qt program switches the C library to the user's locale).
constexpr std::array<const char*, 12> kMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

EntryRow EntryRow::FromStoredEntry(const CFileHeader& entry) {
    EntryRow row = ValuesOf(entry);
    row.name = ShownName(entry);
    return row;
}

EntryRow EntryRow::ValuesOf(const CFileHeader& entry) {
    // The values are given by position and must follow the order of the fields in EntryRow; the
    // empty braces leave the name empty.
    return EntryRow{{}, entry.uncompressedSize, entry.compressedSize, entry.ModificationTime(),
                    entry.crc32};
}

std::string EntryRow::ShownName(const CFileHeader& entry) {
    // Works on a copy, so the name in the archive's table keeps its own separators.
    std::string name = entry.fileName;
    UseBackslashes(name);
    return name;
}

std::string EntryRow::Text(std::size_t column) const {
    switch (column) {
        case 0: return name;
        case 1: return SizeText(uncompressedSize);
        case 2: return SizeText(compressedSize);
        case 3: return RatioText(compressedSize, uncompressedSize);
        case 4: return TimeText(modified);
        // The checksum is shown in decimal, not hexadecimal.
        case 5: return std::to_string(crc32);
        // A column number outside 0 to 5 gives an empty text.
        default: return {};
    }
}

std::array<std::string, EntryRow::kColumnCount> EntryRow::Texts() const {
    std::array<std::string, kColumnCount> texts;
    for (std::size_t column = 0; column < kColumnCount; ++column) texts[column] = Text(column);
    return texts;
}

std::string SizeText(std::uint64_t bytes) {
    static constexpr std::array<const char*, 3> kLargerUnits = {"KB", "MB", "GB"};
    if (bytes < 1024) return std::to_string(bytes) + "   Bytes";
    std::uint64_t value = bytes / 1024;
    std::size_t unit = 0;
    // Stops at GB however large the value: 2,199,023,255,552 bytes come out as "2048   GB". The
    // division drops remainders, so 1,536 bytes show as "1   KB".
    while (value >= 1024 && unit + 1 < kLargerUnits.size()) {
        value /= 1024;
        ++unit;
    }
    return std::to_string(value) + "   " + kLargerUnits[unit];
}

std::string RatioText(std::uint64_t compressedSize, std::uint64_t uncompressedSize) {
    // 128-bit so that compressed × 100 cannot overflow for any pair of 64-bit sizes.
    __extension__ using Wide = unsigned __int128;
    std::uint64_t percent = 0;
    // The check avoids a division by zero and leaves 0 for an empty entry. Otherwise the result is
    // rounded down: 2 bytes of 3 give 66.
    if (uncompressedSize != 0) {
        const Wide wide = Wide{compressedSize} * 100 / uncompressedSize;
        // The quotient itself can exceed 64 bits, as with 2^63 compressed bytes for 1 uncompressed
        // byte, and is then held at the largest value.
        percent = wide > UINT64_MAX ? UINT64_MAX : static_cast<std::uint64_t>(wide);
    }
    return std::to_string(percent) + "%";
}

std::string TimeText(std::time_t time) {
    const std::tm local = platform::ToLocalTime(time);
    // Keeps the index inside kMonthNames: a month outside 0 to 11 is shown as January.
    const int month = local.tm_mon >= 0 && local.tm_mon < 12 ? local.tm_mon : 0;
    char text[64];
    // tm_year counts from 1900, so 112 is printed as 2012. snprintf never writes past the buffer
    // and ends the text with a zero byte.
    std::snprintf(text, sizeof text, "%02d %s %04d, %02d:%02d:%02d", local.tm_mday,
                  kMonthNames[static_cast<std::size_t>(month)], local.tm_year + 1900, local.tm_hour,
                  local.tm_min, local.tm_sec);
    return text;
}

}  // namespace kelvaro
