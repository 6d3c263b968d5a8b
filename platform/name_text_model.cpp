#include "platform/name_text_model.h"

#include <array>
#include <cmath>
#include <string_view>

#include "platform/name_characters.h"

namespace kelvaro::platform {
namespace {

constexpr std::size_t kLongestExtension = 5;

// Letters of Russian by their share of the letters of running text, per
// 10,000, in the order of the alphabet (ё last). ф is raised above its share
// in prose: file names are full of "файл" and "фото".
constexpr std::array<int, 33> kRussianLetterShare = {
    801, 159, 454, 170, 298, 845, 94,  165, 735, 121, 349, 440, 321, 670, 1097, 281, 473,
    547, 626, 262, 80,  97,  48,  144, 73,  36,  10,  190, 174, 32,  64,  201,  10};

double CyrillicLetter(char32_t lower) {
    if (lower >= 0x430 && lower <= 0x44F) {
        return std::log(kRussianLetterShare[lower - 0x430] / 10000.0);
    }
    if (lower == 0x451) return std::log(kRussianLetterShare[32] / 10000.0);
    return -5.5;  // the letters of Ukrainian, Belarusian and Serbian alone
}

// Letters of Greek, α to ω (ς among them), per 10,000 letters.
constexpr std::array<int, 25> kGreekLetterShare = {1180, 80,  180, 180, 800, 40,  500, 130, 780,
                                                   400,  280, 340, 660, 50,  980, 430, 460, 250,
                                                   500,  850, 420, 80,  120, 15,  200};

double GreekLetter(char32_t lower) {
    if (lower < 0x3B1 || lower > 0x3C9) return -8.0;
    return std::log(kGreekLetterShare[lower - 0x3B1] / 10000.0);
}

// Hangul syllables by their parts: a few hundred of the 2,350 of KS X 1001
// make most of Korean text, those of the everyday initials and vowels with no
// final consonant or a common one; doubled and compound letters are rare.
double HangulSyllable(char32_t c) {
    const unsigned index = c - 0xAC00;
    const unsigned initial = index / 588, vowel = index % 588 / 28, final = index % 28;
    const auto among = [](std::u32string_view set, unsigned part) {
        return set.find(static_cast<char32_t>(part)) != std::u32string_view::npos;
    };
    double likelihood = -5.0;
    if (among(U"\x01\x04\x08\x0A\x0D", initial)) {
        likelihood -= 2.0;
    } else if (among(U"\x0E\x0F\x10\x11", initial)) {
        likelihood -= 1.0;
    }
    if (among(U"\x03\x07\x0A\x0F", vowel)) {
        likelihood -= 3.0;
    } else if (!among(U"\x00\x01\x04\x05\x08\x0D\x12\x14", vowel)) {
        likelihood -= 1.5;
    }
    if (among(U"\x01\x04\x08\x10\x15", final)) {
        likelihood -= 1.0;
    } else if (among(U"\x07\x11\x13\x14\x16\x17\x19\x1A\x1B", final)) {
        likelihood -= 2.5;
    } else if (final != 0) {
        likelihood -= 4.5;
    }
    return likelihood;
}

// Letters with diacritics that the languages of Europe use every day.
constexpr std::u32string_view kCommonLatin =
    U"\u00E0\u00E1\u00E2\u00E3\u00E4\u00E5\u00E6\u00E7\u00E8\u00E9\u00EA\u00EB\u00EC\u00ED"
    U"\u00EE\u00EF\u00F1\u00F2\u00F3\u00F4\u00F5\u00F6\u00F8\u00F9\u00FA\u00FB\u00FC\u00FD"
    U"\u00DF\u0105\u0107\u0119\u0142\u0144\u015B\u017A\u017C\u010D\u010F\u011B\u0148\u0159"
    U"\u0161\u0165\u016F\u017E\u0151\u0171\u011F\u015F\u0131\u0103";

double LatinLetter(const Classified& letter) {
    const bool common = kCommonLatin.find(letter.lower) != std::u32string_view::npos;
    if (common) return letter.upper ? -6.0 : -4.5;
    return letter.upper ? -8.5 : -7.0;
}

bool IsEastAsian(NameLanguage language) {
    return language == NameLanguage::Japanese || language == NameLanguage::SimplifiedChinese ||
           language == NameLanguage::TraditionalChinese || language == NameLanguage::Korean;
}

enum class Frequency { Common, LessCommon, Rare };

// Double-byte code pages put their characters in order of use: the first
// level of kanji of JIS X 0208, of hanzi of GB 2312, the frequent characters
// of Big5 and the hangul of KS X 1001 come before the rest and before the
// extensions of the Windows code pages.
Frequency FrequencyByPosition(const CodePageTable::Character& c, NameLanguage language) {
    const unsigned lead = c.lead, trail = c.trail;
    switch (language) {
        case NameLanguage::Japanese:
            if (lead >= 0x88 && lead <= 0x98) return Frequency::Common;
            if ((lead >= 0x99 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xEA)) {
                return Frequency::LessCommon;
            }
            return Frequency::Rare;
        case NameLanguage::SimplifiedChinese:
            if (trail < 0xA1) return Frequency::Rare;
            if (lead >= 0xB0 && lead <= 0xD7) return Frequency::Common;
            if (lead >= 0xD8 && lead <= 0xF7) return Frequency::LessCommon;
            return Frequency::Rare;
        case NameLanguage::TraditionalChinese:
            if (lead >= 0xA4 && lead <= 0xC6) return Frequency::Common;
            if (lead >= 0xC9 && lead <= 0xF9) return Frequency::LessCommon;
            return Frequency::Rare;
        case NameLanguage::Korean:
            if (trail >= 0xA1 && lead >= 0xB0 && lead <= 0xC8) return Frequency::Common;
            return Frequency::Rare;
        default:
            return Frequency::Rare;
    }
}

double Ideograph(const CodePageTable::Character& c, NameLanguage language) {
    if (!IsEastAsian(language)) return -14.0;
    // Korean names are written in hangul; hanja in them are rare.
    if (language == NameLanguage::Korean) return -12.0;
    switch (FrequencyByPosition(c, language)) {
        case Frequency::Common:
            return language == NameLanguage::Japanese ? -9.0 : -8.3;
        case Frequency::LessCommon:
            return -12.5;
        case Frequency::Rare:
            return -14.0;
    }
    return -14.0;
}

double CharacterLikelihood(const CodePageTable::Character& c, const Classified& what,
                           NameLanguage language) {
    const bool eastAsian = IsEastAsian(language);
    switch (what.kind) {
        case Kind::Separator:
        case Kind::Digit:
            return -3.5;
        case Kind::AsciiLetter:
            return language == NameLanguage::Western ? -3.0 : -4.0;
        case Kind::LatinLetter:
            return language == NameLanguage::Western ? LatinLetter(what) : -11.0;
        case Kind::CyrillicLetter:
            if (language != NameLanguage::Cyrillic) return -11.0;
            return CyrillicLetter(what.lower) - (what.upper ? 0.3 : 0.0);
        case Kind::GreekLetter:
            if (language != NameLanguage::Greek) return -9.0;
            return GreekLetter(what.lower) - (what.upper ? 0.3 : 0.0);
        case Kind::Kana:
            if (language != NameLanguage::Japanese) return -11.0;
            return c.codePoint < 0x30A0 ? -5.3 : -6.0;
        case Kind::HalfwidthKana:
            // DOS-era Japanese names were often written in half-width katakana.
            if (language != NameLanguage::Japanese) return -12.0;
            if (c.codePoint < 0xFF66) return -8.0;                            // punctuation
            if (c.codePoint >= 0xFF67 && c.codePoint <= 0xFF6F) return -7.0;  // small kana
            return -4.2;
        case Kind::Ideograph:
            return Ideograph(c, language);
        case Kind::Hangul:
            if (language != NameLanguage::Korean) return -13.0;
            return FrequencyByPosition(c, language) == Frequency::Common
                       ? HangulSyllable(c.codePoint)
                       : -13.0;
        case Kind::CjkSymbol:
            return eastAsian ? -6.5 : -12.0;
        case Kind::Symbol:
            return -11.0;
        case Kind::BoxDrawing:
            return -13.0;
        case Kind::Unlikely:
            return -16.0;
    }
    return -16.0;
}

// The half-width katakana that the voicing marks may follow: ｳ, ｶ to ﾄ and ﾊ to ﾎ,
// and ﾊ to ﾎ alone.
constexpr std::u32string_view kVoicedByDakuten =
    U"\uFF73\uFF76\uFF77\uFF78\uFF79\uFF7A"
    U"\uFF7B\uFF7C\uFF7D\uFF7E\uFF7F\uFF80\uFF81\uFF82\uFF83\uFF84\uFF8A\uFF8B\uFF8C\uFF8D\uFF8E";
constexpr std::u32string_view kVoicedByHandakuten = U"\uFF8A\uFF8B\uFF8C\uFF8D\uFF8E";

bool IsVoiceable(char32_t kana, std::u32string_view voiced) {
    return voiced.find(kana) != std::u32string_view::npos;
}

// The sounds of Russian words as their letters show them: no word begins
// with ь, ъ or ы, the signs never follow a vowel, й seldom follows a
// consonant, and vowels and consonants mostly alternate. Text of another code
// page read as Cyrillic breaks these rules at every other letter.
enum class Sound { Vowel, Consonant, Sign, ShortI, Other };

Sound SoundOf(const Classified& letter) {
    if (letter.kind != Kind::CyrillicLetter) return Sound::Other;
    constexpr std::u32string_view kVowels =
        U"\u0430\u0435\u0451\u0438\u043E\u0443\u044B\u044D\u044E\u044F";
    if (letter.lower == 0x44A || letter.lower == 0x44C) return Sound::Sign;
    if (letter.lower == 0x439) return Sound::ShortI;
    if (kVowels.find(letter.lower) != std::u32string_view::npos) return Sound::Vowel;
    return letter.lower >= 0x430 && letter.lower <= 0x44F ? Sound::Consonant : Sound::Other;
}

// consonants: how many consonants the word has just had in a row.
double SoundLikelihood(const Classified& before, const Classified& after, int consonants) {
    const Sound from = SoundOf(before), to = SoundOf(after);
    if (to == Sound::Other) return 0.0;
    const bool starts = from == Sound::Other;
    if (to == Sound::Sign) return starts || from == Sound::Vowel ? -5.0 : 0.0;
    if (starts) return after.lower == 0x44B ? -4.0 : 0.0;
    if (to == Sound::ShortI) return from == Sound::Vowel ? 0.0 : -3.0;
    if (to == Sound::Vowel && from == Sound::Vowel) return -1.0;
    if (to == Sound::Consonant) return consonants >= 3 ? -2.5 : consonants == 2 ? -1.0 : 0.0;
    return 0.0;
}

// Greek words end in a vowel, ς, ν or ρ; a medial σ never ends one.
double GreekWordEndLikelihood(const Classified& last) {
    if (last.kind != Kind::GreekLetter) return 0.0;
    constexpr std::u32string_view kEndings =
        U"\u03B1\u03B5\u03B7\u03B9\u03BF\u03C5\u03C9\u03C2\u03BD\u03C1";
    if (last.lower == 0x3C3) return -4.0;
    return kEndings.find(last.lower) == std::u32string_view::npos ? -3.0 : 0.0;
}

// How unlikely one character is right after another in the same word.
double TransitionLikelihood(const Classified& before, const Classified& after) {
    const Script from = ScriptOf(before.kind), to = ScriptOf(after.kind);
    if (from == Script::None || to == Script::None) return 0.0;
    if (from != to) return -3.0;
    double likelihood = 0.0;
    // Final sigma ends a word.
    if (before.lower == 0x3C2 && after.kind == Kind::GreekLetter) likelihood -= 4.0;
    if (before.kind == Kind::LatinLetter && after.kind == Kind::LatinLetter) likelihood -= 1.5;
    // Words change case after their first letter only in the camel case of
    // ASCII names.
    if (from != Script::Cjk && from != Script::Hangul && !before.upper && after.upper) {
        likelihood -=
            before.kind == Kind::AsciiLetter && after.kind == Kind::AsciiLetter ? 2.5 : 4.5;
    }
    // The voicing marks of half-width katakana follow the kana they voice.
    if (after.codePoint == 0xFF9E && !IsVoiceable(before.codePoint, kVoicedByDakuten)) {
        likelihood -= 5.0;
    }
    if (after.codePoint == 0xFF9F && !IsVoiceable(before.codePoint, kVoicedByHandakuten)) {
        likelihood -= 5.0;
    }
    return likelihood;
}

}  // namespace

double NameLogLikelihood(std::span<const CodePageTable::Character> characters,
                         NameLanguage language) {
    // An extension of ASCII letters says nothing of the language: "txt" ends
    // Russian and Japanese names alike.
    std::size_t extension = characters.size();
    for (std::size_t i = characters.size();
         i-- > 0 && characters.size() - i <= kLongestExtension;) {
        const char32_t c = characters[i].codePoint;
        if (c == '.') {
            extension = i;
            break;
        }
        if (Classify(c).kind != Kind::AsciiLetter && Classify(c).kind != Kind::Digit) break;
    }
    double likelihood = 0.0;
    Classified previous{Kind::Separator};
    int consonants = 0;
    for (std::size_t i = 0; i < characters.size(); ++i) {
        const CodePageTable::Character& c = characters[i];
        Classified current = Classify(c.codePoint);
        current.codePoint = c.codePoint;
        likelihood +=
            CharacterLikelihood(c, current, i > extension ? NameLanguage::Western : language);
        likelihood += TransitionLikelihood(previous, current);
        if (current.kind != Kind::GreekLetter) likelihood += GreekWordEndLikelihood(previous);
        if (language == NameLanguage::Cyrillic) {
            likelihood += SoundLikelihood(previous, current, consonants);
            consonants = SoundOf(current) == Sound::Consonant ? consonants + 1 : 0;
        }
        previous = current;
    }
    return likelihood + GreekWordEndLikelihood(previous);
}

}  // namespace kelvaro::platform
