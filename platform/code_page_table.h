#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kelvaro::platform {

// What the bytes of one legacy code page mean, read once through iconv so that
// the text of many names can be looked at in every candidate code page
// without a conversion per name. Double-byte code pages (the East Asian ones)
// are walked by their lead bytes.
class CodePageTable {
  public:
    // A character and the bytes it was read from.
    struct Character {
        char32_t codePoint;
        std::uint8_t lead;   // its first byte
        std::uint8_t trail;  // its second byte; 0 for a single-byte character
    };

    explicit CodePageTable(const std::string& codePage);

    const std::string& CodePage() const noexcept { return codePage_; }
    bool IsDoubleByte() const noexcept { return !doubles_.empty(); }
    // The characters of bytes. A byte that means nothing in this code page
    // (alone or as the lead of a pair) becomes U+FFFD, and reading goes on
    // after it: a damaged name still tells about the others.
    void Read(std::span<const std::uint8_t> bytes, std::vector<Character>& characters) const;

  private:
    static constexpr char32_t kNone = 0xFFFFFFFF;
    static constexpr char32_t kLead = 0xFFFFFFFE;

    std::string codePage_;
    std::vector<char32_t> singles_;  // by byte: a code point, kNone or kLead
    std::vector<char32_t> doubles_;  // by lead * 256 + trail, for lead bytes only
};

}  // namespace kelvaro::platform
