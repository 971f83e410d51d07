// Shift-JIS lead-byte tests. Two rules are in use:
//  * IsLeadByte: the byte test of the program's own scanning loops (0x81-0x9F,
//    0xE0-0xFE); the byte after a lead byte belongs to it whatever its value.
//  * IsCp932Lead: the lead bytes of code page 932 (0x81-0x9F, 0xE0-0xFC), used
//    where the code-page step applies (a lead byte before the end of text is then
//    a one-byte character).
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "common/ByteSearch.h"

namespace dv {

constexpr bool IsLeadByte(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFE);
}
constexpr bool IsCp932Lead(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// The other code of a double-byte character that code page 932 holds twice: the
// NEC-selected rows 0xED40-0xEEFC are the characters of the IBM extension rows
// 0xFA40-0xFC4B (other tools write one or the other for the same character, e.g.
// 0xEEE0 and 0xFBFC). 0 for a code (lead << 8 | trail) without such a twin.
constexpr unsigned TwinCode(unsigned code) {
    const unsigned lead = code >> 8, trail = code & 0xFF;
    if (trail < 0x40 || trail == 0x7F || trail > 0xFC || !IsCp932Lead(static_cast<unsigned char>(lead)))
        return 0;
    // Characters counted from 0x8140, 188 to a lead byte.
    auto index = [](unsigned c) {
        const unsigned l = c >> 8, t = c & 0xFF;
        return (l - (l < 0xA0 ? 0x81 : 0xC1)) * 188 + (t - (t < 0x7F ? 0x40 : 0x41));
    };
    auto code_at = [](unsigned i) {
        const unsigned l = i / 188, t = i % 188;
        return ((l + (l < 31 ? 0x81 : 0xC1)) << 8) | (t + (t < 63 ? 0x40 : 0x41));
    };
    // Kanji, small roman numerals i-x, then ￢ ￤ ＇ ＂: each block in the same order.
    struct Block {
        unsigned NecFirst, NecLast, IbmFirst;
    };
    constexpr Block blocks[] = {{0xED40, 0xEEEC, 0xFA5C}, {0xEEEF, 0xEEF8, 0xFA40}, {0xEEF9, 0xEEFC, 0xFA54}};
    for (const Block& b : blocks) {
        const unsigned count = index(b.NecLast) - index(b.NecFirst);
        if (code >= b.NecFirst && code <= b.NecLast)
            return code_at(index(b.IbmFirst) + index(code) - index(b.NecFirst));
        const unsigned ibmLast = code_at(index(b.IbmFirst) + count);
        if (code >= b.IbmFirst && code <= ibmLast)
            return code_at(index(b.NecFirst) + index(code) - index(b.IbmFirst));
    }
    return 0;
}

// The twin of a one-character double-byte text (TwinCode), or "" when it has none.
inline std::string TwinChar(std::string_view ch) {
    if (ch.size() != 2) return {};
    const unsigned twin = TwinCode(static_cast<unsigned>(static_cast<unsigned char>(ch[0])) << 8 |
                                   static_cast<unsigned char>(ch[1]));
    if (!twin) return {};
    return {static_cast<char>(twin >> 8), static_cast<char>(twin & 0xFF)};
}

// True when the byte at f, found by a byte search, starts a character (byte test),
// given that `start` <= f starts one: the run of lead-byte values just before f,
// counted back to `start`, has even length. (The byte before such a run is no lead
// byte and so ends a character; inside the run bytes pair up as lead and trail.)
inline bool StartsCharFrom(std::string_view text, size_t start, size_t f) {
    size_t k = 0;
    while (f - k > start && IsLeadByte(static_cast<unsigned char>(text[f - k - 1]))) ++k;
    return (k & 1) == 0;
}

// First occurrence of the byte `delimiter` at a character start (byte test) at or
// after `from`, itself a character start; npos when none, and always for a delimiter
// that is itself a lead byte. A byte search finds the candidates, so the text is
// scanned at memchr speed.
inline size_t FindDelimiterByte(std::string_view text, char delimiter, size_t from) {
    if (IsLeadByte(static_cast<unsigned char>(delimiter))) return std::string_view::npos;
    const char* p = text.data();
    const size_t n = text.size();
    while (from < n) {
        const void* q = std::memchr(p + from, delimiter, n - from);
        if (!q) break;
        const size_t f = static_cast<size_t>(static_cast<const char*>(q) - p);
        if (StartsCharFrom(text, from, f)) return f;
        from = f + 1; // f was a trail byte, so the next byte starts a character
    }
    return std::string_view::npos;
}

// Number of delimiter bytes outside double-byte characters, plus one (byte test).
// The one scanning rule behind CountDelimitedFields and the store's CountFieldsInLine.
inline int CountDelimiters(std::string_view text, char delimiter) {
    int count = 1;
    for (size_t i = FindDelimiterByte(text, delimiter, 0); i != std::string_view::npos;
         i = FindDelimiterByte(text, delimiter, i + 1))
        ++count;
    return count;
}

// Byte length of the character at i by the byte test: 2 for a lead byte that has a
// byte after it, else 1.
inline size_t ByteTestCharLen(std::string_view text, size_t i) {
    return IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
}

// Byte length of the character at i by the code-page step: a code-page-932 lead
// byte followed by a byte other than NUL is two bytes, anything else one.
inline size_t CodePageCharLen(std::string_view text, size_t i) {
    return IsCp932Lead(static_cast<unsigned char>(text[i])) && i + 1 < text.size() && text[i + 1] != '\0' ? 2
                                                                                                          : 1;
}

// True when the byte at f starts a character by the code-page step, given that `start`
// <= f starts one and the byte at f is not NUL: the run of code-page lead bytes just
// before f, counted back to `start`, has even length (as StartsCharFrom).
inline bool StartsCodePageCharFrom(std::string_view text, size_t start, size_t f) {
    size_t k = 0;
    while (f - k > start && IsCp932Lead(static_cast<unsigned char>(text[f - k - 1]))) ++k;
    return (k & 1) == 0;
}

// The last character end at or before byte `pos` by the code-page step, counted from
// `start` (a character start <= pos): pos itself, or pos - 1 when a double-byte
// character straddles pos. Only the lead bytes just before pos are looked at, so a
// cut costs the same whatever its distance from `start`.
inline size_t CodePageCutAtOrBefore(std::string_view text, size_t start, size_t pos) {
    if (pos >= text.size()) return text.size();
    // A lead byte before a NUL is a character of its own, so a NUL always starts one.
    if (text[pos] == '\0' || StartsCodePageCharFrom(text, start, pos)) return pos;
    return pos - 1;
}

// Character-aware search: the first character start at or after `from` (itself a
// character start) where `pattern` begins, by the code-page step, so a match never
// starts on a trail byte. npos when there is none or the pattern is empty. A byte search
// finds the candidates and only those are checked, so the text is scanned at the speed
// of the byte search, double-byte text included.
inline size_t FindAtCharStart(std::string_view text, std::string_view pattern, size_t from = 0) {
    const size_t n = text.size(), m = pattern.size();
    if (m == 0 || m > n) return std::string_view::npos;
    if (pattern[0] == '\0') {
        // A lead byte before a NUL is a character of its own: step character by character.
        for (size_t i = from; i + m <= n; i += CodePageCharLen(text, i))
            if (text.compare(i, m, pattern) == 0) return i;
        return std::string_view::npos;
    }
    for (size_t f = FindBytes(text, pattern, from); f != std::string_view::npos;
         f = FindBytes(text, pattern, from)) {
        if (StartsCodePageCharFrom(text, from, f)) return f;
        from = f + 1; // f is a trail byte, so the next byte starts a character
    }
    return std::string_view::npos;
}

// A byte that can follow a lead byte in Shift-JIS (0x40-0x7E, 0x80-0xFC).
constexpr bool IsTrailByte(unsigned char c) {
    return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC);
}

// A lead byte of the user-defined characters (0xF0-0xF9).
constexpr bool IsUserDefinedLead(unsigned char c) {
    return c >= 0xF0 && c <= 0xF9;
}

// A whole user-defined character at `i` of `s`: its lead byte and a proper trail byte.
inline bool IsUserDefinedAt(std::string_view s, size_t i) {
    return i + 1 < s.size() && IsUserDefinedLead(static_cast<unsigned char>(s[i])) &&
           IsTrailByte(static_cast<unsigned char>(s[i + 1]));
}

// Writes a full-width blank (0x81 0x40) over the two bytes at `p`: what a user-defined
// character becomes when the user chose to replace them.
inline void PutFullWidthBlank(char* p) {
    p[0] = static_cast<char>(0x81);
    p[1] = static_cast<char>(0x40);
}

// Makes full-width blanks of the whole user-defined characters of the `n` bytes at `s`
// that start before `limit`, reading character-wise from `s`; true when one was made.
inline bool BlankUserDefined(char* s, size_t n, size_t limit) {
    bool changed = false;
    for (size_t i = 0; i < n && i < limit; i += IsLeadByte(static_cast<unsigned char>(s[i])) ? 2 : 1) {
        if (!IsUserDefinedAt(std::string_view(s, n), i)) continue;
        PutFullWidthBlank(s + i);
        changed = true;
    }
    return changed;
}

} // namespace dv
