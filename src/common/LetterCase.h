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
// one-byte characters folded, a double-byte character copied. One byte a round, with
// no branch: whether a byte is a trail byte is carried from the round before (a lead
// byte that starts a character, with a byte other than NUL after it), so the rounds
// wait on one flag, never on a load, and a letter moves by 'a' - 'A' times the flag.
template <bool Upper> inline void Map(const char* in, char* out, size_t n) {
    if (n == 0) return;
    constexpr unsigned char from = Upper ? 'a' : 'A';
    constexpr int by = Upper ? 'A' - 'a' : 'a' - 'A';
    const auto fold = [](unsigned char c, unsigned trail) {
        return static_cast<char>(
            c + static_cast<int>((static_cast<unsigned char>(c - from) < 26u) & (trail ^ 1u)) * by);
    };
    unsigned trail = 0;
    for (size_t i = 0; i + 1 < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(in[i]);
        out[i] = fold(c, trail);
        trail =
            (trail ^ 1u) & static_cast<unsigned>(IsCp932Lead(c)) & static_cast<unsigned>(in[i + 1] != '\0');
    }
    out[n - 1] = fold(static_cast<unsigned char>(in[n - 1]), trail);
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
