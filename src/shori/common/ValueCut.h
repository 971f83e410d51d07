// The part of a field value that a key or a count looks at: from a 0-based start, of a
// length, in bytes or in characters (a double-byte character counting as one). Used by
// record distribution, item counts and run counts, whose "開始位置"/"文字列長" spins
// share the ranges 0..99 and 1..99.
#pragma once

#include <string>
#include <string_view>

#include "platform/Ui.h"

namespace dv {

inline constexpr int MaxCutPos = 99;
inline constexpr int MaxCutLen = 99;

// Bytes (bytes = 1): the substring from `start`, empty when the start lies beyond the
// value, shorter when the value ends first (a double-byte character may be cut in two).
// Characters (bytes = 0): the same counted in characters (MidChars).
std::string CutValue(std::string_view value, int bytes, int start, int length);

// Length of a typed text in the cut's unit: bytes, or characters.
int CutUnitLength(std::string_view text, int bytes);

class WorkStore;

// "確認": field `field` (0-based) of the view's top visible record, cut with the start
// and length clamped to the spins' ranges, shown with "\n" and 30355.
void ShowKeyPartSample(UiOwner owner, WorkStore& store, int field, int bytes, int start, int length);

} // namespace dv
