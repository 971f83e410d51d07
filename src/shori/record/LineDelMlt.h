// Multi-condition delete (processing 68): tests the digits in one key field of each
// target record — a non-digit run between two digits that is none of the excluded
// strings, a last character that is no digit, a trailing number of at least N
// digits — and deletes the records for which a checked condition holds, or those
// for which none holds. Digits are the half-width 0-9 only.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/Profile.h"
#include "platform/Ui.h"
#include "shori/common/KeepRecords.h"

namespace dv {

template <class S> class SettingList;
class WorkStore;

struct LineDelMltParams {
    int KeyField = 0; // 0-based
    int BetweenNum = 0;
    std::array<std::string, 10> Excluded; // "Goku0".."Goku9"; empty entries are ignored
    int TailNoNum = 0;
    int TailNumKeta = 0;
    int NumKeta = 2;    // 2..99
    int DelOrLeave = 1; // 1: delete the records that do not match; 0: the matching ones

    // Every setting: its key, member, default and range.
    static const SettingList<LineDelMltParams>& Settings();
    // Loads every value; KeyField as stored (the dialog limits it to the data).
    void Load(Profile& p);
    // The values stored before the condition check: KeyField, BetweenNum, Goku*, TailNoNum, TailNumKeta.
    void SaveConditions(Profile& p) const;
    // The values stored after it: NumKeta and DelOrLeave.
    void SaveRun(Profile& p) const;
    bool AnyCondition() const { return BetweenNum || TailNoNum || TailNumKeta; }
};

// Whether a key value matches the checked conditions (an empty value never does).
bool MatchesDigitConditions(std::string_view value, const LineDelMltParams& params);

// The worker over the view's selected records; checks the end of the run.
int LineDelMltWorker(WorkStore& store, UiOwner owner, const LineDelMltParams& params, KeepCounts& counts);

} // namespace dv
