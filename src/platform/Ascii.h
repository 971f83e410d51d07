// ASCII letters and digits in names, tags, extensions and escapes: the case of A-Z
// only (a byte of a CP932 or UTF-8 character is never folded), and the value of a
// hexadecimal digit. Every place that compares such names without case folds here.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace dv {

constexpr char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr char AsciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

inline std::string AsciiLower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = AsciiLower(c);
    return out;
}

inline std::string AsciiUpper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = AsciiUpper(c);
    return out;
}

inline bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

inline bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && EqualNoCase(s.substr(0, prefix.size()), prefix);
}

inline bool EndsWithNoCase(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && EqualNoCase(s.substr(s.size() - suffix.size()), suffix);
}

// Where `word` starts in `s` from `from` on, in any case; npos when nowhere.
inline size_t FindNoCase(std::string_view s, std::string_view word, size_t from = 0) {
    for (size_t at = from; at <= s.size() && s.size() - at >= word.size(); ++at)
        if (EqualNoCase(s.substr(at, word.size()), word)) return at;
    return std::string_view::npos;
}

// The value of a hexadecimal digit (0-9, A-F, a-f); -1 for any other byte.
constexpr int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

} // namespace dv
