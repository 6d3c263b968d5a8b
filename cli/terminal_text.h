#pragma once

#include <string>
#include <string_view>

namespace kelvaro::cli {

// The text with everything that could drive a terminal written as an escape, so
// that a hostile archive or path cannot move the cursor, retitle the window or
// hide output: bytes below 0x20 and 0x7F become \xHH, the C1 controls
// U+0080-U+009F become \u00HH, and bytes that are not part of well-formed UTF-8
// (a lone 0x9B is a control sequence introducer to some terminals) become \xHH.
// Everything else, backslashes included, is kept as it is.
std::string EscapeControls(std::string_view text);

}  // namespace kelvaro::cli
