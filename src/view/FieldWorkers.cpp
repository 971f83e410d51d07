#include "view/FieldWorkers.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "common/AppState.h"
#include "common/CompareKey.h"
#include "common/DateTime.h"
#include "common/LetterCase.h"
#include "common/Numbers.h"
#include "common/RandomText.h"
#include "common/SjisChar.h"
#include "common/SjisPos.h"
#include "common/Tables.h"
#include "common/Tokens.h"
#include "platform/Cp932.h"

namespace dv {
namespace {

const std::string& FullBlank() {
    static const std::string s = Sjis(u8"　");
    return s;
}

size_t CharLen(std::string_view text, size_t pos) {
    return CodePageCharLen(text, pos);
}

// Removes every occurrence of one of `whats` that begins at a character start.
std::string RemoveChars(std::string_view text, std::initializer_list<std::string_view> whats) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        bool removed = false;
        for (std::string_view w : whats) {
            if (!w.empty() && text.compare(i, w.size(), w) == 0) {
                i += w.size();
                removed = true;
                break;
            }
        }
        if (removed) continue;
        size_t n = CharLen(text, i);
        out.append(text.substr(i, n));
        i += n;
    }
    return out;
}

bool IsHalfDigit(char c) {
    return c >= '0' && c <= '9';
}

// The decimal number at the start of the text (digits up to the first other byte), as a
// 64-bit integer; saturates instead of overflowing.
int64_t LeadingInteger(std::string_view text) {
    int64_t v = 0;
    for (char c : text) {
        if (!IsHalfDigit(c)) break;
        if (v > (INT64_MAX - 9) / 10) return INT64_MAX;
        v = v * 10 + (c - '0');
    }
    return v;
}

// Changes each marked field by f and joins the record.
template <class F> std::string MapMarked(FieldRow& row, F f) {
    for (int j = 0; j < row.Count; ++j)
        if (row.Marks[j]) row.Fields[j] = f(row.Fields[j]);
    return row.Join();
}

// The date of a field for the inserting workers: false when it cannot be read or lies
// outside the years 1900 to 3000.
bool ReadWorkerDate(AppState& app, const std::string& field, int& y, int& m, int& d) {
    if (!ParseDate(app, field, y, m, d)) return false;
    return y >= 1900 && y <= 3000 && m >= 1 && m <= 12 && d >= 1 && d <= 31;
}

std::string WithField(AppState& app, const std::string& field, std::string_view value) {
    std::string out = field;
    out += app.FieldDelimiter;
    out += value;
    return out;
}

std::string Format(const char* fmt, int a) {
    char buf[32];
    std::snprintf(buf, sizeof buf, fmt, a);
    return buf;
}

// "第%2d週" (3301) or "%d年第%2d週" (3302).
std::string WeekText(int type, int year, int week) {
    static const std::string dai = Sjis(u8"第"), shu = Sjis(u8"週"), nen = Sjis(u8"年");
    std::string out;
    if (type == 3302) out = Format("%d", year) + nen;
    return out + dai + Format("%2d", week) + shu;
}

// The area codes that can begin a number, by its first three digits, each list in table
// order: the first prefix found in a list is the one the whole table would find first.
// Every code begins with "0"; codes of two digits stand in the ten lists they begin.
const std::vector<std::string_view>& AreaCodeCandidates(std::string_view digits) {
    static const auto buckets = [] {
        std::vector<std::vector<std::string_view>> b(1000);
        for (std::string_view code : AreaCodeTable) {
            if (code.size() < 2 || !IsHalfDigit(code[0]) || !IsHalfDigit(code[1])) continue;
            const int head = (code[0] - '0') * 100 + (code[1] - '0') * 10;
            if (code.size() == 2) {
                for (int d = 0; d < 10; ++d) b[head + d].push_back(code);
            } else if (IsHalfDigit(code[2])) {
                b[head + (code[2] - '0')].push_back(code);
            }
        }
        return b;
    }();
    static const std::vector<std::string_view> none;
    if (digits.size() < 3 || !IsHalfDigit(digits[0]) || !IsHalfDigit(digits[1]) || !IsHalfDigit(digits[2]))
        return none;
    return buckets[(digits[0] - '0') * 100 + (digits[1] - '0') * 10 + (digits[2] - '0')];
}

} // namespace

std::string FieldRow::Join() const {
    std::string out;
    size_t total = 0;
    for (int j = 0; j < Count; ++j) total += Fields[j].size() + Delimiter.size();
    out.reserve(total);
    for (int j = 0; j < Count; ++j) {
        if (j) out += Delimiter;
        out += Fields[j];
    }
    return out;
}

// ---- Workers -------------------------------------------------------------------------

std::string ReplaceOldNewKanjiInFields(FieldRow& row, int64_t& counter, int oldToNew,
                                       const std::vector<std::string>& oldForms,
                                       const std::vector<std::string>& newForms, int pairCount) {
    const int pairs =
        std::min<int>({pairCount, static_cast<int>(oldForms.size()), static_cast<int>(newForms.size())});
    for (int j = 0; j < row.Count; ++j) {
        if (!row.Marks[j]) continue;
        for (int p = 0; p < pairs; ++p) {
            const std::string& from = oldToNew ? oldForms[p] : newForms[p];
            const std::string& to = oldToNew ? newForms[p] : oldForms[p];
            counter += ReplaceAtCharStarts(row.Fields[j], from, to);
            // The same character under its other code (0xEEE0 for 0xFBFC, ...).
            if (const std::string twin = TwinChar(from); !twin.empty())
                counter += ReplaceAtCharStarts(row.Fields[j], twin, to);
        }
    }
    return row.Join();
}

std::string GroupDigitsInFields(FieldRow& row, int add) {
    if (!add) return MapMarked(row, [](const std::string& f) { return RemoveChars(f, {","}); });
    return MapMarked(row, [](const std::string& f) {
        if (f.empty()) return f;
        for (char c : f)
            if (!IsHalfDigit(c)) return f;
        std::string digits = StripLeadingZeros(f);
        if (digits.empty()) return std::string("0");
        if (digits.size() > 3) return InsertThousandsSeparators(digits);
        return digits;
    });
}

std::string PhoneHyphensInFields(FieldRow& row, int add) {
    if (!add) {
        static const std::string dash = Sjis(u8"‐"), fullMinus = Sjis(u8"－");
        return MapMarked(row, [](const std::string& f) { return RemoveChars(f, {"-", dash, fullMinus}); });
    }
    return MapMarked(row, [](const std::string& f) {
        std::string digits = ExtractNumber(f, 0, 0);
        if (digits.empty()) return f;
        if (digits[0] != '0') digits.insert(digits.begin(), '0');
        return SplitAreaCode(digits);
    });
}

std::string RemoveBlanksInFields(AppState& app, FieldRow& row, int type) {
    switch (type) {
    case 15:
        return MapMarked(row, [](const std::string& f) { return RemoveChars(f, {" ", FullBlank()}); });
    case 16:
        return MapMarked(row, [](const std::string& f) { return RemoveChars(f, {FullBlank()}); });
    case 17:
        return MapMarked(row, [](const std::string& f) { return RemoveChars(f, {" "}); });
    default:
        return MapMarked(row, [&app](const std::string& f) { return TrimBlanks(app, f); });
    }
}

std::string CompareTextFields(AppState& app, FieldRow& row, int type, int currentField) {
    static const std::string same = Sjis(u8"○"), differ = Sjis(u8"●");
    const std::string reference = currentField >= 0 && currentField < static_cast<int>(row.Fields.size())
                                      ? row.Fields[currentField]
                                      : std::string();
    auto compare = [&](const std::string& field) -> std::string {
        switch (type) {
        case 182: {
            MatchOptions o{};
            o[MatchIgnoreBlanks] = o[MatchIgnoreHyphens] = o[MatchIgnoreParens] = 1;
            return NormalizeForMatch(app, field, o) == NormalizeForMatch(app, reference, o) ? same : differ;
        }
        case 183: {
            MatchOptions o{};
            o[MatchOldNewKanji] = 1;
            return NormalizeForMatch(app, field, o) == NormalizeForMatch(app, reference, o) ? same : differ;
        }
        case 184:
            return EqualIgnoringLetterCase(field, reference) ? same : differ;
        case 185:
            return SamePositionMatchCount(field, reference);
        case 186:
            return EditDistanceText(field, CountCharsInByteRange(field, 0, -1), reference,
                                    CountCharsInByteRange(reference, 0, -1), 0);
        default:
            return field == reference ? same : differ;
        }
    };
    std::string out;
    for (int j = 0; j < row.Count; ++j) {
        if (j) out += row.Delimiter;
        out += row.Fields[j];
        if (j != currentField && row.Marks[j]) {
            out += row.Delimiter;
            out += compare(row.Fields[j]);
        }
    }
    return out;
}

std::string KanjiUnitsInFields(FieldRow& row, int mode) {
    return MapMarked(row, [mode](const std::string& f) {
        std::string_view text = f;
        const bool negative = !text.empty() && text[0] == '-';
        if (negative) text.remove_prefix(1);
        // Only a plain decimal number (digits, optionally "." and more digits) is written
        // with units; any other field stays as it is rather than losing its text.
        size_t digits = 0;
        while (digits < text.size() && IsHalfDigit(text[digits])) ++digits;
        if (digits == 0) return f;
        if (digits < text.size()) {
            if (text[digits] != '.') return f;
            for (size_t k = digits + 1; k < text.size(); ++k)
                if (!IsHalfDigit(text[k])) return f;
        }
        std::string fraction;
        if (size_t dot = text.find('.'); dot != std::string_view::npos) fraction = text.substr(dot + 1);
        int64_t value = LeadingInteger(text);
        if (mode == 2 || mode == 3)
            value = RoundToMultiple(value, 1000);
        else if (mode == 4 || mode == 5)
            value = RoundToMultiple(value, 10000);
        return FormatKanjiUnits(value, mode % 2, negative ? 1 : 0, fraction);
    });
}

std::string StripNumberZerosInFields(FieldRow& row) {
    return MapMarked(row, [](const std::string& f) {
        return f.find('0') == std::string::npos ? f : StripNumberLeadingZeros(f);
    });
}

// ---- Single-field helpers -------------------------------------------------------------

std::string SplitAreaCode(const std::string& digits) {
    const size_t n = digits.size();
    if (n < 10) return digits;
    auto starts = [&](std::string_view p) { return digits.compare(0, p.size(), p) == 0; };
    // Toll-free numbers first, so that an eleven-digit 0800 number is not taken for a
    // mobile one; 4-3-3 fits ten digits only, a longer number is left whole.
    if (starts("0120") || starts("0800"))
        return n == 10 ? digits.substr(0, 4) + "-" + digits.substr(4, 3) + "-" + digits.substr(7) : digits;
    if (n == 11 && (starts("050") || starts("070") || starts("080") || starts("090")))
        return digits.substr(0, 3) + "-" + digits.substr(3, 4) + "-" + digits.substr(7);
    for (std::string_view code : AreaCodeCandidates(digits)) {
        if (!starts(code)) continue;
        if (code.size() + 4 >= n) return digits;
        return std::string(code) + "-" + digits.substr(code.size(), n - 4 - code.size()) + "-" +
               digits.substr(n - 4);
    }
    return digits;
}

std::string SamePositionMatchCount(std::string_view a, std::string_view b) {
    if (a.empty() || b.empty()) return "0";
    int count = 0;
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        size_t la = CharLen(a, i), lb = CharLen(b, j);
        if (a.substr(i, la) == b.substr(j, lb)) ++count;
        i += la;
        j += lb;
    }
    return Format("%d", count);
}

int64_t RoundToMultiple(int64_t value, int64_t unit) {
    const double q = static_cast<double>(value) / static_cast<double>(unit);
    const double down = std::floor(q);
    const double r = (q - down >= 0.5) ? std::ceil(q) : down;
    return static_cast<int64_t>(r) * unit;
}

std::string ReverseText(std::string_view text) {
    std::string out(text.size(), '\0');
    size_t end = text.size();
    for (size_t i = 0; i < text.size();) {
        size_t n = CharLen(text, i);
        end -= n;
        out.replace(end, n, text.substr(i, n));
        i += n;
    }
    return out;
}

std::string KanjiUnitsToNumber(std::string text) {
    static const std::string yen = Sjis(u8"円"), cho = Sjis(u8"兆"), oku = Sjis(u8"億"), man = Sjis(u8"万");
    RemoveAtCharStarts(text, yen);
    std::string rest = text;
    const bool negative = !rest.empty() && rest[0] == '-';
    if (negative) rest.erase(0, 1);
    bool any = false;
    double total = 0;
    const std::pair<const std::string*, double> units[] = {{&cho, 1e12}, {&oku, 1e8}, {&man, 1e4}};
    for (const auto& [unit, scale] : units) {
        size_t at = FindAtCharStart(rest, *unit);
        if (at == std::string::npos) continue;
        any = true;
        total += static_cast<double>(LeadingInteger(rest.substr(0, at))) * scale;
        rest.erase(0, at + unit->size());
    }
    if (!any) return text;
    if (!rest.empty()) total += static_cast<double>(LeadingInteger(rest));
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.0f", total);
    return std::string(negative ? "-" : "").append(buf);
}

std::string RadixField(const std::string& field, int type) {
    if (type >= 4001 && type <= 4003) {
        const double v = DecimalValue(field);
        if (!(v <= 2147483647.0) || v < -2147483648.0) return field;
        const auto bits = static_cast<uint32_t>(static_cast<int32_t>(v));
        char buf[40];
        if (type == 4002)
            std::snprintf(buf, sizeof buf, "%o", bits);
        else if (type == 4003)
            std::snprintf(buf, sizeof buf, "%X", bits);
        else {
            if (bits == 0) return "0";
            std::string out;
            for (int b = 30; b >= 0; --b) {
                const char c = (bits >> b) & 1u ? '1' : '0';
                if (c == '1' || !out.empty()) out += c;
            }
            return out.empty() ? "0" : out;
        }
        return buf;
    }
    if (type == 4004) {
        if (field.size() >= 32) return field;
        int64_t sum = 0;
        for (size_t i = 0; i < field.size(); ++i)
            if (field[field.size() - 1 - i] == '1') sum += int64_t(1) << i;
        return Format("%d", static_cast<int>(sum));
    }
    const int v = type == 4005 ? OctalTextToInt(field) : HexTextToInt(field);
    return v == -1 ? field : Format("%d", v);
}

int WeekdayOf(int year, int month, int day) {
    // Day 0 (1899-12-30) was a Saturday.
    const int64_t serial = DaysFromCivil(year, month, day);
    return static_cast<int>(((serial % 7) + 7 + 6) % 7) + 1;
}

int DayOfYear(int year, int month, int day) {
    return static_cast<int>(DaysFromCivil(year, month, day) - DaysFromCivil(year, 1, 1)) + 1;
}

std::string WeekdayField(AppState& app, const std::string& field, int type) {
    int y, m, d;
    if (!ReadWorkerDate(app, field, y, m, d) || !IsValidDate(y, m, d)) return WithField(app, field, "");
    const int w = WeekdayOf(y, m, d) - 1;
    static const std::string youbi = Sjis(u8"曜日");
    const std::string& kanji = WeekdayKanjiNames()[w];
    std::string text;
    switch (type) {
    case 3101:
        text = kanji + youbi;
        break;
    case 3102:
        text = kanji;
        break;
    case 3103:
        text = "(" + kanji + ")";
        break;
    case 3106:
        text = WeekdayLongNames[w];
        break;
    case 3107:
        text = WeekdayShortNames[w];
        break;
    default:
        text = std::string("(").append(WeekdayShortNames[w]).append(")");
        break;
    }
    return WithField(app, field, text);
}

std::string AgeField(AppState& app, const std::string& field, int type, const DateValue& baseDate) {
    int y, m, d;
    if (!ReadWorkerDate(app, field, y, m, d) || !IsValidDate(y, m, d)) return WithField(app, field, "");
    const CivilDateTime today = Now().Local;
    int ry = today.Year, rm = today.Month, rd = today.Day;
    if (type == 3201)
        rm = rd = 1;
    else if (type == 3202)
        rm = 4, rd = 1;
    else if (type == 3209) {
        if (!baseDate.Valid) return WithField(app, field, "");
        const CivilDateTime b = SplitDateValue(baseDate);
        ry = b.Year, rm = b.Month, rd = b.Day;
    }
    int age = ry - y;
    if (DayOfYear(ry, rm, rd) < DayOfYear(y, m, d)) --age;
    if (age < 0) return WithField(app, field, "");
    return WithField(app, field, Format("%d", age));
}

std::string WeekNumberField(AppState& app, const std::string& field, int type) {
    int y, m, d;
    if (!ReadWorkerDate(app, field, y, m, d)) return WithField(app, field, "");
    if (app.Week52MonFirst != 0) return WeekNumberFromStartMonth(app, field, type, y, m, d);
    const int doy = DayOfYear(y, m, d);
    const int g = WeekdayOf(y, 1, 1);
    const int h = app.Week52First;
    int week = (doy + g - h - 1) / 7 + 1;
    if (week > 52 && (DayOfYear(y, 12, 31) + g - h - 1) % 7 != 6) {
        week = 1;
        ++y;
    }
    return WithField(app, field, WeekText(type, y, week));
}

std::string WeekNumberFromStartMonth(AppState& app, const std::string& field, int type, int year, int month,
                                     int day) {
    const int m0 = app.Week52MonFirst + 1;
    const int startYear = month < m0 ? year - 1 : year;
    // Days since the start date, leap years by the Gregorian rule.
    const int days = static_cast<int>(DaysFromCivil(year, month, day) - DaysFromCivil(startYear, m0, 1));
    const int c = days + WeekdayOf(startYear, m0, 1) - app.Week52First - 1;
    return WithField(app, field, WeekText(type, startYear, c / 7 + 1));
}

std::string NthDayField(AppState& app, const std::string& field, int type) {
    int y, m, d;
    if (!ReadWorkerDate(app, field, y, m, d)) return WithField(app, field, "");
    const int m0 = type - 3400;
    const int startYear = m < m0 ? y - 1 : y;
    const int n = static_cast<int>(DaysFromCivil(y, m, d) - DaysFromCivil(startYear, m0, 1));
    return WithField(app, field, Format("%3d", n));
}

} // namespace dv
