/*
 * Turns dates and times into serial day numbers and back, and rewrites date and time texts from
 * one notation to another. Civil dates go through a day count from 1970 that is shifted to the
 * serial epoch, and times are handled as whole seconds. The text readers first reduce the many
 * spellings to "/" or ":" forms and then cut out numbers by position. The format converters call
 * those readers, test the ranges the readers leave open, and only then write the requested form.
 * The clock stands apart, with one replaceable function shared by all callers of Now.
 */
#include "common/DateTime.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "common/AppState.h"
#include "common/CharConv.h"
#include "common/Era.h"
#include "common/Numbers.h"
#include "common/SjisChar.h"
#include "common/SjisPos.h"
#include "platform/Cp932.h"
#include "platform/CrtRand.h"

namespace dv {

using era::Mid;

// ---- civil-day arithmetic ----

int64_t FloorDiv(int64_t a, int64_t b) {
    // C++ division truncates towards zero, so a negative inexact quotient is one too high: -1 / 12
    // gives 0 and is corrected to -1. The day and month carries below rely on this for values
    // before their epoch.
    int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

namespace {

// Days from 1970-01-01 to 1899-12-30.
constexpr int64_t kSerialEpoch = -25569;

// Days since 1970-01-01 of a date with month 1-12 (proleptic Gregorian).
int64_t DaysFrom1970(int64_t y, int64_t m, int64_t d) {
    // The year is counted from March, so January and February belong to the year before and a leap
    // day comes last. For 1970-01-01 that gives y 1969, era 4, yoe 369, doy 306 and doe 135080; 4
    // * 146097 + 135080 - 719468 is 0.
    y -= m <= 2;
    const int64_t era = FloorDiv(y, 400);
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

} // namespace

bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

int64_t DaysFromCivil(int year, int month, int day) {
    // Only the month is brought into 1-12; the day is added as a plain offset from the first of
    // the month, which makes it carry by itself. Month 0 of 2024 becomes December 2023, and month
    // 14 of 2023 becomes February 2024.
    int64_t y = year + FloorDiv(static_cast<int64_t>(month) - 1, 12);
    int64_t m = static_cast<int64_t>(month) - 1 - FloorDiv(static_cast<int64_t>(month) - 1, 12) * 12 + 1;
    return DaysFrom1970(y, m, 1) + (static_cast<int64_t>(day) - 1) - kSerialEpoch;
}

// Inverse of DaysFromCivil for a serial day, again with years that begin in March.
void CivilFromDays(int64_t serial, int& year, int& month, int& day) {
    int64_t z = serial + kSerialEpoch + 719468;
    const int64_t era = FloorDiv(z, 146097);
    const int64_t doe = z - era * 146097;
    // The divisions take out the leap days before dividing by 365. The last term matters on the
    // final day of a 400-year cycle: doe 146096 gives 145999 / 365 = 399, where 146000 would give
    // year 400.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

bool IsValidDate(int year, int month, int day) {
    return year >= 100 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= DaysInMonth(year, month);
}

DateValue MakeDateValue(int year, int month, int day, int hour, int minute, int second) {
    DateValue v;
    // The serial is computed even for parts out of range, so hour 24 yields midnight of the next
    // day with Valid false. Callers must look at Valid before they rely on the date.
    const int64_t seconds = static_cast<int64_t>(hour) * 3600 + static_cast<int64_t>(minute) * 60 + second;
    v.Serial = static_cast<double>(DaysFromCivil(year, month, day)) + static_cast<double>(seconds) / 86400.0;
    v.Valid = IsValidDate(year, month, day) && hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 &&
              second >= 0 && second <= 59;
    return v;
}

namespace {
// Date and time of whole seconds from day 0 of the serial days.
CivilDateTime SplitSerialSeconds(int64_t total) {
    // Floor division keeps the time of day at 0-86399 before day 0 as well: -21600 seconds is day
    // -1 with 64800 left, 1899-12-29 18:00.
    const int64_t days = FloorDiv(total, 86400);
    const int64_t secs = total - days * 86400;
    CivilDateTime t;
    CivilFromDays(days, t.Year, t.Month, t.Day);
    t.Hour = static_cast<int>(secs / 3600);
    t.Minute = static_cast<int>(secs / 60 % 60);
    t.Second = static_cast<int>(secs % 60);
    return t;
}
} // namespace

CivilDateTime SplitDateValue(const DateValue& value) {
    return SplitSerialSeconds(DateValueSeconds(value));
}

int64_t DateValueSeconds(const DateValue& value) {
    // Rounding is needed because most times of day have no exact binary fraction; truncating could
    // show a time one second early.
    return static_cast<int64_t>(std::llround(value.Serial * 86400.0));
}

int64_t LocalSeconds(const CivilDateTime& t) {
    // Both day counts start at 1899-12-30, so that origin cancels out: 1970-01-02 00:00:01 gives
    // 86401.
    return (DaysFromCivil(t.Year, t.Month, t.Day) - DaysFromCivil(1970, 1, 1)) * 86400 + t.Hour * 3600 +
           t.Minute * 60 + t.Second;
}

CivilDateTime SplitLocalSeconds(int64_t seconds) {
    return SplitSerialSeconds(seconds + DaysFromCivil(1970, 1, 1) * 86400);
}

// ---- the clock ----

namespace {

// Holds the replacement clock for Now and SetClock; while it is empty, Now reads the system clock.
std::function<ClockReading()>& ClockOverride() {
    static std::function<ClockReading()> clock;
    return clock;
}

ClockReading SystemClock() {
    ClockReading r;
    const std::time_t now = std::time(nullptr);
    r.EpochSeconds = static_cast<int64_t>(now);
    // The one place where the local time zone enters: what the user calls "today".
    if (const std::tm* tm = std::localtime(&now)) {
        // tm counts years from 1900 and months from 0. If localtime fails, Local keeps its
        // defaults, 1899-12-30 00:00:00.
        r.Local = {tm->tm_year + 1900, tm->tm_mon + 1, tm->tm_mday, tm->tm_hour, tm->tm_min, tm->tm_sec};
    }
    return r;
}

} // namespace

ClockReading Now() {
    const auto& clock = ClockOverride();
    return clock ? clock() : SystemClock();
}

void SetClock(std::function<ClockReading()> clock) {
    ClockOverride() = std::move(clock);
}

// ---- date texts ----

namespace {

// The words are kept as CP932 bytes, since the texts they are searched in and added to are CP932.
struct DateWords {
    std::string Nen = Sjis(u8"年"), Tsuki = Sjis(u8"月"), Hi = Sjis(u8"日");
    std::string WideBlank = Sjis(u8"　");
    std::string Ji = Sjis(u8"時"), Fun = Sjis(u8"分"), Byou = Sjis(u8"秒");
    std::string Gozen = Sjis(u8"午前"), Gogo = Sjis(u8"午後");
};

const DateWords& Words() {
    static const DateWords words;
    return words;
}

// Arguments the format does not use are ignored, so one signature serves one to three ints. The
// result is cut at 63 characters.
std::string Format(const char* fmt, int a, int b = 0, int c = 0) {
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, a, b, c);
    return buf;
}

std::string Digits2(int v) {
    return Format("%02d", v);
}

// Leaves one byte per built-in era name, which lets the readers recognise an era by the first byte
// of the text.
void ReplaceEraNames(std::string& text) {
    for (int i = 0; i < 5; ++i)
        ReplaceAtCharStarts(text, era::BuiltInEraName(i), std::string(1, era::BuiltInEraInitials[i]));
}

// Whether D (YYYYMMDD as text) lies in the range of some user era in use.
bool InUserEraRange(const AppState& app, const std::string& d) {
    // Dates of equal width compare as text in date order. An era ends where the next one starts
    // and the last is open-ended, so the table has to be in ascending order of StartDate.
    const int users = era::UserErasInUse(app);
    for (int u = 0; u < users; ++u) {
        if (d < app.UserEraTable[u].StartDate) continue;
        if (u + 1 == users || d < app.UserEraTable[u + 1].StartDate) return true;
    }
    return false;
}

} // namespace

// Example: 平成5年1月8日 becomes "H5/1/8", is padded to "H05/1/8", turns into "1993/1/8" and is then
// cut by position. A result of 1 does not mean month and day are in range; callers test that.
int ParseDate(AppState& app, std::string text, int& year, int& month, int& day) {
    const DateWords& w = Words();
    year = month = day = 0;
    ReplaceAtCharStarts(text, ".", "/");
    ReplaceEraNames(text);
    const int users = era::UserErasInUse(app);
    // User era names are replaced after the built-in ones, and before 年 and 月 turn into
    // separators.
    for (int u = 0; u < users; ++u)
        ReplaceAtCharStarts(text, app.UserEraTable[u].Name, app.UserEraTable[u].Initial);
    ReplaceAtCharStarts(text, w.Nen, "/");
    ReplaceAtCharStarts(text, w.Tsuki, "/");
    RemoveAtCharStarts(text, w.Hi);

    // Era form: the first character is an era initial.
    int builtIn = -1;
    bool userInitial = false;
    if (!text.empty()) {
        // A built-in initial takes precedence over a user era with the same one. The comparison
        // sets one byte of the text against the whole Initial, so only a one-byte initial can
        // match.
        for (int i = 0; i < 5; ++i)
            if (text[0] == era::BuiltInEraInitials[i]) builtIn = i;
        for (int u = 0; u < users && builtIn < 0 && !userInitial; ++u)
            userInitial = text.compare(0, 1, app.UserEraTable[u].Initial) == 0;
    }
    const bool eraForm = builtIn >= 0 || userInitial;
    if (eraForm) {
        // EraYearToWestern gets exactly three characters, initial and two digits, so a one-digit
        // era year needs a leading zero.
        if (text.find('/') == 2) text.insert(text.begin() + 1, '0');
        std::string western = EraYearToWestern(app, Mid(text, 0, 3));
        if (western.empty()) return 0;
        text = western + Mid(text, 3);
    }

    // Ten characters are the fully padded form: "2024/01/05" becomes "20240105" and takes the
    // eight-digit path.
    if (text.size() == 10) std::erase(text, '/');
    const size_t n = text.size();
    if (text.find('/') != std::string::npos) {
        // One-digit month, as in "2024/1/5" or "2024/1/15". This test must come first, because
        // "2024/1/5" also fits the next one, which would read "1/" as the month.
        if (n > 6 && text[6] == '/') {
            year = NumberValue(Mid(text, 0, 4));
            month = NumberValue(Mid(text, 5, 1));
            day = NumberValue(Mid(text, 7));
        } else if (n >= 2 && text[n - 2] == '/') {
            // Two-digit month with a one-digit day, as in "2024/12/5".
            year = NumberValue(Mid(text, 0, 4));
            month = NumberValue(Mid(text, 5, 2));
            day = NumberValue(Mid(text, n - 1));
        } else {
            return 0;
        }
    } else if (n == 8) {
        year = NumberValue(Mid(text, 0, 4));
        month = NumberValue(Mid(text, 4, 2));
        day = NumberValue(Mid(text, 6, 2));
    } else {
        return 0;
    }
    if (!eraForm) return 1;

    // The date must lie in the era it was written in, or in the range of a user era.
    static const char* const kFirst[6] = {"18680125", "19120730", "19261225",
                                          "19890108", "20190501", nullptr};
    // Padding to YYYYMMDD makes the text comparisons below follow date order.
    const std::string d = Format("%04d", year) + Format("%02d", month) + Format("%02d", day);
    bool ok = false;
    if (builtIn >= 0) {
        // Each built-in era runs up to the day before the next begins, so H01/01/07 is one day too
        // early for its era. The last one is bounded only by the first user era, if there is one.
        const std::string first = kFirst[builtIn];
        if (builtIn < 4)
            ok = first <= d && d < kFirst[builtIn + 1];
        else
            ok = first <= d && (users == 0 || d < app.UserEraTable[0].StartDate);
    }
    if (!ok) ok = InUserEraRange(app, d);
    return ok ? 1 : 0;
}

std::string CleanDateText(std::string text) {
    const DateWords& w = Words();
    // Names and separators are converted before the filter, which drops all double-byte characters
    // and would lose them.
    ReplaceEraNames(text);
    ReplaceAtCharStarts(text, w.Nen, "/");
    ReplaceAtCharStarts(text, w.Tsuki, "/");
    RemoveAtCharStarts(text, w.Hi);
    RemoveAtCharStarts(text, w.WideBlank);
    RemoveAtCharStarts(text, " ");
    static constexpr std::string_view kKeep = "0123456789/.MTSHR";
    std::string out;
    out.reserve(text.size());
    // Stepping by whole characters matters because a trail byte can have the same value as a kept
    // letter such as M or T.
    for (size_t i = 0; i < text.size();) {
        size_t len = CodePageCharLen(text, i);
        if (len == 1 && kKeep.find(text[i]) != std::string_view::npos) out += text[i];
        i += len;
    }
    return out;
}

std::string ConvertDateFormat(AppState& app, std::string text, int code) {
    const DateWords& w = Words();
    const std::string input = text;

    // Six digits YYMMDD (blanks read as "0"), counted from CurrentEraStartYear.
    if (text.size() == 6) {
        // This has to run before blanks are removed, since a blank stands for a zero here. With
        // CurrentEraStartYear 2019, " 50108" reads as "050108" and becomes 5 + 2019 - 1 = 2023, so
        // "20230108". A text like "H5/1/8" also has six bytes but fails the digit test.
        std::string zeros = text;
        for (char& c : zeros)
            if (c == ' ') c = '0';
        if (IsAllDigits(zeros, 1))
            text = std::to_string(NumberValue(zeros.substr(0, 2)) + app.CurrentEraStartYear - 1) +
                   zeros.substr(2, 4);
    }
    RemoveAtCharStarts(text, " ");
    RemoveAtCharStarts(text, w.WideBlank);

    // A month and day alone are read in the leap year 2000.
    if (std::ranges::count(text, '/') == 1)
        text = "2000/" + text;
    else if (std::ranges::count(text, '.') == 1)
        text = "2000." + text;
    else if (FindAtCharStart(text, w.Tsuki) != std::string::npos &&
             FindAtCharStart(text, w.Nen) == std::string::npos)
        text = "2000" + w.Nen + text;

    int y = 0, m = 0, d = 0;
    if (!ParseDate(app, text, y, m, d)) return input;
    // ParseDate accepts any numbers, so they are tested here. Failures return the input as it
    // came, blanks included.
    if (m < 1 || m > 12 || d < 1 || d > 31) return input;

    if (code == 3000) {
        code = 0;
        // Code 3000 picks a format at random from 3001-3007 and 3011-3019. Draws of 8, 9 and 10
        // have no format and are repeated, at most 100 times in all; the delimiter formats 3028
        // and 3029 are not drawn.
        for (int draw = 0; draw < 100 && code == 0; ++draw) {
            int r = 1 + CrtRand() % 19;
            if (r < 8 || r > 10) code = 3000 + r;
        }
        if (code == 0) return input;
    }

    const std::string& delim = app.FieldDelimiter;
    switch (code) {
    case 3001:
        return Format("%04d%02d%02d", y, m, d);
    case 3002:
        return Format("%04d/%d/%d", y, m, d);
    case 3003:
        return Format("%04d/%02d/%02d", y, m, d);
    case 3004:
        return Format("%04d.%d.%d", y, m, d);
    case 3005:
        return Format("%04d.%02d.%02d", y, m, d);
    case 3006:
        return Format("%04d", y) + w.Nen + Format("%d", m) + w.Tsuki + Format("%d", d) + w.Hi;
    case 3007:
        return Format("%04d", y) + w.Nen + Digits2(m) + w.Tsuki + Digits2(d) + w.Hi;
    case 3028: {
        const std::string ymd = Format("%04d%02d%02d", y, m, d);
        return ymd.substr(0, 4) + delim + ymd.substr(4, 2) + delim + ymd.substr(6, 2);
    }
    case 3011:
    case 3012:
    case 3013:
    case 3014:
    case 3015:
    case 3016:
    case 3017:
    case 3018:
    case 3019:
    case 3029:
        // The era codes leave the switch here because they need the era looked up first; unknown
        // codes end in the default.
        break;
    default:
        return {};
    }

    // Era codes: the era part is the initial (or name) and the era year.
    const bool kanji = code == 3018 || code == 3019;
    const era::EraOfDate e = era::FindEraOfDate(app, y, m, d);
    std::string part, shortPart;
    if (e.Which == era::EraOfDate::BeforeEras) {
        // The question marks take the width of an initial with two digits, or of a two-kanji name
        // with two digits.
        part = shortPart = kanji ? "??????" : "???";
    } else if (e.Which == era::EraOfDate::AfterEras) {
        return input; // after the last era: no era form
    } else {
        const std::string& mark = kanji ? e.Name : e.Initial;
        // Both spellings of the era year are prepared: for 1993, "H05" goes with padded months and
        // days and "H5" with unpadded ones.
        part = mark + Format("%02d", e.EraYear);
        shortPart = mark + Format("%d", e.EraYear);
    }
    switch (code) {
    case 3011:
        return part + Format("%02d%02d", m, d);
    case 3012:
        return shortPart + Format("/%d/%d", m, d);
    case 3013:
        return part + Format("/%02d/%02d", m, d);
    case 3014:
        return shortPart + Format(".%d.%d", m, d);
    case 3015:
        return part + Format(".%02d.%02d", m, d);
    case 3016:
    case 3018:
        return shortPart + w.Nen + Format("%d", m) + w.Tsuki + Format("%d", d) + w.Hi;
    case 3017:
    case 3019:
        return part + w.Nen + Digits2(m) + w.Tsuki + Digits2(d) + w.Hi;
    default:
        return part + delim + Digits2(m) + delim + Digits2(d); // 3029
    }
}

void DateFromYyyymmdd(DateValue& value, std::string text) {
    if (text.size() != 8) {
        value = DateValue{};
        return;
    }
    // A date that does not exist, such as 20240230, gets the carried serial of March 1 with Valid
    // false.
    value = MakeDateValue(NumberValue(Mid(text, 0, 4)), NumberValue(Mid(text, 4, 2)),
                          NumberValue(Mid(text, 6, 2)));
}

// ---- time texts ----

int ParseTime(std::string text, int& hour, int& minute, int& second) {
    const DateWords& w = Words();
    hour = minute = second = 0;
    // Example: 午後3時5分7秒 becomes 午後3:5:7, the afternoon mark sets the offset to 12, and the hour is
    // 15.
    ReplaceAtCharStarts(text, w.Ji, ":");
    ReplaceAtCharStarts(text, w.Fun, ":");
    RemoveAtCharStarts(text, w.Byou);
    RemoveAtCharStarts(text, w.WideBlank);
    RemoveAtCharStarts(text, " ");
    UpperCaseCp932(text);
    int offset = 0;
    // The afternoon marks are looked for before they are removed, and after upper-casing so that
    // "pm" counts too.
    if (FindAtCharStart(text, "PM") != std::string::npos ||
        FindAtCharStart(text, w.Gogo) != std::string::npos)
        offset = 12;
    RemoveAtCharStarts(text, "AM");
    RemoveAtCharStarts(text, "PM");
    RemoveAtCharStarts(text, w.Gozen);
    RemoveAtCharStarts(text, w.Gogo);

    const size_t first = text.find(':');
    if (first == std::string::npos || first < 1) return 0;
    const size_t second2 = text.find(':', first + 1);
    // Two colons are required, so "10:30" is not a time here, while 10時30分 supplies both.
    if (second2 == std::string::npos) return 0;
    std::string hourText;
    // At most two characters before the first colon form the hour, and anything further left is
    // ignored: "X13:05:07" gives 13.
    if (first >= 2 && text[first - 2] >= '0' && text[first - 2] <= '9')
        hourText = text.substr(first - 2, 2);
    else
        hourText = text.substr(first - 1, 1);
    hour = NumberValue(hourText) + offset;
    minute = NumberValue(text.substr(first + 1, second2 - first - 1));
    second = NumberValue(text.substr(second2 + 1));
    return 1;
}

std::string ConvertTimeFormat(std::string text, int code) {
    const DateWords& w = Words();
    const std::string input = text;
    RemoveAtCharStarts(text, " ");
    RemoveAtCharStarts(text, w.WideBlank);
    int h = 0, m = 0, s = 0;
    // The range test belongs here because ParseTime makes none; the input returned still has its
    // blanks.
    if (!ParseTime(text, h, m, s) || h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) return input;
    if (code == 5000) code = 5001 + CrtRand() % 4;
    // The noon hour is written as 0: 12:05:00 becomes "0:05:00 PM", which ParseTime reads back as
    // 0 + 12.
    const int h12 = h <= 11 ? h : h - 12;
    switch (code) {
    case 5001:
        return Format(h <= 11 ? "%d:%02d:%02d AM" : "%d:%02d:%02d PM", h12, m, s);
    case 5002:
        return (h <= 11 ? w.Gozen : w.Gogo) + Format(" %d:%02d:%02d", h12, m, s);
    case 5003:
        return Format("%02d:%02d:%02d", h, m, s);
    case 5004:
        return Format("%d", h) + w.Ji + Digits2(m) + w.Fun + Digits2(s) + w.Byou;
    case 5009: {
        const std::string& delim = App().FieldDelimiter;
        return Digits2(h) + delim + Digits2(m) + delim + Digits2(s);
    }
    default:
        return text;
    }
}

} // namespace dv
