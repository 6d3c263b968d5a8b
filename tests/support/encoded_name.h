#pragma once

#include <string>
#include <string_view>

namespace kelvaro::test {

// The bytes of UTF-8 text in a legacy code page (an iconv name), as a tool of
// that code page would write the name; fails the test when the text has no
// form there.
std::string Encoded(std::string_view utf8, const std::string& codePage);

}  // namespace kelvaro::test
