// Bounds with open ends, as the delete commands take them from two number edits or
// two date or time pickers whose check box can be cleared, and their profile forms.
// Numbers are doubles; dates are serial days (DaysFromCivil); times are seconds of
// the day. Each command evaluates its bounds itself.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Ui.h"

namespace dv {

// Open ends of the date and time bounds: 0100-01-01 ... 9999-12-31, 00:00:00 ... 23:59:59.
int64_t OpenLowerDay();
int64_t OpenUpperDay();
inline constexpr int OpenLowerTime = 0;
inline constexpr int OpenUpperTime = 23 * 3600 + 59 * 60 + 59;

struct DayBounds {
    int64_t Lower = 0, Upper = 0;
    bool Contains(int64_t day) const { return day >= Lower && day <= Upper; }
};
struct TimeBounds {
    int Lower = OpenLowerTime, Upper = OpenUpperTime;
    bool Contains(int seconds) const { return seconds >= Lower && seconds <= Upper; }
};
struct NumberBounds {
    double Lower = 0, Upper = 0;
    bool Contains(double v) const { return v >= Lower && v <= Upper; }
};

// The outcome of making bounds from two pickers.
enum class BoundsCheck {
    Ok,
    BothOpen, // both check boxes cleared (30329)
    Reversed, // the lower bound after the upper one (30070)
};
// A cleared picker (nullopt) becomes the open end.
BoundsCheck MakeDayBounds(std::optional<int64_t> lower, std::optional<int64_t> upper, DayBounds& out);
BoundsCheck MakeTimeBounds(std::optional<int> lower, std::optional<int> upper, TimeBounds& out);
// Shows the message of a failed check: 30329 (information) or 30070 (error).
void ShowBoundsRefusal(UiOwner owner, BoundsCheck check);

// Number bounds from two edits: an empty text is the open end (`openLower`, and the
// largest finite double above); a lower bound above the upper one swaps the two
// when `swap` is set.
NumberBounds MakeNumberBounds(std::string_view lower, std::string_view upper, double openLower, bool swap);

// Profile forms: "%Y%m%d" and "%H%M%S". Reading takes exactly 8 or 6 digits of a
// valid date or time of day; anything else is nullopt (a cleared picker).
std::string DayToYmd(int64_t day);
std::optional<int64_t> DayFromYmd(std::string_view text);
std::string SecondsToHms(int seconds);
std::optional<int> SecondsFromHms(std::string_view text);

// A picker's profile text: the form above, or empty for a cleared picker.
inline std::string YmdOrEmpty(std::optional<int64_t> day) {
    return day ? DayToYmd(*day) : std::string();
}
inline std::string HmsOrEmpty(std::optional<int> seconds) {
    return seconds ? SecondsToHms(*seconds) : std::string();
}

// Seconds of the day of a time, or nullopt when the hour, minute or second is out of range.
std::optional<int> TimeOfDaySeconds(int hour, int minute, int second);

} // namespace dv
