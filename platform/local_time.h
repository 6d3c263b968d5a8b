#pragma once

#include <ctime>

namespace kelvaro::platform {

// Converts broken-down local time to a calendar time, normalising out-of-range
// fields (day 0, month -1, second 62) by rolling them over; daylight saving
// time is left for the conversion to decide.
std::time_t FromLocalTime(std::tm fields) noexcept;
std::tm ToLocalTime(std::time_t time) noexcept;

}  // namespace kelvaro::platform
