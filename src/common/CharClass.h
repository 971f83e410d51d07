// The four character classes of the word and character-type scans: half-width digits,
// half-width letters, full-width katakana (with the long-vowel mark) and kanji. Every
// other character (hiragana, symbols, full-width letters and digits, half-width
// katakana, blanks, line ends) has no class.
#pragma once

#include <cstddef>
#include <string_view>

#include "common/SjisChar.h"

namespace dv {

enum class CharClass { None, Digit, Letter, Katakana, Kanji };

// Class of the character that starts at text[i]; `length` gets its byte count (a
// code-page lead byte takes the next byte with it, when there is one).
inline CharClass ClassifyChar(std::string_view text, size_t i, size_t& length) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (IsCp932Lead(c)) {
        length = i + 1 < text.size() ? 2 : 1;
        const auto trail = length == 2 ? static_cast<unsigned char>(text[i + 1]) : 0;
        if ((c == 0x81 && trail == 0x5B) || (c == 0x83 && trail >= 0x40 && trail <= 0x96))
            return CharClass::Katakana;
        return c >= 0x88 ? CharClass::Kanji : CharClass::None;
    }
    length = 1;
    if (c >= '0' && c <= '9') return CharClass::Digit;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return CharClass::Letter;
    return CharClass::None;
}

} // namespace dv
