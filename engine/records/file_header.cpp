#include "engine/records/file_header.h"

#include <array>

#include "engine/records/zip_format.h"
#include "platform/local_time.h"

namespace kelvaro {
namespace {

constexpr int kLatestInHour = 63 * 60 + 62;  // the largest minutes and seconds the fields hold

std::tm LocalFields(std::uint16_t date, int hour, int minute, int second) {
    std::tm fields{};
    fields.tm_sec = second;
    fields.tm_min = minute;
    fields.tm_hour = hour;
    fields.tm_mday = date & 0x1F;
    fields.tm_mon = ((date >> 5) & 0x0F) - 1;
    fields.tm_year = ((date >> 9) & 0x7F) + 80;
    return fields;
}

// Turning local time into calendar time reads the system's time zone file on
// every call. An archive's entries mostly share their dates and hours, so the
// start of each (date, hour) is converted once and the minutes and seconds are
// added to it; that is exact unless the zone's offset changes within the hour
// or the clocks skip it, and then the whole time is converted.
std::time_t ToCalendarTime(std::uint16_t date, int hour, int minute, int second) {
    struct Slot {
        std::uint32_t key = UINT32_MAX;
        std::time_t start = 0;
        bool linear = false;
    };
    thread_local std::array<Slot, 64> cache;
    const auto key = static_cast<std::uint32_t>(date) << 5 | static_cast<std::uint32_t>(hour);
    Slot& slot = cache[key % cache.size()];
    if (slot.key != key) {
        const std::time_t start = platform::FromLocalTime(LocalFields(date, hour, 0, 0));
        const std::tm atStart = platform::ToLocalTime(start);
        // An hour that the clocks skip has no start of its own.
        const bool real = atStart.tm_hour == hour % 24 && atStart.tm_min == 0;
        const bool linear =
            real && atStart.tm_gmtoff == platform::ToLocalTime(start + kLatestInHour).tm_gmtoff;
        slot = {key, start, linear};
    }
    if (!slot.linear) return platform::FromLocalTime(LocalFields(date, hour, minute, second));
    return slot.start + minute * 60 + second;
}

}  // namespace

std::time_t CFileHeader::ModificationTime() const noexcept {
    return ToCalendarTime(modDate, (modTime >> 11) & 0x1F, (modTime >> 5) & 0x3F,
                          2 * (modTime & 0x1F));
}

namespace {

std::uint32_t UnixType(const CFileHeader& entry) {
    if (entry.versionMadeBy >> 8 != zip::kMadeByUnix) return 0;
    return (entry.externalAttributes >> 16) & zip::kUnixTypeMask;
}

}  // namespace

bool CFileHeader::HasDirectoryAttributes() const noexcept {
    return (externalAttributes & zip::kDosDirectory) || UnixType(*this) == zip::kUnixDirectory;
}

bool CFileHeader::IsSymbolicLink() const noexcept {
    return UnixType(*this) == zip::kUnixSymbolicLink;
}

}  // namespace kelvaro
