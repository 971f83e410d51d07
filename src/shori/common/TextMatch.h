// Tests of a field's text against a given text: equal, contains, starts with, ends
// with. Matching is on bytes, case-sensitive and without normalisation, and a match
// inside the text begins only where a character begins: the trail byte of a
// double-byte character never starts one, so "A" (0x41) is not found in "ア"
// (0x83 0x41), at the end or anywhere else.
#pragma once

#include <string_view>

namespace dv {

enum class MatchKind { Equal, Contains, StartsWith, EndsWith };

// An empty `what` is contained in, starts and ends no text (callers refuse it before).
// A text shorter than `what` starts or ends with it only when the two are equal.
bool TextMatch(std::string_view text, std::string_view what, MatchKind kind);

} // namespace dv
