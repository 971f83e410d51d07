// Look-alike correction (processing 61): inside runs of one character type (half-width
// digits, half-width letters, full-width katakana) characters that a misrecognition
// put in place of a character of that type are surveyed into a preview, and the
// checked hits are replaced by the correct character.
//
// The survey notes each hit's byte offset in the working file (64-bit); the start
// copies the working file into the output and writes each correct character over its
// look-alike (the same byte count), so no other byte moves.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Ui.h"
#include "shori/char/CharTables.h"
#include "shori/common/FieldLoop.h"

namespace dv {

class Profile;
template <class S> class SettingList;
class WorkStore;

inline constexpr int MaxLookalikeHits = 3000;
inline constexpr size_t MaxLookalikeRows = 1000;

struct GoNinsikiOptions {
    int Type = 0;   // 0 half-width digits, 1 half-width letters, 2 full-width katakana
    int Check1 = 0; // ignore a look-alike at the start of a run (needs one of the type before)
    int Check2 = 0; // ignore one at the end of a run (needs one after)

    // Every setting: its key, member, default and range.
    static const SettingList<GoNinsikiOptions>& Settings();
    void Load(Profile& p);
    // The dialog saves the type as it is chosen (SaveType), the two switches at each
    // survey (Save).
    void SaveType(Profile& p) const;
    void Save(Profile& p) const;
};

// The table of a type, ended by its empty row.
std::span<const LookalikeRow> LookalikeTable(int type);
// The number of rows before the end row (at most 1,000).
size_t LookalikeRowCount(int type);
// The correct character for a look-alike of the type's table; "" when it is none.
std::string FindLookalikeReplacement(int type, std::string_view lookalike);
// The list text of a row: the look-alike and its reading in parentheses, "O(オー)".
std::string LookalikeListText(const LookalikeRow& row);

// One preview row.
struct LookalikeHit {
    std::string Run;    // the run of the type around the hit
    size_t Row = 0;     // the table row of the look-alike
    int64_t Offset = 0; // byte offset of the look-alike in the working file
};

struct LookalikeSurvey {
    GoNinsikiOptions Options;
    std::vector<bool> RowChecked; // per table row; missing rows count as checked
    std::vector<LookalikeHit> Hits;

    bool RowOn(size_t row) const { return row >= RowChecked.size() || RowChecked[row]; }
};

// The run of the type that holds the look-alike at byte `hit` of the field (length `len`).
std::string ExtractTypeRun(int type, std::string_view field, size_t hit, size_t len);

// Appends the hits of one field at `offset`; false when the preview reached its limit
// (message 30343 shown).
bool ScanFieldForLookalikes(LookalikeSurvey& survey, std::string_view field, int64_t offset, UiOwner owner);

// The survey over the target fields of the target records. 1 done (also when it
// stopped at the limit); 0 after a reported failure.
int SurveyLookalikes(WorkStore& store, UiOwner owner, RecordRange range, LookalikeSurvey& survey);

// The start's worker, into the begun output: the working file copied, each checked hit
// patched. `checked` holds the hits to replace. 1 written, 0 failed.
int ReplaceLookalikes(WorkStore& store, UiOwner owner, int type, std::span<const LookalikeHit> checked);

} // namespace dv
