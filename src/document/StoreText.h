// Small text helpers shared by the store's source files (not a public interface).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "common/SjisChar.h"

namespace dv::store {

// The user-defined character helpers live with the other Shift-JIS byte tests.
using dv::BlankUserDefined;
using dv::IsTrailByte;
using dv::IsUserDefinedAt;
using dv::IsUserDefinedLead;
using dv::PutFullWidthBlank;

// Position of the first occurrence of `pat` that starts on a character boundary at or
// after `from`; std::string_view::npos when none. A lead byte takes the next byte.
inline size_t FindCharWise(std::string_view s, std::string_view pat, size_t from = 0) {
    if (pat.empty()) return std::string_view::npos;
    const size_t n = s.size();
    for (size_t i = 0; i < n;) {
        if (i >= from && s.compare(i, pat.size(), pat) == 0) return i;
        i += IsLeadByte(static_cast<unsigned char>(s[i])) ? 2 : 1;
    }
    return std::string_view::npos;
}

// `s` with every character-wise occurrence of `from` replaced by `to`.
inline std::string ReplaceCharWise(std::string_view s, std::string_view from, std::string_view to) {
    std::string out;
    if (from.empty()) return std::string(s);
    out.reserve(s.size());
    size_t last = 0;
    for (size_t i = 0; i < s.size();) {
        if (s.compare(i, from.size(), from) == 0) {
            out.append(s.substr(last, i - last));
            out.append(to);
            i += from.size();
            last = i;
            continue;
        }
        i += IsLeadByte(static_cast<unsigned char>(s[i])) ? 2 : 1;
    }
    if (last < s.size()) out.append(s.substr(last));
    return out;
}

// Replaces single bytes in place (for bytes that can never be trail bytes: TAB, ',').
inline void ReplaceByte(std::string& s, char from, char to) {
    for (char& c : s)
        if (c == from) c = to;
}

// Replaces, character-wise and in place, the single-byte character `from` by `to`.
inline void ReplaceCharWiseInPlace(std::string& s, char from, char to) {
    const size_t n = s.size();
    for (size_t i = 0; i < n;) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (IsLeadByte(c)) {
            i += 2;
            continue;
        }
        if (s[i] == from) s[i] = to;
        ++i;
    }
}

// Cuts a line into its fields at the delimiter (character-wise, no quoting).
inline void SplitFieldViews(std::string_view line, char delimiter, std::vector<std::string_view>& out) {
    out.clear();
    size_t start = 0;
    const size_t n = line.size();
    for (size_t i = 0; i < n;) {
        unsigned char c = static_cast<unsigned char>(line[i]);
        if (IsLeadByte(c)) {
            i += 2;
            continue;
        }
        if (line[i] == delimiter) {
            out.push_back(line.substr(start, i - start));
            start = i + 1;
        }
        ++i;
    }
    out.push_back(start <= n ? line.substr(start) : std::string_view());
}

// Multibyte comparison of Shift-JIS texts: character codes (lead << 8 | trail) compared
// one character at a time, case-sensitive.
inline int CompareMultibyte(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        unsigned ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[j]);
        if (IsCp932Lead(static_cast<unsigned char>(ca)) && i + 1 < a.size())
            ca = (ca << 8) | static_cast<unsigned char>(a[++i]);
        if (IsCp932Lead(static_cast<unsigned char>(cb)) && j + 1 < b.size())
            cb = (cb << 8) | static_cast<unsigned char>(b[++j]);
        if (ca != cb) return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

// The line at the start of `bytes` (n of them): its length and that of its line end, CR
// LF, a lone LF or a lone CR (0 when none follows). A CR that is the last byte is given
// as a lone CR (see LineEndMayGoOn).
inline void FindLineEnd(const char* bytes, size_t n, size_t& length, size_t& endBytes) {
    // The LF first: a file of LF line ends is never searched for a CR past its line.
    const char* lf = static_cast<const char*>(std::memchr(bytes, '\n', n));
    const char* cr =
        static_cast<const char*>(std::memchr(bytes, '\r', lf ? static_cast<size_t>(lf - bytes) : n));
    if (cr) {
        length = static_cast<size_t>(cr - bytes);
        endBytes = length + 1 < n && cr[1] == '\n' ? 2 : 1;
    } else if (lf) {
        length = static_cast<size_t>(lf - bytes);
        endBytes = 1;
    } else {
        length = n;
        endBytes = 0;
    }
}

// The line end FindLineEnd found is a CR that is the last of the bytes: the byte after
// them, when an LF, belongs to it.
inline bool LineEndMayGoOn(const char* bytes, size_t n, size_t length, size_t endBytes) {
    return endBytes == 1 && length + 1 == n && bytes[length] == '\r';
}

} // namespace dv::store
