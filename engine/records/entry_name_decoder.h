#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "engine/records/file_header.h"
#include "platform/text_codec.h"

namespace kelvaro {

// A header's name as text, and its bytes when they are text of a legacy code
// page (see CFileHeader::legacyName).
struct DecodedName {
    std::string text;  // UTF-8
    std::string legacyBytes;
};

// Turns the name bytes of a header into UTF-8 text. A Unicode Path field in
// the header's extra field gives the name when its CRC-32 shows it was made
// from these very name bytes (a tool that renamed the entry without knowing
// the field leaves a stale one). Otherwise a name is UTF-8 when its header
// says so (general purpose bit 11) or when its bytes are valid UTF-8, else
// text of a legacy code page. Never fails.
class EntryNameDecoder {
  public:
    // codePage names the legacy code page (an iconv name; CP437 when
    // unknown); empty, the code page is told for each archive from its names
    // (ReadLegacyNames), and they are read in CP437 until then.
    explicit EntryNameDecoder(const std::string& codePage);
    DecodedName Decode(std::span<const std::uint8_t> bytes, std::uint16_t flag,
                       std::span<const std::uint8_t> extra = {}) const;
    // Reads the legacy names of an archive's entries again in the archive's
    // code page, the one given or the one their names tell together, and
    // returns its iconv name.
    std::string ReadLegacyNames(std::span<CFileHeader* const> entries) const;

  private:
    bool detect_;
    platform::CodePageDecoder legacy_;
};

}  // namespace kelvaro
