#include "platform/local_time.h"

#include <mutex>

namespace kelvaro::platform {

namespace {

// The C library rereads the TZ variable and may replace its time zone state on
// every mktime call, guarded by a lock of its own that thread checkers cannot
// see. Taking one of ours around both conversions keeps the extraction's two
// threads visibly ordered, at the cost of an uncontended lock per call.
std::mutex& TimeZoneLock() {
    static std::mutex lock;
    return lock;
}

}  // namespace

std::time_t FromLocalTime(std::tm fields) noexcept {
    fields.tm_isdst = -1;
    const std::scoped_lock hold(TimeZoneLock());
    return std::mktime(&fields);
}

std::tm ToLocalTime(std::time_t time) noexcept {
    std::tm fields{};
    const std::scoped_lock hold(TimeZoneLock());
    localtime_r(&time, &fields);
    return fields;
}

}  // namespace kelvaro::platform
