// The comparison key: one normaliser that can drop blanks, hyphens and parentheses,
// ignore letter case and treat old and new kanji forms as equal. Every command that
// compares records by key passes its own options for each key it compares.
#pragma once

#include <array>
#include <string>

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

// The five comparison check boxes in the order some dialogs show them (and store them
// as "Opt0" .. "Opt4"): blanks, hyphens, parentheses, case, old/new kanji forms.
using MatchBoxes = std::array<int, 5>;
// The options those boxes stand for, each box in the member its label names.
MatchOptions MatchOptionsInBoxOrder(const MatchBoxes& boxes);

// The comparison key of `key`. The options are applied in the order blanks, hyphens,
// parentheses, case, old/new kanji forms; the last uses app's OldKanjiForms,
// NewKanjiForms and OldNewPairCount.
std::string NormalizeForMatch(AppState& app, std::string key, const MatchOptions& options);

// Rebuilds the lookup table that applies app's old/new pairs in one pass. Called by
// LoadOldNewTable; callers that change the pair arrays directly call it afterwards.
void RebuildOldNewLookup(AppState& app);

} // namespace dv
