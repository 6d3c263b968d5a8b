#include "platform/local_time.h"

namespace kelvaro::platform {

std::time_t FromLocalTime(std::tm fields) noexcept {
    fields.tm_isdst = -1;
    return std::mktime(&fields);
}

std::tm ToLocalTime(std::time_t time) noexcept {
    std::tm fields{};
    localtime_r(&time, &fields);
    return fields;
}

}  // namespace kelvaro::platform
