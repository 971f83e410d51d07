#include "common/Numbers.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>

#include "common/SjisChar.h"
#include "platform/Ascii.h"
#include "platform/Cp932.h"

namespace dv {
namespace {

inline bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Value of a digit of base `base` (0-9, A-F/a-f); -1 for any other byte.
int DigitValue(char c, int base) {
    const int d = HexDigitValue(c);
    return d < base ? d : -1;
}

int DigitsToInt(std::string_view text, int base, size_t maxLen) {
    if (text.empty() || text.size() > maxLen) return -1;
    int64_t total = 0;
    for (char c : text) {
        const int d = DigitValue(c, base);
        if (d < 0) return -1;
        total = total * base + d;
    }
    return total > INT_MAX ? -1 : static_cast<int>(total);
}

} // namespace

std::string FormatGroupedNumber(int value) {
    return InsertThousandsSeparators(std::to_string(value));
}

std::string InsertThousandsSeparators(std::string_view digits) {
    std::string out;
    if (!digits.empty() && digits[0] == '-') {
        out.push_back('-');
        digits.remove_prefix(1);
    }
    const size_t n = digits.size();
    if (n <= 3 || n >= 10) {
        out.append(digits);
    } else if (n <= 6) {
        out.append(digits.substr(0, n - 3)).append(",").append(digits.substr(n - 3));
    } else {
        out.append(digits.substr(0, n - 6)).append(",").append(digits.substr(n - 6, 3)).append(",");
        out.append(digits.substr(n - 3));
    }
    return out;
}

std::string ExtractNumber(std::string_view text, int keepPoint, int keepMinus) {
    std::string out;
    bool minusFirst = false;
    for (size_t i = 0; i < text.size(); i += ByteTestCharLen(text, i)) {
        const char c = text[i];
        if (IsLeadByte(static_cast<unsigned char>(c))) continue;
        if (IsDigit(c) || (keepPoint == 1 && c == '.')) {
            out.push_back(c);
        } else if (keepMinus == 1 && c == '-') {
            if (out.empty()) minusFirst = true; // a "-" before every kept character
        }
    }
    if (minusFirst) out.insert(out.begin(), '-');
    return out;
}

std::string StripNumberLeadingZeros(std::string_view text) {
    // A zero is dropped when it begins a run of digits (nothing or a non-digit before
    // it) and a digit follows it. Characters are stepped with the code-page step, so
    // the trail byte of a double-byte character is neither a zero nor a digit.
    std::string out;
    out.reserve(text.size());
    bool prevDigit = false;
    for (size_t i = 0; i < text.size();) {
        const size_t len = CodePageCharLen(text, i);
        const char c = text[i];
        if (len == 1 && c == '0' && !prevDigit && i + 1 < text.size() && IsDigit(text[i + 1])) {
            ++i; // the next zero or digit now begins the run
            continue;
        }
        out.append(text.substr(i, len));
        prevDigit = len == 1 && IsDigit(c);
        i += len;
    }
    return out;
}

std::string FormatKanjiUnits(int64_t value, int yen, int negative, std::string_view fraction) {
    if (value == 0) return "0";
    static const std::string cho = Sjis(u8"兆"), oku = Sjis(u8"億"), man = Sjis(u8"万"), en = Sjis(u8"円");
    // The value is non-negative by contract; a negative one is written by its
    // magnitude with the sign in front.
    uint64_t v = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    if (value < 0) negative = 1;
    const uint64_t t = v / 1000000000000ULL, r = v % 1000000000000ULL;
    const uint64_t o = r / 100000000ULL, m = (r % 100000000ULL) / 10000ULL, u = r % 10000ULL;
    std::string out;
    if (negative == 1) out.push_back('-');
    if (t > 0) out.append(std::to_string(t)).append(cho);
    if (o > 0) out.append(std::to_string(o)).append(oku);
    if (m > 0) out.append(std::to_string(m)).append(man);
    if (u > 0) out.append(std::to_string(u));
    if (yen == 1) out.append(en);
    if (!fraction.empty()) {
        if (yen != 1) out.push_back('.');
        out.append(fraction);
    }
    return out;
}

int HexTextToInt(std::string_view text) {
    return DigitsToInt(text, 16, 8);
}

int OctalTextToInt(std::string_view text) {
    return DigitsToInt(text, 8, 11);
}

namespace {

// Index of the first byte after the leading white space and one sign; negative
// tells whether the sign was "-".
size_t SkipBlanksAndSign(std::string_view text, bool& negative) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    return i;
}

// Whether a decimal number (digits, point, digits, exponent) that does not fit a
// double lies above the range rather than below it: its leading digit's decimal
// order plus the exponent is positive.
bool OrderAboveZero(std::string_view number) {
    size_t i = 0;
    long long order = 0;
    bool seen = false;
    for (; i < number.size() && IsDigit(number[i]); ++i) {
        if (seen)
            ++order;
        else
            seen = number[i] != '0';
    }
    if (i < number.size() && number[i] == '.') {
        for (++i; i < number.size() && IsDigit(number[i]); ++i) {
            if (seen) continue;
            --order;
            seen = number[i] != '0';
        }
    }
    long long exponent = 0;
    if (i + 1 < number.size() && (number[i] == 'e' || number[i] == 'E')) {
        const bool minus = number[i + 1] == '-';
        if (number[i + 1] == '+' || number[i + 1] == '-') ++i;
        for (++i; i < number.size() && IsDigit(number[i]); ++i)
            exponent = std::min(exponent * 10 + (number[i] - '0'), 1000000000LL);
        if (minus) exponent = -exponent;
    }
    return order + exponent > 0;
}

} // namespace

int NumberValue(std::string_view text) {
    bool negative = false;
    size_t i = SkipBlanksAndSign(text, negative);
    long long v = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        v = v * 10 + (text[i] - '0');
        if (v > INT_MAX) v = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) v = -v;
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

double DecimalValue(std::string_view text) {
    bool negative = false;
    const size_t i = SkipBlanksAndSign(text, negative);
    // A number begins with a digit, or with a point followed by one; this also keeps
    // the "inf" and "nan" that from_chars would read out.
    const bool digitNext = i < text.size() && IsDigit(text[i]);
    const bool pointNext = i + 1 < text.size() && text[i] == '.' && IsDigit(text[i + 1]);
    if (!digitNext && !pointNext) return 0.0;
    double value = 0;
    const char* first = text.data() + i;
    const auto r = std::from_chars(first, text.data() + text.size(), value, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range)
        value = OrderAboveZero(std::string_view(first, static_cast<size_t>(r.ptr - first))) ? HUGE_VAL : 0.0;
    return negative ? -value : value;
}

double WholeNumberValue(std::string_view text) {
    bool negative = false;
    const size_t i = SkipBlanksAndSign(text, negative);
    size_t end = i;
    while (end < text.size() && IsDigit(text[end])) ++end;
    if (end == i) return 0.0;
    double value = 0;
    const auto r = std::from_chars(text.data() + i, text.data() + end, value, std::chars_format::fixed);
    if (r.ec == std::errc::result_out_of_range) value = HUGE_VAL;
    return negative ? -value : value;
}

namespace {

// Whether value lies exactly halfway between two numbers of `decimals` decimals:
// value * 2 * 10^decimals is an odd integer. With value = m * 2^e, m odd, that product
// is m * 5^decimals * 2^(e + decimals + 1), odd exactly when e = -(decimals + 1).
bool IsExactHalf(double value, int decimals) {
    if (value == 0) return false;
    int e = 0;
    const double frac = std::frexp(std::fabs(value), &e); // frac * 2^e, frac in [0.5, 1)
    auto m = static_cast<uint64_t>(std::ldexp(frac, 53)); // exact: 53 bits
    e -= 53;
    while ((m & 1) == 0) {
        m >>= 1;
        ++e;
    }
    return e == -(decimals + 1);
}

// Adds one unit of the last digit to the magnitude of a fixed-point text.
void AddOneInLastPlace(std::string& text) {
    for (size_t i = text.size(); i-- > 0;) {
        char& c = text[i];
        if (c == '.') continue;
        if (c == '-') {
            text.insert(i + 1, 1, '1');
            return;
        }
        if (c != '9') {
            ++c;
            return;
        }
        c = '0';
    }
    text.insert(0, 1, '1');
}

} // namespace

std::string FormatFixed(double value, int decimals, bool nonZero) {
    if (!std::isfinite(value)) return {};
    decimals = std::clamp(decimals, 0, 100);
    // to_chars rounds the exact binary value to the nearest, a tie to even. A tie has
    // exactly one decimal more, a final 5: it is written whole, the 5 dropped and the
    // magnitude rounded up by hand, so that a half goes away from zero.
    const bool half = IsExactHalf(value, decimals);
    char buf[420]; // sign, 309 integer digits, point, up to 101 decimals
    const auto r =
        std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals + (half ? 1 : 0));
    if (r.ec != std::errc()) return {};
    std::string out(buf, r.ptr);
    if (half) {
        out.pop_back(); // the 5
        if (out.back() == '.') out.pop_back();
        AddOneInLastPlace(out);
    }
    if (out[0] == '-' && out.find_first_not_of("0.", 1) == std::string::npos) out.erase(0, 1);
    if (nonZero && out.find('.') != std::string::npos) {
        while (out.back() == '0') out.pop_back();
        if (out.back() == '.') out.pop_back();
    }
    return out;
}

} // namespace dv
