// Filter delete (processing 25): up to three filters each list the distinct values of
// one field; the target records whose filter fields hold checked values are deleted
// (or kept, and the others deleted), with And or Or between the filters, after a
// confirmation that shows the counts.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/Profile.h"
#include "platform/Ui.h"
#include "shori/common/KeepRecords.h"

namespace dv {

template <class S> class SettingList;
class WorkStore;

inline constexpr int FilterCount = 3;
inline constexpr size_t MaxFilterValues = 3000;

struct FilterDelParams {
    int DelType = 1;                       // 1: delete the records with checked values; 2: keep them
    int AndOrOr = 1;                       // 1 And, 0 Or
    std::array<int, FilterCount> Filter{}; // fields of the last start, read by the restore button

    // Every setting: its key, member, default and range.
    static const SettingList<FilterDelParams>& Settings();
    void Load(Profile& p);
    // "Filter1".."Filter3" (written before the check that one is used), then "DelType"
    // and "AndOrOr" (after it).
    void SaveFilters(Profile& p) const;
    void SaveChoices(Profile& p) const;
};

// The distinct values of field `field` (1-based) over every record, in order of
// appearance, at most 3,000 (30093 when the limit is reached). False when the file
// could not be read.
bool FillFilterValues(WorkStore& store, UiOwner owner, int field, std::vector<std::string>& values);

// One filter at the start: whether its list holds values, the field the list was
// filled from, and the checked values.
struct FilterInput {
    bool HasList = false;
    int Field = 0;
    std::vector<std::string> Checked;
};

struct FilterDelRun {
    struct Filter {
        int Field = -1; // 0-based; -1 = not used
        std::vector<std::string> Values;
        std::unordered_set<std::string_view> Set;
    };
    std::array<Filter, FilterCount> Filters;
    bool And = true;
    int DelType = 1;
    RecordRange Range;
};

// The control a refused start puts the focus on: the list of a filter (0..2) or the
// field edit of filter 1 (FilterFocusField1); -1 none.
inline constexpr int FilterFocusField1 = 10;

// The start's checks and profile writes: each used filter needs a checked value
// ("「フィルター%d」の文字列に" + 30309); "Filter1".."Filter3"; some filter must be
// used (30095); "DelType" and "AndOrOr". False when refused.
bool PrepareFilterDel(UiOwner owner, const std::array<FilterInput, FilterCount>& inputs, int delType,
                      int andFlag, int fieldCount, FilterDelRun& run, int& focus);

// Whether a record's filter fields hold checked values under And or Or.
bool FilterRecordMatches(const FilterDelRun& run, const RecordFields& rec);

// The worker over run.Range: counts the deleted and kept target records. 1 done.
int FilterDelWorker(WorkStore& store, UiOwner owner, const FilterDelRun& run, KeepCounts& counts);

// The step between the worker and the commit: with target records kept, the counts
// and 30097 (yes/no), true on yes; with none kept, "条件に合致しない" (type 1) or
// "条件に合致する" (type 2) + 30096 and false.
bool ConfirmFilterDelete(UiOwner owner, const KeepCounts& counts, int delType);

} // namespace dv
