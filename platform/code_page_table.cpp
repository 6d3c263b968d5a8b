/*
 * Reads a whole code page through iconv once, into one table for single bytes and, if some bytes
 * are leads, one for pairs. The constructor tries each byte and then each pair behind a lead byte;
 * Read afterwards works from the tables alone and needs no converter.
 */
#include "platform/code_page_table.h"

#include <iconv.h>

#include <cerrno>
#include <memory>

namespace kelvaro::platform {
namespace {

struct IconvCloser {
    void operator()(void* converter) const noexcept {
        iconv_close(static_cast<iconv_t>(converter));
    }
};
using Converter = std::unique_ptr<void, IconvCloser>;

Converter OpenToUtf32(const std::string& codePage) {
    const iconv_t converter = iconv_open("UTF-32LE", codePage.c_str());
    // iconv_open reports failure as -1, not null; turning it into null keeps the deleter from
    // closing an invalid handle.
    if (converter == reinterpret_cast<iconv_t>(-1)) return nullptr;
    return Converter(converter);
}

enum class Outcome { Character, Incomplete, Invalid };

// Reads exactly the given bytes as one character.
Outcome ReadOne(void* converter, const std::uint8_t* bytes, std::size_t length, char32_t& result) {
    auto handle = static_cast<iconv_t>(converter);
    // Returns the converter to its initial state, so that a sequence left unfinished by the
    // previous call cannot affect this one.
    iconv(handle, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(reinterpret_cast<const char*>(bytes));
    std::size_t inLeft = length;
    // There is room for two UTF-32 characters, so a sequence that yields two converts and is
    // recognized by its 8 bytes of output.
    std::uint8_t output[8];
    char* out = reinterpret_cast<char*>(output);
    std::size_t outLeft = sizeof output;
    const std::size_t converted = iconv(handle, &in, &inLeft, &out, &outLeft);
    if (converted == static_cast<std::size_t>(-1)) {
        // EINVAL means that the input ends inside a character, which for a single byte marks it as
        // a lead byte.
        return errno == EINVAL ? Outcome::Incomplete : Outcome::Invalid;
    }
    // One character exactly: a sequence that yields two (some code pages
    // compose) is no single character we could judge.
    if (inLeft != 0 || sizeof output - outLeft != 4) return Outcome::Invalid;
    result = static_cast<char32_t>(
        static_cast<std::uint32_t>(output[0]) | static_cast<std::uint32_t>(output[1]) << 8 |
        static_cast<std::uint32_t>(output[2]) << 16 | static_cast<std::uint32_t>(output[3]) << 24);
    return Outcome::Character;
}

}  // namespace

CodePageTable::CodePageTable(const std::string& codePage)
    : codePage_(codePage), singles_(256, kNone) {
    const Converter converter = OpenToUtf32(codePage);
    // For an unknown code page every entry stays kNone, and Read turns each byte into U+FFFD.
    if (!converter) return;
    bool anyLead = false;
    for (unsigned byte = 0; byte < 256; ++byte) {
        const std::uint8_t single = static_cast<std::uint8_t>(byte);
        char32_t codePoint = 0;
        switch (ReadOne(converter.get(), &single, 1, codePoint)) {
            case Outcome::Character:
                singles_[byte] = codePoint;
                break;
            case Outcome::Incomplete:
                singles_[byte] = kLead;
                anyLead = true;
                break;
            case Outcome::Invalid:
                break;
        }
    }
    // Without lead bytes doubles_ stays empty, which is what IsDoubleByte tests; Read does not
    // index it then, as no byte is kLead.
    if (!anyLead) return;
    doubles_.assign(256 * 256, kNone);
    for (unsigned lead = 0; lead < 256; ++lead) {
        if (singles_[lead] != kLead) continue;
        for (unsigned trail = 0; trail < 256; ++trail) {
            const std::uint8_t pair[2] = {static_cast<std::uint8_t>(lead),
                                          static_cast<std::uint8_t>(trail)};
            char32_t codePoint = 0;
            if (ReadOne(converter.get(), pair, 2, codePoint) == Outcome::Character) {
                doubles_[lead * 256 + trail] = codePoint;
            }
        }
    }
}

void CodePageTable::Read(std::span<const std::uint8_t> bytes,
                         std::vector<Character>& characters) const {
    constexpr char32_t kReplacement = 0xFFFD;
    characters.clear();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const std::uint8_t lead = bytes[i];
        const char32_t single = singles_[lead];
        if (single != kLead) {
            characters.push_back({single == kNone ? kReplacement : single, lead, 0});
            continue;
        }
        // Lead 0x82 with trail 0xA0 is looked up at 130 * 256 + 160 = 33440. A lead at the very
        // end has no trail to look up.
        const char32_t pair = i + 1 < bytes.size() ? doubles_[lead * 256u + bytes[i + 1]] : kNone;
        if (pair == kNone) {
            // Just the lead is consumed, so the byte after it is read again as a character of its
            // own.
            characters.push_back({kReplacement, lead, 0});
            continue;
        }
        characters.push_back({pair, lead, bytes[++i]});
    }
}

}  // namespace kelvaro::platform
