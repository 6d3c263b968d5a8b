#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/text_codec.h"

namespace kelvaro {

// Turns the name bytes of a header into UTF-8 text. A name is UTF-8 when its
// header says so (general purpose bit 11) or when its bytes are valid UTF-8;
// otherwise it is text of the configured legacy code page. Never fails.
class EntryNameDecoder {
public:
    explicit EntryNameDecoder(const std::string& codePage) : legacy_(codePage) {}
    std::string Decode(std::span<const std::uint8_t> bytes, std::uint16_t flag) const;

private:
    platform::CodePageDecoder legacy_;
};

}  // namespace kelvaro
