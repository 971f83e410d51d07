// The old/new kanji-form table: up to 400 pairs of a two-byte old form and its
// two-byte new form, stored as one text "Last"/"OldNew" (old, new, old, new, ...,
// no separator). When the stored text is empty the built-in default of 306 pairs
// (string-table entries 10001-10011) is used and stored.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace dv {

class AppState;

// The built-in table text (entries 10001-10011 joined, CP932), 1,224 bytes.
const std::string& DefaultOldNewText();

// Sets `text` to the stored table text, or to the default (which is then stored)
// when the stored text is empty. Returns the pair count: the length / 4.
int ReadOldNewText(std::string& text);

// Fills app's OldKanjiForms, NewKanjiForms and OldNewPairCount from ReadOldNewText,
// taking at most the first 400 pairs, and rebuilds the comparison key's lookup.
void LoadOldNewTable(AppState& app);

// Reads the stored table again and fills element i of each array with pair i. The
// arrays are sized by the caller; at most as many pairs as both hold are filled.
// Returns the number of pairs filled.
int GetOldNewPairsToArrays(std::vector<std::string>& oldForms, std::vector<std::string>& newForms);
int GetOldNewPairs(std::span<std::string> oldForms, std::span<std::string> newForms);

} // namespace dv
