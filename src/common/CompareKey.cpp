#include "common/CompareKey.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "common/AppState.h"
#include "platform/Cp932.h"

namespace dv {
namespace keytext {

int ReplaceAtCharStarts(std::string& text, std::string_view from, std::string_view to) {
    if (from.empty()) return 0;
    size_t first = FindAtCharStart(text, from);
    if (first == std::string::npos) return 0;
    std::string out;
    out.reserve(text.size());
    out.append(text, 0, first);
    int count = 0;
    size_t i = first;
    const std::string_view src = text;
    while (i < src.size()) {
        if (src.compare(i, from.size(), from) == 0) {
            out.append(to);
            i += from.size();
            ++count;
        } else {
            size_t n = CharLenAt(src, i);
            out.append(src, i, n);
            i += n;
        }
    }
    text.swap(out);
    return count;
}

size_t FindAtCharStart(std::string_view text, std::string_view what, size_t from) {
    if (what.empty()) return std::string::npos;
    for (size_t i = from; i < text.size(); i += CharLenAt(text, i))
        if (text.compare(i, what.size(), what) == 0) return i;
    return std::string::npos;
}

namespace {

// Capital form of a double-byte CP932 letter, or 0 when it has none.
uint16_t UpperDoubleByte(uint16_t c) {
    if (c >= 0x8281 && c <= 0x829A) return c - 0x21;              // ａ-ｚ
    if (c >= 0x83BF && c <= 0x83D6) return c - 0x20;              // α-ω
    if (c >= 0x8470 && c <= 0x847E) return c - 0x30;              // а-н (ё included)
    if (c >= 0x8480 && c <= 0x8491) return c - 0x31;              // о-я
    if (c >= 0xEEEF && c <= 0xEEF8) return 0x8754 + (c - 0xEEEF); // ⅰ-ⅹ (NEC-selected row)
    if (c >= 0xFA40 && c <= 0xFA49) return 0x8754 + (c - 0xFA40); // ⅰ-ⅹ (IBM row)
    return 0;
}

} // namespace

void UpperCaseCp932(std::string& text) {
    for (size_t i = 0; i < text.size();) {
        size_t n = CharLenAt(text, i);
        if (n == 1) {
            if (text[i] >= 'a' && text[i] <= 'z') text[i] = static_cast<char>(text[i] - 'a' + 'A');
        } else {
            auto c = static_cast<uint16_t>((static_cast<unsigned char>(text[i]) << 8) |
                                           static_cast<unsigned char>(text[i + 1]));
            if (uint16_t u = UpperDoubleByte(c)) {
                text[i] = static_cast<char>(u >> 8);
                text[i + 1] = static_cast<char>(u & 0xFF);
            }
        }
        i += n;
    }
}

int NumberValue(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        v = v * 10 + (text[i] - '0');
        if (v > INT_MAX) v = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) v = -v;
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

std::string InsertThousandsSeparators(std::string text) {
    const size_t n = text.size();
    if (n <= 3 || n >= 10) return text;
    if (n <= 6) return text.substr(0, n - 3) + "," + text.substr(n - 3);
    return text.substr(0, n - 6) + "," + text.substr(n - 6, 3) + "," + text.substr(n - 3);
}

} // namespace keytext

namespace {

using keytext::CharLenAt;

bool IsDoubleByteChar(const std::string& s) {
    return s.size() == 2 && CharLenAt(s, 0) == 2;
}

uint16_t Code(const std::string& s) {
    return static_cast<uint16_t>((static_cast<unsigned char>(s[0]) << 8) | static_cast<unsigned char>(s[1]));
}

// The old/new pairs of one application object as one table: for each double-byte
// character, the character that the pairs applied one after another in table order
// leave in its place. Valid while the object's pairs are unchanged.
struct OldNewLookup {
    const AppState* App = nullptr;
    int Count = -1;
    std::string FirstOld, FirstNew, LastOld, LastNew;
    bool AllDoubleByte = false;
    std::vector<uint16_t> Map; // indexed by lead << 8 | trail; identity where no pair applies

    bool Matches(const AppState& app) const;
};

OldNewLookup& Lookup() {
    static OldNewLookup lookup;
    return lookup;
}

int PairCount(const AppState& app) {
    int n = app.OldNewPairCount;
    if (n < 0) n = 0;
    int cap = static_cast<int>(std::min(app.OldKanjiForms.size(), app.NewKanjiForms.size()));
    return n < cap ? n : cap;
}

bool OldNewLookup::Matches(const AppState& app) const {
    if (App != &app || Count != app.OldNewPairCount) return false;
    const int n = PairCount(app);
    if (n == 0) return true;
    return FirstOld == app.OldKanjiForms[0] && FirstNew == app.NewKanjiForms[0] &&
           LastOld == app.OldKanjiForms[n - 1] && LastNew == app.NewKanjiForms[n - 1];
}

void Build(OldNewLookup& lk, const AppState& app) {
    const int n = PairCount(app);
    lk.App = &app;
    lk.Count = app.OldNewPairCount;
    lk.FirstOld = lk.FirstNew = lk.LastOld = lk.LastNew = {};
    if (n > 0) {
        lk.FirstOld = app.OldKanjiForms[0];
        lk.FirstNew = app.NewKanjiForms[0];
        lk.LastOld = app.OldKanjiForms[n - 1];
        lk.LastNew = app.NewKanjiForms[n - 1];
    }
    lk.AllDoubleByte = true;
    for (int i = 0; i < n && lk.AllDoubleByte; ++i)
        lk.AllDoubleByte = IsDoubleByteChar(app.OldKanjiForms[i]) && IsDoubleByteChar(app.NewKanjiForms[i]);
    if (!lk.AllDoubleByte) {
        lk.Map.clear();
        return;
    }
    lk.Map.resize(0x10000);
    for (uint32_t c = 0; c < 0x10000; ++c) lk.Map[c] = static_cast<uint16_t>(c);
    // Only a character that is some pair's old form can change; follow it through the
    // pairs in order, as replacing pair after pair over the whole text would.
    std::vector<bool> done(0x10000, false);
    for (int k = 0; k < n; ++k) {
        uint16_t c = Code(app.OldKanjiForms[k]);
        if (done[c]) continue;
        done[c] = true;
        uint16_t image = c;
        for (int i = k; i < n; ++i)
            if (image == Code(app.OldKanjiForms[i])) image = Code(app.NewKanjiForms[i]);
        lk.Map[c] = image;
    }
}

void ApplyOldNew(AppState& app, std::string& key) {
    OldNewLookup& lk = Lookup();
    if (!lk.Matches(app)) Build(lk, app);
    if (!lk.AllDoubleByte) {
        // Pairs that are not one double-byte character each: replace pair by pair.
        const int n = PairCount(app);
        for (int i = 0; i < n; ++i)
            keytext::ReplaceAtCharStarts(key, app.OldKanjiForms[i], app.NewKanjiForms[i]);
        return;
    }
    if (PairCount(app) == 0) return;
    for (size_t i = 0; i < key.size();) {
        size_t len = CharLenAt(key, i);
        if (len == 2) {
            uint16_t c = static_cast<uint16_t>((static_cast<unsigned char>(key[i]) << 8) |
                                               static_cast<unsigned char>(key[i + 1]));
            uint16_t m = lk.Map[c];
            if (m != c) {
                key[i] = static_cast<char>(m >> 8);
                key[i + 1] = static_cast<char>(m & 0xFF);
            }
        }
        i += len;
    }
}

// Removes, in one pass, every character for which drop(character) is true.
template <class Drop> void RemoveChars(std::string& key, Drop drop) {
    size_t w = 0;
    for (size_t i = 0; i < key.size();) {
        size_t len = CharLenAt(key, i);
        if (!drop(std::string_view(key).substr(i, len))) {
            for (size_t j = 0; j < len; ++j) key[w++] = key[i + j];
        }
        i += len;
    }
    key.resize(w);
}

} // namespace

void RebuildOldNewLookup(AppState& app) {
    Build(Lookup(), app);
}

std::string NormalizeForMatch(AppState& app, std::string key, const MatchOptions& options) {
    static const std::string wideBlank = Sjis(u8"　");
    if (options[MatchIgnoreBlanks])
        RemoveChars(key, [](std::string_view ch) { return ch == " " || ch == wideBlank; });
    if (options[MatchIgnoreHyphens]) RemoveChars(key, [](std::string_view ch) { return ch == "-"; });
    if (options[MatchIgnoreParens])
        RemoveChars(key, [](std::string_view ch) { return ch == "(" || ch == ")"; });
    if (options[MatchIgnoreCase]) keytext::UpperCaseCp932(key);
    if (options[MatchOldNewKanji]) ApplyOldNew(app, key);
    return key;
}

} // namespace dv
