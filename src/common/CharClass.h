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

// The twelve character classes of the character-type commands, by index: half-width
// digits, upper-case and lower-case letters, katakana (0xA6-0xDF) and every other single
// byte (0-4); full-width digits, upper-case and lower-case letters, katakana (with the
// long-vowel mark), hiragana, kanji (lead byte 0x88 and above) and every other
// double-byte character (5-11).
enum CharType {
    HalfDigit,
    HalfUpper,
    HalfLower,
    HalfKatakana,
    HalfOther,
    FullDigit,
    FullUpper,
    FullLower,
    FullKatakana,
    Hiragana,
    Kanji,
    FullOther,
    CharTypeCount
};

// The class of a double-byte character. Hiragana are lead 0x82 with trails from
// `hiraganaFirst` to 0xF1: the callers differ on the small ぁ (0x82 0x9F).
constexpr int ClassifyDoubleByte(unsigned char lead, unsigned char trail, unsigned char hiraganaFirst) {
    if ((lead == 0x81 && trail == 0x5B) || (lead == 0x83 && trail >= 0x40 && trail <= 0x96))
        return FullKatakana;
    if (lead == 0x82) {
        if (trail >= 0x4F && trail <= 0x58) return FullDigit;
        if (trail >= 0x60 && trail <= 0x79) return FullUpper;
        if (trail >= 0x81 && trail <= 0x9A) return FullLower;
        if (trail >= hiraganaFirst && trail <= 0xF1) return Hiragana;
    }
    return lead >= 0x88 ? Kanji : FullOther;
}

constexpr int ClassifySingleByte(unsigned char c) {
    if (c >= '0' && c <= '9') return HalfDigit;
    if (c >= 'A' && c <= 'Z') return HalfUpper;
    if (c >= 'a' && c <= 'z') return HalfLower;
    if (c >= 0xA6 && c <= 0xDF) return HalfKatakana;
    return HalfOther;
}

// The class of one character given as its one or two bytes; -1 for any other length.
inline int ClassifyCharacter(std::string_view ch, unsigned char hiraganaFirst) {
    if (ch.size() == 1) return ClassifySingleByte(static_cast<unsigned char>(ch[0]));
    if (ch.size() != 2) return -1;
    return ClassifyDoubleByte(static_cast<unsigned char>(ch[0]), static_cast<unsigned char>(ch[1]),
                              hiraganaFirst);
}

} // namespace dv
