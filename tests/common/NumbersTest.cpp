/*
 * Holds the number readers and formatters against tables of input and expected result.
 * NumberValue, DecimalValue and WholeNumberValue read a leading number, ignore what follows and
 * give 0 where there is none; the hex and octal readers need the whole text to fit and give -1
 * otherwise. Text is CP932, and full-width digits do not count as digits. FormatFixed is also
 * compared with an exact decimal expansion over many generated doubles, since its rounding of
 * halves is the hardest to get right. The tests share no state.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <random>

#include "common/Numbers.h"
#include "platform/Cp932.h"
#include "support/ExactDecimal.h"
#include "support/SjisText.h"

namespace dv {
namespace {

using test::J;

TEST(Numbers, Grouping) {
    // Values of up to nine digits are grouped; 1234567890 and INT_MIN, with ten, stay plain. The
    // sign is not counted as a digit, or -123 would become "-,123".
    struct Case {
        int value;
        std::string want;
    } values[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1,000"},
        {123456789, "123,456,789"},
        {1234567890, "1234567890"},
        {-1234, "-1,234"},
        {-123, "-123"},
        {INT_MIN, "-2147483648"},
    };
    for (const auto& c : values) EXPECT_EQ(FormatGroupedNumber(c.value), c.want) << c.value;
    // The text form counts characters from the right, whatever they are: "abcd" becomes "a,bcd". A
    // length divisible by three, such as "123456", gets no comma in front.
    struct Text {
        std::string text, want;
    } texts[] = {
        {"1234567", "1,234,567"}, {"abcd", "a,bcd"}, {"123456", "123,456"}, {"", ""}, {"123", "123"},
    };
    for (const auto& c : texts) EXPECT_EQ(InsertThousandsSeparators(c.text), c.want) << c.text;
}

TEST(Numbers, NumberValueReadsTheLeadingDecimalNumber) {
    // One sign is allowed, directly before the digits, so "--1" and "- 1" give 0. Values beyond
    // int stop at INT_MAX or INT_MIN instead of wrapping.
    struct Case {
        std::string text;
        int want;
    } cases[] = {
        {"2019", 2019},
        {" \t-12x", -12},
        {"+7", 7},
        {"1/5", 1},
        {"", 0},
        {"a1", 0},
        {"--1", 0},
        {"- 1", 0},
        {"99999999999", INT_MAX},
        {"-99999999999", INT_MIN},
        {J(u8"１２"), 0}, // full-width digits are no digits
    };
    for (const auto& c : cases) EXPECT_EQ(NumberValue(c.text), c.want) << c.text;
}

TEST(Numbers, DecimalValueReadsOnlyADecimalPrefix) {
    // 10^400 and 10^-401 written without an exponent: the first is beyond the largest double, the
    // second below the smallest subnormal, so overflow and underflow must also work from the
    // digits alone.
    const std::string big = "1" + std::string(400, '0');
    const std::string tiny = "0." + std::string(400, '0') + "1";
    // An exponent counts only when complete: "1e+" reads as 1, while "2.e1" reads as 20. The comma
    // ends the number, so "1,500" is 1, and so does a NUL inside the text.
    struct Case {
        std::string text;
        double want;
    } cases[] = {
        // digits, point, fraction
        {"12", 12},
        {"00012", 12},
        {"1,500", 1},
        {"1.2.3", 1.2},
        {".5", 0.5},
        {"5.", 5},
        {"5.x", 5},
        {".", 0},
        {"._5", 0},
        // signs
        {"-3", -3},
        {"+.25", 0.25},
        {"-", 0},
        {"--1", 0},
        {"+-1", 0},
        {"- 1", 0},
        // exponents
        {" -2.5e2x", -250},
        {"1E3", 1000},
        {"1e+3", 1000},
        {"1e-3", 0.001},
        {"1e", 1},
        {"1e+", 1},
        {"1ex", 1},
        {"2.e1", 20},
        {"1e999", HUGE_VAL},
        {"-1e999", -HUGE_VAL},
        {"1e-999", 0},
        {"1e99999999999999999999", HUGE_VAL},
        {big, HUGE_VAL},
        {tiny, 0},
        {"0.1e-400", 0},
        {"4.9e-324", 4.9e-324}, // the smallest subnormal
        // leading white space (a half-width blank, TAB, line feed), nothing else
        {" \t\n7", 7},
        {J(u8"　7"), 0}, // a full-width blank is no blank
        // no hexadecimal, infinity or NaN forms, no full-width digits
        {"0x10", 0},
        {"0X1A", 0},
        {"-0x1p3", 0},
        {"inf", 0},
        {"-inf", 0},
        {"INF", 0},
        {"Infinity", 0},
        {"-Infinity", 0},
        {"nan", 0},
        {"NaN(123)", 0},
        {"Nancy", 0},
        {"abc", 0},
        {"", 0},
        {J(u8"１２"), 0},
        {std::string("12\0"
                     "34",
                     5),
         12},
    };
    for (const auto& c : cases) EXPECT_EQ(DecimalValue(c.text), c.want) << c.text;
    // -0.0 equals 0 in a comparison, so the table cannot tell the two apart; only the sign bit
    // does.
    EXPECT_TRUE(std::signbit(DecimalValue("-1e-999"))) << "an underflow keeps its sign";
    EXPECT_EQ(DecimalValue("0.1"), 0.1) << "the nearest double";
    // 9007199254740993 is 2^53 + 1, midway between the doubles 2^53 and 2^53 + 2. The tie goes to
    // the even significand, 2^53.
    EXPECT_EQ(DecimalValue("9007199254740993"), 9007199254740992.0) << "the nearest double, a tie to even";
}

TEST(Numbers, WholeNumberValueReadsCountsBeyondThirtyTwoBits) {
    // The result is a double, so 3000000000 fits where an int would not. Reading stops at a point
    // or an exponent: "12.5" gives 12 and "1e3" gives 1.
    struct Case {
        std::string text;
        double want;
    } cases[] = {
        {"3000000000", 3000000000.0},
        {"-3000000000", -3000000000.0},
        {"99999999999999999999", 1e20},
        {" +12", 12},
        {"12.5", 12},
        {"1,234", 1},
        {"1e3", 1},
        {"0x10", 0},
        {"inf", 0},
        {"", 0},
        {"x1", 0},
        {std::string(400, '9'), HUGE_VAL},
        {J(u8"１２"), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(WholeNumberValue(c.text), c.want) << c.text;
}

TEST(Numbers, ExtractNumber) {
    // The flags let a decimal point and a leading minus through. A minus after the first digit is
    // dropped even when allowed, so "-1-2" becomes "-12"; with both flags 0, "a-1.5" becomes "15".
    struct Case {
        std::string text;
        int point, minus;
        std::string want;
    } cases[] = {
        {J(u8"abc-12.5円"), 1, 1, "-12.5"},
        {"12-34", 0, 1, "1234"},
        {J(u8"１２3"), 1, 1, "3"},
        {"-1-2", 0, 1, "-12"},
        {"a-1.5", 0, 0, "15"},
        {"-.5", 1, 1, "-.5"},
        {J(u8"ポ") + "5", 0, 0, "5"}, // the double-byte character is dropped whole
    };
    for (const auto& c : cases) EXPECT_EQ(ExtractNumber(c.text, c.point, c.minus), c.want) << c.text;
}

TEST(Numbers, StripNumberLeadingZeros) {
    // Zeros go only from the front of a number, and its last digit stays: "A-0012" becomes "A-12",
    // "000" becomes "0", and "2005" keeps its inner zeros.
    struct Case {
        std::string text, want;
    } cases[] = {
        {"007", "7"},
        {"A-0012", "A-12"},
        {"1000", "1000"},
        {"2005", "2005"},
        {"0.5", "0.5"},
        {"x00", "x0"},
        {"0", "0"},
        {"00", "0"},
        {"000", "0"},
        {"abc", "abc"},
        {"a 01 b 0", "a 1 b 0"},
        {"10-01", "10-1"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(StripNumberLeadingZeros(c.text), c.want) << c.text;
}

TEST(Numbers, KanjiUnits) {
    // Digits are taken in groups of four, and a group of zeros is left out with its unit:
    // 100000001 becomes 1億1. The yen sign stands where the point would, before the fraction. A
    // minus comes from the flag or from the value itself, but zero is a bare "0" without sign,
    // unit or fraction.
    struct Case {
        int64_t value;
        int yen, negative;
        std::string fraction;
        std::u8string_view want;
    } cases[] = {
        {123456789012345, 0, 0, "", u8"123兆4567億8901万2345"},
        {100000000, 0, 0, "", u8"1億"},
        {100000001, 1, 0, "", u8"1億1円"},
        {12345, 0, 1, "5", u8"-1万2345.5"},
        {12345, 1, 1, "5", u8"-1万2345円5"},
        {0, 1, 1, "5", u8"0"},
        {10000, 1, 0, "", u8"1万円"},
        {-10000, 0, 0, "", u8"-1万"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatKanjiUnits(c.value, c.yen, c.negative, c.fraction), J(c.want)) << c.value;
}

TEST(Numbers, HexAndOctal) {
    // -1 can mark a refusal because results run from 0 to INT_MAX: hex 7FFFFFFF passes and
    // 80000000 does not. The number of digits is limited too: octal 012345670123 would fit in an
    // int, but its twelve digits are refused.
    struct Case {
        std::string text;
        int hex, oct;
    } cases[] = {
        {"ff", 255, -1},
        {"7FFFFFFF", 2147483647, -1},
        {"80000000", -1, -1},
        {"123456789", -1, -1},
        {"", -1, -1},
        {"1G", -1, -1},
        {"777", 1911, 511},
        {"1234567", 0x1234567, 342391},
        {"8", 8, -1},
        {"17777777777", -1, 2147483647},
        {"20000000000", -1, -1},
        {"3:", -1, -1},
        {"012345670123", -1, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HexTextToInt(c.text), c.hex) << c.text;
        EXPECT_EQ(OctalTextToInt(c.text), c.oct) << c.text;
    }
}

TEST(Numbers, FormatFixedRoundsHalvesAwayFromZero) {
    // With nonZero set, trailing zeros of the fraction go, and the point with them: 3 at two
    // decimals is "3", while the zero of 10 stays. A negative value that rounds to zero loses its
    // sign, and infinity and NaN give an empty text.
    struct Case {
        double value;
        int decimals;
        bool nonZero;
        const char* want;
    } cases[] = {
        {2.5, 0, false, "3"},
        {-2.5, 0, false, "-3"},
        {0.125, 2, false, "0.13"},
        {-0.125, 2, false, "-0.13"},
        {2.675, 2, false, "2.67"}, // the double lies below the half
        // halves where one unit in the last place exceeds half a unit of the result
        {1073741824.00390625, 7, false, "1073741824.0039063"},
        {-1073741824.00390625, 7, false, "-1073741824.0039063"},
        {70368744177664.125, 2, false, "70368744177664.13"},
        {70368744177664.375, 2, false, "70368744177664.38"},
        {2251799813685248.5, 0, false, "2251799813685249"},
        {-4503599627370495.5, 0, false, "-4503599627370496"},
        {9.5, 0, false, "10"},
        {99.95, 1, false, "100.0"}, // the double lies above the half
        {999.5, 0, true, "1000"},
        {0.0000005, 6, false, "0.000000"},          // the double lies below the half
        {0.00048828125, 10, false, "0.0004882813"}, // 2^-11, a half at ten decimals
        {0x1p-40, 39, false, "0.000000000000909494701772928237915039063"},
        {1.0000005, 6, false, "1.000001"},
        {0.5, 0, false, "1"},
        {3, 2, false, "3.00"},
        {3, 2, true, "3"},
        {1.5, 3, true, "1.5"},
        {3.5, 3, true, "3.5"},
        {10, 0, true, "10"},
        {-0.001, 2, false, "0.00"},
        {1e20, 1, false, "100000000000000000000.0"},
        {-1.7976931348623157e308, 0, false, nullptr},
        {HUGE_VAL, 2, false, ""},
        {std::nan(""), 2, false, ""},
    };
    for (const auto& c : cases) {
        const std::string got = FormatFixed(c.value, c.decimals, c.nonZero);
        // The largest double has 309 digits before the point; with the minus that makes 310
        // characters.
        if (c.want)
            EXPECT_EQ(got, c.want) << c.value;
        else
            EXPECT_EQ(got.size(), 310u) << "every digit of the largest double";
    }
}

// Every rounding against the exact decimal expansion: halves made on purpose (an odd
// significand at 2^-(decimals + 1)), the doubles next to them, and random doubles
// of every scale.
TEST(Numbers, FormatFixedAgreesWithTheExactExpansion) {
    // The fixed seed gives the same values on each run, so a failure can be repeated.
    std::mt19937_64 random(20241213);
    // ASSERT_EQ leaves just the lambda, so the loop goes on to the next value after a mismatch.
    auto check = [](double v, int decimals) {
        ASSERT_EQ(FormatFixed(v, decimals, false), test::ReferenceFixed(v, decimals)) << std::hexfloat << v;
    };
    for (int i = 0; i < 20000; ++i) {
        const int decimals = static_cast<int>(random() % 8);
        const uint64_t bits = random() >> (11 + random() % 53); // at most 53 bits
        // An odd n divided by 2^(decimals + 1) is an exact half at that many decimals: n = 5 gives
        // 2.5 for none and 1.25 for one. With 53 bits at most, n converts to double without
        // rounding.
        const double half = std::ldexp(static_cast<double>(bits | 1), -(decimals + 1));
        // The two neighbours lie just below and just above the half and must round apart, which a
        // sloppy test for halves would miss.
        for (double v : {half, std::nextafter(half, 0.0), std::nextafter(half, HUGE_VAL)}) {
            check(v, decimals);
            check(-v, decimals);
        }
        uint64_t raw = random();
        double any;
        // Random bits taken as a double cover all exponents, subnormals included. Infinities and
        // NaN are left out because they have no expansion.
        std::memcpy(&any, &raw, sizeof any);
        if (std::isfinite(any)) check(any, static_cast<int>(random() % 21));
    }
}

} // namespace
} // namespace dv
