// Item counts (processing 72): a cross table of the target records, one row per
// distinct value of a classification field and either one column with the number of
// records whose count field is set (method 1) or one column per distinct count-field
// value (method 2), closed by a total row. The working file is only read.
//
// The values are looked up by hash, with the limits of the list: the first 10,000
// classification values and the first 100 count values in order of first appearance.
// Records of a later classification value are not counted (the run says so once).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Ui.h"
#include "shori/common/FieldLoop.h"

namespace dv {

class AppState;
class Profile;
template <class S> class SettingList;
class WorkStore;

inline constexpr int MaxCountClasses = 10000;
inline constexpr int MaxCountColumns = 100;

struct CountingParams {
    static constexpr const char* Section = "Counting";
    int ByteMoji = 0;
    int BunField = 0; // classification field, 0-based
    int CntField = 0; // count field, 0-based
    int DoCut1 = 0, CutPos1 = 0, CutLen1 = 6;
    int DoCut2 = 0, CutPos2 = 0, CutLen2 = 6;
    int Houhou = 0; // 0 = method 1, 1 = method 2
    int Sort = 0;   // order of the value columns: 0 none, 1 ascending, 2 descending
    int Oomoji = 0; // 1 = that sort distinguishes case
    int AsNum = 0;  // 1 = header sorting reads the texts as numbers

    // Every setting: its key, member, default and range.
    static const SettingList<CountingParams>& Settings();
    void Load(Profile& profile, int fieldCount);
    // "AsNum" as its box is ticked (SaveAsNumber); a start saves it and then every other
    // value (Save) but "ByteMoji", which the unit button writes at once.
    void SaveAsNumber(Profile& profile) const;
    void Save(Profile& profile) const;
};

// One row of the result list: "No", the class, the counts (CP932 texts).
using CountRow = std::vector<std::string>;

struct CountingResult {
    std::vector<std::string> Classes; // order of first appearance
    std::vector<std::string> Columns; // the value columns' values ("項目1" for method 1)
    std::vector<int32_t> Counts;      // Classes.size() x Columns.size()
    std::vector<int64_t> Totals;      // per column
    bool ClassesCut = false;          // a class beyond the first 10,000 was left out

    // One row per class, numbered from 1, and the total row ("合計") last.
    std::vector<CountRow> Rows() const;
};

// The two passes run as one: a value's column and a class's row exist from
// its first appearance on, which is when the collection would have taken it.
bool RunCounting(WorkStore& store, UiOwner owner, AppState& app, const CountingParams& params,
                 RecordRange target, CountingResult& result);

// A header click on column `column` (1 or more) of the class rows: sorted by that
// column's texts (case distinguished; as numbers when asNumber: padded to 10 bytes with
// half-width blanks), stable, then "No" renumbered. The total row is not among them:
// it stays last whatever its neighbours are called.
void SortCountRows(std::vector<CountRow>& classRows, int column, int ascending, int asNumber);

} // namespace dv
