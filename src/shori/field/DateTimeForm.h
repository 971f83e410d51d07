// The date and time forms shared by the date and time series and the random dates and
// times: a date as Western or era year, month and day with a choice of separators and
// parts, an optional weekday field, leading zeros kept or dropped; a time as a 24-hour
// or 12-hour text with or without seconds. The option members carry the names of their
// profile values, which both dialogs store under the same keys.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace dv {

class AppState;
class Profile;
template <class S> class SettingList;

struct DateFormOptions {
    int YMD_GEN = 0;   // 0 Western year, 1 era name in kanji, 2 era initial letter
    int YMD_PER = 0;   // separators: 0 none, 1 ".", 2 "/", 3 "年" "月" "日"
    int YMD_TYPE = 0;  // parts: 0 year-month-day, 1 year-month, 2 month-day
    int YMD_YOU = 0;   // weekday: 0 none, 1 "金", 2 "金曜日", 3 "Fri.", 4 "Friday"
    int YMD_KAKKO = 0; // 1: weekday in "(" ")"
    int YMD_HEAD0 = 1; // 1: keep the zeros after the separators
    // The picked range as serial days (DaysFromCivil), stored as "YYYYMMDD"; none when
    // what is stored names no date.
    std::optional<int64_t> YMD1, YMD2;

    // Every setting: its key, member, default and range.
    static const SettingList<DateFormOptions>& Settings();
    // The form; values out of range are clamped to the nearest end.
    void Load(Profile& p, const std::string& section);
    void Save(Profile& p, const std::string& section) const;
    // The range, read and written apart from the form: the dialogs that take the form
    // alone read it for the form only.
    void LoadRange(Profile& p, const std::string& section);
    void SaveRange(Profile& p, const std::string& section) const;
};

struct TimeFormOptions {
    int TIME_SW = 0; // 0 24-hour, 1 12-hour with 午前/午後, 2 12-hour with AM/PM
    int AddSec = 0;  // 1: with seconds
    // The picked range as seconds of the day, stored as "HHMMSS"; none when what is
    // stored names no time of day.
    std::optional<int> TIME1, TIME2;

    // Every setting: its key, member, default and range.
    static const SettingList<TimeFormOptions>& Settings();
    // The form, and apart from it the range (as the dates').
    void Load(Profile& p, const std::string& section);
    void Save(Profile& p, const std::string& section) const;
    void LoadRange(Profile& p, const std::string& section);
    void SaveRange(Profile& p, const std::string& section) const;
};

// Day of the week of a serial day (0 = 1899-12-30): 0 Sunday .. 6 Saturday.
int WeekdayOfDay(int64_t serialDay);
// The weekday text of YMD_YOU 1-4 (CP932); empty for 0.
const std::string& WeekdayText(int you, int weekday);

// Appends a date in its shown form: the parts of YMD_TYPE, each era form cut at the era
// name's, the era year's, the month's and the day's own lengths, then the weekday of the
// date as a field of its own (FieldDelimiter first) when YMD_YOU > 0.
void AppendDateForm(AppState& app, const DateFormOptions& o, int year, int month, int day, std::string& out);
// Appends the value of a record past the end of a series: nothing, or with a weekday
// FieldDelimiter alone (an empty date field and an empty weekday field).
void AppendEmptyDateForm(const AppState& app, const DateFormOptions& o, std::string& out);

// Appends a time of day: "HH:MM" or "HH:MM:SS", or for the 12-hour forms "午前 "/"午後 "
// or "AM "/"PM " and the hour 00-11.
void AppendTimeForm(const TimeFormOptions& o, int hour, int minute, int second, std::string& out);

} // namespace dv
