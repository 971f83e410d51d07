// Japanese eras: the five built-in eras (明治, 大正, 昭和, 平成, 令和) followed by the
// user eras of UserEraTable in use (rows up to the first with an empty initial).
#pragma once

#include <string>
#include <string_view>

namespace dv {

class AppState;

// The era form of a date text YYYYMMDD: the era's initial (kanjiName 0) or name
// (kanjiName 1), the two-digit era year, then the text's month and day characters.
// Dates before 1899-12-30 give "???" ("??????") and the last four characters.
std::string ToEraDate(AppState& app, std::string text, int kanjiName);

// The four-digit Western year of a three-byte era year (initial + two digits), or an
// empty text.
std::string EraYearToWestern(AppState& app, std::string text);

namespace era {

// The era of a date in written form.
struct EraOfDate {
    enum Kind { InEra, BeforeEras, AfterEras } Which = InEra;
    std::string Initial; // one byte
    std::string Name;    // two kanji (CP932)
    int EraYear = 0;     // Western year - year base + 1
};

// The era a date is written in (the first days used for writing: 明治 from 1899-12-30).
EraOfDate FindEraOfDate(AppState& app, int year, int month, int day);

// Number of user eras in use (rows up to the first with an empty initial).
int UserErasInUse(const AppState& app);

// The built-in era names (CP932), in the order 明治, 大正, 昭和, 平成, 令和.
const std::string& BuiltInEraName(int index);
inline constexpr char BuiltInEraInitials[] = "MTSHR";

// Bytes [pos, pos + count) of a date text, clipped to it (count < 0: to the end).
// Kept apart from MidChars: date texts are cut at byte positions, not characters.
inline std::string Mid(std::string_view text, size_t pos, long count = -1) {
    if (pos >= text.size()) return {};
    size_t n = text.size() - pos;
    if (count >= 0 && static_cast<size_t>(count) < n) n = static_cast<size_t>(count);
    return std::string(text.substr(pos, n));
}

} // namespace era
} // namespace dv
