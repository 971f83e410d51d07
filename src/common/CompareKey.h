// The comparison key: one normaliser that can drop blanks, hyphens and parentheses,
// ignore letter case and treat old and new kanji forms as equal. Every command that
// compares records by key passes its own options for each key it compares.
//
// Also the small CP932 text primitives that the key and the date and time readers
// share (namespace keytext): replacement at character starts, CP932 upper-casing,
// the run-time library's text-to-integer reading.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace dv {

class AppState;

// Index of each flag in MatchOptions (the order the dialogs list them in).
enum MatchOption {
    MatchIgnoreBlanks = 0,
    MatchIgnoreCase = 1,
    MatchIgnoreHyphens = 2,
    MatchIgnoreParens = 3,
    MatchOldNewKanji = 4,
};

// Five flags, 0 = off, nonzero = on, indexed by MatchOption.
using MatchOptions = std::array<int, 5>;

// The comparison key of `key`. The options are applied in the order blanks, hyphens,
// parentheses, case, old/new kanji forms; the last uses app's OldKanjiForms,
// NewKanjiForms and OldNewPairCount.
std::string NormalizeForMatch(AppState& app, std::string key, const MatchOptions& options);

// Rebuilds the lookup table that applies app's old/new pairs in one pass. Called by
// LoadOldNewTable; callers that change the pair arrays directly call it afterwards.
void RebuildOldNewLookup(AppState& app);

namespace keytext {

// Byte length of the character at `pos` by the code-page step of CP932: a lead byte
// (0x81-0x9F, 0xE0-0xFC) followed by a byte other than NUL makes two bytes.
inline size_t CharLenAt(std::string_view text, size_t pos) {
    auto c = static_cast<unsigned char>(text[pos]);
    bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
    return (lead && pos + 1 < text.size() && text[pos + 1] != '\0') ? 2 : 1;
}

// Replaces every occurrence of `from` that begins at a character start by `to`,
// scanning left to right (an empty `from` changes nothing). Returns the count.
int ReplaceAtCharStarts(std::string& text, std::string_view from, std::string_view to);

// Removes every occurrence of `what` that begins at a character start.
inline int RemoveAtCharStarts(std::string& text, std::string_view what) {
    return ReplaceAtCharStarts(text, what, {});
}

// Position of the first occurrence of `what` at a character start, or npos.
size_t FindAtCharStart(std::string_view text, std::string_view what, size_t from = 0);

// Upper-cases a CP932 text in place: a-z, and the double-byte letters that have a
// capital form in CP932 (full-width Latin, Greek, Cyrillic, small Roman numerals).
void UpperCaseCp932(std::string& text);

// The leading decimal number of a text as the run-time library reads it: leading
// white space and one sign allowed, stops at the first other byte, 0 without digits.
int NumberValue(std::string_view text);

// Bytes [pos, pos + count) of a text, clipped to the text (count < 0: to the end).
inline std::string Mid(std::string_view text, size_t pos, long count = -1) {
    if (pos >= text.size()) return {};
    size_t n = text.size() - pos;
    if (count >= 0 && static_cast<size_t>(count) < n) n = static_cast<size_t>(count);
    return std::string(text.substr(pos, n));
}

// Inserts "," before the last three characters (4-6 characters) or before the last
// three and the last six (7-9 characters); other lengths are returned unchanged.
std::string InsertThousandsSeparators(std::string text);

} // namespace keytext
} // namespace dv
