#pragma once

#include <cstdint>
#include <string>

namespace kelvaro::platform {

// The name with " (number)" before its extension: "a.txt" becomes "a (2).txt",
// "notes" becomes "notes (2)". A leading dot starts no extension (".profile"
// becomes ".profile (2)"), so a hidden file stays hidden.
std::string NumberedName(const std::string& name, std::uint64_t number);

}  // namespace kelvaro::platform
