/*
 * Turns dates and times into their shown text and keeps the options for doing so in the profile.
 * The form and the picked range share one settings list but are split by a group number, so each
 * can be read or written without the other. AppendDateForm takes a compact digit or era string
 * apart into year, month and day and joins the parts again with the chosen separators. The append
 * functions add to the end of out and do not clear it.
 */
#include "shori/field/DateTimeForm.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "common/AppState.h"
#include "common/DateTime.h"
#include "common/Era.h"
#include "common/SettingList.h"
#include "common/Tables.h"
#include "platform/Cp932.h"
#include "platform/Profile.h"
#include "shori/common/Bounds.h"

namespace dv {

namespace {

constexpr int kRangeGroup = 1; // the picked range, read and written apart from the form

// Only the last two digits are written, so 7 gives "07" and 123 would give "23". The value must
// not be negative.
void AppendTwoDigits(std::string& out, int v) {
    out += static_cast<char>('0' + v / 10 % 10);
    out += static_cast<char>('0' + v % 10);
}

// A month or day part that follows a separator loses its leading zero when zeros
// after separators are dropped.
void AppendPart(std::string& out, std::string_view part, bool dropZero) {
    // At most one zero goes: "05" becomes "5" and "10" stays whole.
    if (dropZero && !part.empty() && part[0] == '0') part.remove_prefix(1);
    out += part;
}

struct Separators {
    std::string_view Y, M, D;
};

Separators SeparatorsOf(int per, int type) {
    // The returned views point into these strings, which are static so that they outlive the call.
    static const std::string nen = Sjis(u8"年"), tsuki = Sjis(u8"月"), hi = Sjis(u8"日");
    switch (per) {
    case 1:
        // For year-month the month separator is empty, so no "." is left hanging at the end. The
        // kanji form needs no such case, since its mark belongs after the month: "2024", 年, "05",
        // 月.
        return {".", type == 1 ? "" : ".", ""};
    case 2:
        return {"/", type == 1 ? "" : "/", ""};
    case 3:
        return {nen, tsuki, hi};
    default:
        return {};
    }
}

} // namespace

const SettingList<DateFormOptions>& DateFormOptions::Settings() {
    using O = DateFormOptions;
    using Day = std::optional<int64_t>;
    // These converters carry a day between its stored text and an optional, so a text that names
    // no date can be told apart from a real day.
    auto day = [](const std::string& t) { return DayFromYmd(t); };
    auto dayText = [](const Day& d) { return YmdOrEmpty(d); };
    // clang-format off
    static const SettingList<O> list{
        Int("YMD_GEN", &O::YMD_GEN, 0, 2),
        Int("YMD_PER", &O::YMD_PER, 0, 3),
        Int("YMD_TYPE", &O::YMD_TYPE, 0, 2),
        Int("YMD_YOU", &O::YMD_YOU, 0, 4),
        Int("YMD_KAKKO", &O::YMD_KAKKO, 0, 1),
        Int("YMD_HEAD0", &O::YMD_HEAD0, 0, 1),
        TextAs<O, Day>("YMD1", &O::YMD1, day, dayText).In(kRangeGroup),
        TextAs<O, Day>("YMD2", &O::YMD2, day, dayText).In(kRangeGroup),
    };
    // clang-format on
    return list;
}

void DateFormOptions::Load(Profile& p, const std::string& section) {
    Settings().Load(p, section, *this);
}

void DateFormOptions::Save(Profile& p, const std::string& section) const {
    Settings().Save(p, section, *this);
}

void DateFormOptions::LoadRange(Profile& p, const std::string& section) {
    // Only the members of the range group are filled; the form members of this object are left to
    // Load.
    Settings().LoadGroup(p, section, *this, kRangeGroup);
}

void DateFormOptions::SaveRange(Profile& p, const std::string& section) const {
    Settings().SaveGroup(p, section, *this, kRangeGroup);
}

const SettingList<TimeFormOptions>& TimeFormOptions::Settings() {
    using O = TimeFormOptions;
    using Seconds = std::optional<int>;
    // As with the dates, the optional separates a missing time from midnight, which is 0 seconds.
    auto seconds = [](const std::string& t) { return SecondsFromHms(t); };
    auto secondsText = [](const Seconds& s) { return HmsOrEmpty(s); };
    // clang-format off
    static const SettingList<O> list{
        Int("TIME_SW", &O::TIME_SW, 0, 2),
        Int("AddSec", &O::AddSec, 0, 1),
        TextAs<O, Seconds>("TIME1", &O::TIME1, seconds, secondsText).In(kRangeGroup),
        TextAs<O, Seconds>("TIME2", &O::TIME2, seconds, secondsText).In(kRangeGroup),
    };
    // clang-format on
    return list;
}

void TimeFormOptions::Load(Profile& p, const std::string& section) {
    Settings().Load(p, section, *this);
}

void TimeFormOptions::Save(Profile& p, const std::string& section) const {
    Settings().Save(p, section, *this);
}

void TimeFormOptions::LoadRange(Profile& p, const std::string& section) {
    Settings().LoadGroup(p, section, *this, kRangeGroup);
}

void TimeFormOptions::SaveRange(Profile& p, const std::string& section) const {
    Settings().SaveGroup(p, section, *this, kRangeGroup);
}

// Adding 7 after the first remainder keeps negative days in range. Day 1 gives 7 % 7 = 0, Sunday;
// day -10 gives -4, then 3, Wednesday.
int WeekdayOfDay(int64_t serialDay) {
    // Day 0, 1899-12-30, was a Saturday.
    return static_cast<int>(((serialDay + 6) % 7 + 7) % 7);
}

const std::string& WeekdayText(int you, int weekday) {
    // The table is built once, on the first call, and lives until the program ends, so the
    // returned reference stays valid. Row 0 is left with empty strings for "no weekday".
    static const auto table = [] {
        std::array<std::array<std::string, 7>, 5> t;
        const std::string youbi = Sjis(u8"曜日");
        for (int w = 0; w < 7; ++w) {
            t[1][w] = WeekdayKanjiNames()[w];
            t[2][w] = WeekdayKanjiNames()[w] + youbi;
            t[3][w] = std::string(WeekdayShortNames[w]);
            t[4][w] = std::string(WeekdayLongNames[w]);
        }
        return t;
    }();
    // Out-of-range arguments are pulled to the nearest row or column instead of reading outside
    // the table.
    return table[static_cast<size_t>(std::clamp(you, 0, 4))][static_cast<size_t>(std::clamp(weekday, 0, 6))];
}

void AppendDateForm(AppState& app, const DateFormOptions& o, int year, int month, int day, std::string& out) {
    // Three ints of at most 11 characters each and the terminator fit in 40 bytes.
    char ymd[40];
    std::snprintf(ymd, sizeof ymd, "%04d%02d%02d", year, month, day);
    std::string era;
    std::string_view text = ymd;
    size_t cut = 4; // where the month begins
    // Month-day shows no year, so the era conversion is skipped and the Western digits supply the
    // parts.
    if (o.YMD_GEN != 0 && o.YMD_TYPE != 2) {
        // The era text ends in the four characters MMDD; what stands before them is the
        // era name or initial with its year, whatever their lengths.
        era = ToEraDate(app, ymd, o.YMD_GEN == 1 ? 1 : 0);
        // text now views era, which is declared outside this block so that it lasts as long as the
        // parts cut from it.
        text = era;
        cut = era.size() >= 4 ? era.size() - 4 : 0;
    }
    const std::string_view yearPart = text.substr(0, cut);
    const std::string_view monthPart = text.substr(cut, 2);
    // substr throws when its start lies past the end, so the start is capped; a text that is too
    // short gives an empty day.
    const std::string_view dayPart = text.substr(std::min(cut + 2, text.size()));
    const Separators s = SeparatorsOf(o.YMD_PER, o.YMD_TYPE);
    // For 2024-05-07 with "/", dropping gives "2024/5/7" and keeping gives "2024/05/07". Without
    // separators the zeros stay in either case, as "20240507" could not be read otherwise.
    const bool drop = o.YMD_HEAD0 == 0;
    // Year-month-day, year-month or month-day; the month stands first only in the last.
    if (o.YMD_TYPE == 2) {
        // The leading month follows no separator and keeps its zero: 2024-05-07 with "/" and zeros
        // dropped gives "05/7".
        out += monthPart;
    } else {
        out += yearPart;
        out += s.Y;
        AppendPart(out, monthPart, drop && !s.Y.empty());
    }
    out += s.M;
    if (o.YMD_TYPE != 1) {
        AppendPart(out, dayPart, drop && !s.M.empty());
        out += s.D;
    }
    if (o.YMD_YOU > 0) {
        out += app.FieldDelimiter;
        if (o.YMD_KAKKO == 1) out += '(';
        // The weekday comes from the Western date passed in, so the era form and the parts shown
        // do not affect it.
        out += WeekdayText(o.YMD_YOU, WeekdayOfDay(DaysFromCivil(year, month, day)));
        if (o.YMD_KAKKO == 1) out += ')';
    }
}

void AppendEmptyDateForm(const AppState& app, const DateFormOptions& o, std::string& out) {
    // The lone delimiter gives an empty record as many new fields as a filled one, so the fields
    // behind them stay aligned.
    if (o.YMD_YOU > 0) out += app.FieldDelimiter;
}

void AppendTimeForm(const TimeFormOptions& o, int hour, int minute, int second, std::string& out) {
    if (o.TIME_SW == 0) {
        AppendTwoDigits(out, hour);
    } else {
        static const std::string am = Sjis(u8"午前 "), pm = Sjis(u8"午後 ");
        // Noon counts as afternoon with hour 00: 0 gives "AM 00", 12 gives "PM 00" and 13 gives
        // "PM 01".
        const bool morning = hour <= 11;
        if (o.TIME_SW == 1)
            out += morning ? am : pm;
        else
            out += morning ? "AM " : "PM ";
        AppendTwoDigits(out, morning ? hour : hour - 12);
    }
    out += ':';
    AppendTwoDigits(out, minute);
    if (o.AddSec == 1) {
        out += ':';
        AppendTwoDigits(out, second);
    }
}

} // namespace dv
