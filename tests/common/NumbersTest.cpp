#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "common/Numbers.h"
#include "platform/Cp932.h"
#include "support/SjisText.h"

namespace dv {
namespace {

using test::J;

TEST(Numbers, Grouping) {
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
    struct Text {
        std::string text, want;
    } texts[] = {
        {"1234567", "1,234,567"}, {"abcd", "a,bcd"}, {"123456", "123,456"}, {"", ""}, {"123", "123"},
    };
    for (const auto& c : texts) EXPECT_EQ(InsertThousandsSeparators(c.text), c.want) << c.text;
}

TEST(Numbers, NumberValueReadsTheLeadingDecimalNumber) {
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
    struct Case {
        std::string text;
        double want;
    } cases[] = {
        {"1,500", 1},
        {" -2.5e2x", -250},
        {".5", 0.5},
        {"5.", 5},
        {"1e", 1},
        {"+.25", 0.25},
        {"abc", 0},
        {"", 0},
        {".", 0},
        {"-", 0},
        {"nan", 0},
        {"Nancy", 0},
        {"inf", 0},
        {"0x1A", 0},
        {J(u8"１２"), 0},
        {"1e999", HUGE_VAL},
        {"-1e999", -HUGE_VAL},
    };
    for (const auto& c : cases) EXPECT_EQ(DecimalValue(c.text), c.want) << c.text;
}

TEST(Numbers, ExtractNumber) {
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
        if (c.want)
            EXPECT_EQ(got, c.want) << c.value;
        else
            EXPECT_EQ(got.size(), 310u) << "every digit of the largest double";
    }
}

TEST(Numbers, ReadDecimalPrefixStopsAtTheFirstOtherByte) {
    const struct {
        const char* text;
        double want;
    } cases[] = {{" 12abc", 12}, {"-3", -3}, {"1e3", 1000}, {"1.2.3", 1.2}, {"", 0}, {"abc", 0}, {".5", 0.5}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(ReadDecimalPrefix(c.text), c.want) << c.text;
}

} // namespace
} // namespace dv
