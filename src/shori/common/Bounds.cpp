/*
 * Turns a pair of optional limits into one closed range, and converts dates and times to and from
 * digit-only text. The day and time makers fill their result only on Ok; any other outcome goes to
 * ShowBoundsRefusal for its message. Number bounds have no refusal, only an optional swap. The
 * text readers check length and digits first, then the calendar or clock ranges.
 */
#include "shori/common/Bounds.h"

#include <cfloat>
#include <cstdio>
#include <utility>

#include "common/DateTime.h"
#include "common/Message.h"
#include "common/Numbers.h"

namespace dv {
namespace {

// Must pass before Digits runs, since Digits tests neither the text's length nor its characters.
bool AllDigits(std::string_view text, size_t n) {
    if (text.size() != n) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

int Digits(std::string_view text, size_t at, size_t n) {
    int v = 0;
    for (size_t i = at; i < at + n; ++i) v = v * 10 + (text[i] - '0');
    return v;
}

} // namespace

int64_t OpenLowerDay() {
    static const int64_t day = DaysFromCivil(100, 1, 1);
    return day;
}

int64_t OpenUpperDay() {
    static const int64_t day = DaysFromCivil(9999, 12, 31);
    return day;
}

BoundsCheck MakeDayBounds(std::optional<int64_t> lower, std::optional<int64_t> upper, DayBounds& out) {
    // Tested before the open ends are filled in, because afterwards a cleared limit looks like a
    // chosen one.
    if (!lower && !upper) return BoundsCheck::BothOpen;
    const DayBounds b{lower.value_or(OpenLowerDay()), upper.value_or(OpenUpperDay())};
    // Equal limits pass and give a range of one day.
    if (b.Lower > b.Upper) return BoundsCheck::Reversed;
    out = b;
    return BoundsCheck::Ok;
}

BoundsCheck MakeTimeBounds(std::optional<int> lower, std::optional<int> upper, TimeBounds& out) {
    if (!lower && !upper) return BoundsCheck::BothOpen;
    const TimeBounds b{lower.value_or(OpenLowerTime), upper.value_or(OpenUpperTime)};
    if (b.Lower > b.Upper) return BoundsCheck::Reversed;
    out = b;
    return BoundsCheck::Ok;
}

void ShowBoundsRefusal(UiOwner owner, BoundsCheck check) {
    if (check == BoundsCheck::BothOpen)
        MessageBoxById(owner, "", 30329, mb::Ok | mb::IconInformation);
    else if (check == BoundsCheck::Reversed)
        MessageBoxById(owner, "", 30070, mb::Ok | mb::IconError);
}

NumberBounds MakeNumberBounds(std::string_view lower, std::string_view upper, double openLower, bool swap) {
    NumberBounds b{lower.empty() ? openLower : DecimalValue(lower),
                   upper.empty() ? DBL_MAX : DecimalValue(upper)};
    // Limits 10 and 3 become 3 to 10; unswapped, such a pair contains no number. An open end takes
    // part too: openLower 0 with an upper limit of -5 gives -5 to 0.
    if (swap && b.Lower > b.Upper) std::swap(b.Lower, b.Upper);
    return b;
}

std::string DayToYmd(int64_t day) {
    int y = 0, m = 0, d = 0;
    CivilFromDays(day, y, m, d);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, d);
    return buf;
}

std::optional<int64_t> DayFromYmd(std::string_view text) {
    if (!AllDigits(text, 8)) return std::nullopt;
    const int y = Digits(text, 0, 4), m = Digits(text, 4, 2), d = Digits(text, 6, 2);
    // Eight digits can still name no day, as 20230229 does.
    if (!IsValidDate(y, m, d)) return std::nullopt;
    return DaysFromCivil(y, m, d);
}

std::string SecondsToHms(int seconds) {
    char buf[16];
    // 45296 seconds give 12, 754 % 60 = 34 and 56, so "123456".
    std::snprintf(buf, sizeof buf, "%02d%02d%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return buf;
}

std::optional<int> SecondsFromHms(std::string_view text) {
    if (!AllDigits(text, 6)) return std::nullopt;
    return TimeOfDaySeconds(Digits(text, 0, 2), Digits(text, 2, 2), Digits(text, 4, 2));
}

std::optional<int> TimeOfDaySeconds(int hour, int minute, int second) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return std::nullopt;
    return hour * 3600 + minute * 60 + second;
}

} // namespace dv
