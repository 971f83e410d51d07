#include "shori/field/RandomDateTime.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

#include "common/AppState.h"
#include "platform/CrtRand.h"

namespace dv {

namespace {

constexpr int64_t kDaySeconds = 86400;

void SeedFromClock() {
    CrtSrand(static_cast<uint32_t>(Now().EpochSeconds));
}

// The product of two successive draws, 0 .. 32767².
int64_t DrawProduct() {
    const int64_t r1 = CrtRand();
    const int64_t r2 = CrtRand();
    return r1 * r2;
}

// The day draw: one of the N days from the start date (N counted with the time of day,
// so an end earlier in its day than the start does not count its own day).
struct DayDraw {
    int64_t FirstDay = 0;
    int64_t Count = 1;
    explicit DayDraw(const RandomDateTimeOptions& o) {
        const int64_t start = DateValueSeconds(o.StartDate);
        const int64_t span = std::max<int64_t>(0, DateValueSeconds(o.EndDate) - start);
        FirstDay = FloorDiv(start, kDaySeconds);
        Count = span / kDaySeconds + 1;
    }
    int64_t Next() const { return FirstDay + CrtRand() % Count; }
};

// The second draw: one second of StartTime .. EndTime.
struct SecondDraw {
    int64_t First = 0;
    int64_t Count = 1;
    explicit SecondDraw(const RandomDateTimeOptions& o)
        : First(o.StartTime), Count(std::max<int64_t>(1, o.EndTime - o.StartTime + 1)) {}
    int64_t Next() const { return First + DrawProduct() % Count; }
};

int64_t SecondOfDay(int64_t localSeconds) {
    return localSeconds - FloorDiv(localSeconds, kDaySeconds) * kDaySeconds;
}

void AppendDateOfDay(AppState& app, const DateFormOptions& form, int64_t day, std::string& out) {
    int y = 0, m = 0, d = 0;
    CivilFromDays(day, y, m, d);
    AppendDateForm(app, form, y, m, d, out);
}

void AppendTimeOfDay(const TimeFormOptions& form, int64_t secondOfDay, std::string& out) {
    const auto s = static_cast<int>(secondOfDay);
    AppendTimeForm(form, s / 3600, s / 60 % 60, s % 60, out);
}

// The common steps after the draws: the drawn moments sorted when asked (they order as
// the raw texts do), then each written in its shown form.
void SortAndWrite(const RandomDateTimeOptions& o, std::vector<int64_t>& keys, TextList& values,
                  size_t bytesPerValue, const std::function<void(int64_t, std::string&)>& write) {
    if (o.Sort == 1) std::sort(keys.begin(), keys.end());
    if (o.Sort == 2) std::sort(keys.begin(), keys.end(), std::greater<>());
    values.Reserve(values.Size() + keys.size(), values.Bytes() + keys.size() * bytesPerValue);
    for (const int64_t key : keys) write(key, values.AppendOpen());
}

std::vector<int64_t> DrawKeys(int count, const std::function<int64_t()>& draw) {
    std::vector<int64_t> keys(static_cast<size_t>(std::max(0, count)));
    SeedFromClock();
    for (int64_t& k : keys) k = draw();
    return keys;
}

// The limit date of an age: YearsBeforeToday, a 29 February missing from its year
// standing for the 28th.
int64_t AgeLimitDay(int age) {
    const DateValue v = YearsBeforeToday(age);
    if (v.Valid) return FloorDiv(DateValueSeconds(v), kDaySeconds);
    const CivilDateTime today = Now().Local;
    return DaysFromCivil(today.Year - age, 2, 28);
}

} // namespace

int MakeRandomDates(AppState& app, const RandomDateTimeOptions& o, TextList& RandomValues) {
    const DayDraw days(o);
    std::vector<int64_t> keys = DrawKeys(o.RandomRecordCount, [&] { return days.Next(); });
    SortAndWrite(o, keys, RandomValues, 16,
                 [&](int64_t day, std::string& out) { AppendDateOfDay(app, o.DateForm, day, out); });
    return 1;
}

int MakeRandomTimes(AppState& /*app*/, const RandomDateTimeOptions& o, TextList& RandomValues) {
    const SecondDraw seconds(o);
    std::vector<int64_t> keys = DrawKeys(o.RandomRecordCount, [&] { return seconds.Next(); });
    SortAndWrite(o, keys, RandomValues, 16,
                 [&](int64_t t, std::string& out) { AppendTimeOfDay(o.TimeForm, SecondOfDay(t), out); });
    return 1;
}

int MakeRandomDateTimes(AppState& app, const RandomDateTimeOptions& o, TextList& RandomValues) {
    const DayDraw days(o);
    const SecondDraw seconds(o);
    std::vector<int64_t> keys = DrawKeys(o.RandomRecordCount, [&] {
        const int64_t day = days.Next(); // the day first, then the time
        return day * kDaySeconds + SecondOfDay(seconds.Next());
    });
    SortAndWrite(o, keys, RandomValues, 28, [&](int64_t key, std::string& out) {
        const int64_t day = FloorDiv(key, kDaySeconds);
        AppendDateOfDay(app, o.DateForm, day, out);
        out += app.FieldDelimiter;
        AppendTimeOfDay(o.TimeForm, key - day * kDaySeconds, out);
    });
    return 1;
}

int MakeRandomBirthdays(AppState& app, const RandomDateTimeOptions& o, TextList& RandomValues) {
    // Ages given the wrong way round are taken as the range they name.
    const int youngest = std::min(o.Barth1, o.Barth2), oldest = std::max(o.Barth1, o.Barth2);
    const int64_t first = AgeLimitDay(oldest);
    const int64_t count = AgeLimitDay(youngest) - first + 1;
    std::vector<int64_t> keys = DrawKeys(o.RandomRecordCount, [&] { return first + DrawProduct() % count; });
    DateFormOptions form; // YYYY.MM.DD, or the era initial and year, ".", MM, ".", DD
    form.YMD_GEN = o.Barth_SW == 1 ? 2 : 0;
    form.YMD_PER = 1;
    SortAndWrite(o, keys, RandomValues, 16, [&](int64_t day, std::string& out) {
        int y = 0, m = 0, d = 0;
        CivilFromDays(day, y, m, d);
        AppendDateForm(app, form, y, m, d, out);
        if (o.AddNenrei == 1) {
            char raw[40];
            std::snprintf(raw, sizeof raw, "%04d%02d%02d", y, m, d);
            out += app.FieldDelimiter;
            out += AgeFromBirthDate(raw);
        }
    });
    return 1;
}

DateValue YearsBeforeToday(int n) {
    const CivilDateTime today = Now().Local;
    return MakeDateValue(today.Year - n, today.Month, today.Day);
}

std::string AgeFromBirthDate(const std::string& text) {
    if (text.size() != 8) return {};
    const CivilDateTime today = Now().Local;
    char monthDay[16];
    std::snprintf(monthDay, sizeof monthDay, "%02d%02d", today.Month, today.Day);
    int age = today.Year - std::atoi(text.substr(0, 4).c_str());
    if (text.compare(4, 4, monthDay) > 0) --age;
    return std::to_string(age);
}

} // namespace dv
