// Elapsed days (processing 88): a new field in every record with the number of days
// from a start date to an end date. Each date is today, a fixed date, or the date
// written in a field of the record (Western or era notation). Records outside the
// target range get the new field too, empty, so all records keep one layout.
#pragma once

#include <string>

#include "common/DateTime.h"
#include "platform/Ui.h"
#include "shori/common/FieldLoop.h"

namespace dv {

class Profile;
template <class S> class SettingList;
class WorkStore;

struct KeikaDaysOptions {
    // Index 0 the start date, 1 the end date.
    int DateSource[2] = {2, 2};  // 0 today, 1 a fixed date, 2 the date of a field
    DateValue SourceDate[2];     // today or the fixed date; the no-date value for source 2
    int DateFieldNo[2] = {1, 1}; // 1-based field of the date (source 2)
    int ResultFieldPos = 1;      // the new field goes after this field; 0 in front
    int CountStartDay = 0;       // 1: the start day counts too
    // The fixed dates as picked, YYYYMMDD ("YYYYMMDD1", "YYYYMMDD2"); each is saved when
    // its date is the fixed one.
    std::string FixedDate1, FixedDate2;

    // Every setting: its key, member, default and range.
    static const SettingList<KeikaDaysOptions>& Settings();
    // Profile section "KeikaDays"; field numbers clamped to the data's field count.
    void Load(Profile& p, int fieldCount);
    void Save(Profile& p) const;
};

// The no-date value (1899-12-30 00:00, valid) that marks a missing date.
bool IsNoDate(const DateValue& value);

// The date a field text names: eight digits as YYYYMMDD, else any form the date
// reader knows; the no-date value when it names none.
DateValue DateOfField(std::string_view text);

// Whole days from start to end (both valid), counting the start day when asked.
long long ElapsedDays(const DateValue& start, const DateValue& end, int countStartDay);

// 1 when every record was written; 0 after a reported failure.
int CalcElapsedDays(WorkStore& store, UiOwner owner, RecordRange range, const KeikaDaysOptions& o);

} // namespace dv
