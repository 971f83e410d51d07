// The date and time kinds of the random data: dates (kind 0), times (1), date and time
// (2) and birth dates (4). Each generator seeds the run-time generator with the clock's
// whole seconds, draws one value per record, sorts the drawn moments when asked (time
// order, as the values' raw texts YYYYMMDD[weekday][HHMMSS] sort), and appends the
// values in their shown form to `RandomValues`. The blank rate is the caller's next step,
// common to every kind.
#pragma once

#include <cstdint>
#include <string>

#include "common/DateTime.h"
#include "common/TextList.h"
#include "shori/field/DateTimeForm.h"

namespace dv {

class AppState;

struct RandomDateTimeOptions {
    int RandomRecordCount = 0; // values to produce
    int Sort = 0;              // 0 none, 1 ascending, 2 descending
    // Kinds 0 and 2.
    DateValue StartDate, EndDate;
    DateFormOptions DateForm;
    // Kinds 1 and 2: local seconds (LocalSeconds), both carrying today's date.
    int64_t StartTime = 0, EndTime = 0;
    TimeFormOptions TimeForm;
    // Kind 4.
    int Barth1 = 18, Barth2 = 60; // ages 0..140
    int Barth_SW = 0;             // 0 Western year, 1 era initial and year
    int AddNenrei = 0;            // 1: the age as a field of its own
};

// Each returns 1 (none of them fails).
int MakeRandomDates(AppState& app, const RandomDateTimeOptions& o, TextList& RandomValues);
int MakeRandomTimes(AppState& app, const RandomDateTimeOptions& o, TextList& RandomValues);
int MakeRandomDateTimes(AppState& app, const RandomDateTimeOptions& o, TextList& RandomValues);
int MakeRandomBirthdays(AppState& app, const RandomDateTimeOptions& o, TextList& RandomValues);

// Today's month and day n years before the current year, at 00:00; invalid when that
// year has no such day (29 February).
DateValue YearsBeforeToday(int n);
// The age today of a birth date YYYYMMDD ("%d"); an empty text for any other length.
std::string AgeFromBirthDate(const std::string& text);

} // namespace dv
