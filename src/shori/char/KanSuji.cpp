/*
 * Converts numbers in CP932 text between kanji and Arabic digits. Towards Arabic,
 * ConvertKanjiToArabic classifies each character, gathers a run of number characters and has
 * KanjiRunToArabic work out its value. Towards kanji, ConvertArabicToKanji gathers digits, commas
 * and points, and ArabicRunToKanji writes them in the formal or the plain style. ConvertKanSuji
 * picks the direction from Houhou and applies it field by field through FieldLoop. The character
 * tables are built at first use and only read afterwards.
 */
#include "shori/char/KanSuji.h"

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include "common/Numbers.h"
#include "common/SettingList.h"
#include "common/SjisChar.h"
#include "platform/Cp932.h"
#include "platform/Profile.h"

namespace dv {
namespace {

// Load and Save must use the same section, or saved settings would not be found again.
constexpr const char* kSection = "KanSuji";

// The characters of a kanji number.
enum class Kind { None, Digit, Unit, Group, Comma, Point };

// Positions carry meaning: Digits[d] is the digit d, Units[q - 1] stands for 10 to the power q,
// and Groups[g] for 10 to the power 4 * (g + 1). FormalKanji and PlainKanji compute these indexes,
// so the order must not change.
struct KanjiChars {
    std::array<std::string, 10> Digits; // 〇 一 … 九
    std::array<std::string, 3> Units;   // 十 百 千
    std::array<std::string, 3> Groups;  // 万 億 兆
    std::string Comma, Dot, FullStop;   // 、 ・ ．
};
const KanjiChars& Kc() {
    static const KanjiChars k = [] {
        KanjiChars c;
        const char8_t* d[] = {u8"〇", u8"一", u8"二", u8"三", u8"四", u8"五", u8"六", u8"七", u8"八", u8"九"};
        for (size_t i = 0; i < 10; ++i) c.Digits[i] = Sjis(d[i]);
        c.Units = {Sjis(u8"十"), Sjis(u8"百"), Sjis(u8"千")};
        c.Groups = {Sjis(u8"万"), Sjis(u8"億"), Sjis(u8"兆")};
        c.Comma = Sjis(u8"、");
        c.Dot = Sjis(u8"・");
        c.FullStop = Sjis(u8"．");
        return c;
    }();
    return k;
}

// Text is a view into the field being converted and is valid only as long as that field is.
struct Token {
    Kind K = Kind::None;
    int Value = 0;    // digit 0..9, unit 10/100/1000, group exponent 4/8/12
    bool Dot = false; // for Point: ・ (else ．)
    std::string_view Text;
};

// The 19 characters of a kanji number by their code, made once: 0 for any other code,
// else 1 + the index into Entries.
struct KanjiIndex {
    // One byte for each two-byte code, indexed by lead * 256 + trail. 〇 is added first, so its
    // code holds 1 and leads to Entries[0]; the 0 of all other codes means no number character.
    std::vector<uint8_t> ByCode = std::vector<uint8_t>(0x10000, 0);
    std::vector<Token> Entries;
    KanjiIndex() {
        const KanjiChars& k = Kc();
        auto add = [&](const std::string& ch, Kind kind, int value, bool dot) {
            Token t;
            t.K = kind;
            t.Value = value;
            t.Dot = dot;
            Entries.push_back(t);
            // The bytes are made unsigned first: with a signed char, a lead byte above 0x7F would
            // give a negative index.
            ByCode[static_cast<unsigned char>(ch[0]) << 8 | static_cast<unsigned char>(ch[1])] =
                static_cast<uint8_t>(Entries.size());
        };
        for (int v = 0; v < 10; ++v) add(k.Digits[static_cast<size_t>(v)], Kind::Digit, v, false);
        constexpr int units[] = {10, 100, 1000};
        for (size_t u = 0; u < 3; ++u) {
            add(k.Units[u], Kind::Unit, units[u], false);
            add(k.Groups[u], Kind::Group, 4 * static_cast<int>(u + 1), false);
        }
        add(k.Comma, Kind::Comma, 0, false);
        add(k.Dot, Kind::Point, 0, true);
        add(k.FullStop, Kind::Point, 0, false);
    }
};

// Anything that is not a two-byte character, ASCII digits included, comes back as Kind::None with
// its text. The stored entries have no Text, so it is set again after the copy.
Token Classify(std::string_view ch) {
    static const KanjiIndex index;
    Token t;
    t.Text = ch;
    if (ch.size() != 2) return t;
    if (const uint8_t e =
            index.ByCode[static_cast<unsigned char>(ch[0]) << 8 | static_cast<unsigned char>(ch[1])]) {
        t = index.Entries[e - 1u];
        t.Text = ch;
    }
    return t;
}

bool IsSeparator(const Token& t) {
    return t.K == Kind::Comma || t.K == Kind::Point;
}

constexpr int64_t Max64 = std::numeric_limits<int64_t>::max();

// value = value * 10 + digit; false when it would not fit.
bool PushDigit(int64_t& value, int digit) {
    // Tested before multiplying, because signed overflow is undefined. At 922337203685477580 a 7
    // still fits and gives the 64-bit maximum, while an 8 is refused.
    if (value > (Max64 - digit) / 10) return false;
    value = value * 10 + digit;
    return true;
}

// A group's value: a unit character makes it positional (each unit times the digit
// before it, 〇 adding nothing), else its digits read as a decimal number up to the
// first other character.
bool GroupValue(std::span<const Token> g, int64_t& value) {
    // Returns false only when plain digits overflow. An empty group is 0, and a lone character
    // other than a digit or unit also counts as 0.
    value = 0;
    if (g.empty()) return true;
    if (g.size() == 1) {
        value = g[0].K == Kind::Digit || g[0].K == Kind::Unit ? g[0].Value : 0;
        return true;
    }
    bool positional = false;
    for (const Token& t : g) positional = positional || t.K == Kind::Unit;
    if (positional) {
        // pending holds the digit waiting for its unit, -1 for none, so that a bare 百 counts as
        // 100 but 〇百 as 0. In 二百三十五 it gives 2 * 100, then 3 * 10, and the 5 left over is added
        // after the loop: 235.
        int64_t pending = -1;
        for (const Token& t : g) {
            if (t.K == Kind::Digit) {
                pending = t.Value;
            } else if (t.K == Kind::Unit) {
                value += t.Value * (pending < 0 ? 1 : pending);
                pending = -1;
            }
        }
        if (pending > 0) value += pending;
        return true;
    }
    for (const Token& t : g) {
        if (t.K != Kind::Digit) break;
        if (!PushDigit(value, t.Value)) return false;
    }
    return true;
}

// Takes a run that starts with a digit or unit and returns its Arabic form. raw is the same run as
// text, closing separator included, and is returned unchanged when the value does not fit, so
// trail must not be appended to it.
std::string KanjiRunToArabic(std::span<const Token> run, std::string_view raw, const KanSujiOptions& o) {
    std::string_view trail;
    // A closing separator is taken as punctuation after the number and put back as it was: 三百、
    // becomes 300、.
    if (run.size() > 1 && IsSeparator(run.back())) {
        trail = run.back().Text;
        run = run.first(run.size() - 1);
    }
    std::string out;
    // Tested after the separator is cut off, so 一、 also counts as a lone 一 and stays when OnePass
    // is set. A lone 千 is the one single character long enough to need a thousands separator.
    if (run.size() == 1) {
        const Token& t = run[0];
        if (t.K == Kind::Digit)
            out = t.Value == 1 && o.OnePass ? std::string(t.Text)
                                            : std::string(1, static_cast<char>('0' + t.Value));
        else if (t.K == Kind::Unit)
            out = t.Value == 1000 && o.AddSepa == 1 ? "1,000" : std::to_string(t.Value);
        else
            out = t.Text;
        return out.append(trail);
    }
    // The decimal point: the first ・, else the first ．
    size_t point = run.size();
    // point equal to run.size() means that none was found yet; the second pass, for ．, runs only
    // in that case.
    for (bool dot : {true, false}) {
        for (size_t i = 0; i < run.size() && point == run.size(); ++i)
            if (run[i].K == Kind::Point && run[i].Dot == dot) point = i;
        if (point != run.size()) break;
    }
    const bool hasFraction = point != run.size();
    std::string fraction;
    if (hasFraction) {
        for (size_t i = point + 1; i < run.size() && run[i].K == Kind::Digit; ++i)
            fraction += static_cast<char>('0' + run[i].Value);
        // Keeps the number from ending in a bare point: 三・・ loses its last ・ as the closing
        // separator and gives 3.0・.
        if (fraction.empty()) fraction.assign(1, '0');
    }
    const std::span<const Token> whole = run.first(point);
    bool commas = false;
    for (const Token& t : whole) commas = commas || t.K == Kind::Comma;
    // A run with 、 is copied character by character and never evaluated, so the 64-bit limit does
    // not apply. 一、二三四 becomes 1,234 when AddSepa is 1 and 1234 otherwise; units and groups stay
    // in kanji.
    if (commas) {
        for (const Token& t : whole) {
            if (t.K == Kind::Digit)
                out += static_cast<char>('0' + t.Value);
            else if (t.K == Kind::Comma)
                out += o.AddSepa == 1 ? "," : "";
            else
                out += t.Text;
        }
        if (hasFraction) out.append(".").append(fraction);
        return out.append(trail);
    }
    // Groups before 兆, 億 and 万, each cut at its first occurrence, and the rest.
    std::array<int64_t, 4> groups{};
    std::span<const Token> rest = whole;
    // Goes from 兆 down to 万; a group that is absent leaves rest untouched and its value 0.
    // 一億二千三百万四十五 gives the groups 0, 1, 2300 and 45, which add up to 123000045.
    for (int g = 0; g < 3; ++g) {
        const int exponent = 12 - 4 * g;
        for (size_t i = 0; i < rest.size(); ++i) {
            if (rest[i].K == Kind::Group && rest[i].Value == exponent) {
                if (!GroupValue(rest.first(i), groups[static_cast<size_t>(g)])) return std::string(raw);
                rest = rest.subspan(i + 1);
                break;
            }
        }
    }
    if (!GroupValue(rest, groups[3])) return std::string(raw);
    int64_t value = 0;
    constexpr int64_t scale[] = {1000000000000LL, 100000000LL, 10000LL, 1LL};
    for (size_t g = 0; g < 4; ++g) {
        // Checks the room left before multiplying. A 兆 group of 9223372 still fits, while 9223373
        // leaves the whole run as it was.
        if (groups[g] > 0 && groups[g] > (Max64 - value) / scale[g]) return std::string(raw);
        value += groups[g] * scale[g];
    }
    // Zero is written as a single 0 whatever AddSepa says, so 〇〇 becomes 0 and 〇・五 becomes 0.5.
    if (value == 0) {
        out.assign(1, '0');
    } else if (o.AddSepa == 2 && !hasFraction) {
        out = FormatKanjiUnits(value, 0, 0, "");
    } else {
        out = std::to_string(value);
        if (o.AddSepa == 1) out = InsertThousandsSeparators(out);
    }
    if (hasFraction) out.append(".").append(fraction);
    return out.append(trail);
}

bool IsArabic(char c) {
    return (c >= '0' && c <= '9') || c == ',' || c == '.';
}

// The formal form of a digit string (positions up to 15, 千兆).
std::string FormalKanji(std::string_view digits) {
    const KanjiChars& k = Kc();
    const size_t n = digits.size();
    std::string out;
    bool any = false;
    for (size_t i = n; i-- > 0;) { // i: position from the right, 0 for the units
        const int d = digits[n - 1 - i] - '0';
        const size_t q = i % 4;
        if (d != 0) {
            any = true;
            // A 1 is left out before 十, 百 and 千 but written in the units place of a group: 15
            // becomes 十五, and 10203 becomes 一万二百三.
            if (!(d == 1 && q != 0)) out += k.Digits[static_cast<size_t>(d)];
            if (q != 0) out += k.Units[q - 1];
        }
        if (q == 0 && i > 0) {
            // Looks back over the up to four digits that end here, and writes the group character
            // only if one of them is not 0: 100000000 is 一億, with no 万.
            const std::string_view group =
                digits.substr(n - 1 - i - std::min<size_t>(3, n - 1 - i), std::min<size_t>(3, n - 1 - i) + 1);
            if (group.find_first_not_of('0') != std::string_view::npos) out += k.Groups[i / 4 - 1];
        }
    }
    // All zeros, however many, become one 〇. An empty string stays empty, which is how .5 becomes
    // ．五.
    if (!any && n > 0) out = k.Digits[0];
    return out;
}

// Writes every digit, zeros included, so any length works. With Hyouki 2, 12300 has 4 digits left
// after the first and becomes 一万二三〇〇; a group of zeros keeps its character, unlike in FormalKanji.
// With Hyouki 1 and AddKanSepa, 1230000 becomes 一、二三〇、〇〇〇, but beyond 18 digits no 、 is added.
std::string PlainKanji(std::string_view digits, const KanSujiOptions& o) {
    const KanjiChars& k = Kc();
    const size_t n = digits.size();
    std::string out;
    for (size_t j = 0; j < n; ++j) {
        const size_t left = n - j; // digits from this one to the end
        if (j > 0) {
            if (o.Hyouki == 2 && left % 4 == 0 && left <= 12) out += k.Groups[left / 4 - 1];
            if (o.Hyouki == 1 && o.AddKanSepa && n <= 18 && left % 3 == 0) out += k.Comma;
        }
        out += k.Digits[static_cast<size_t>(digits[j] - '0')];
    }
    return out;
}

// raw must not start with a comma, which ConvertArabicToKanji sees to; a run of commas alone would
// leave no digit to read.
std::string ArabicRunToKanji(std::string_view raw, const KanSujiOptions& o) {
    const KanjiChars& k = Kc();
    if (raw == ".") return std::string(raw);
    // A closing "," or "." (a sentence mark after the number) stays after it.
    std::string_view trail;
    if (raw.size() > 1 && (raw.back() == ',' || raw.back() == '.')) {
        trail = raw.substr(raw.size() - 1);
        raw.remove_suffix(1);
    }
    std::string run;
    for (char c : raw)
        if (c != ',') run += c;
    // Catches input such as "..", where one point went to trail. The next line would otherwise use
    // the point as a digit and index before the start of Digits.
    if (run == ".") return std::string(run).append(trail);
    std::string out;
    if (run.size() == 1) return out.append(k.Digits[static_cast<size_t>(run[0] - '0')]).append(trail);
    const size_t point = run.find('.');
    const std::string_view whole = std::string_view(run).substr(0, point);
    // raw still has its commas but has lost its closing mark, so trail is added back to restore
    // the original.
    if (o.Hyouki == 0 && whole.size() > 16) return std::string(raw).append(trail);
    out = o.Hyouki == 0 ? FormalKanji(whole) : PlainKanji(whole, o);
    if (point != std::string::npos) {
        out += k.FullStop;
        // Further points are converted too: 1.2.3 becomes 一．二．三.
        for (size_t i = point + 1; i < run.size(); ++i)
            out += run[i] == '.' ? k.FullStop : k.Digits[static_cast<size_t>(run[i] - '0')];
    }
    return out.append(trail);
}

} // namespace

const SettingList<KanSujiOptions>& KanSujiOptions::Settings() {
    using O = KanSujiOptions;
    // clang-format off
    static const SettingList<O> list{
        Int("Houhou", &O::Houhou, 0, 1).OrElse(0),
        Flag("OnePass", &O::OnePass),
        Int("AddSepa", &O::AddSepa, 1, 2).OrElse(0),
        Int("Hyouki", &O::Hyouki, 1, 2).OrElse(0),
        Flag("AddKanSepa", &O::AddKanSepa),
    };
    // clang-format on
    return list;
}

void KanSujiOptions::Load(Profile& p) {
    Settings().Load(p, kSection, *this);
}

void KanSujiOptions::Save(Profile& p) const {
    Settings().Save(p, kSection, *this);
}

// Walks by whole characters, so a trail byte is never taken for a character of its own. 第三百二十回
// becomes 第320回.
std::string ConvertKanjiToArabic(std::string_view field, const KanSujiOptions& o) {
    std::string out;
    std::vector<Token> run;
    for (size_t i = 0; i < field.size();) {
        size_t len = CodePageCharLen(field, i);
        const Token t = Classify(field.substr(i, len));
        // A number starts at a digit or a unit (十 百 千), never at a separator or 万 億 兆.
        if (t.K != Kind::Digit && t.K != Kind::Unit) {
            out.append(field.substr(i, len));
            i += len;
            continue;
        }
        const size_t start = i;
        run.clear();
        run.push_back(t);
        for (i += len; i < field.size(); i += len) {
            len = CodePageCharLen(field, i);
            const Token n = Classify(field.substr(i, len));
            // i stays on the character that ended the run, and the outer loop looks at it again.
            if (n.K == Kind::None) break;
            run.push_back(n);
        }
        out += KanjiRunToArabic(run, field.substr(start, i - start), o);
    }
    return out;
}

// A run may begin with a digit or a point but not with a comma, which is copied as ordinary text.
std::string ConvertArabicToKanji(std::string_view field, const KanSujiOptions& o) {
    std::string out;
    for (size_t i = 0; i < field.size();) {
        const size_t len = CodePageCharLen(field, i);
        if (len != 1 || !IsArabic(field[i]) || field[i] == ',') {
            out.append(field.substr(i, len));
            i += len;
            continue;
        }
        // Stepping byte by byte works here because a CP932 lead byte is never an ASCII digit,
        // comma or point and so ends the run before its trail byte is reached.
        size_t end = i + 1;
        while (end < field.size() && IsArabic(field[end])) ++end;
        out += ArabicRunToKanji(field.substr(i, end - i), o);
        i = end;
    }
    return out;
}

int ConvertKanSuji(WorkStore& store, UiOwner owner, RecordRange range, const KanSujiOptions& o) {
    return FieldLoop(store, owner, range).RunFields([&o](int, std::string_view text, std::string& out) {
        out = o.Houhou == 1 ? ConvertArabicToKanji(text, o) : ConvertKanjiToArabic(text, o);
        // Reports a field as changed only when the conversion altered its text.
        return out != text;
    });
}

} // namespace dv
