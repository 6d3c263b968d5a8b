#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace kelvaro::platform {

// The ZIP format's own code page for names: DOS-era tools and Windows' built-in
// zip write OEM names, and a name's bytes all mean something in it.
inline constexpr const char* kDefaultCodePage = "CP437";

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates).
bool IsValidUtf8(std::span<const std::uint8_t> bytes) noexcept;

// Decodes UTF-8, turning each ill-formed sequence into U+FFFD.
std::string RepairUtf8(std::span<const std::uint8_t> bytes);

// Whether iconv can decode text of this code page. An empty name is not one:
// to iconv it would mean the locale's own character set, which is not a choice
// the user made.
bool IsKnownCodePage(const std::string& name);

// What the user is told of a CodePage setting that names no known code page,
// whose names are then read as CP437; empty for a known or empty setting.
std::string UnknownCodePageNotice(const std::string& setting);

// Converts text of a legacy code page to UTF-8 through iconv. An empty or unknown
// code page name means kDefaultCodePage. Bytes the code page cannot map become U+FFFD:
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
