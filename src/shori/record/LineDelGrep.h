// Narrowing record delete (processing 80): up to five condition slots, each one field
// and one condition on it — a list of strings with wildcards, a list of character-type
// codes, or a number, date or time range, optionally reversed — joined with AND or OR.
// The matching records or the others are deleted. The lists are compiled once per
// start; exact strings go into a hash set, the other patterns are tried in order.
// This evaluator is its own: the conditional delete has other rules.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "common/CompareKey.h"
#include "platform/Profile.h"
#include "platform/Ui.h"
#include "shori/common/Bounds.h"
#include "shori/common/KeepRecords.h"

namespace dv {

class AppState;
template <class S> class SettingList;
class WorkStore;

inline constexpr int GrepSlotCount = 5;
inline constexpr size_t MaxGrepStrings = 3000;
inline constexpr size_t MaxGrepTypes = 100;

// The kinds of a slot's condition.
enum GrepKind { GrepStrings = 0, GrepTypes = 1, GrepNumbers = 2, GrepDates = 3, GrepTimes = 4 };

struct GrepSlot {
    int Field = 0; // 1-based; 0 = not used
    int Kind = GrepStrings;
    std::string Goku;             // string list as typed
    std::string Type;             // type list without blanks
    double Val1, Val2;            // open: -infinity (no lower bound), the largest finite double
    int64_t Date1 = 0, Date2 = 0; // serial days; open: 0100-01-01, 9999-12-31
    int Time1 = OpenLowerTime, Time2 = OpenUpperTime;
    int Reverse = 0;
    GrepSlot();
};

struct LineDelGrepParams {
    std::array<GrepSlot, GrepSlotCount> Slots;
    int And = 1;
    MatchOptions Opt{};
    int DelOrLeave = 1; // 1: delete the matching records

    // Every setting: its key, member, default and range.
    static const SettingList<LineDelGrepParams>& Settings();
    // Every value of "LineDelGrep"; fields limited to 0..fieldCount.
    void Load(Profile& p, int fieldCount);
    // "Field" + index of every slot.
    void SaveFields(Profile& p) const;
    // "And" (once a slot is used).
    void SaveAnd(Profile& p) const;
    // Every slot key, the options and "DelOrLeave".
    void SaveAll(Profile& p) const;
};

// The condition panel's controls as the dialog reads them.
struct GrepPanel {
    int Kind = GrepStrings;
    std::string Goku, Type;
    std::string Val1, Val2; // number edits
    std::optional<int64_t> Date1, Date2;
    std::optional<int> Time1, Time2;
    int Reverse = 0;
};

enum class GrepFocus { None, StringList, TypeList, LowerNumber, LowerDate, LowerTime };

// Stores the panel into a slot with its checks (30008, "下限と上限の両方を" + 30353,
// 30329, 30070); false when refused (message shown, the slot partly stored as the
// checks before the refusal allow).
bool StoreGrepPanel(UiOwner owner, const GrepPanel& panel, GrepSlot& slot, GrepFocus& focus);
// The panel that shows a slot: bounds with "%0.f" or empty, open pickers cleared.
GrepPanel GrepPanelOfSlot(const GrepSlot& slot);
// A number bound as the edit shows it: "%0.f", empty for an open bound.
std::string GrepNumberText(double value, bool lower);
// The list counter: "(n / 3,000)" with n the items (commas + 1, at most 3,000), 0 for an empty list.
std::string GrepCounterText(std::string_view list);

// A compiled item: the position code (0 equal, 1 begins, 2 ends, 3 contains, 9 never)
// and the rest of the item.
struct GrepPattern {
    int Code = 0;
    std::string Rest;
};
GrepPattern CompileGrepItem(std::string_view item);
// The items of a list: at most `max`; the item after the last comma trimmed
// (TrimBlanks, then TrimTrailingBlanks) when fewer than `max` items precede it.
std::vector<std::string> SplitGrepList(const AppState& app, std::string_view list, size_t max);
// Kind number 0..11 of a two-letter code ("HN" ... "FE"), -1 for another text.
int GrepTypeCode(std::string_view code);

struct CompiledGrepSlot {
    int Field = 0; // 0-based
    int Kind = GrepStrings;
    bool Reverse = false;
    bool MatchesAll = false;                    // a "*" or "**" item
    std::vector<std::string> ExactItems;        // code 0, owned for the set's views
    std::unordered_set<std::string_view> Exact; // code 0
    std::vector<GrepPattern> Patterns;          // codes 1, 2 and 3, in list order
    std::vector<std::pair<int, int>> TypeItems; // position code, kind number
    NumberBounds Numbers;
    DayBounds Days;
    TimeBounds Times;

    bool Test(AppState& app, std::string_view value) const;
};

struct LineDelGrepRun {
    std::vector<CompiledGrepSlot> Slots; // used slots in slot order
    bool And = true;
    MatchOptions Options{};
    int DeleteMode = 1;
    RecordRange Range;
};

// The start's steps after the fields were read from the spins: stores "Field" + i,
// refuses with 30352 when no slot is used, stores "And", stores the panel into the
// current slot (its checks), stores every slot key, the options and "DelOrLeave",
// then compiles the lists (30338 for an unknown type code). False when refused.
bool PrepareLineDelGrep(UiOwner owner, LineDelGrepParams& params, int currentSlot, const GrepPanel& panel,
                        int fieldCount, LineDelGrepRun& run, GrepFocus& focus);

// Whether a record matches the slots.
bool GrepRecordMatches(AppState& app, const LineDelGrepRun& run, const RecordFields& rec,
                       std::string& scratch);

// The worker over run.Range; checks the end of the run.
int LineDelGrepWorker(WorkStore& store, UiOwner owner, const LineDelGrepRun& run, KeepCounts& counts);

} // namespace dv
