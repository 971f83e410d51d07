#include "common/CompareKey.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "common/AppState.h"
#include "common/CharConv.h"
#include "common/SjisChar.h"
#include "common/SjisPos.h"
#include "platform/Cp932.h"

namespace dv {
namespace {

bool IsDoubleByteChar(const std::string& s) {
    return s.size() == 2 && CodePageCharLen(s, 0) == 2;
}

// Lead << 8 | trail of the double-byte character at i.
uint16_t Code(std::string_view s, size_t i = 0) {
    return static_cast<uint16_t>((static_cast<unsigned char>(s[i]) << 8) |
                                 static_cast<unsigned char>(s[i + 1]));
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
    // A character written under its other code (0xEEE0 for 0xFBFC, ...) is the same old form.
    for (int k = 0; k < n; ++k) {
        const uint16_t c = Code(app.OldKanjiForms[k]);
        const unsigned twin = TwinCode(c);
        if (twin && lk.Map[twin] == twin) lk.Map[twin] = lk.Map[c];
    }
}

void ApplyOldNew(AppState& app, std::string& key) {
    OldNewLookup& lk = Lookup();
    if (!lk.Matches(app)) Build(lk, app);
    if (!lk.AllDoubleByte) {
        // Pairs that are not one double-byte character each: replace pair by pair.
        const int n = PairCount(app);
        for (int i = 0; i < n; ++i) ReplaceAtCharStarts(key, app.OldKanjiForms[i], app.NewKanjiForms[i]);
        return;
    }
    if (PairCount(app) == 0) return;
    for (size_t i = 0; i < key.size();) {
        size_t len = CodePageCharLen(key, i);
        if (len == 2) {
            const uint16_t c = Code(key, i);
            const uint16_t m = lk.Map[c];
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
        size_t len = CodePageCharLen(key, i);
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

MatchOptions MatchOptionsInBoxOrder(const MatchBoxes& boxes) {
    MatchOptions m{};
    m[MatchIgnoreBlanks] = boxes[0];
    m[MatchIgnoreHyphens] = boxes[1];
    m[MatchIgnoreParens] = boxes[2];
    m[MatchIgnoreCase] = boxes[3];
    m[MatchOldNewKanji] = boxes[4];
    return m;
}

std::string NormalizeForMatch(AppState& app, std::string key, const MatchOptions& options) {
    static const std::string wideBlank = Sjis(u8"　");
    if (options[MatchIgnoreBlanks])
        RemoveChars(key, [](std::string_view ch) { return ch == " " || ch == wideBlank; });
    if (options[MatchIgnoreHyphens]) RemoveChars(key, [](std::string_view ch) { return ch == "-"; });
    if (options[MatchIgnoreParens])
        RemoveChars(key, [](std::string_view ch) { return ch == "(" || ch == ")"; });
    if (options[MatchIgnoreCase]) UpperCaseCp932(key);
    if (options[MatchOldNewKanji]) ApplyOldNew(app, key);
    return key;
}

} // namespace dv
