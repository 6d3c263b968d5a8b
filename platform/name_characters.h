#pragma once

namespace kelvaro::platform {

// What a character of a name is, as far as telling its code page goes.
enum class Kind {
    Separator,  // space, ASCII punctuation: ends a word
    Digit,
    AsciiLetter,
    LatinLetter,  // beyond ASCII
    CyrillicLetter,
    GreekLetter,
    Kana,
    HalfwidthKana,
    Ideograph,
    Hangul,
    CjkSymbol,  // CJK punctuation and the full-width forms
    Symbol,
    BoxDrawing,
    Unlikely,  // control characters, private use, unreadable bytes
};

enum class Script { None, Latin, Cyrillic, Greek, Cjk, Hangul };

struct Classified {
    Kind kind;
    bool upper = false;
    char32_t lower = 0;  // the letter in lower case, for cased scripts
    char32_t codePoint = 0;
};

// The kind of a character and, for a letter of a cased script, its case and
// its lower-case form (Greek letters also without their accents).
Classified Classify(char32_t c);
// The script a kind of character is written in; None for what ends a word.
Script ScriptOf(Kind kind);

}  // namespace kelvaro::platform
