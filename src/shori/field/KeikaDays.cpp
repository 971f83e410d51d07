/*
 * Computes the days between two dates for the records in range and inserts the number as a new
 * field. CalcElapsedDays takes each date from the options if one is set there, else from a field
 * through DateOfField, and gives the pair to ElapsedDays. The no-date value marks a missing date,
 * and a number is written only when both dates are present and valid.
 */
#include "shori/field/KeikaDays.h"

#include <algorithm>
#include <cmath>

#include "common/AppState.h"
#include "common/CharConv.h"
#include "common/SettingList.h"
#include "platform/Profile.h"

namespace dv {

namespace {
constexpr const char* kSection = "KeikaDays";
// Tolerance for rounding errors in date values, which count in days.
constexpr double kHalfSecond = 0.5 / 86400.0;
constexpr int kYyyymmdd = 3001;

// A date value made linear: below day 0 the fraction counts forward from the day.
double Linear(double v) {
    if (v > -kHalfSecond) return v;
    const double whole = std::floor(v);
    return whole - (v - whole);
}
// The most common forms, read without the date readers: eight digits, or YYYY/MM/DD,
// YYYY-MM-DD or YYYY.MM.DD, naming a real date of a four-digit year. Anything else is
// left to them (false).
bool ReadPlainDate(std::string_view t, DateValue& date) {
    const bool eight = t.size() == 8;
    // The length is tested first, so t[4] and t[7] exist when they are read.
    if (!eight && (t.size() != 10 || t[4] != t[7] || (t[4] != '/' && t[4] != '-' && t[4] != '.')))
        return false;
    int n[8];
    for (size_t i = 0, k = 0; i < t.size(); ++i) {
        // Ten characters lose their two separators here, so both shapes fill exactly the eight
        // places of n.
        if (!eight && (i == 4 || i == 7)) continue;
        if (t[i] < '0' || t[i] > '9') return false;
        n[k++] = t[i] - '0';
    }
    const int y = n[0] * 1000 + n[1] * 100 + n[2] * 10 + n[3], m = n[4] * 10 + n[5], d = n[6] * 10 + n[7];
    if (y < 1000 || !IsValidDate(y, m, d)) return false;
    date = MakeDateValue(y, m, d);
    return true;
}
} // namespace

const SettingList<KeikaDaysOptions>& KeikaDaysOptions::Settings() {
    using O = KeikaDaysOptions;
    // clang-format off
    static const SettingList<O> list{
        Ints("Type", &O::DateSource, 0, 2).NumberedFrom(1),
        Ints("Field", &O::DateFieldNo, 1, FieldCountPlus(0)).NumberedFrom(1),
        Int("Field3", &O::ResultFieldPos, 0, FieldCountPlus(0)),
        Int("Check1", &O::CountStartDay, 0, 1).OrElse(0),
        Text("YYYYMMDD1", &O::FixedDate1).SavedWhen([](const O& o) { return o.DateSource[0] == 1; }),
        Text("YYYYMMDD2", &O::FixedDate2).SavedWhen([](const O& o) { return o.DateSource[1] == 1; }),
    };
    // clang-format on
    return list;
}

void KeikaDaysOptions::Load(Profile& p, int fieldCount) {
    Settings().Load(p, kSection, *this, {fieldCount});
}

void KeikaDaysOptions::Save(Profile& p) const {
    Settings().Save(p, kSection, *this);
}

bool IsNoDate(const DateValue& value) {
    // An invalid date is not the no-date value, so callers that need a usable date must test Valid
    // as well.
    return value.Valid && std::fabs(value.Serial) < kHalfSecond;
}

DateValue DateOfField(std::string_view text) {
    DateValue date;
    if (ReadPlainDate(text, date)) return date;
    const std::string t = CleanDateText(std::string(text));
    if (t.size() == 8 && IsAllDigits(t, 1))
        DateFromYyyymmdd(date, t);
    else
        DateFromYyyymmdd(date, ConvertDateFormat(App(), t, kYyyymmdd));
    return date;
}

long long ElapsedDays(const DateValue& start, const DateValue& end, int countStartDay) {
    const double d = Linear(end.Serial) - Linear(start.Serial);
    // The half second is added away from zero before the cut: 2.9999999 becomes 3 and -2.9999999
    // becomes -3, while 2.5 stays 2.
    auto days = static_cast<long long>(std::trunc(d + std::copysign(kHalfSecond, d)));
    // Counting the start day moves the result away from zero, 3 to 4 and -3 to -4; a result of 0
    // stays 0.
    if (countStartDay == 1) days += days > 0 ? 1 : days < 0 ? -1 : 0;
    return days;
}

int CalcElapsedDays(WorkStore& store, UiOwner owner, RecordRange range, const KeikaDaysOptions& o) {
    std::string result;
    return FieldLoop(store, owner, AllRecordsRange()).RunRecords([&](const FieldRecord& r, std::string& out) {
        if (r.Count() < o.ResultFieldPos) return false;
        // The string is reused between records; without this, a record out of range or lacking a
        // date would get the previous record's number.
        result.clear();
        if (range.Contains(r.Index)) {
            DateValue dates[2];
            for (int k = 0; k < 2; ++k) {
                // The date decides here, not DateSource: the field is read only when SourceDate
                // holds the no-date value.
                if (!IsNoDate(o.SourceDate[k])) {
                    dates[k] = o.SourceDate[k];
                    continue;
                }
                const int j = o.DateFieldNo[k] - 1;
                if (j >= 0 && j < r.Count()) dates[k] = DateOfField(r.Fields[static_cast<size_t>(j)]);
            }
            // A date that does not exist (month 13, 30 February) counts as no date.
            if (!IsNoDate(dates[0]) && !IsNoDate(dates[1]) && dates[0].Valid && dates[1].Valid)
                result = std::to_string(ElapsedDays(dates[0], dates[1], o.CountStartDay));
        }
        return InsertFieldAt(r.Fields, r.Delimiter, o.ResultFieldPos, InsertSide::AfterPosition, result, out);
    });
}

} // namespace dv
