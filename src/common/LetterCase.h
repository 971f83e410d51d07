// The letter case of CP932 text: the one place where the data's text is folded or
// compared without regard to case. A double-byte character is always taken whole (by
// the code-page step of CodePageCharLen), so its trail byte, which may be any of A-Z,
// a-z, '\' and '|', is never taken for a letter: ア (83 41) stays apart from ヂ
// (83 61), 植 (90 41) from 紳 (90 61).
//
// Two folds are in use:
//  * the half-width letters: A-Z and a-z of one-byte characters (LowerLetters,
//    UpperLetters, AppendLowerLetters, EqualIgnoringLetterCase): sort keys of text
//    ignoring case, the text comparison that ignores case, names cut from the data;
//  * the code page's case rule for character codes: besides, the full-width Ａ-Ｚ
//    compare as ａ-ｚ (NextCharCode): the list sorts and duplicate keys as codes.
// scripts/check-floors.py refuses a byte fold of text written anywhere else.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/SjisChar.h"
#include "platform/Ascii.h"

namespace dv {

// The fold of one character known to be a one-byte one (a typed key, a byte that
// cannot follow a lead byte where it stands).
constexpr char LowerLetter(char c) {
    return AsciiLower(c);
}
constexpr char UpperLetter(char c) {
    return AsciiUpper(c);
}

namespace letter_case {

// Maps the n bytes at `in` into `out` (the same place or another): the letters of the
// one-byte characters folded, a double-byte character copied. The step is computed, not
// branched on: a lead byte is no letter and folds to itself, its trail byte is copied
// beside it and folded only when the next round finds that it starts a character.
template <bool Upper> inline void Map(const char* in, char* out, size_t n) {
    if (n == 0) return;
    const size_t last = n - 1;
    size_t i = 0;
    while (i < last) {
        const char c = in[i], next = in[i + 1];
        out[i] = Upper ? AsciiUpper(c) : AsciiLower(c);
        out[i + 1] = next;
        i += 1 + static_cast<size_t>(IsCp932Lead(static_cast<unsigned char>(c)) & (next != '\0'));
    }
    if (i == last) out[i] = Upper ? AsciiUpper(in[i]) : AsciiLower(in[i]);
}

} // namespace letter_case

// In place: A-Z of the one-byte characters to a-z.
inline void LowerLetters(char* text, size_t n) {
    letter_case::Map<false>(text, text, n);
}
inline void LowerLetters(std::string& text) {
    LowerLetters(text.data(), text.size());
}
// In place: a-z of the one-byte characters to A-Z.
inline void UpperLetters(std::string& text) {
    letter_case::Map<true>(text.data(), text.data(), text.size());
}

// Appends `text` to `out` with A-Z of its one-byte characters as a-z.
inline void AppendLowerLetters(std::string& out, std::string_view text) {
    const size_t at = out.size();
    out.resize(at + text.size());
    letter_case::Map<false>(text.data(), out.data() + at, text.size());
}

// Equal when compared without regard to the case of half-width letters; a double-byte
// character compares whole (サ 83 54 and フ 83 74 stay apart).
inline bool EqualIgnoringLetterCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size();) {
        const size_t len = CodePageCharLen(a, i);
        if (len == 2 ? a.compare(i, 2, b, i, 2) != 0 : AsciiLower(a[i]) != AsciiLower(b[i])) return false;
        i += len;
    }
    return true;
}

// The character at `i` of `text` as one value (a double-byte one as lead << 8 | trail),
// with `i` moved past it. With foldCase, A-Z and the full-width Ａ-Ｚ (0x8260-0x8279)
// come as a-z and ａ-ｚ, as the code page's case rule has them.
inline unsigned NextCharCode(std::string_view text, size_t& i, bool foldCase) {
    const unsigned char c = static_cast<unsigned char>(text[i++]);
    if (IsCp932Lead(c) && i < text.size() && text[i] != '\0') {
        unsigned code = (unsigned(c) << 8) | static_cast<unsigned char>(text[i++]);
        if (foldCase && code - 0x8260u <= 0x8279u - 0x8260u) code += 0x8281u - 0x8260u;
        return code;
    }
    return foldCase ? static_cast<unsigned char>(AsciiLower(static_cast<char>(c))) : c;
}

} // namespace dv
