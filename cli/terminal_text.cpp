#include "cli/terminal_text.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <span>

#include "platform/text_codec.h"

namespace kelvaro::cli {

namespace {

constexpr std::size_t kLongestUtf8Sequence = 4;

// Length of the well-formed UTF-8 sequence at the start of bytes, 0 when it is
// ill-formed. Every proper prefix of a sequence is itself ill-formed, so the
// first length that validates is the sequence's.
std::size_t SequenceLength(std::span<const std::uint8_t> bytes) {
    const std::size_t longest = std::min(bytes.size(), kLongestUtf8Sequence);
    for (std::size_t length = 1; length <= longest; ++length) {
        if (platform::IsValidUtf8(bytes.first(length))) return length;
    }
    return 0;
}

std::string Escape(const char* prefix, unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "%s%02x", prefix, value);
    return text;
}

}  // namespace

std::string EscapeControls(std::string_view text) {
    const std::span bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    std::string escaped;
    escaped.reserve(text.size());
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length = SequenceLength(bytes.subspan(at));
        if (length == 0) {
            escaped += Escape("\\x", bytes[at]);
            ++at;
            continue;
        }
        const std::uint8_t lead = bytes[at];
        if (length == 1 && (lead < 0x20 || lead == 0x7F)) {
            escaped += Escape("\\x", lead);
        } else if (length == 2 && lead == 0xC2 && bytes[at + 1] <= 0x9F) {
            // U+0080-U+009F: C2 followed by 80-9F.
            escaped += Escape("\\u00", bytes[at + 1]);
        } else {
            escaped.append(text.substr(at, length));
        }
        at += length;
    }
    return escaped;
}

}  // namespace kelvaro::cli
