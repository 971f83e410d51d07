// A workbook's number formats: the text the spreadsheet shows of a value through its
// format code in the Japanese locale, as it writes it into a CSV file, and the codes the
// formatter refuses rather than guess.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "office/NumberFormat.h"

namespace dv::test {
namespace {

std::string u8s(const char8_t* s) {
    return reinterpret_cast<const char*>(s);
}

// Serial days of the 1900 date system.
constexpr double k20240115 = 45306;
constexpr double k20190501 = 43586;

struct Row {
    std::string Code;
    double Value;
    std::optional<std::string>
        Shown; // nullopt: the spreadsheet fills the cell with '#' or the text is not claimed
    bool Date1904 = false;
};

std::vector<Row> Rows() {
    const std::optional<std::string> none;
    return {
        // General: the number to 15 significant digits as a plain decimal, as workbooks have
        // always been read (a 13-digit code whole); with an exponent, writers differ.
        {"General", 123, "123"},
        {"General", 0, "0"},
        {"General", 0.1, "0.1"},
        {"General", -0.25, "-0.25"},
        {"General", 1234567.891, "1234567.891"},
        {"General", 12345678901, "12345678901"},
        {"General", 0.000000001, "0.000000001"},
        {"General", 0.30000000000000004, "0.3"},
        {"General", 123456789012, "123456789012"},
        {"General", 4901234567894, "4901234567894"},
        {"General", -123456789012345, "-123456789012345"},
        {"General", 1234567890123456, "1234567890123460"},
        {"General", 0.1234567890123456, "0.123456789012346"},
        {"General", 1e16, none},
        {"General", 1e-10, none},
        {u8s(u8"General\"円\""), 1500, u8s(u8"1500円")},
        {"@", 12.5, "12.5"},

        // 0 # ?, thousands and scaling commas.
        {"0", 1234.5, "1235"},
        {"0.00", 1.005, "1.01"}, // rounded on the 15 digits kept, not the binary value
        {"0.00", 2.675, "2.68"},
        {"0", -0.4, "-0"},
        {"#,##0", 1234567, "1,234,567"},
        {"#,##0", -1234567, "-1,234,567"},
        {"#,##0", 0, "0"},
        {"#,##0.00", 1234.5, "1,234.50"},
        {"0,000", 5, "0,005"},
        {"#,##0,", 1234567, "1,235"},
        {"0.0,,", 1234567, "1.2"},
        {"000-0000", 1234567, "123-4567"},
        {"00000", 123, "00123"},
        {"0.##", 1.5, "1.5"},
        {"0.##", 2, "2."},
        {"#.00", 0.5, ".50"},
        {"0.0?", 1.5, "1.5 "},
        {"???0", 12, "  12"},

        // Percent and scientific.
        {"0%", 0.125, "13%"},
        {"0.00%", 0.1234, "12.34%"},
        {"0.00%", -0.005, "-0.50%"},
        {"0.00E+00", 12345, "1.23E+04"},
        {"0.00E+00", 0.000123, "1.23E-04"},
        {"0.00E+00", 0, "0.00E+00"},
        {"0.00E+00", 9.999e9, "1.00E+10"},
        {"0.0E-0", 12345, "1.2E4"},
        {"0.00e+00", 12345, "1.23e+04"},
        {"##0.0E+0", 12345, "12.3E+3"},
        {"##0.0E+0", 0.00123, "1.2E-3"},

        // Fractions.
        {"# ?/?", 1.25, "1 1/4"},
        {"# ?/?", -1.25, "-1 1/4"},
        {"# ?/?", 3.14159265358979, "3 1/7"},
        {"# ?\?/??", 1.25, "1  1/4 "},
        {"# ?\?/??", 3.14159, "3 14/99"},
        {"?/?", 1.25, "5/4"},
        {"# ?/4", 1.3, "1 1/4"},
        {"# ?/?", 3, none}, // a whole number: the spreadsheet pads the fraction's place

        // Dates: day 0 and the spreadsheet's 29 February 1900 of the 1900 system, its last
        // day, the 1904 system; out of range is filled with '#'.
        {"yyyy/m/d", k20240115, "2024/1/15"},
        {"yyyy/mm/dd", k20240115, "2024/01/15"},
        {"yy/m/d", k20240115, "24/1/15"},
        {"yyyy/m/d", 0, "1900/1/0"},
        {"yyyy/m/d", 59, "1900/2/28"},
        {"yyyy/m/d", 60, "1900/2/29"},
        {"yyyy/m/d", 61, "1900/3/1"},
        {"yyyy/m/d", 2958465, "9999/12/31"},
        {"yyyy/m/d", 2958466, none},
        {"yyyy/m/d", -1, none},
        {"yyyy/m/d", 0, "1904/1/1", true},
        {"yyyy/m/d", 43844, "2024/1/15", true},
        {"yyyy/m/d", 2957004, none, true},
        {"yyyy/m/d", k20240115 + 0.99999999, "2024/1/16"}, // rounded to the second
        {"mmm d, yyyy", k20240115, "Jan 15, 2024"},
        {"mmmm mmmmm", k20240115, "January J"},
        {"d-mmm-yy", k20240115, "15-Jan-24"},

        // Times: rounded to the second or to the fraction shown; elapsed hours.
        {"h:mm:ss", 0.5, "12:00:00"},
        {"h:mm:ss", 0.99999999, "0:00:00"},
        {"h:mm", 0.5 + 59.0 / 86400, "12:00"},
        {"hh:mm", 0.25, "06:00"},
        {"mm:ss.00", 1.5 / 86400, "00:01.50"},
        {"[h]:mm:ss", 1.5, "36:00:00"},
        {"[mm]:ss", 0.5 / 24, "30:00"},
        {"[s]", 1.0 / 1440, "60"},
        {"[h]:mm", -0.5, none},
        {"yyyy/m/d h:mm", k20240115 + 0.5, "2024/1/15 12:00"},
        {"yyyy/m/d h:mm AM/PM", k20240115 + 0.75, "2024/1/15 6:00 PM"},
        {"yyyy/m/d h:mm AM/PM", k20240115, "2024/1/15 12:00 AM"},
        {"h:mm A/P", 0.75, "6:00 P"},
        {u8s(u8"午前/午後h\"時\"mm\"分\""), 0.75, u8s(u8"午後6時00分")},
        {u8s(u8"[$-411]AM/PM h:mm"), 0.25, u8s(u8"午前 6:00")},

        // Weekdays.
        {"aaa", k20240115, u8s(u8"月")},
        {"aaaa", k20240115, u8s(u8"月曜日")},
        {u8s(u8"m/d(aaa)"), k20240115 + 5, u8s(u8"1/20(土)")},
        {"ddd", k20240115, "Mon"},
        {"dddd", k20240115, "Monday"},
        {"[$-411]dddd", k20240115, u8s(u8"月曜日")},
        {"dddd", 0, "Saturday"}, // the 1900 system's day 0
        {"dddd", 0, "Friday", true},

        // Japanese eras: letters, first characters, names, era years; each era's first
        // day; the first year as 元 only under [$-ja-JP-x-gannen], before 年.
        {"g gg ggg e ee", k20240115, u8s(u8"R 令 令和 6 06")},
        {u8s(u8"ggge\"年\"m\"月\"d\"日\""), 4594, u8s(u8"明治45年7月29日")},
        {u8s(u8"ggge\"年\"m\"月\"d\"日\""), 4595, u8s(u8"大正1年7月30日")},
        {u8s(u8"ggge\"年\"m\"月\"d\"日\""), 9855, u8s(u8"大正15年12月24日")},
        {u8s(u8"ggge\"年\"m\"月\"d\"日\""), 9856, u8s(u8"昭和1年12月25日")},
        {u8s(u8"ggge\"年\"m\"月\"d\"日\""), 32515, u8s(u8"昭和64年1月7日")},
        {u8s(u8"ggge\"年\"m\"月\"d\"日\""), 32516, u8s(u8"平成1年1月8日")},
        {u8s(u8"ggge\"年\"m\"月\"d\"日\""), 43585, u8s(u8"平成31年4月30日")},
        {u8s(u8"ggge\"年\"m\"月\"d\"日\""), k20190501, u8s(u8"令和1年5月1日")},
        {u8s(u8"ggge\"年\"m\"月\"d\"日\""), 8394, u8s(u8"昭和1年12月25日"), true},
        {u8s(u8"[$-ja-JP-x-gannen]ggge\"年\"m\"月\"d\"日\""), k20190501, u8s(u8"令和元年5月1日")},
        {u8s(u8"[$-ja-JP-x-gannen]ggge\"年\"m\"月\"d\"日\""), 43585, u8s(u8"平成31年4月30日")},
        {u8s(u8"[$-ja-JP-x-gannen]ggge\"年\""), 32516, u8s(u8"平成元年")},
        {u8s(u8"[$-ja-JP-x-gannen]ggge\"年\""), 43831, u8s(u8"令和2年")},
        {"[$-ja-JP-x-gannen]ge.m.d", k20190501, "R1.5.1"},
        {u8s(u8"[$-411]ggge\"年\"m\"月\"d\"日\";@"), k20240115, u8s(u8"令和6年1月15日")},

        // [DBNum1] kanji, [DBNum2] 大字 with every 壱 written, [DBNum3] full-width digits.
        {"[DBNum1][$-411]General", 123, u8s(u8"百二十三")},
        {"[DBNum1][$-411]General", 10, u8s(u8"十")},
        {"[DBNum1][$-411]General", 12345, u8s(u8"一万二千三百四十五")},
        {"[DBNum1][$-411]General", 1234567890123, none},
        {"[DBNum1][$-411]General", 0, u8s(u8"〇")},
        {"[DBNum1][$-411]General", 1.5, none},
        {"[DBNum1][$-411]General", -123, none},
        {u8s(u8"[DBNum1]General\"円\""), 1500, u8s(u8"千五百円")},
        {"[DBNum2][$-411]General", 123, u8s(u8"壱百弐拾参")},
        {"[DBNum2][$-411]General", 12345, u8s(u8"壱萬弐阡参百四拾伍")},
        {"[DBNum3][$-411]General", 123, u8s(u8"１百２十３")},
        {"[DBNum3]0", 123, u8s(u8"１２３")},

        // Sections and conditions; the negative section shows no minus.
        {u8s(u8"[>=100]\"大\";\"小\""), 150, u8s(u8"大")},
        {u8s(u8"[>=100]\"大\";\"小\""), 100, u8s(u8"大")},
        {u8s(u8"[>=100]\"大\";\"小\""), 5, u8s(u8"小")},
        {"[<=999]000;000-0000", 12, "012"},
        {"[<=999]000;000-0000", 1234567, "123-4567"},
        {"[>100]0;[<-100]0;0.0", 5, "5.0"},
        {u8s(u8"[>=100]\"大\";\"小\""), -5, none}, // the sign under a condition is not claimed
        {"0;0", -5, "5"},
        {"0;0", 5, "5"},
        {u8s(u8"0;\"▲\"0"), -5, u8s(u8"▲5")},
        {u8s(u8"0;-0;\"ゼロ\""), 0, u8s(u8"ゼロ")},
        {"0;;", -5, ""},
        {";;;", 5, ""},
        {"#,##0;[Red]-#,##0", -1234, "-1,234"},

        // Colours are dropped.
        {"[Red]0", -5, "-5"},
        {u8s(u8"[Blue]0;[赤]0"), -5, "5"},
        {"[Color10]0", 5, "5"},

        // Literals: '\', quotes, '!', characters shown as they are.
        {"\\$0", 5, "$5"},
        {u8s(u8"0\"個\""), 5, u8s(u8"5個")},
        {u8s(u8"0円"), 5, u8s(u8"5円")},
        {"0!k", 5, "5k"},
        {"(0)", 5, "(5)"},
        {"\"abc\"", -5, "-abc"},

        // '_' is a space the width of its character, one space in a CSV file; '*' fills the
        // column with its character, which a CSV file holds once.
        {"0_)", 5, "5 "},
        {"*=0", 5, "=5"},
        {u8s(u8"_ * #,##0_ ;_ * \\-#,##0_ ;_ * \"-\"_ ;_ @_ "), 1234, "  1,234 "},
        {u8s(u8"_ * #,##0_ ;_ * \\-#,##0_ ;_ * \"-\"_ ;_ @_ "), -1234, "  -1,234 "},
        {u8s(u8"_ * #,##0_ ;_ * \\-#,##0_ ;_ * \"-\"_ ;_ @_ "), 0, "  - "},

        // Locale and currency tags.
        {u8s(u8"[$¥-411]#,##0"), 1234, u8s(u8"¥1,234")},
        {"[$-411]#,##0", 1234, "1,234"},
        {u8s(u8"¥#,##0;¥-#,##0"), -5, u8s(u8"¥-5")},
        {"[$$-409]#,##0.00", 5, "$5.00"},
    };
}

TEST(NumberFormatTest, ShowsANumberAsTheSpreadsheetDoes) {
    for (const Row& row : Rows()) {
        SCOPED_TRACE(row.Code + " of " + std::to_string(row.Value) + (row.Date1904 ? " (1904)" : ""));
        std::string why;
        const auto format = NumberFormat::Parse(row.Code, &why);
        ASSERT_TRUE(format) << why;
        EXPECT_EQ(format->Number(row.Value, row.Date1904), row.Shown);
    }
}

// The built-in ids the spreadsheet uses in the Japanese locale, of 2024-01-15.
TEST(NumberFormatTest, ShowsTheBuiltInFormatsOfTheJapaneseLocale) {
    const std::vector<std::pair<uint32_t, std::string>> rows{
        {0, "45306"},
        {3, "45,306"},
        {14, "2024/1/15"},
        {22, "2024/1/15 12:00"},
        {27, "R6.1.15"},
        {28, u8s(u8"令和6年1月15日")},
        {31, u8s(u8"2024年1月15日")},
        {32, u8s(u8"12時00分")},
        {33, u8s(u8"12時00分00秒")},
        {34, u8s(u8"2024年1月")},
        {35, u8s(u8"1月15日")},
        {55, u8s(u8"2024年1月")},
        {56, u8s(u8"1月15日")},
        {57, "R6.1.15"},
        {58, u8s(u8"令和6年1月15日")},
        {46, "1087356:00:00"},
        {49, "45306.5"},
    };
    for (const auto& [id, shown] : rows) {
        SCOPED_TRACE(id);
        const auto format = NumberFormat::Parse(BuiltInNumberFormat(id));
        ASSERT_TRUE(format);
        EXPECT_EQ(format->Number(id == 0 || id == 3 ? k20240115 : k20240115 + 0.5), shown);
    }
    // Every code the table gives compiles; ids without one give none.
    for (uint32_t id = 0; id <= 58; ++id) {
        if (BuiltInNumberFormat(id).empty()) continue;
        EXPECT_TRUE(NumberFormat::Parse(BuiltInNumberFormat(id))) << id;
    }
    for (uint32_t id : {5u, 8u, 23u, 41u, 44u, 59u, 164u}) EXPECT_EQ(BuiltInNumberFormat(id), "") << id;
}

TEST(NumberFormatTest, ShowsATextThroughTheTextSection) {
    const std::vector<std::pair<std::string, std::string>> rows{
        {u8s(u8"@\"様\""), u8s(u8"山田様")},
        {u8s(u8"0;-0;0;@\"様\""), u8s(u8"山田様")},
        {"General;General;General;\"<\"@\">\"", u8s(u8"<山田>")},
        {"yyyy/m/d;@", u8s(u8"山田")},
        {"0.00", u8s(u8"山田")},
        {"0;0;0", u8s(u8"山田")},
        {"0;-0;0;[Color10]@_)", u8s(u8"山田 ")},
        {"0;-0;0;\"x\"", "x"},
    };
    for (const auto& [code, shown] : rows) {
        SCOPED_TRACE(code);
        const auto format = NumberFormat::Parse(code);
        ASSERT_TRUE(format);
        EXPECT_EQ(format->Text(u8s(u8"山田")), shown);
    }
}

TEST(NumberFormatTest, TellsDatesAndGeneral) {
    const std::vector<std::tuple<std::string, bool, bool>> rows{
        {"General", false, true},           {"[DBNum1]General", false, false},
        {"General;-General", false, false}, {"0.00", false, false},
        {"yyyy/m/d;@", true, false},        {"[h]:mm", true, false},
        {"0;yyyy/m/d", true, false},        {"@", false, false},
    };
    for (const auto& [code, date, general] : rows) {
        SCOPED_TRACE(code);
        const auto format = NumberFormat::Parse(code);
        ASSERT_TRUE(format);
        EXPECT_EQ(format->IsDate(), date);
        EXPECT_EQ(format->IsGeneral(), general);
    }
}

// A code the formatter does not know is refused with a reason naming it, never guessed.
TEST(NumberFormatTest, RefusesACodeItDoesNotKnow) {
    const std::vector<std::pair<std::string, std::string>> rows{
        {"", "empty"},
        {"[DBNum4]General", "DBNum4"},
        {"[$-F800]dddd, mmmm dd, yyyy", "F800"},
        {"[$-x-sysdate]dddd", "sysdate"},
        {"[$-804]0", "804"},
        {"0;0;0;@;@", "four sections"},
        {"\"open", "quote"},
        {"[Red0", "'['"},
        {u8s(u8"yyyy\"年\"0"), "date"},
        {"bbbb", "'b'"},
        {"0 x", "'x'"},
        {"eee", "eee"},
        {"aa", "aa"},
        {"am/pm h", "a"},
        {"[DBNum1]0", "DBNum1"},
        {"[DBNum2]yyyy", "DBNum2"},
        {"[$-409]ggge", "locale"},
        {"[$-411]mmm", "month names"},
        {"General0", "General"},
        {"0.0.0", "points"},
        {"0;@;0", "'@'"},
        {"mm:ss.0000", "second"},
        {"# ????\?/?????", "denominator"},
        {"0\\", "'\\'"},
        {"[=1]0;0;[=2]0", "condition"},
        {"[>1]0;0;0", "one condition"},
        {"0E+", "exponent"},
        {"%", "'%'"},
        {"0;@\"x\"@;\"y\"@", "'@'"},
        {u8s(u8"@;@"), "'@'"},
    };
    for (const auto& [code, reason] : rows) {
        SCOPED_TRACE(code);
        std::string why;
        EXPECT_FALSE(NumberFormat::Parse(code, &why));
        EXPECT_NE(why.find(reason), std::string::npos) << why;
    }
}

} // namespace
} // namespace dv::test
