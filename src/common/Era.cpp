#include "common/Era.h"

#include <cstdio>

#include "common/AppState.h"
#include "common/DateTime.h"
#include "common/Numbers.h"
#include "platform/Cp932.h"

namespace dv {
namespace era {
namespace {

constexpr int MaxEras = 5 + UserEraRows;

struct BuiltInEra {
    int FirstYear, FirstMonth, FirstDay; // first day for writing dates in era form
    int YearBase;
};

// 明治 is written only from 1899-12-30 on: earlier dates have no era form.
constexpr BuiltInEra kBuiltIn[5] = {
    {1899, 12, 30, 1868}, {1912, 7, 30, 1912}, {1926, 12, 25, 1926}, {1989, 1, 8, 1989}, {2019, 5, 1, 2019},
};

} // namespace

const std::string& BuiltInEraName(int index) {
    static const std::string names[5] = {Sjis(u8"明治"), Sjis(u8"大正"), Sjis(u8"昭和"), Sjis(u8"平成"),
                                         Sjis(u8"令和")};
    return names[index];
}

int UserErasInUse(const AppState& app) {
    int n = 0;
    while (n < UserEraRows && !app.UserEraTable[n].Initial.empty()) ++n;
    return n;
}

EraOfDate FindEraOfDate(AppState& app, int year, int month, int day) {
    EraOfDate result;
    const int64_t serial = DaysFromCivil(year, month, day);
    if (serial < 0) {
        result.Which = EraOfDate::BeforeEras;
        return result;
    }
    struct Row {
        int64_t First;
        int YearBase;
        int Index; // 0-4 built-in, 5-9 user row + 5
    } rows[MaxEras];
    int count = 0;
    for (int i = 0; i < 5; ++i)
        rows[count++] = {DaysFromCivil(kBuiltIn[i].FirstYear, kBuiltIn[i].FirstMonth, kBuiltIn[i].FirstDay),
                         kBuiltIn[i].YearBase, i};
    const int users = UserErasInUse(app);
    for (int u = 0; u < users; ++u) {
        const std::string& start = app.UserEraTable[u].StartDate;
        int y = NumberValue(Mid(start, 0, 4));
        int m = NumberValue(Mid(start, 4, 2));
        int d = NumberValue(Mid(start, start.size() >= 2 ? start.size() - 2 : 0));
        rows[count++] = {DaysFromCivil(y, m, d), y, 5 + u};
    }
    // The era before the first later era; with all ten defined, 3000-12-31 closes the last.
    int at = 0;
    for (int i = 1; i < count && rows[i].First <= serial; ++i) at = i;
    if (count == MaxEras && at == MaxEras - 1 && serial >= DaysFromCivil(3000, 12, 31)) {
        result.Which = EraOfDate::AfterEras;
        return result;
    }
    const Row& r = rows[at];
    if (r.Index < 5) {
        result.Initial = std::string(1, BuiltInEraInitials[r.Index]);
        result.Name = BuiltInEraName(r.Index);
    } else {
        result.Initial = app.UserEraTable[r.Index - 5].Initial;
        result.Name = app.UserEraTable[r.Index - 5].Name;
    }
    result.EraYear = year - r.YearBase + 1;
    return result;
}

} // namespace era

std::string ToEraDate(AppState& app, std::string text, int kanjiName) {
    using era::Mid;
    int year = NumberValue(Mid(text, 0, 4));
    int month = NumberValue(Mid(text, 4, 2));
    int day = NumberValue(Mid(text, 6, 2));
    era::EraOfDate e = era::FindEraOfDate(app, year, month, day);
    if (e.Which == era::EraOfDate::BeforeEras)
        return (kanjiName ? "??????" : "???") + Mid(text, text.size() >= 4 ? text.size() - 4 : 0);
    if (e.Which == era::EraOfDate::AfterEras) return text;
    char num[16];
    std::snprintf(num, sizeof num, "%02d", e.EraYear);
    return (kanjiName ? e.Name : e.Initial) + num + Mid(text, 4, 2) + Mid(text, 6, 2);
}

std::string EraYearToWestern(AppState& app, std::string text) {
    if (text.size() != 3) return {};
    const int n = NumberValue(std::string_view(text).substr(1));
    static constexpr int kOffsets[5] = {1867, 1911, 1925, 1988, 2018};
    int year = 0;
    bool known = false;
    for (int i = 0; i < 5 && !known; ++i)
        if (text[0] == era::BuiltInEraInitials[i]) {
            year = n + kOffsets[i];
            known = true;
        }
    const int users = era::UserErasInUse(app);
    for (int u = 0; u < users && !known; ++u)
        if (text.compare(0, 1, app.UserEraTable[u].Initial) == 0) {
            year = n + NumberValue(era::Mid(app.UserEraTable[u].StartDate, 0, 4)) - 1;
            known = true;
        }
    if (!known || year == 0) return {};
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d", year);
    return buf;
}

} // namespace dv
