/*
 * Sorts a code point into a kind by testing ranges from ASCII upwards through the alphabets to the
 * East Asian blocks; what no range takes is a Symbol. Letters of cased scripts also get their case
 * and small form, by fixed offsets where the block is regular and by paired tables for accented
 * Greek. Classify leaves codePoint at 0 for the caller to fill in. ScriptOf then groups the kinds,
 * so that neighbouring characters can be compared by script.
 */
#include "platform/name_characters.h"

#include <string_view>

namespace kelvaro::platform {
namespace {

// Greek letters in lower case and without their accents: the accent marks
// stress, and almost every word bears one.
Classified ClassifyGreek(char32_t c) {
    // Each table pairs with the plain one after it by index, so both need the same length and
    // order: U+03CD at index 7 becomes U+03C5.
    static constexpr std::u32string_view kAccented =
        U"\u03AC\u03AD\u03AE\u03AF\u03CA\u0390\u03CC\u03CD\u03CB\u03B0\u03CE";
    static constexpr std::u32string_view kPlain =
        U"\u03B1\u03B5\u03B7\u03B9\u03B9\u03B9\u03BF\u03C5\u03C5\u03C5\u03C9";
    static constexpr std::u32string_view kAccentedUpper =
        U"\u0386\u0388\u0389\u038A\u038C\u038E\u038F";
    static constexpr std::u32string_view kPlainUpper =
        U"\u03B1\u03B5\u03B7\u03B9\u03BF\u03C5\u03C9";
    if (const auto at = kAccentedUpper.find(c); at != std::u32string_view::npos) {
        return {Kind::GreekLetter, true, kPlainUpper[at]};
    }
    // The regular capitals lie 0x20 below their small letters: 0x391 gives 0x3B1. The accented
    // capitals come before this range, hence their table.
    if (c >= 0x391 && c <= 0x3AB) return {Kind::GreekLetter, true, c + 0x20};
    if (const auto at = kAccented.find(c); at != std::u32string_view::npos) {
        return {Kind::GreekLetter, false, kPlain[at]};
    }
    return {Kind::GreekLetter, false, c};
}

}  // namespace

Classified Classify(char32_t c) {
    if (c < 0x80) {
        if (c >= '0' && c <= '9') return {Kind::Digit};
        if (c >= 'a' && c <= 'z') return {Kind::AsciiLetter, false, c};
        if (c >= 'A' && c <= 'Z') return {Kind::AsciiLetter, true, c + 0x20};
        if (c < 0x20 || c == 0x7F) return {Kind::Unlikely};
        return {Kind::Separator};
    }
    if (c < 0xA0) return {Kind::Unlikely};  // C1 controls
    // 0xD7 and 0xF7 are the multiplication and division signs amid the letters; they fall through
    // to Symbol.
    if (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7) {
        // Latin-1 and Latin Extended-A/B: upper and lower case alternate by
        // position in Extended-A, are 0x20 apart in Latin-1.
        if (c < 0x100) {
            // 0xDF is a small letter among the capitals; without this line it would be taken for
            // the capital of 0xFF.
            if (c == 0xDF || c == 0xFF) return {Kind::LatinLetter, false, c};
            return c < 0xE0 ? Classified{Kind::LatinLetter, true, c + 0x20}
                            : Classified{Kind::LatinLetter, false, c};
        }
        if (c < 0x180) {
            // 0x130 (dotted capital I) to 0x149 and 0x178 to 0x17F pair odd-even.
            const bool shifted = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
            // Capitals are odd in the shifted ranges and even elsewhere: 0x139 pairs with 0x13A,
            // 0x100 with 0x101.
            const bool upper = shifted ? (c % 2 == 1) : (c % 2 == 0);
            // Small letters outside the pairing; by parity alone 0x138 would pass for a capital.
            if (c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) {
                return {Kind::LatinLetter, false, c};
            }
            // Its small form is back in Latin-1, not at the next position.
            if (c == 0x178) return {Kind::LatinLetter, true, 0xFF};
            return {Kind::LatinLetter, upper, upper ? c + 1 : c};
        }
        return {Kind::LatinLetter, false, c};
    }
    if (c >= 0x400 && c <= 0x45F) {
        // Two offsets, as the extra capitals stand before the alphabet but their small forms after
        // it: 0x401 gives 0x451, 0x410 gives 0x430.
        if (c < 0x410) return {Kind::CyrillicLetter, true, c + 0x50};
        if (c < 0x430) return {Kind::CyrillicLetter, true, c + 0x20};
        return {Kind::CyrillicLetter, false, c};
    }
    if (c == 0x490 || c == 0x491) return {Kind::CyrillicLetter, c == 0x490, 0x491};
    if (c >= 0x386 && c <= 0x3CE && c != 0x387) return ClassifyGreek(c);
    if ((c >= 0x3041 && c <= 0x30FF)) return {Kind::Kana};
    if (c >= 0xFF61 && c <= 0xFF9F) return {Kind::HalfwidthKana};
    if ((c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) ||
        (c >= 0xF900 && c <= 0xFAFF)) {
        return {Kind::Ideograph};
    }
    if (c >= 0xAC00 && c <= 0xD7A3) return {Kind::Hangul};
    if ((c >= 0x3000 && c <= 0x303F) || (c >= 0xFF01 && c <= 0xFF60) ||
        (c >= 0xFFE0 && c <= 0xFFEE)) {
        return {Kind::CjkSymbol};
    }
    if (c >= 0x2500 && c <= 0x259F) return {Kind::BoxDrawing};
    // U+FFFD is the replacement character, the usual mark of bytes that could not be decoded.
    if ((c >= 0xE000 && c <= 0xF8FF) || c == 0xFFFD) return {Kind::Unlikely};
    return {Kind::Symbol};
}

Script ScriptOf(Kind kind) {
    switch (kind) {
        case Kind::AsciiLetter:
        case Kind::LatinLetter:
            return Script::Latin;
        case Kind::CyrillicLetter:
            return Script::Cyrillic;
        case Kind::GreekLetter:
            return Script::Greek;
        // Kana, ideographs and their punctuation share one script, so a Japanese name mixing them
        // does not count as changing script.
        case Kind::Kana:
        case Kind::HalfwidthKana:
        case Kind::Ideograph:
        case Kind::CjkSymbol:
            return Script::Cjk;
        case Kind::Hangul:
            return Script::Hangul;
        default:
            return Script::None;
    }
}

}  // namespace kelvaro::platform
