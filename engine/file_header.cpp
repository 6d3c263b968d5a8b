/*
 * Unpacks an entry's DOS date and time bit fields into a time_t, read as local time.
 */
#include "engine/file_header.h"

#include "platform/local_time.h"

namespace kelvaro {

std::time_t CFileHeader::ModificationTime() const noexcept {
    std::tm fields{};
    fields.tm_sec = 2 * (modTime & 0x1F);
    fields.tm_min = (modTime >> 5) & 0x3F;
    fields.tm_hour = (modTime >> 11) & 0x1F;
    fields.tm_mday = modDate & 0x1F;
    // Stored months start at 1, tm_mon at 0.
    fields.tm_mon = ((modDate >> 5) & 0x0F) - 1;
    fields.tm_year = ((modDate >> 9) & 0x7F) + 80;
    return platform::FromLocalTime(fields);
}

}  // namespace kelvaro
