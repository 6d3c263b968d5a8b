#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/text_codec.h"

namespace kelvaro {

// Turns the name bytes of a header into UTF-8 text. A Unicode Path field in
// the header's extra field gives the name when its CRC-32 shows it was made
// from these very name bytes (a tool that renamed the entry without knowing
// the field leaves a stale one). Otherwise a name is UTF-8 when its header
// says so (general purpose bit 11) or when its bytes are valid UTF-8, else
// text of the configured legacy code page. Never fails.
class EntryNameDecoder {
public:
    explicit EntryNameDecoder(const std::string& codePage) : legacy_(codePage) {}
    std::string Decode(std::span<const std::uint8_t> bytes, std::uint16_t flag,
                       std::span<const std::uint8_t> extra = {}) const;

private:
    platform::CodePageDecoder legacy_;
};

}  // namespace kelvaro
