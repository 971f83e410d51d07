// Date and time series (processing 90): one field of every record filled with
// consecutive dates (one per day, or per month) or times of day (one per minute, or per
// second), over the target field or in a new field left or right of it. Record n gets
// the n-th value; records past the end of the series get an empty value. The series is
// built first (one text per record, back to back), then merged in one pass.
#pragma once

#include <cstdint>

#include "common/DateTime.h"
#include "common/TextList.h"
#include "platform/Ui.h"
#include "shori/field/DateTimeForm.h"

namespace dv {

class AppState;
class Profile;
template <class S> class SettingList;
class WorkStore;

struct DateTimeBatOptions {
    int SelField = 0;  // target field, 0-based
    int MakeField = 1; // 0 insert left, 1 overwrite, 2 insert right
    int MakeData = 0;  // 0 dates, 1 times
    DateValue StartDate, EndDate;
    DateFormOptions DateForm;
    // Local seconds (LocalSeconds, common/DateTime.h); the step of a time series is one
    // minute, or one second with seconds shown.
    int64_t StartTime = 0, EndTime = 0;
    TimeFormOptions TimeForm;

    // Every setting: its key, member, default and range.
    static const SettingList<DateTimeBatOptions>& Settings();
    // Profile section "DateTime": the target field (held to the data's fields), the
    // choices and the forms (the dates and times are the dialog's, as its pickers hold them).
    void Load(Profile& p, int fieldCount);
    // "SelField", "MakeData" and "MakeField", written before the ranges are checked; the
    // ranges and forms follow with the date or time panel's Save once their range has passed.
    void SaveChoices(Profile& p) const;
};

// Profile section of the command.
inline constexpr const char* DateTimeSection = "DateTime";

// Appends SeriesRecordCount values to SeriesValues. Return 1.
int BuildDateSeries(AppState& app, const DateTimeBatOptions& o, int SeriesRecordCount,
                    TextList& SeriesValues);
int BuildTimeSeries(const DateTimeBatOptions& o, int SeriesRecordCount, TextList& SeriesValues);

// Merges value i into record i (every record, whatever the selection). 1 when every
// record was written; 0 after a reported failure (memory, the record limit).
int RunDateTimeSeries(WorkStore& store, UiOwner owner, const DateTimeBatOptions& o,
                      const TextList& SeriesValues);

} // namespace dv
