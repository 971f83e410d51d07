// Character-type conversion (processing 21): every target field is converted by one of
// eighteen kinds: half/full width (all, letters, katakana, digits, symbols), hiragana
// and katakana, lower and upper case, hiragana to romaji and back, digits and kanji
// digits.
//
// The single-character kinds translate each character once through a map made from the
// pair tables (a row never produces the source of another row, so this equals applying
// the rows one after another). The romaji kinds apply their tables row by row.
#pragma once

#include <string>
#include <string_view>

#include "platform/Ui.h"
#include "shori/common/FieldLoop.h"

namespace dv {

class Profile;
template <class S> class SettingList;
class WorkStore;
struct PairTable;

inline constexpr int ChangeTypeKinds = 18;

struct ChangeTypeOptions {
    int Shori = 0; // the kind 0..17

    // Every setting: its key, member, default and range.
    static const SettingList<ChangeTypeOptions>& Settings();
    void Load(Profile& p);
    void Save(Profile& p) const;
};

// The table applied row by row over the whole text, each row replacing every
// occurrence that begins at a character start: forward source -> target, else back.
void ApplyPairTable(std::string& text, const PairTable& table, bool forward);

// Hiragana to romaji (kind 14) and romaji to hiragana (kind 15, upper-casing first).
std::string HiraganaToRomaji(std::string_view text);
std::string RomajiToHiragana(std::string_view text);

// One field converted by `kind`; false (out untouched or partial) when nothing changed.
bool ConvertCharType(int kind, std::string_view text, std::string& out);

// The run over the target fields of the target records.
int ChangeCharType(WorkStore& store, UiOwner owner, RecordRange range, int kind);

} // namespace dv
