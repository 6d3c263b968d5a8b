/*
 * Turns bytes of uncertain encoding into well-formed UTF-8. Utf8SequenceLength judges one
 * sequence, and both IsValidUtf8 and RepairUtf8 walk their input with it. CodePageDecoder keeps
 * one iconv converter open for its lifetime and runs each ToUtf8 call through it; with no
 * converter at all it falls back to RepairUtf8.
 */
#include "platform/text_codec.h"

#include <iconv.h>

#include <cerrno>

namespace kelvaro::platform {
namespace {

constexpr const char* kReplacement = "\xEF\xBF\xBD";

// Length of the well-formed UTF-8 sequence at the start of bytes, 0 when ill-formed.
std::size_t Utf8SequenceLength(std::span<const std::uint8_t> bytes) noexcept {
    const std::uint8_t lead = bytes[0];
    if (lead < 0x80) return 1;
    std::size_t length;
    // The range allowed for the second byte; some leads narrow it. ED A0 80 would encode the
    // surrogate U+D800 and fails because A0 is above 9F.
    std::uint8_t low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // overlong
        if (lead == 0xED) high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;   // overlong
        if (lead == 0xF4) high = 0x8F;  // beyond U+10FFFF
    } else {
        // Continuation bytes, C0 and C1 (which could only start overlong forms) and F5 upwards
        // cannot start a sequence.
        return 0;
    }
    if (bytes.size() < length) return 0;
    if (bytes[1] < low || bytes[1] > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (bytes[i] < 0x80 || bytes[i] > 0xBF) return 0;
    }
    return length;
}

// Can still return (iconv_t)-1 when iconv lacks the default page too; ToUtf8 and the destructor
// check for that.
iconv_t OpenConverter(const std::string& codePage) {
    if (!codePage.empty()) {
        iconv_t converter = iconv_open("UTF-8", codePage.c_str());
        if (converter != reinterpret_cast<iconv_t>(-1)) return converter;
    }
    return iconv_open("UTF-8", kDefaultCodePage);
}

}  // namespace

// Opening a converter is the test itself, so the answer agrees with what OpenConverter will
// accept.
bool IsKnownCodePage(const std::string& name) {
    if (name.empty()) return false;
    const iconv_t converter = iconv_open("UTF-8", name.c_str());
    if (converter == reinterpret_cast<iconv_t>(-1)) return false;
    iconv_close(converter);
    return true;
}

std::string UnknownCodePageNotice(const std::string& setting) {
    if (setting.empty() || IsKnownCodePage(setting)) return {};
    return "CodePage setting \"" + setting + "\" is not a known code page: names that are not "
           "UTF-8 are read as " + kDefaultCodePage;
}

bool IsValidUtf8(std::span<const std::uint8_t> bytes) noexcept {
    while (!bytes.empty()) {
        const std::size_t length = Utf8SequenceLength(bytes);
        if (length == 0) return false;
        bytes = bytes.subspan(length);
    }
    return true;
}

std::string RepairUtf8(std::span<const std::uint8_t> bytes) {
    std::string text;
    text.reserve(bytes.size());
    while (!bytes.empty()) {
        const std::size_t length = Utf8SequenceLength(bytes);
        if (length == 0) {
            text += kReplacement;
            // Moves on by one byte, so a good character after a broken sequence survives: E2 82 41
            // gives two replacements and then "A".
            bytes = bytes.subspan(1);
        } else {
            text.append(reinterpret_cast<const char*>(bytes.data()), length);
            bytes = bytes.subspan(length);
        }
    }
    return text;
}

// CodePage() goes on returning the name asked for, even when the converter is the fallback.
CodePageDecoder::CodePageDecoder(const std::string& codePage)
    : codePage_(codePage), converter_(OpenConverter(codePage)) {}

CodePageDecoder::~CodePageDecoder() {
    if (converter_ != reinterpret_cast<iconv_t>(-1)) iconv_close(static_cast<iconv_t>(converter_));
}

std::string CodePageDecoder::ToUtf8(std::span<const std::uint8_t> bytes) const {
    auto converter = static_cast<iconv_t>(converter_);
    if (converter == reinterpret_cast<iconv_t>(-1)) return RepairUtf8(bytes);

    std::string text;
    char output[256];
    // iconv takes a non-const input pointer but never writes through it.
    char* in = const_cast<char*>(reinterpret_cast<const char*>(bytes.data()));
    std::size_t inLeft = bytes.size();
    // Returns the shared converter to its initial state, so that a shift state left by an earlier
    // call cannot affect this text.
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    while (inLeft > 0) {
        char* out = output;
        std::size_t outLeft = sizeof output;
        const std::size_t result = iconv(converter, &in, &inLeft, &out, &outLeft);
        text.append(output, static_cast<std::size_t>(out - output));
        // E2BIG only means that output is full: in and inLeft already stand past what was
        // converted, and the next round goes on with an empty buffer.
        if (result == static_cast<std::size_t>(-1) && errno != E2BIG) {
            // An unmappable or cut-off byte: show it as a replacement and go on.
            text += kReplacement;
            ++in;
            --inLeft;
            // The skipped byte may have left a multibyte page in the middle of a state; decoding
            // restarts from the initial one.
            iconv(converter, nullptr, nullptr, nullptr, nullptr);
        }
    }
    return text;
}

}  // namespace kelvaro::platform
