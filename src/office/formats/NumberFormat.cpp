#include "office/formats/NumberFormat.h"

#include "common/DateTime.h"
#include "platform/Ascii.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

namespace dv {

namespace {

// A condition of a section ("[>=100]").
enum class Op : uint8_t { None, Lt, Le, Gt, Ge, Eq, Ne };

// What one part of a compiled section shows.
enum class K : uint8_t {
    Lit,     // text of the pool (A = offset, B = length)
    General, // the number as General shows it
    At,      // the text value
    Digit,   // a digit placeholder: C is '0', '#' or '?', P its Part
    Point,
    Comma,
    Percent,
    ExpSign,  // "E+" / "E-": C the sign written, B 1 for "e"
    Slash,    // a fraction's bar
    DenFixed, // a fraction's fixed denominator: A
    // dates and times
    Year2,
    Year4,
    Month,
    Month2,
    MonthAbbr,
    MonthName,
    MonthLetter,
    MonthJa, // the month as the Japanese locale names it: 1月
    Day,
    Day2,
    WeekAbbr,
    WeekName,
    WeekJa,
    WeekJaLong,
    Hour,
    Hour2,
    Minute,
    Minute2,
    Second,
    Second2,
    SubSecond, // A digits
    ElapsedH,  // A width
    ElapsedM,
    ElapsedS,
    AmPm, // C: 'A' "AM/PM", 'a' "A/P" as written (B: 1 lower case), 'J' 午前/午後
    EraLetter,
    EraFirst,
    EraName,
    EraYear,
    EraYear2,
};

// The part a digit placeholder belongs to.
enum Part : uint8_t { IntPart, FracPart, ExpPart, NumPart, DenPart };

struct Item {
    K Kind;
    char C = 0;
    uint8_t P = 0; // Part of a digit
    uint32_t A = 0, B = 0;
};

enum class Kind : uint8_t { Literal, General, Fixed, Scientific, Fraction, Date, Text };

struct Section {
    std::vector<Item> Items;
    Kind What = Kind::Literal;
    Op Cond = Op::None;
    double CondValue = 0;
    uint32_t IntCount = 0, FracCount = 0, ExpCount = 0, NumCount = 0, DenCount = 0;
    uint32_t FixedDen = 0;
    int Shift = 0; // places the decimal point moves right: +2 a percent, -3 a scaling comma
    bool Thousands = false, Engineering = false, IntInFraction = false;
    bool Hour12 = false;
    bool Day = false; // a date's section that shows a day (a year, a month, a weekday, an era)
    int SubSeconds = 0;
    uint8_t DbNum = 0;
    char System = 0;      // 'D' the system's long date, 'T' its long time
    std::string OtherTag; // a locale tag of another language, which a number's section may carry
    std::string Tag;      // the locale's bracket as written, for a reason
    uint8_t Calendar = 0; // the calendar a locale id names: 0 and 1 the Gregorian, 2 its US
                          // English form, 3 the Japanese eras
    bool Japanese = false, OtherLocale = false, Gannen = false;
};

bool Matches(Op op, double v, double c) {
    switch (op) {
    case Op::Lt:
        return v < c;
    case Op::Le:
        return v <= c;
    case Op::Gt:
        return v > c;
    case Op::Ge:
        return v >= c;
    case Op::Eq:
        return v == c;
    case Op::Ne:
        return v != c;
    case Op::None:
        return true;
    }
    return true;
}

// Format codes are UTF-8: an ASCII fold never meets a byte of another character.
char Lower(char c) {
    return AsciiLower(c);
}

bool StartsWithNoCase(std::string_view s, size_t at, std::string_view word) {
    if (s.size() - at < word.size()) return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (Lower(s[at + i]) != word[i]) return false;
    return true;
}

// The length of the UTF-8 character at `at` (1 for a stray byte).
size_t CharLength(std::string_view s, size_t at) {
    const auto b = static_cast<unsigned char>(s[at]);
    const size_t n = b < 0xC0 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    return std::min(n, s.size() - at);
}

// A decimal of 15 significant digits: 0.D[0..N) times 10^Point; N == 0 is zero.
struct Decimal {
    char D[24];
    int N = 0;
    int Point = 0;
};

void StripZeros(Decimal& x) {
    while (x.N > 0 && x.D[x.N - 1] == '0') --x.N;
    if (x.N == 0) x.Point = 0;
}

// `a` (>= 0, finite) to the 15 significant digits the spreadsheet keeps.
Decimal ToDecimal(double a) {
    Decimal x;
    if (a == 0) return x;
    char buf[48];
    const auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, 14);
    const std::string_view s(buf, static_cast<size_t>(r.ptr - buf));
    x.D[0] = s[0];
    x.N = 1;
    size_t i = 2;
    for (; i < s.size() && s[i] != 'e'; ++i) x.D[x.N++] = s[i];
    int exp = 0;
    std::from_chars(s.data() + i + 2, s.data() + s.size(), exp);
    if (s[i + 1] == '-') exp = -exp;
    x.Point = exp + 1;
    StripZeros(x);
    return x;
}

// Rounds half away from zero to `places` digits after the point.
void RoundTo(Decimal& x, int places) {
    if (x.N == 0) return;
    const int keep = x.Point + places;
    if (keep >= x.N) return;
    if (keep < 0) {
        x.N = 0;
        x.Point = 0;
        return;
    }
    const bool up = x.D[keep] >= '5';
    x.N = keep;
    if (up) {
        int i = keep - 1;
        while (i >= 0 && x.D[i] == '9') --i;
        if (i < 0) {
            x.D[0] = '1';
            x.N = 1;
            ++x.Point;
        } else {
            ++x.D[i];
            x.N = i + 1;
        }
    }
    StripZeros(x);
}

// The digit at place `p` of the integer part (0 the units).
char IntDigit(const Decimal& x, int p) {
    const int i = x.Point - 1 - p;
    return i >= 0 && i < x.N ? x.D[i] : '0';
}
char FracDigit(const Decimal& x, int q) {
    const int i = x.Point + q;
    return i >= 0 && i < x.N ? x.D[i] : '0';
}
int IntLength(const Decimal& x) {
    return x.N == 0 ? 0 : std::max(x.Point, 0);
}

// The digits [DBNum1] (kanji), [DBNum2] (大字) and [DBNum3] (full width) write, 0 to 9.
constexpr const char* kDbDigits[3][10] = {
    {"〇", "一", "二", "三", "四", "五", "六", "七", "八", "九"},
    {"零", "壱", "弐", "参", "四", "伍", "六", "七", "八", "九"},
    {"０", "１", "２", "３", "４", "５", "６", "７", "８", "９"},
};

// A digit of a placeholder: under [DBNum] each digit is written alone (1234 → 一二三四).
void PutDigit(std::string& out, char d, uint8_t dbNum) {
    if (dbNum)
        out += kDbDigits[dbNum - 1][d - '0'];
    else
        out += d;
}

// The number in kanji with the units of its places (123 → 百二十三, 壱百弐拾参, 百２十３):
// [DBNum1] and [DBNum3] leave out the one before a unit (十, not 一十), 大字 writes it.
void PutKanji(std::string& out, const Decimal& x, uint8_t dbNum) {
    static const char* const kUnits[3][3] = {{"十", "百", "千"}, {"拾", "百", "阡"}, {"十", "百", "千"}};
    static const char* const kGroups[3][4] = {
        {"", "万", "億", "兆"}, {"", "萬", "億", "兆"}, {"", "万", "億", "兆"}};
    const int k = dbNum - 1;
    const int length = IntLength(x);
    if (length == 0) {
        out += kDbDigits[k][0];
        return;
    }
    for (int group = (length - 1) / 4; group >= 0; --group) {
        bool any = false;
        for (int place = 3; place >= 0; --place) {
            const int d = IntDigit(x, group * 4 + place) - '0';
            if (d == 0) continue;
            any = true;
            if (place == 0 || d != 1 || dbNum == 2) out += kDbDigits[k][d];
            if (place > 0) out += kUnits[k][place - 1];
        }
        if (any) out += kGroups[k][group];
    }
}

// A number of a date or time (a year, a month, an hour) `width` digits wide at least. Under
// [DBNum] a field of one letter (m, d, e, h) takes the units of kanji as General does
// (十五); one of two or four (mm, yyyy) is written digit by digit as its placeholders are
// (〇五, 二〇二四).
void PutNumber(std::string& out, uint64_t v, int width, uint8_t dbNum = 0) {
    if (dbNum && width == 1) {
        PutKanji(out, ToDecimal(static_cast<double>(v)), dbNum);
        return;
    }
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    for (int n = static_cast<int>(r.ptr - buf); n < width; ++n) PutDigit(out, '0', dbNum);
    for (const char* p = buf; p < r.ptr; ++p) PutDigit(out, *p, dbNum);
}

// General: the number to the 15 significant digits the spreadsheet keeps, trailing zeros
// dropped, in the forms the suite writes it in. A plain decimal from 10^-4 up to 10^16 (a
// 13-digit code whole, 0.30000000000000004 as 0.3), and from 10^-9 where it needs at most
// 16 places after the point (0.000012345, 0.000000001); otherwise the same digits with an
// exponent of at least two digits (2.60113878126887E-06, 1.5E-10, 1E+16,
// 1.23456789012346E+16). In kanji up to the 兆 the groups name; false for an exponent in
// kanji, which is not claimed.
bool PutGeneral(std::string& out, double a, uint8_t dbNum) {
    if (a == 0) {
        if (dbNum)
            PutKanji(out, Decimal{}, dbNum);
        else
            out += '0';
        return dbNum != 2; // 大字's zero is not claimed
    }
    if (!dbNum && a >= 1e-4 && a < 1e15) {
        // Where the shortest decimal that reads back as the number has 15 significant
        // digits at most, it is the number to 15 digits (the number lies within half a
        // unit of its last bit of it, far less than half of the 15th digit): written as
        // it stands.
        char buf[40];
        const auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::fixed);
        int digits = 0;
        bool leading = true;
        for (const char* p = buf; p < r.ptr; ++p) {
            if (*p == '.' || (leading && *p == '0')) continue;
            leading = false;
            ++digits;
        }
        if (r.ec == std::errc() && digits <= 15) {
            out.append(buf, r.ptr);
            return true;
        }
    }
    const Decimal x = ToDecimal(a);
    const bool plain = x.Point <= 16 && (x.Point >= -3 || (x.Point >= -8 && x.N - x.Point <= 16));
    if (!plain) {
        if (dbNum) return false;
        const int exponent = x.Point - 1;
        out += x.D[0];
        if (x.N > 1) {
            out += '.';
            out.append(x.D + 1, static_cast<size_t>(x.N - 1));
        }
        out += exponent < 0 ? "E-" : "E+";
        PutNumber(out, static_cast<uint64_t>(exponent < 0 ? -exponent : exponent), 2);
        return true;
    }
    if (dbNum) {
        // The whole part with the units of kanji, a fraction's digits each alone (一.五).
        PutKanji(out, x, dbNum);
        if (x.N > x.Point) {
            out += '.';
            for (int q = 0; x.Point + q < x.N; ++q) PutDigit(out, FracDigit(x, q), dbNum);
        }
        return true;
    }
    const int length = IntLength(x);
    if (length == 0) out += '0';
    for (int p = length - 1; p >= 0; --p) out += IntDigit(x, p);
    if (x.N > x.Point) {
        out += '.';
        for (int q = 0; x.Point + q < x.N; ++q) out += FracDigit(x, q);
    }
    return true;
}

struct Era {
    int Y, M, D;
    const char *Name, *First, *Letter;
    int Offset;
};
// The eras the Japanese calendar counts from, the first day of each.
constexpr Era kEras[] = {
    {2019, 5, 1, "令和", "令", "R", 2018},   {1989, 1, 8, "平成", "平", "H", 1988},
    {1926, 12, 25, "昭和", "昭", "S", 1925}, {1912, 7, 30, "大正", "大", "T", 1911},
    {1868, 9, 8, "明治", "明", "M", 1867},
};

const Era& EraOf(int y, int m, int d) {
    for (const Era& e : kEras)
        if (y > e.Y || (y == e.Y && (m > e.M || (m == e.M && d >= e.D)))) return e;
    return kEras[4];
}

// The parsed code: tokens a section at a time.
class Parser {
public:
    Parser(std::string_view code, std::string& pool) : s_(code), pool_(pool) {}

    // Reads one section (up to ';' or the end) into `out`; false with `why_` set.
    bool ReadSection(Section& out, bool& more);
    std::string why_;

private:
    bool Fail(std::string reason) {
        why_ = std::move(reason);
        return false;
    }
    // A literal of the pool, joined to the item before it where that is one too.
    void Literal(std::vector<Item>& items, std::string_view text) {
        if (text.empty()) return;
        if (!items.empty() && items.back().Kind == K::Lit &&
            items.back().A + items.back().B == pool_.size()) {
            pool_ += text;
            items.back().B += static_cast<uint32_t>(text.size());
            return;
        }
        items.push_back(
            {K::Lit, 0, 0, static_cast<uint32_t>(pool_.size()), static_cast<uint32_t>(text.size())});
        pool_ += text;
    }
    void Literal(Section& out, std::string_view text) { Literal(out.Items, text); }
    bool Bracket(Section& out, std::string_view inner);
    bool Locale(Section& out, std::string_view locale, std::string_view inner);
    bool Finish(Section& out);

    std::string_view s_;
    std::string& pool_;
    size_t at_ = 0;
};

// A byte of a locale id as it is written: 1B.
std::string HexByte(uint8_t b) {
    static constexpr char digits[] = "0123456789ABCDEF";
    return {digits[b >> 4], digits[b & 15]};
}

// A code or a part of one within a reason: 「[$-804]」.
std::string Quoted(std::string_view code) {
    return "「" + std::string(code) + "」";
}

// A language tag that names a language alone: letters, digits and '-' without an
// extension (-u-, -x-) that could change the digits or the calendar.
bool PlainLocale(std::string_view tag) {
    const auto letter = [](char c) { return c >= 'a' && c <= 'z'; };
    const size_t first = std::min(tag.find('-'), tag.size());
    if (first < 2 || first > 8 ||
        !std::all_of(tag.begin(), tag.begin() + static_cast<ptrdiff_t>(first), letter))
        return false;
    for (size_t at = first; at < tag.size();) { // each further subtag: 1 to 8 letters or digits
        const size_t end = std::min(tag.find('-', at + 1), tag.size());
        const std::string_view sub = tag.substr(at + 1, end - at - 1);
        if (sub.empty() || sub.size() > 8 || sub.size() == 1 ||
            !std::all_of(sub.begin(), sub.end(), [&](char c) { return letter(c) || (c >= '0' && c <= '9'); }))
            return false;
        at = end;
    }
    return true;
}

bool Parser::Bracket(Section& out, std::string_view inner) {
    std::string lower;
    for (char c : inner) lower += Lower(c);
    static const char* const colors[] = {"black", "blue",   "cyan", "green", "magenta", "red",
                                         "white", "yellow", "黒",   "青",    "水",      "緑",
                                         "紫",    "赤",     "白",   "黄"};
    for (const char* c : colors)
        if (lower == c) return true;
    if (lower.size() > 5 && lower.starts_with("color")) {
        int n = 0;
        const auto r = std::from_chars(lower.data() + 5, lower.data() + lower.size(), n);
        if (r.ec == std::errc() && r.ptr == lower.data() + lower.size() && n >= 1 && n <= 56) return true;
    }
    if (!lower.empty() && (lower[0] == '<' || lower[0] == '>' || lower[0] == '=')) {
        if (out.Cond != Op::None) return Fail("一つの区分の二つの条件");
        size_t n = 1;
        Op op = Op::Eq;
        if (lower.starts_with("<="))
            op = Op::Le, n = 2;
        else if (lower.starts_with(">="))
            op = Op::Ge, n = 2;
        else if (lower.starts_with("<>"))
            op = Op::Ne, n = 2;
        else if (lower[0] == '<')
            op = Op::Lt;
        else if (lower[0] == '>')
            op = Op::Gt;
        double v = 0;
        const auto r = std::from_chars(lower.data() + n, lower.data() + lower.size(), v);
        if (r.ec != std::errc() || r.ptr != lower.data() + lower.size() || !std::isfinite(v))
            return Fail("条件" + Quoted("[" + std::string(inner) + "]"));
        out.Cond = op;
        out.CondValue = v;
        return true;
    }
    if (!lower.empty() && lower.find_first_not_of(lower[0]) == std::string::npos &&
        (lower[0] == 'h' || lower[0] == 'm' || lower[0] == 's')) {
        const K k = lower[0] == 'h' ? K::ElapsedH : lower[0] == 'm' ? K::ElapsedM : K::ElapsedS;
        out.Items.push_back({k, 0, 0, static_cast<uint32_t>(std::min<size_t>(lower.size(), 2)), 0});
        return true;
    }
    if (lower == "dbnum1" || lower == "dbnum2" || lower == "dbnum3") {
        out.DbNum = static_cast<uint8_t>(lower[5] - '0');
        return true;
    }
    if (lower.starts_with("$")) {
        const size_t dash = inner.find('-');
        Literal(out, inner.substr(1, dash == std::string_view::npos ? std::string_view::npos : dash - 1));
        if (dash == std::string_view::npos) return true;
        return Locale(out, std::string_view(lower).substr(dash + 1), inner);
    }
    return Fail(Quoted("[" + std::string(inner) + "]"));
}

// A hex number of 1 to `most` digits, the whole of `s`.
std::optional<uint32_t> Hex(std::string_view s, size_t most) {
    uint32_t v = 0;
    if (s.empty() || s.size() > most) return std::nullopt;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v, 16);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
    return v;
}

// The locale of "[$-…]", lower case: a locale id of up to eight hex digits, its bytes from
// the top the digits' shapes, the calendar and (two bytes) the language (1030411: the
// Western digits, the Japanese eras, Japanese), or a language tag, which may be followed
// by ',' and the two bytes of the shapes and the calendar (ja-jp-x-gannen,80). The top bit
// of each byte is the application's own and is not read.
bool Parser::Locale(Section& out, std::string_view locale, std::string_view inner) {
    out.Tag = Quoted("[" + std::string(inner) + "]");
    const std::string tagName = "ロケール" + out.Tag;
    uint32_t extra = 0; // shapes << 8 | calendar
    if (const size_t comma = locale.find(','); comma != std::string_view::npos) {
        const auto bytes = Hex(locale.substr(comma + 1), 4);
        if (!bytes) return Fail(tagName);
        extra = *bytes;
        locale = locale.substr(0, comma);
    }
    std::optional<uint32_t> language;
    if (const auto id = Hex(locale, 8)) {
        if (extra) return Fail(tagName);
        language = *id & 0xFFFF;
        extra = *id >> 16;
    }
    const auto shapes = static_cast<uint8_t>(extra >> 8 & 0x7F);
    out.Calendar = static_cast<uint8_t>(extra & 0x7F);
    // Digits of the system's shapes or the Western ones; the others (a script's own digits,
    // the Japanese and Chinese numerals) are not claimed.
    if (shapes > 1) return Fail(tagName + "の数字の字形" + Quoted(HexByte(shapes)));
    if (language == 0u) return true; // the calendar or digits alone
    if (language ? (*language & 0x3FF) == 0x11 : locale == "ja" || locale == "ja-jp") {
        out.Japanese = true;
    } else if (!language && locale == "ja-jp-x-gannen") {
        out.Japanese = out.Gannen = true;
    } else if (language ? *language == 0x409 : locale == "en" || locale == "en-us") {
        out.OtherLocale = true;
    } else if (language ? *language == 0xF800 : locale == "x-sysdate") {
        out.System = 'D';
    } else if (language ? *language == 0xF400 : locale == "x-systime") {
        out.System = 'T';
    } else if (language ? *language < 0xF000 : PlainLocale(locale)) {
        // Another language's names of months and days are not claimed; a number's digits
        // and separators are the same under every plain locale (a currency's, [$€-2]).
        out.OtherTag = tagName;
    } else {
        return Fail(tagName);
    }
    if (out.System && extra) return Fail(tagName);
    return true;
}

bool Parser::ReadSection(Section& out, bool& more) {
    more = false;
    while (at_ < s_.size()) {
        const char c = s_[at_];
        const auto u = static_cast<unsigned char>(c);
        if (c == ';') {
            ++at_;
            more = true;
            break;
        }
        if (c == '"') {
            const size_t end = s_.find('"', at_ + 1);
            if (end == std::string_view::npos) return Fail("閉じていない" + Quoted("\""));
            Literal(out, s_.substr(at_ + 1, end - at_ - 1));
            at_ = end + 1;
        } else if (c == '\\' || c == '!' || c == '_' || c == '*') {
            if (at_ + 1 >= s_.size()) return Fail("末尾の" + Quoted(std::string(1, c)));
            const size_t n = CharLength(s_, at_ + 1);
            // A space as wide as the character: one space in a CSV; a fill: the character once.
            Literal(out, c == '_' ? std::string_view(" ") : s_.substr(at_ + 1, n));
            at_ += 1 + n;
        } else if (c == '[') {
            const size_t end = s_.find(']', at_ + 1);
            if (end == std::string_view::npos) return Fail("閉じていない" + Quoted("["));
            if (!Bracket(out, s_.substr(at_ + 1, end - at_ - 1))) return false;
            at_ = end + 1;
        } else if (s_.substr(at_).starts_with("午前/午後")) {
            out.Items.push_back({K::AmPm, 'J'});
            at_ += std::string_view("午前/午後").size();
        } else if (u >= 0x80) {
            const size_t n = CharLength(s_, at_);
            Literal(out, s_.substr(at_, n));
            at_ += n;
        } else if (c == '0' || c == '#' || c == '?') {
            out.Items.push_back({K::Digit, c});
            ++at_;
        } else if (c == '.') {
            out.Items.push_back({K::Point});
            ++at_;
        } else if (c == ',') {
            out.Items.push_back({K::Comma});
            ++at_;
        } else if (c == '%') {
            out.Items.push_back({K::Percent});
            ++at_;
        } else if (c == '/') {
            out.Items.push_back({K::Slash});
            ++at_;
        } else if (c >= '1' && c <= '9') {
            size_t end = at_;
            while (end < s_.size() && s_[end] >= '0' && s_[end] <= '9') ++end;
            uint32_t v = 0;
            if (end - at_ > 5) return Fail("数字" + Quoted(s_.substr(at_, end - at_)));
            std::from_chars(s_.data() + at_, s_.data() + end, v);
            out.Items.push_back({K::DenFixed, 0, 0, v});
            at_ = end;
        } else if (c == '@') {
            out.Items.push_back({K::At});
            ++at_;
        } else if ((c == 'E' || c == 'e') && at_ + 1 < s_.size() &&
                   (s_[at_ + 1] == '+' || s_[at_ + 1] == '-') && !out.Items.empty() &&
                   (out.Items.back().Kind == K::Digit || out.Items.back().Kind == K::Point)) {
            out.Items.push_back({K::ExpSign, s_[at_ + 1], 0, 0, c == 'e' ? 1u : 0u});
            at_ += 2;
        } else if (StartsWithNoCase(s_, at_, "general")) {
            out.Items.push_back({K::General});
            at_ += 7;
        } else if (s_.substr(at_).starts_with("AM/PM")) {
            out.Items.push_back({K::AmPm, 'A'});
            at_ += 5;
        } else if (s_.substr(at_).starts_with("A/P") || s_.substr(at_).starts_with("a/p")) {
            out.Items.push_back({K::AmPm, 'a', 0, 0, c == 'a' ? 1u : 0u});
            at_ += 3;
        } else if (std::string_view("ymdhsgea").find(Lower(c)) != std::string_view::npos) {
            const char l = Lower(c);
            size_t end = at_;
            while (end < s_.size() && Lower(s_[end]) == l) ++end;
            const auto n = static_cast<uint32_t>(end - at_);
            at_ = end;
            K k;
            switch (l) {
            case 'y':
                k = n <= 2 ? K::Year2 : K::Year4;
                break;
            case 'm':
                if (n > 5) return Fail("月の記号" + Quoted(std::string(n, c)));
                k = n == 1   ? K::Month
                    : n == 2 ? K::Month2
                    : n == 3 ? K::MonthAbbr
                    : n == 4 ? K::MonthName
                             : K::MonthLetter;
                break;
            case 'd':
                k = n == 1 ? K::Day : n == 2 ? K::Day2 : n == 3 ? K::WeekAbbr : K::WeekName;
                break;
            case 'h':
                k = n == 1 ? K::Hour : K::Hour2;
                break;
            case 's':
                k = n == 1 ? K::Second : K::Second2;
                break;
            case 'g':
                k = n == 1 ? K::EraLetter : n == 2 ? K::EraFirst : K::EraName;
                break;
            case 'e':
                if (n > 2) return Fail("和暦の年の記号" + Quoted(std::string(n, c)));
                k = n == 1 ? K::EraYear : K::EraYear2;
                break;
            default: // 'a'
                if (n != 3 && n != 4) return Fail("記号" + Quoted(std::string(n, c)));
                k = n == 3 ? K::WeekJa : K::WeekJaLong;
                break;
            }
            out.Items.push_back({k});
        } else if (std::string_view("$-+():^&'~{}<>= ").find(c) != std::string_view::npos) {
            Literal(out, s_.substr(at_, 1));
            ++at_;
        } else {
            if (u < 0x20 || u == 0x7F) return Fail("制御文字");
            return Fail("文字" + Quoted(std::string(1, c)));
        }
    }
    return Finish(out);
}

bool IsDatePart(K k) {
    return k >= K::Year2 && k <= K::EraYear2;
}

// Decides what the section shows and where each digit goes.
bool Parser::Finish(Section& out) {
    const std::vector<Item> src = std::move(out.Items);
    std::vector<Item> done;
    auto add = [&](const Item& it) {
        if (it.Kind == K::Lit && !done.empty() && done.back().Kind == K::Lit &&
            done.back().A + done.back().B == it.A)
            done.back().B += it.B;
        else
            done.push_back(it);
    };
    bool general = false, at = false, date = false, digits = false;
    for (const Item& it : src) {
        general |= it.Kind == K::General;
        at |= it.Kind == K::At;
        date |= IsDatePart(it.Kind);
        digits |= it.Kind == K::Digit;
    }
    if (general + at + date > 1)
        return Fail("一つの区分に混ざった" + Quoted("General") + Quoted("@") + "と日付");
    if (general && digits) return Fail("一つの区分に混ざった" + Quoted("General") + "と数字の記号");
    if (date) {
        out.What = Kind::Date;
        if (!out.OtherTag.empty() && !out.System) return Fail(out.OtherTag + "の日付");
        // The calendars of a date: the Gregorian (2 its US English form, under English),
        // or the Japanese eras, whose codes show as the Japanese locale shows them.
        if (out.Calendar == 3 ? out.OtherLocale : out.Calendar > 2 || (out.Calendar == 2 && !out.OtherLocale))
            return Fail("ロケール" + out.Tag + "の暦" + Quoted(HexByte(out.Calendar)));
        for (size_t i = 0; i < src.size(); ++i) {
            const Item& it = src[i];
            if (it.Kind == K::Point) {
                size_t n = 0;
                while (i + 1 + n < src.size() && src[i + 1 + n].Kind == K::Digit && src[i + 1 + n].C == '0')
                    ++n;
                if (n == 0) {
                    Literal(done, ".");
                    continue;
                }
                if (n > 3) return Fail("4桁以上の秒の小数");
                if (out.SubSeconds) return Fail("二つの秒の小数");
                out.SubSeconds = static_cast<int>(n);
                done.push_back({K::SubSecond, 0, 0, static_cast<uint32_t>(n)});
                i += n;
            } else if (it.Kind == K::Slash) {
                Literal(done, "/");
            } else if (it.Kind == K::Comma) {
                Literal(done, ",");
            } else if (it.Kind == K::Digit || it.Kind == K::DenFixed || it.Kind == K::ExpSign ||
                       it.Kind == K::Percent) {
                return Fail("日付の中の数値の記号");
            } else {
                add(it);
            }
        }
        // m / mm are minutes right after hours or right before seconds.
        auto neighbour = [&](size_t i, int step) -> K {
            for (auto j = static_cast<ptrdiff_t>(i) + step; j >= 0 && j < static_cast<ptrdiff_t>(done.size());
                 j += step)
                if (done[static_cast<size_t>(j)].Kind != K::Lit) return done[static_cast<size_t>(j)].Kind;
            return K::Lit;
        };
        for (size_t i = 0; i < done.size(); ++i) {
            Item& it = done[i];
            if (it.Kind != K::Month && it.Kind != K::Month2) continue;
            const K before = neighbour(i, -1), after = neighbour(i, 1);
            if (before == K::Hour || before == K::Hour2 || before == K::ElapsedH || after == K::Second ||
                after == K::Second2 || after == K::ElapsedS)
                it.Kind = it.Kind == K::Month ? K::Minute : K::Minute2;
        }
        for (Item& it : done) {
            if (it.Kind == K::AmPm) {
                out.Hour12 = true;
                if (it.C == 'A' && out.Japanese) it.C = 'J';
            }
            const bool era = it.Kind >= K::EraLetter && it.Kind <= K::EraYear2;
            if ((era || it.Kind == K::WeekJa || it.Kind == K::WeekJaLong) && out.OtherLocale)
                return Fail("他の言語のロケール" + out.Tag + "での和暦や曜日の記号");
            // The Japanese locale names a month by its number (1月); its first letter is not claimed.
            if (it.Kind == K::MonthLetter && out.Japanese)
                return Fail("日本語のロケール" + out.Tag + "での月の頭文字" + Quoted("mmmmm"));
            if ((it.Kind == K::MonthAbbr || it.Kind == K::MonthName) && out.Japanese) it.Kind = K::MonthJa;
            if (out.Japanese && it.Kind == K::WeekAbbr) it.Kind = K::WeekJa;
            if (out.Japanese && it.Kind == K::WeekName) it.Kind = K::WeekJaLong;
        }
        // Beside an era, or under the eras' calendar, the spreadsheet shows the year of the
        // era for y as well (平成19年(19年) for ggge"年("yyyy"年)"): not claimed.
        const auto has = [&](K from, K to) {
            return std::any_of(done.begin(), done.end(),
                               [&](const Item& it) { return it.Kind >= from && it.Kind <= to; });
        };
        if (has(K::Year2, K::Year4) && (out.Calendar == 3 || has(K::EraLetter, K::EraYear2)))
            return Fail("和暦の年の区分での西暦の年の記号" + Quoted("y"));
        if (out.System) {
            // The system's long date or time, whatever codes the section writes beside the tag
            // for other programs: the Japanese locale's 2024年1月15日 and 13:45:30.
            done.clear();
            out.Hour12 = false;
            out.SubSeconds = 0;
            if (out.System == 'D') {
                done.push_back({K::Year4});
                Literal(done, "年");
                done.push_back({K::Month});
                Literal(done, "月");
                done.push_back({K::Day});
                Literal(done, "日");
            } else {
                done.push_back({K::Hour});
                Literal(done, ":");
                done.push_back({K::Minute2});
                Literal(done, ":");
                done.push_back({K::Second2});
            }
        }
        for (const Item& it : done) out.Day |= it.Kind != K::Lit && (it.Kind < K::Hour || it.Kind > K::AmPm);
        out.Items = std::move(done);
        return true;
    }
    if (out.System) return Fail("日付のない区分でのシステムの日付や時刻のロケール" + out.Tag);

    for (const Item& it : src)
        if (it.Kind == K::AmPm || it.Kind == K::ElapsedH || it.Kind == K::ElapsedM || it.Kind == K::ElapsedS)
            return Fail("日付の外の時刻の記号");

    if (at || general || !digits) {
        out.What = at ? Kind::Text : general ? Kind::General : Kind::Literal;
        for (const Item& it : src) {
            if (it.Kind == K::Comma || it.Kind == K::Percent)
                return Fail("数字の記号のない" + Quoted(it.Kind == K::Comma ? "," : "%"));
            if (it.Kind == K::Point || it.Kind == K::DenFixed || it.Kind == K::ExpSign)
                return Fail("数字の記号のない数値の記号");
            if (it.Kind == K::Slash)
                Literal(done, "/");
            else
                add(it);
        }
        out.Items = std::move(done);
        return true;
    }

    // Digits: fixed, scientific or a fraction.
    size_t slash = src.size(), exp = src.size();
    for (size_t i = 0; i < src.size(); ++i) {
        if (src[i].Kind == K::Slash && slash == src.size()) slash = i;
        if (src[i].Kind == K::ExpSign) {
            if (exp != src.size()) return Fail("二つの指数");
            exp = i;
        }
    }
    // Fractions: [integer] numerator '/' denominator.
    if (slash != src.size()) {
        size_t numStart = slash;
        while (numStart > 0 && src[numStart - 1].Kind == K::Digit) --numStart;
        const bool fixedDen = slash + 1 < src.size() && src[slash + 1].Kind == K::DenFixed;
        if (numStart == slash || (!fixedDen && (slash + 1 >= src.size() || src[slash + 1].Kind != K::Digit)))
            return Fail(Quoted("/") + "の両側に数字のない分数");
        if (exp != src.size()) return Fail("指数のある分数");
        out.What = Kind::Fraction;
        for (size_t i = 0; i < src.size(); ++i) {
            Item it = src[i];
            if (it.Kind == K::Digit) {
                if (i < numStart)
                    it.P = IntPart, ++out.IntCount;
                else if (i < slash)
                    it.P = NumPart, ++out.NumCount;
                else if (!fixedDen)
                    it.P = DenPart, ++out.DenCount;
                else
                    return Fail("固定の分母の後の数字");
                done.push_back(it);
            } else if (it.Kind == K::DenFixed) {
                if (i != slash + 1) return Fail("数字の記号の外の数字");
                out.FixedDen = it.A;
                done.push_back(it);
            } else if (it.Kind == K::Slash) {
                if (i == slash)
                    done.push_back(it);
                else
                    Literal(done, "/");
            } else if (it.Kind == K::Comma || it.Kind == K::Percent || it.Kind == K::Point) {
                return Fail("分数の中の" + Quoted(",") + Quoted(".") + Quoted("%"));
            } else {
                add(it);
            }
        }
        if (out.DenCount > 4) return Fail("5桁以上の分母");
        out.IntInFraction = out.IntCount > 0;
        out.Items = std::move(done);
        return true;
    }

    out.What = exp != src.size() ? Kind::Scientific : Kind::Fixed;
    Part part = IntPart;
    size_t lastDigit = 0;
    int percents = 0;
    for (size_t i = 0; i < src.size(); ++i)
        if (src[i].Kind == K::Digit) lastDigit = i;
    for (size_t i = 0; i < src.size(); ++i) {
        Item it = src[i];
        switch (it.Kind) {
        case K::Digit:
            it.P = part;
            (part == IntPart ? out.IntCount : part == FracPart ? out.FracCount : out.ExpCount)++;
            done.push_back(it);
            break;
        case K::Point:
            if (part != IntPart) return Fail(part == FracPart ? "二つの小数点" : "指数の中の小数点");
            part = FracPart;
            done.push_back(it);
            break;
        case K::ExpSign:
            part = ExpPart;
            done.push_back(it);
            break;
        case K::DenFixed:
            return Fail("数字の記号の外の数字");
        case K::Percent:
            ++percents;
            Literal(done, "%");
            break;
        case K::Comma: {
            size_t n = 1;
            while (i + n < src.size() && src[i + n].Kind == K::Comma) ++n;
            const bool afterDigit = i > 0 && src[i - 1].Kind == K::Digit;
            const bool beforeDigit = i + n < src.size() && src[i + n].Kind == K::Digit;
            if (!afterDigit) return Fail("数字から離れた" + Quoted(","));
            if (beforeDigit && part == IntPart)
                out.Thousands = true;
            else if (i > lastDigit)
                out.Shift -= 3 * static_cast<int>(n);
            else
                return Fail("小数部の中の" + Quoted(","));
            i += n - 1;
            break;
        }
        default:
            add(it);
        }
    }
    if (out.What == Kind::Scientific) {
        if (out.ExpCount == 0) return Fail("数字のない指数");
        if (out.Thousands) return Fail("指数と桁区切り");
        for (const Item& it : done)
            if (it.Kind == K::Digit && it.P == IntPart && it.C == '#') out.Engineering = out.IntCount > 1;
    }
    out.Shift += 2 * percents;
    out.Items = std::move(done);
    return true;
}

} // namespace

struct NumberFormat::Compiled {
    std::string Pool;
    std::vector<Section> Numbers; // the sections numbers go through
    Section TextSection;
    bool HasText = false;
    bool Conditional = false;
    bool Date = false;
    bool General = false;

    bool Render(std::string& out, const Section& s, double v, bool minus, bool date1904) const;
    bool RenderDate(std::string& out, const Section& s, double v, bool date1904) const;
    bool RenderFixed(std::string& out, const Section& s, double a) const;
    bool RenderScientific(std::string& out, const Section& s, double a) const;
    bool RenderFraction(std::string& out, const Section& s, double a) const;
    void Lit(std::string& out, const Item& it) const { out.append(Pool, it.A, it.B); }
};

// The built-in formats, one row each with where its code comes from: `List` the
// international list of the package format's standard, `Japan` the spreadsheet's table of
// its Japanese locale, which gives the locale's own ids (5-8, 27-36, 41-44, 50-58) and holds
// where the two differ: 14 and 22 are the locale's dates, 37-40 its negative numbers (the
// list's "#,##0 ;(#,##0)" is the Western locale's), and 47 is "mm:ss.0", which the list
// misprints as "mmss.0". `ListCode` keeps the list's code where it differs.
enum class From : uint8_t { List, Japan };
struct BuiltIn {
    uint32_t Id;
    From Source;
    std::string_view Code;
    std::string_view ListCode = {};
};
constexpr BuiltIn kBuiltIns[] = {
    {0, From::List, "General"},
    {1, From::List, "0"},
    {2, From::List, "0.00"},
    {3, From::List, "#,##0"},
    {4, From::List, "#,##0.00"},
    {5, From::Japan, "\"¥\"#,##0;\"¥\"\\-#,##0"},
    {6, From::Japan, "\"¥\"#,##0;[Red]\"¥\"\\-#,##0"},
    {7, From::Japan, "\"¥\"#,##0.00;\"¥\"\\-#,##0.00"},
    {8, From::Japan, "\"¥\"#,##0.00;[Red]\"¥\"\\-#,##0.00"},
    {9, From::List, "0%"},
    {10, From::List, "0.00%"},
    {11, From::List, "0.00E+00"},
    {12, From::List, "# ?/?"},
    {13, From::List, "# ?\?/??"},
    {14, From::Japan, "yyyy/m/d", "mm-dd-yy"},
    {15, From::List, "d-mmm-yy"},
    {16, From::List, "d-mmm"},
    {17, From::List, "mmm-yy"},
    {18, From::List, "h:mm AM/PM"},
    {19, From::List, "h:mm:ss AM/PM"},
    {20, From::List, "h:mm"},
    {21, From::List, "h:mm:ss"},
    {22, From::Japan, "yyyy/m/d h:mm", "m/d/yy h:mm"},
    {27, From::Japan, "[$-411]ge.m.d"},
    {28, From::Japan, "[$-411]ggge\"年\"m\"月\"d\"日\""},
    {29, From::Japan, "[$-411]ggge\"年\"m\"月\"d\"日\""},
    {30, From::Japan, "m/d/yy"},
    {31, From::Japan, "yyyy\"年\"m\"月\"d\"日\""},
    {32, From::Japan, "h\"時\"mm\"分\""},
    {33, From::Japan, "h\"時\"mm\"分\"ss\"秒\""},
    {34, From::Japan, "yyyy\"年\"m\"月\""},
    {35, From::Japan, "m\"月\"d\"日\""},
    {36, From::Japan, "[$-411]ge.m.d"},
    {37, From::Japan, "#,##0;-#,##0", "#,##0 ;(#,##0)"},
    {38, From::Japan, "#,##0;[Red]-#,##0", "#,##0 ;[Red](#,##0)"},
    {39, From::Japan, "#,##0.00;-#,##0.00", "#,##0.00;(#,##0.00)"},
    {40, From::Japan, "#,##0.00;[Red]-#,##0.00", "#,##0.00;[Red](#,##0.00)"},
    {41, From::Japan, "_ * #,##0_ ;_ * \\-#,##0_ ;_ * \"-\"_ ;_ @_ "},
    {42, From::Japan, "_ \"¥\"* #,##0_ ;_ \"¥\"* \\-#,##0_ ;_ \"¥\"* \"-\"_ ;_ @_ "},
    {43, From::Japan, "_ * #,##0.00_ ;_ * \\-#,##0.00_ ;_ * \"-\"?\?_ ;_ @_ "},
    {44, From::Japan, "_ \"¥\"* #,##0.00_ ;_ \"¥\"* \\-#,##0.00_ ;_ \"¥\"* \"-\"?\?_ ;_ @_ "},
    {45, From::List, "mm:ss"},
    {46, From::List, "[h]:mm:ss"},
    {47, From::Japan, "mm:ss.0", "mmss.0"},
    {48, From::List, "##0.0E+0"},
    {49, From::List, "@"},
    {50, From::Japan, "[$-411]ge.m.d"},
    {51, From::Japan, "[$-411]ggge\"年\"m\"月\"d\"日\""},
    {52, From::Japan, "yyyy\"年\"m\"月\""},
    {53, From::Japan, "m\"月\"d\"日\""},
    {54, From::Japan, "[$-411]ggge\"年\"m\"月\"d\"日\""},
    {55, From::Japan, "yyyy\"年\"m\"月\""},
    {56, From::Japan, "m\"月\"d\"日\""},
    {57, From::Japan, "[$-411]ge.m.d"},
    {58, From::Japan, "[$-411]ggge\"年\"m\"月\"d\"日\""},
};

// One row an id, in order; a code the list gives otherwise is the Japanese locale's.
constexpr bool BuiltInsInOrder() {
    for (size_t i = 0; i < std::size(kBuiltIns); ++i) {
        if (i > 0 && kBuiltIns[i].Id <= kBuiltIns[i - 1].Id) return false;
        if (!kBuiltIns[i].ListCode.empty() && kBuiltIns[i].Source != From::Japan) return false;
    }
    return true;
}
static_assert(BuiltInsInOrder());

std::string_view BuiltInNumberFormat(uint32_t id) {
    for (const BuiltIn& b : kBuiltIns)
        if (b.Id == id) return b.Code;
    return "";
}

NumberFormat::NumberFormat(std::unique_ptr<Compiled> compiled) : c_(std::move(compiled)) {}
NumberFormat::NumberFormat(const NumberFormat& o) : c_(std::make_unique<Compiled>(*o.c_)) {}
NumberFormat& NumberFormat::operator=(const NumberFormat& o) {
    c_ = std::make_unique<Compiled>(*o.c_);
    return *this;
}
NumberFormat::NumberFormat(NumberFormat&&) noexcept = default;
NumberFormat& NumberFormat::operator=(NumberFormat&&) noexcept = default;
NumberFormat::~NumberFormat() = default;

std::optional<NumberFormat> NumberFormat::Parse(std::string_view code, std::string* why) {
    if (code.empty()) {
        if (why) *why = "空の表示形式";
        return std::nullopt;
    }
    auto c = std::make_unique<Compiled>();
    Parser parser(code, c->Pool);
    std::vector<Section> sections;
    bool more = true;
    while (more) {
        if (sections.size() == 4) {
            if (why) *why = "5つ以上の区分";
            return std::nullopt;
        }
        sections.emplace_back();
        if (!parser.ReadSection(sections.back(), more)) {
            if (why) *why = parser.why_;
            return std::nullopt;
        }
    }
    // The text section: the fourth, or a last one that shows the text.
    if (sections.size() == 4 || sections.back().What == Kind::Text) {
        c->TextSection = std::move(sections.back());
        c->HasText = true;
        sections.pop_back();
        for (const Item& it : c->TextSection.Items)
            if (it.Kind != K::Lit && it.Kind != K::At) {
                if (why) *why = "文字列の区分の中の数値の記号";
                return std::nullopt;
            }
        if (c->TextSection.Cond != Op::None) {
            if (why) *why = "文字列の区分の条件";
            return std::nullopt;
        }
    }
    for (const Section& s : sections)
        if (s.What == Kind::Text) {
            if (why) *why = "数値の区分の中の" + Quoted("@");
            return std::nullopt;
        }
    c->Conditional = !sections.empty() && sections[0].Cond != Op::None;
    for (size_t i = 0; i < sections.size(); ++i) {
        const bool allowed = c->Conditional && i < 2;
        if (sections[i].Cond != Op::None && !allowed) {
            if (why) *why = std::to_string(i + 1) + "番目の区分の条件";
            return std::nullopt;
        }
    }
    if (c->Conditional && sections.size() == 3 && sections[1].Cond == Op::None) {
        if (why) *why = "条件が一つで区分が三つ";
        return std::nullopt;
    }
    for (const Section& s : sections) c->Date |= s.What == Kind::Date;
    c->General = sections.size() == 1 && !c->HasText && sections[0].What == Kind::General &&
                 sections[0].Items.size() == 1 && !sections[0].DbNum;
    c->Numbers = std::move(sections);
    return NumberFormat(std::move(c));
}

bool NumberFormat::Compiled::RenderFixed(std::string& out, const Section& s, double a) const {
    Decimal x = ToDecimal(a);
    if (x.N) x.Point += s.Shift;
    RoundTo(x, static_cast<int>(s.FracCount));
    const int length = IntLength(x);
    int place = static_cast<int>(s.IntCount); // the integer place of the next placeholder, plus one
    uint32_t frac = 0;
    int lastFrac = -1; // the last decimal that is no trailing zero
    for (int q = 0; q < static_cast<int>(s.FracCount); ++q)
        if (FracDigit(x, q) != '0') lastFrac = q;
    auto separator = [&](int p) {
        if (s.Thousands && p > 0 && p % 3 == 0) out += ',';
    };
    for (const Item& it : s.Items) {
        if (it.Kind == K::Lit) {
            Lit(out, it);
        } else if (it.Kind == K::Point) {
            if (s.IntCount == 0) // no integer placeholders: the integer's digits stand before the point
                for (int p = length - 1; p >= 0; --p) {
                    PutDigit(out, IntDigit(x, p), s.DbNum);
                    separator(p);
                }
            out += '.';
        } else if (it.Kind == K::Digit && it.P == IntPart) {
            --place;
            if (place == static_cast<int>(s.IntCount) - 1) // the first placeholder takes the extra digits
                for (int p = length - 1; p > place; --p) {
                    PutDigit(out, IntDigit(x, p), s.DbNum);
                    separator(p);
                }
            if (place < length) {
                PutDigit(out, IntDigit(x, place), s.DbNum);
                separator(place);
            } else if (it.C == '0') {
                PutDigit(out, '0', s.DbNum);
                separator(place);
            } else if (it.C == '?') {
                out += ' ';
            }
        } else if (it.Kind == K::Digit) {
            const int q = static_cast<int>(frac++);
            if (q <= lastFrac || it.C == '0')
                PutDigit(out, FracDigit(x, q), s.DbNum);
            else if (it.C == '?')
                out += ' ';
        }
    }
    return true;
}

bool NumberFormat::Compiled::RenderScientific(std::string& out, const Section& s, double a) const {
    Decimal x = ToDecimal(a);
    if (x.N) x.Point += s.Shift;
    const int k = static_cast<int>(s.IntCount);
    int exponent = 0;
    Decimal m = x;
    if (x.N) {
        int e = x.Point - 1; // of the first digit
        for (int pass = 0; pass < 2; ++pass) {
            if (s.Engineering)
                exponent = (e >= 0 ? e / k : -((-e + k - 1) / k)) * k;
            else
                exponent = k == 0 ? e + 1 : e - (k - 1);
            m = x;
            m.Point -= exponent;
            const int before = m.Point;
            RoundTo(m, static_cast<int>(s.FracCount));
            if (m.N == 0 || m.Point == before) break;
            ++e; // rounding carried into a new digit
            x = m;
            x.Point += exponent;
        }
    }
    const int length = IntLength(m);
    int place = k;
    uint32_t frac = 0;
    int lastFrac = -1;
    for (int q = 0; q < static_cast<int>(s.FracCount); ++q)
        if (FracDigit(m, q) != '0') lastFrac = q;
    char expDigits[8];
    const auto er =
        std::to_chars(expDigits, expDigits + sizeof expDigits, exponent < 0 ? -exponent : exponent);
    const int expLength = static_cast<int>(er.ptr - expDigits);
    int expPlace = static_cast<int>(s.ExpCount);
    for (const Item& it : s.Items) {
        if (it.Kind == K::Lit) {
            Lit(out, it);
        } else if (it.Kind == K::Point) {
            if (k == 0)
                for (int p = length - 1; p >= 0; --p) PutDigit(out, IntDigit(m, p), s.DbNum);
            out += '.';
        } else if (it.Kind == K::ExpSign) {
            out += it.B ? 'e' : 'E';
            if (exponent < 0)
                out += '-';
            else if (it.C == '+')
                out += '+';
        } else if (it.Kind == K::Digit && it.P == IntPart) {
            --place;
            if (place == k - 1)
                for (int p = length - 1; p > place; --p) PutDigit(out, IntDigit(m, p), s.DbNum);
            if (place < length)
                PutDigit(out, IntDigit(m, place), s.DbNum);
            else if (it.C == '0')
                PutDigit(out, '0', s.DbNum);
            else if (it.C == '?')
                out += ' ';
        } else if (it.Kind == K::Digit && it.P == FracPart) {
            const int q = static_cast<int>(frac++);
            if (q <= lastFrac || it.C == '0')
                PutDigit(out, FracDigit(m, q), s.DbNum);
            else if (it.C == '?')
                out += ' ';
        } else if (it.Kind == K::Digit) {
            --expPlace;
            if (expPlace == static_cast<int>(s.ExpCount) - 1)
                for (int p = expLength - 1; p > expPlace; --p)
                    PutDigit(out, expDigits[expLength - 1 - p], s.DbNum);
            if (expPlace < expLength)
                PutDigit(out, expDigits[expLength - 1 - expPlace], s.DbNum);
            else if (it.C == '0')
                PutDigit(out, '0', s.DbNum);
            else if (it.C == '?')
                out += ' ';
        }
    }
    return true;
}

bool NumberFormat::Compiled::RenderFraction(std::string& out, const Section& s, double a) const {
    if (!(a < 1e15)) return false;
    double whole = s.IntInFraction ? std::floor(a) : 0;
    const double f = a - whole;
    uint64_t num = 0, den = 1;
    if (s.FixedDen) {
        den = s.FixedDen;
        const double n = std::floor(f * static_cast<double>(den) + 0.5);
        if (!(n < 1e18)) return false;
        num = static_cast<uint64_t>(n);
    } else {
        uint32_t maxDen = 1;
        for (uint32_t i = 0; i < s.DenCount; ++i) maxDen *= 10;
        double best = 2;
        for (uint64_t d = 1; d < maxDen; ++d) {
            const double n = std::floor(f * static_cast<double>(d) + 0.5);
            if (!(n < 1e18)) return false;
            const double err = std::fabs(f - n / static_cast<double>(d));
            if (err < best) {
                best = err;
                num = static_cast<uint64_t>(n);
                den = d;
                if (err == 0) break;
            }
        }
    }
    if (s.IntInFraction && num == den) {
        whole += 1;
        num = 0;
    }
    // A whole number under a fraction with an integer part shows the number (0 too) and a
    // space for each placeholder, digit and bar of the fraction: "# ?/?" shows 1 as "1    ".
    const bool blank = s.IntInFraction && num == 0;
    const Decimal w = ToDecimal(whole);
    const int length = IntLength(w);
    char numDigits[24], denDigits[24];
    const auto nr = std::to_chars(numDigits, numDigits + sizeof numDigits, num);
    const auto dr = std::to_chars(denDigits, denDigits + sizeof denDigits, den);
    const int numLength = static_cast<int>(nr.ptr - numDigits),
              denLength = static_cast<int>(dr.ptr - denDigits);
    int place = static_cast<int>(s.IntCount), numPlace = static_cast<int>(s.NumCount), denAt = 0;
    for (const Item& it : s.Items) {
        if (it.Kind == K::Lit) {
            Lit(out, it);
        } else if (blank && it.Kind != K::Digit) {
            out.append(it.Kind == K::DenFixed ? static_cast<size_t>(denLength) : 1, ' ');
        } else if (blank && it.P != IntPart) {
            out += ' ';
        } else if (it.Kind == K::Slash) {
            out += '/';
        } else if (it.Kind == K::DenFixed) {
            for (int i = 0; i < denLength; ++i) PutDigit(out, denDigits[i], s.DbNum);
        } else if (it.Kind == K::Digit && it.P == IntPart) {
            --place;
            if (place == static_cast<int>(s.IntCount) - 1)
                for (int p = length - 1; p > place; --p) PutDigit(out, IntDigit(w, p), s.DbNum);
            if (place < length || (blank && place == 0))
                PutDigit(out, IntDigit(w, place), s.DbNum);
            else if (it.C == '0')
                PutDigit(out, '0', s.DbNum);
            else if (it.C == '?')
                out += ' ';
        } else if (it.Kind == K::Digit && it.P == NumPart) {
            --numPlace;
            if (numPlace == static_cast<int>(s.NumCount) - 1)
                for (int p = numLength - 1; p > numPlace; --p)
                    PutDigit(out, numDigits[numLength - 1 - p], s.DbNum);
            if (numPlace < numLength)
                PutDigit(out, numDigits[numLength - 1 - numPlace], s.DbNum);
            else if (it.C == '0')
                PutDigit(out, '0', s.DbNum);
            else if (it.C == '?')
                out += ' ';
        } else if (it.Kind == K::Digit) { // the denominator, from the left
            if (denAt == 0)
                for (int i = 0; i < denLength; ++i) PutDigit(out, denDigits[i], s.DbNum);
            if (++denAt > denLength && it.C == '?') out += ' ';
        }
    }
    return true;
}

bool NumberFormat::Compiled::RenderDate(std::string& out, const Section& s, double v, bool date1904) const {
    // The last day: 9999-12-31.
    const double limit = date1904 ? 2957004 : 2958466;
    if (!(v >= 0 && v < limit)) return false;
    int64_t unit = 1;
    for (int i = 0; i < s.SubSeconds; ++i) unit *= 10;
    // Rounded to the shown fraction of a second, or to the second.
    const auto total = static_cast<int64_t>(std::floor(v * 86400.0 * static_cast<double>(unit) + 0.5));
    const int64_t perDay = 86400 * unit;
    const int64_t days = total / perDay;
    if (days >= static_cast<int64_t>(limit)) return false;
    const int64_t inDay = total % perDay;
    const auto second = static_cast<int>(inDay / unit);
    const int64_t subSecond = inDay % unit;
    const int hour = second / 3600, minute = second / 60 % 60, sec = second % 60;
    int y = 1900, m = 1, d = 0;
    int weekday; // 0 Sunday
    if (date1904) {
        // The 1904 system counts from 1904-01-01, 1462 days after the 1900 serials' day 0.
        CivilFromDays(days + 1462, y, m, d);
        weekday = static_cast<int>((days + 5) % 7);
    } else {
        // The spreadsheet's 1900 counts a 29 February 1900 (day 60) and a day 0.
        if (days == 60)
            y = 1900, m = 2, d = 29;
        else if (days > 60)
            CivilFromDays(days, y, m, d);
        else if (days > 0)
            CivilFromDays(days + 1, y, m, d);
        weekday = static_cast<int>((days + 6) % 7);
    }
    const Era& era = EraOf(y, m, d == 0 ? 1 : d);
    const int eraYear = y - era.Offset;
    static const char* const kMonths[] = {"January",   "February", "March",    "April",
                                          "May",       "June",     "July",     "August",
                                          "September", "October",  "November", "December"};
    static const char* const kDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                        "Thursday", "Friday", "Saturday"};
    static const char* const kDaysJa[] = {"日", "月", "火", "水", "木", "金", "土"};
    const auto& items = s.Items;
    for (size_t i = 0; i < items.size(); ++i) {
        const Item& it = items[i];
        switch (it.Kind) {
        case K::Lit:
            Lit(out, it);
            break;
        case K::Year2:
            PutNumber(out, static_cast<uint64_t>(y % 100), 2, s.DbNum);
            break;
        case K::Year4:
            PutNumber(out, static_cast<uint64_t>(y), 4, s.DbNum);
            break;
        case K::Month:
            PutNumber(out, static_cast<uint64_t>(m), 1, s.DbNum);
            break;
        case K::Month2:
            PutNumber(out, static_cast<uint64_t>(m), 2, s.DbNum);
            break;
        case K::MonthAbbr:
            out.append(kMonths[m - 1], 3);
            break;
        case K::MonthName:
            out += kMonths[m - 1];
            break;
        case K::MonthLetter:
            out += kMonths[m - 1][0];
            break;
        case K::MonthJa:
            PutNumber(out, static_cast<uint64_t>(m), 1, s.DbNum);
            out += "月";
            break;
        case K::Day:
            PutNumber(out, static_cast<uint64_t>(d), 1, s.DbNum);
            break;
        case K::Day2:
            PutNumber(out, static_cast<uint64_t>(d), 2, s.DbNum);
            break;
        case K::WeekAbbr:
            out.append(kDays[weekday], 3);
            break;
        case K::WeekName:
            out += kDays[weekday];
            break;
        case K::WeekJa:
            out += kDaysJa[weekday];
            break;
        case K::WeekJaLong:
            out += kDaysJa[weekday];
            out += "曜日";
            break;
        case K::Hour:
        case K::Hour2: {
            const int h = s.Hour12 ? (hour % 12 == 0 ? 12 : hour % 12) : hour;
            PutNumber(out, static_cast<uint64_t>(h), it.Kind == K::Hour ? 1 : 2, s.DbNum);
            break;
        }
        case K::Minute:
            PutNumber(out, static_cast<uint64_t>(minute), 1, s.DbNum);
            break;
        case K::Minute2:
            PutNumber(out, static_cast<uint64_t>(minute), 2, s.DbNum);
            break;
        case K::Second:
            PutNumber(out, static_cast<uint64_t>(sec), 1, s.DbNum);
            break;
        case K::Second2:
            PutNumber(out, static_cast<uint64_t>(sec), 2, s.DbNum);
            break;
        case K::SubSecond:
            out += '.';
            PutNumber(out, static_cast<uint64_t>(subSecond), static_cast<int>(it.A), s.DbNum);
            break;
        case K::ElapsedH:
            PutNumber(out, static_cast<uint64_t>(total / (3600 * unit)), static_cast<int>(it.A), s.DbNum);
            break;
        case K::ElapsedM:
            PutNumber(out, static_cast<uint64_t>(total / (60 * unit)), static_cast<int>(it.A), s.DbNum);
            break;
        case K::ElapsedS:
            PutNumber(out, static_cast<uint64_t>(total / unit), static_cast<int>(it.A), s.DbNum);
            break;
        case K::AmPm:
            if (it.C == 'J')
                out += hour < 12 ? "午前" : "午後";
            else if (it.C == 'A')
                out += hour < 12 ? "AM" : "PM";
            else
                out += hour < 12 ? (it.B ? 'a' : 'A') : (it.B ? 'p' : 'P');
            break;
        case K::EraLetter:
            out += era.Letter;
            break;
        case K::EraFirst:
            out += era.First;
            break;
        case K::EraName:
            out += era.Name;
            break;
        case K::EraYear:
        case K::EraYear2: {
            // The first year as 元 where the format asks for it and the year is followed by 年.
            const bool nen = i + 1 < items.size() && items[i + 1].Kind == K::Lit &&
                             std::string_view(Pool).substr(items[i + 1].A, items[i + 1].B).starts_with("年");
            if (eraYear == 1 && s.Gannen && nen)
                out += "元";
            else
                PutNumber(out, static_cast<uint64_t>(eraYear), it.Kind == K::EraYear ? 1 : 2, s.DbNum);
            break;
        }
        default:
            break;
        }
    }
    return true;
}

bool NumberFormat::Compiled::Render(std::string& out, const Section& s, double v, bool minus,
                                    bool date1904) const {
    if (s.What == Kind::Date) {
        // A date or time before the first day is filled with '#', but for a time of the 1904
        // date system, which the spreadsheet shows with its sign (-12:00).
        if (v < 0 && (!date1904 || s.Day)) return false;
        if (minus) out += '-';
        return RenderDate(out, s, std::fabs(v), date1904);
    }
    const double a = std::fabs(v);
    if (minus) out += '-';
    switch (s.What) {
    case Kind::Literal:
        for (const Item& it : s.Items) Lit(out, it);
        return true;
    case Kind::General:
        for (const Item& it : s.Items)
            if (it.Kind == K::Lit)
                Lit(out, it);
            else if (!PutGeneral(out, a, s.DbNum))
                return false;
        return true;
    case Kind::Fixed:
        return RenderFixed(out, s, a);
    case Kind::Scientific:
        return RenderScientific(out, s, a);
    case Kind::Fraction:
        return RenderFraction(out, s, a);
    default:
        return false;
    }
}

std::optional<std::string> NumberFormat::Number(double value, bool date1904) const {
    if (!std::isfinite(value)) return std::nullopt;
    std::string out;
    const auto& n = c_->Numbers;
    if (n.empty() || c_->General) { // the text section alone, or General alone
        if (value < 0) out += '-';
        if (!PutGeneral(out, std::fabs(value), 0)) return std::nullopt;
        return out;
    }
    // A negative number shows its minus sign unless the section was chosen for it: the
    // negative numbers' section, or one whose own condition took the number
    // ([<0]"neg";0.0 shows -1 as neg); a section a number falls to shows the sign.
    const Section* s = nullptr;
    bool chosen = false;
    if (c_->Conditional) {
        if (Matches(n[0].Cond, value, n[0].CondValue))
            s = &n[0], chosen = true;
        else if (n.size() > 1 && n[1].Cond != Op::None && Matches(n[1].Cond, value, n[1].CondValue))
            s = &n[1], chosen = true;
        else if (n.size() > 1 && n[1].Cond == Op::None)
            s = &n[1];
        else if (n.size() > 2)
            s = &n[2];
        if (!s) return std::nullopt; // no section takes the number: the cell is filled with '#'
    } else if (n.size() == 1 || (n.size() == 2 && value >= 0) || value > 0) {
        s = &n[0];
    } else if (value < 0) {
        s = &n[1];
        chosen = true;
    } else {
        s = &n[2];
    }
    if (!c_->Render(out, *s, value, value < 0 && !chosen, date1904)) return std::nullopt;
    return out;
}

std::optional<std::string> NumberByCode(std::string_view code, double value, bool date1904,
                                        std::string* why) {
    const auto format = NumberFormat::Parse(code, why);
    if (!format) return std::nullopt;
    auto shown = format->Number(value, date1904);
    if (!shown && why) *why = "表示形式で表示できない値";
    return shown;
}

std::string NumberFormat::Text(std::string_view value) const {
    if (!c_->HasText) return std::string(value);
    std::string out;
    for (const Item& it : c_->TextSection.Items)
        if (it.Kind == K::At)
            out += value;
        else
            c_->Lit(out, it);
    return out;
}

bool NumberFormat::ShowsTextAsItStands() const {
    return !c_->HasText;
}

bool NumberFormat::IsDate() const {
    return c_->Date;
}
bool NumberFormat::IsGeneral() const {
    return c_->General;
}

} // namespace dv
