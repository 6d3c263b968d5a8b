/*
 * Puts the number before the last dot only, so "a.tar.gz" with 2 becomes "a.tar (2).gz".
 */
#include "platform/numbered_name.h"

namespace kelvaro::platform {

std::string NumberedName(const std::string& name, std::uint64_t number) {
    const std::string suffix = " (" + std::to_string(number) + ")";
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return name + suffix;
    return name.substr(0, dot) + suffix + name.substr(dot);
}

}  // namespace kelvaro::platform
