// Conditional record delete (processing 7): one of twelve conditions evaluated on the
// target fields (the marked fields a record has) and the main field (the view's
// current field) of each target record; the matching records or the others are
// deleted. This evaluator is its own: the narrowing delete has other rules.
#pragma once

#include <optional>
#include <string>

#include "common/CompareKey.h"
#include "platform/Profile.h"
#include "platform/Ui.h"
#include "shori/common/Bounds.h"
#include "shori/common/KeepRecords.h"

namespace dv {

template <class S> class SettingList;
class WorkStore;

// Conditions, the dialog's numbers (1)..(12) less 1.
enum LineDelCondition {
    ContainsStrings = 0,
    SameTexts = 1,
    MainLargestNumber = 2,
    MainSmallestNumber = 3,
    NumberInRange = 4,
    MainNewestDate = 5,
    MainOldestDate = 6,
    DateInRange = 7,
    MainLatestTime = 8,
    MainEarliestTime = 9,
    TimeInRange = 10,
    ContainsSymbols = 11,
};

// The dialog's values ("LineDel" section); strings are CP932 as typed.
struct LineDelParams {
    int Joken = 0;
    std::string Moji1, Moji2;
    std::string Min, Max; // number bounds as typed
    int Abs = 0;
    int AndOrOr = 1;                     // 1 Or, 0 And
    std::optional<int64_t> Date1, Date2; // nullopt: picker cleared
    std::optional<int> Time1, Time2;     // seconds of the day
    MatchOptions Opt{};
    int DelOrLeave = 1; // 1: delete the records that do not match

    // Every setting: its key, member, default and range.
    static const SettingList<LineDelParams>& Settings();
    void Load(Profile& p);
    // As the start checks them: the condition and its strings and numbers, then the dates
    // or the times (of those conditions, once their range passed), then the options.
    void SaveCondition(Profile& p) const;
    void SaveDates(Profile& p) const;
    void SaveTimes(Profile& p) const;
    void SaveOptions(Profile& p) const;
};

// The control a refused start puts the focus on.
enum class LineDelFocus { None, String1, LowerNumber, LowerDate, LowerTime };

// What the worker needs, made by PrepareLineDel.
struct LineDelRun {
    int Condition = 0;
    std::string String1, String2;
    bool OrMode = true;
    NumberBounds Numbers;
    bool Absolute = false;
    DayBounds Days;
    TimeBounds Times;
    MatchOptions Options{};
    int DeleteMode = 1;
};

// The start's checks and profile writes, in their order: 30366, 30008, the number
// bounds, the date and time pickers (30329, 30070). False when refused (the message
// is shown and `focus` names the control).
bool PrepareLineDel(UiOwner owner, const WorkStore& store, const LineDelParams& params, LineDelRun& run,
                    LineDelFocus& focus);

// The worker over the view's selected records, marked fields and current field;
// checks the end of the run. Fails without a message when there is no main field.
int LineDelWorker(WorkStore& store, UiOwner owner, const LineDelRun& run, KeepCounts& counts);

} // namespace dv
