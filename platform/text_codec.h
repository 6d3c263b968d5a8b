#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace kelvaro::platform {

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates).
bool IsValidUtf8(std::span<const std::uint8_t> bytes) noexcept;

// Decodes UTF-8, turning each ill-formed sequence into U+FFFD.
std::string RepairUtf8(std::span<const std::uint8_t> bytes);

// Converts text of a legacy code page to UTF-8 through iconv. An empty or unknown
// code page name means CP437, the ZIP format's own (DOS-era tools and Windows'
// built-in zip write OEM names). Bytes the code page cannot map become U+FFFD:
// decoding never fails. Not safe for use by two threads at once.
class CodePageDecoder {
public:
    explicit CodePageDecoder(const std::string& codePage);
    CodePageDecoder(const CodePageDecoder&) = delete;
    CodePageDecoder& operator=(const CodePageDecoder&) = delete;
    ~CodePageDecoder();

    const std::string& CodePage() const noexcept { return codePage_; }
    std::string ToUtf8(std::span<const std::uint8_t> bytes) const;

private:
    std::string codePage_;
    void* converter_;  // iconv_t
};

}  // namespace kelvaro::platform
