// Dates and times: the civil-day arithmetic behind every date value, the program's
// clock, and the readers and writers of date and time texts with the numbered
// formats 3000-3029 (dates) and 5000-5009 (times).
//
// A date value counts days from 1899-12-30 (day 0) in the proleptic Gregorian
// calendar, the time of day as the fraction. No time zone takes part in it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace dv {

class AppState;

// ---- civil-day arithmetic ----

bool IsLeapYear(int year);
int DaysInMonth(int year, int month); // 0 for a month outside 1-12
// Serial day of a date (0 = 1899-12-30). Months outside 1-12 carry into the year and
// days outside the month carry into the next or previous months (Feb 30 = Mar 1/2).
int64_t DaysFromCivil(int year, int month, int day);
// a / b rounded towards minus infinity (b > 0).
int64_t FloorDiv(int64_t a, int64_t b);
void CivilFromDays(int64_t serial, int& year, int& month, int& day);
// A date that exists and that a date value can hold: year 100-9999.
bool IsValidDate(int year, int month, int day);

struct CivilDateTime {
    int Year = 1899, Month = 12, Day = 30;
    int Hour = 0, Minute = 0, Second = 0;
};

// Days since 1899-12-30 with the time of day as the fraction, and a valid flag.
struct DateValue {
    double Serial = 0;
    bool Valid = true;
};

// The date value of a date and time; invalid when the date does not exist or the time
// is outside 00:00:00-23:59:59 (the serial then holds the carried-over value).
DateValue MakeDateValue(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
// Date and time of a value, to the nearest second.
CivilDateTime SplitDateValue(const DateValue& value);
// A value as whole seconds from 1899-12-30 00:00, to the nearest second.
int64_t DateValueSeconds(const DateValue& value);

// Local time as seconds since 1970-01-01 00:00 (no time zone takes part), and back.
int64_t LocalSeconds(const CivilDateTime& t);
CivilDateTime SplitLocalSeconds(int64_t seconds);

// ---- the clock ----

struct ClockReading {
    int64_t EpochSeconds = 0; // seconds since 1970-01-01 00:00:00 UTC (seeds the generator)
    CivilDateTime Local;      // the local date and time ("today")
};

// The current time: the system clock, or the clock a test has set.
ClockReading Now();
// Replaces the clock (tests); an empty function restores the system clock.
void SetClock(std::function<ClockReading()> clock);

// ---- date texts ----

// Reads a date text (Western with "/" "." or 年月日, eight digits, era forms with era
// names or initials). Returns 1 and sets year, month and day, or 0.
int ParseDate(AppState& app, std::string text, int& year, int& month, int& day);

// The text reduced to digits, "/", "." and the built-in era initials.
std::string CleanDateText(std::string text);

// The date of `text` written in date format `code` (3000-3029); the text unchanged when
// it cannot be read as a date; an empty text for a code outside the table.
std::string ConvertDateFormat(AppState& app, std::string text, int code);

// The date value of an eight-character text YYYYMMDD (invalid when that date does not
// exist); any other text gives 1899-12-30, valid.
void DateFromYyyymmdd(DateValue& value, std::string text);

// ---- time texts ----

// Reads a time text (":" or 時分秒, AM/PM or 午前/午後). Returns 1 and sets hour,
// minute and second, or 0. No range is tested.
int ParseTime(std::string text, int& hour, int& minute, int& second);

// The time of `text` written in time format `code` (5000-5009); the text unchanged when
// it cannot be read as a time; the text without blanks for a code outside the table.
std::string ConvertTimeFormat(std::string text, int code);

} // namespace dv
