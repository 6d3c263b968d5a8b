#pragma once

#include <span>

#include "platform/code_page_table.h"

namespace kelvaro::platform {

// The writing a legacy code page was made for, which decides what its text
// is expected to hold.
enum class NameLanguage {
    Western,  // Latin letters with diacritics
    Cyrillic,
    Greek,
    Japanese,
    SimplifiedChinese,
    TraditionalChinese,
    Korean,
};

// How likely the characters are as a file name written in the language, as a
// natural logarithm: the sum over the characters of how likely each is
// (letters by their frequency in the language, symbols, box drawing and
// control characters hardly at all; ideographs by the part of their code
// page that holds the common ones), and of how likely it is to follow the
// one before it in a word (scripts and letter case do not change in the
// middle of a word; letters with diacritics rarely follow one another).
// Comparable between code pages for the same bytes, since every byte is
// accounted for by exactly one character.
double NameLogLikelihood(std::span<const CodePageTable::Character> characters,
                         NameLanguage language);

}  // namespace kelvaro::platform
