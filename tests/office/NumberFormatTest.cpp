// A workbook's number formats: the text the spreadsheet shows of a value through its
// format code in the Japanese locale, as it writes it into a CSV file, and the codes the
// formatter refuses rather than guess.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "office/formats/NumberFormat.h"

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
        // General: the number to 15 significant digits, in the suite's forms: a plain
        // decimal from 10^-4 up to 10^16 (a 13-digit code whole) and from 10^-9 where it
        // needs at most 16 places after the point; otherwise the same digits with an
        // exponent of at least two digits, never a run of leading zeros.
        {"General", 123, "123"},
        {"General", 0, "0"},
        {"General", 0.1, "0.1"},
        {"General", -0.25, "-0.25"},
        {"General", 1234567.891, "1234567.891"},
        {"General", 12345678901, "12345678901"},
        {"General", 0.30000000000000004, "0.3"},
        {"General", 123456789012, "123456789012"},
        {"General", 4901234567894, "4901234567894"},
        {"General", -123456789012345, "-123456789012345"},
        {"General", 1234567890123456, "1234567890123460"},
        {"General", 0.1234567890123456, "0.123456789012346"},
        {"General", 9999999999999990.0, "9999999999999990"},
        {"General", 9999999999999998.0, "1E+16"}, // 10^16 once rounded to 15 digits
        {"General", 1e16, "1E+16"},
        {"General", 1e308, "1E+308"},
        {"General", 12345678901234567.0, "1.23456789012346E+16"},
        {"General", -12345678901234567.0, "-1.23456789012346E+16"},
        {"General", 1.23456789e+200, "1.23456789E+200"},
        {"General", 9.999996e20, "9.999996E+20"},
        {"General", 0.0001, "0.0001"},
        {"General", 0.000123456789012345, "0.000123456789012345"},
        {"General", 0.00001, "0.00001"},
        {"General", 0.000012345, "0.000012345"},
        {"General", -0.0000026, "-0.0000026"},
        {"General", 0.0000123456789012, "0.0000123456789012"}, // 16 places
        {"General", 0.0000123456789012345, "1.23456789012345E-05"},
        {"General", 2.60113878126887E-06, "2.60113878126887E-06"},
        {"General", -8.73552951282624E-05, "-8.73552951282624E-05"},
        {"General", 7.76757378456555E-09, "7.76757378456555E-09"},
        {"General", 0.000000001, "0.000000001"},
        {"General", 0.0000000012345678, "0.0000000012345678"},
        {"General", 1.00000000000001E-09, "1.00000000000001E-09"},
        {"General", 9.5e-10, "9.5E-10"},
        {"General", 1e-10, "1E-10"},
        {"General", 1.5e-10, "1.5E-10"},
        {"General", 1.23456789e-12, "1.23456789E-12"},
        {"General", 2.5e-300, "2.5E-300"},
        {u8s(u8"General\"円\""), 1e20, u8s(u8"1E+20円")},
        {u8s(u8"General\"円\""), 3e-6, u8s(u8"0.000003円")},
        {u8s(u8"General\"円\""), 1500, u8s(u8"1500円")},
        {"@", 12.5, "12.5"},
        {"@", -2.60113878126887E-06, "-2.60113878126887E-06"},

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
        // A whole number under a fraction with an integer part: the number, then a space
        // for each placeholder, digit and bar of the fraction; without one, its numerator.
        {"# ?/?", 1, "1    "},
        {"# ?/?", 0, "0    "},
        {"# ?/?", 60, "60    "},
        {"# ?/?", -3, "-3    "},
        {"# ?/?", 2.01, "2    "}, // a fraction that rounds away
        {"# ?\?/??", 1, "1      "},
        {"# ?\?/??", 0, "0      "},
        {"# ?\?/??", 60, "60      "},
        {"0 ?/?", 1, "1    "},
        {"0 ?/?", 0, "0    "},
        {"0 ?/?", 60, "60    "},
        {"# ?/8", 60, "60    "},
        {"# ?\?/16", 2, "2      "},
        {"?/8", 1, "8/8"},
        {"?/8", 0, "0/8"},
        {"?/8", 60, "480/8"},
        {"?/?", 0, "0/1"},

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
        // The 1904 date system shows a negative time with its sign.
        {"[h]:mm", -0.5, "-12:00", true},
        {"h:mm:ss", -1.25, "-6:00:00", true},
        {"h:mm;h:mm", -0.25, "6:00", true},
        {"yyyy/m/d h:mm", -0.5, none, true}, // a day before the first is not claimed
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
        {"[$-en]dddd mmm", k20240115, "Monday Jan"},
        {"[$-411]dddd", k20240115, u8s(u8"月曜日")},
        {"[$-411]ddd", k20240115, u8s(u8"月")},
        {"[$-411]mmmm", k20240115, u8s(u8"1月")},
        {"[$-411]mmm", k20240115 + 330, u8s(u8"12月")},
        {"[$-411]mmm d, yyyy (ddd)", k20240115, u8s(u8"1月 15, 2024 (月)")},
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
        // ge under the gannen tag: no published example; 元 stands only before 年.
        {"[$-ja-JP-x-gannen]ge.m.d", k20190501, "R1.5.1"},
        {u8s(u8"[$-411]ggge\"年\"m\"月\"d\"日\";@"), k20240115, u8s(u8"令和6年1月15日")},
        // A locale id's calendar byte 03, the Japanese eras, as the suite writes its era
        // formats; the tag's own ",xxyy" form; the Western digits (01) of a locale id.
        {u8s(u8"[$-1030411]ggge\"年\"m\"月\"d\"日\""), k20240115, u8s(u8"令和6年1月15日")},
        {u8s(u8"[$-1030411]ggge\"年\"m\"月\"d\"日\""), 32516, u8s(u8"平成1年1月8日")},
        {u8s(u8"[$-1030411]ggge\\年m\\月d\\日"), k20190501, u8s(u8"令和1年5月1日")}, // as the suite saves it
        {"[$-1030411]ge.m.d;@", k20240115, "R6.1.15"},
        {u8s(u8"[$-30000]gg e\"年\""), k20240115, u8s(u8"令 6年")},
        {u8s(u8"[$-ja-JP-x-gannen,80]ggge\"年\"m\"月\"d\"日\";@"), k20190501, u8s(u8"令和元年5月1日")},
        {u8s(u8"[$-ja-JP]ggge\"年\" aaa"), k20240115, u8s(u8"令和6年 月")},
        {"[$-11]mmm", k20240115, u8s(u8"1月")},
        {"[$-1000411]#,##0", 1234, "1,234"},
        {"[$-1010409]mmm d, yyyy", k20240115, "Jan 15, 2024"},

        // [DBNum1] kanji, [DBNum2] 大字 with every 壱 written, [DBNum3] full-width digits.
        {"[DBNum1][$-411]General", 123, u8s(u8"百二十三")},
        {"[DBNum1][$-411]General", 10, u8s(u8"十")},
        {"[DBNum1][$-411]General", 12345, u8s(u8"一万二千三百四十五")},
        {"[DBNum1][$-411]General", 1234567890123, u8s(u8"一兆二千三百四十五億六千七百八十九万百二十三")},
        {"[DBNum1][$-411]General", 100010000, u8s(u8"一億一万")},
        {"[DBNum1][$-411]General", 1e16, none},
        {"[DBNum1][$-411]General", 0, u8s(u8"〇")},
        {"[DBNum1][$-411]General", 1.5, u8s(u8"一.五")},
        {"[DBNum1][$-411]General", 0.25, u8s(u8"〇.二五")},
        {"[DBNum1][$-411]General", 1e-10, none},
        {"[DBNum1][$-411]General", -123, u8s(u8"-百二十三")},
        {"[DBNum2][$-411]General", 0, none},
        {u8s(u8"[DBNum1]General\"円\""), 1500, u8s(u8"千五百円")},
        {"[DBNum2][$-411]General", 123, u8s(u8"壱百弐拾参")},
        {"[DBNum2][$-411]General", 12345, u8s(u8"壱萬弐阡参百四拾伍")},
        // [DBNum3] with General: no published example; the units as [DBNum1] writes them,
        // full-width digits in place of the kanji.
        {"[DBNum3][$-411]General", 123, u8s(u8"百２十３")},
        {"[DBNum3][$-411]General", 1234, u8s(u8"千２百３十４")},
        {"[DBNum3]0", 123, u8s(u8"１２３")},
        // Digit placeholders under [DBNum1] and [DBNum2]: each digit alone.
        {"[DBNum1]0", 1234, u8s(u8"一二三四")},
        {"[DBNum1]0.00", 10.5, u8s(u8"一〇.五〇")},
        {"[DBNum1]#,##0", 12345, u8s(u8"一二,三四五")},
        {"[DBNum2]0", 1234567890, u8s(u8"壱弐参四伍六七八九零")},
        {"[DBNum1]0", -12, u8s(u8"-一二")},

        // Dates and times in kanji: a field of one letter with the units of kanji, one of two
        // or four letters digit by digit.
        {u8s(u8"[DBNum1][$-411]ggge\"年\"m\"月\"d\"日\""), k20240115, u8s(u8"令和六年一月十五日")},
        {u8s(u8"[DBNum1][$-411]ggge\"年\"m\"月\"d\"日\""), 45964, u8s(u8"令和七年十一月三日")},
        {u8s(u8"[DBNum1][$-411]ggge\"年\"m\"月\"d\"日\";@"), 43585, u8s(u8"平成三十一年四月三十日")},
        {u8s(u8"[DBNum1]yyyy\"年\"m\"月\"d\"日\""), k20240115, u8s(u8"二〇二四年一月十五日")},
        {u8s(u8"[DBNum1]h\"時\"mm\"分\""), 0.5 + 5.0 / 1440, u8s(u8"十二時〇五分")},
        {u8s(u8"[DBNum2]m\"月\"d\"日\""), k20240115, u8s(u8"壱月壱拾伍日")},
        {u8s(u8"[DBNum3]yyyy\"年\"m\"月\"d\"日\""), k20240115, u8s(u8"２０２４年１月十５日")},
        {"[DBNum3]hh:mm:ss", 0.5 + 5.0 / 1440, u8s(u8"１２:０５:００")},

        // Sections and conditions; the negative section shows no minus.
        {u8s(u8"[>=100]\"大\";\"小\""), 150, u8s(u8"大")},
        {u8s(u8"[>=100]\"大\";\"小\""), 100, u8s(u8"大")},
        {u8s(u8"[>=100]\"大\";\"小\""), 5, u8s(u8"小")},
        {"[<=999]000;000-0000", 12, "012"},
        {"[<=999]000;000-0000", 1234567, "123-4567"},
        {"[>100]0;[<-100]0;0.0", 5, "5.0"},
        // A negative number shows no sign in a section whose own condition took it, the sign
        // in a section it falls to.
        {"[<0]\"neg\";0.0", -1, "neg"},
        {"[<0]\"neg\";0.0", 1, "1.0"},
        {"[>=-10]0;0", -5, "5"},
        {u8s(u8"[>=100]\"大\";\"小\""), -5, u8s(u8"-小")},
        {"[>100]0;[<-100]0;0.0", -5, "-5.0"},
        {"[>100]0;[<-100]0;0.0", -500, "500"},
        {"[>100]0.0;[<=100]0.00", 150, "150.0"},
        {"[>100]0.0;[<=100]0.00", 50, "50.00"},
        {"[>100]0.0;[<=100]0.00", -5, "5.00"},
        {"[>100]0;[<-100]0", 5, none}, // no section takes it: the cell is filled with '#'
        {"[=1]\"one\";[=2]\"two\";0", 2, "two"},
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

        // The system's long date and time whatever the codes beside the tag: the Japanese
        // locale's.
        {"[$-F800]dddd\\,\\ mmmm\\ dd\\,\\ yyyy", k20240115, u8s(u8"2024年1月15日")},
        {"[$-x-sysdate]dddd\\,\\ mmmm\\ dd\\,\\ yyyy", k20240115 + 0.9, u8s(u8"2024年1月15日")},
        {"[$-F400]h:mm:ss\\ AM/PM", 0.5734375, "13:45:45"},
        {"[$-x-systime]h:mm:ss\\ AM/PM", k20240115 + (13 * 3600 + 45 * 60 + 30) / 86400.0, "13:45:30"},
        {"[$-F400]h:mm:ss\\ AM/PM", 9.0 / 24 + 5.0 / 1440 + 7.0 / 86400, "9:05:07"},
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

// Every type the cell-format dialog of the spreadsheet's Japanese locale offers, as the code
// it writes: a date or time of the list's own sample, 2012-03-14 13:30:55, shows the text
// the list shows for it; その他 shows its types' samples (十二万三千四百, １２,３４５);
// the numbers, currencies, fractions and percentages a value of each form.
TEST(NumberFormatTest, ShowsTheTypesOfTheJapaneseLocalesDialog) {
    const double sample = 40982 + (13 * 3600 + 30 * 60 + 55) / 86400.0;
    const std::vector<Row> rows{
        // 数値: decimals, the thousands separator, the negative numbers' forms.
        {"0", 1234.5, "1235"},
        {"0.00", -1234.1, "-1234.10"},
        {"#,##0", 1234, "1,234"},
        {"0;[Red]0", -1234, "1234"},
        {"0_ ;[Red]\\-0\\ ", -1234, "-1234 "},
        {"0_ ;[Red]\\-0\\ ", 1234, "1234 "},
        {u8s(u8"0;\"▲ \"0"), -1234, u8s(u8"▲ 1234")},
        {u8s(u8"#,##0;[Red]\"▲ \"#,##0"), -1234, u8s(u8"▲ 1,234")},
        // 通貨.
        {u8s(u8"\"¥\"#,##0;\"¥\"\\-#,##0"), -1234, u8s(u8"¥-1,234")},
        {u8s(u8"\"¥\"#,##0;[Red]\"¥\"\\-#,##0"), -1234, u8s(u8"¥-1,234")},
        {u8s(u8"\"¥\"#,##0_);\\(\"¥\"#,##0\\)"), -1234, u8s(u8"(¥1,234)")},
        {u8s(u8"\"¥\"#,##0_);[Red]\\(\"¥\"#,##0\\)"), 1234, u8s(u8"¥1,234 ")},
        {"[$$-409]#,##0.00", 1234, "$1,234.00"},
        {u8s(u8"[$€-2] #,##0.00"), 1234, u8s(u8"€ 1,234.00")},
        {u8s(u8"#,##0.00 [$€-1]"), -1234, u8s(u8"-1,234.00 €")},
        {u8s(u8"[$£-809]#,##0.00"), 1234, u8s(u8"£1,234.00")},
        {u8s(u8"[$¥-804]#,##0.00;[$¥-804]-#,##0.00"), -1234, u8s(u8"¥-1,234.00")},
        {"[$USD] #,##0.00", 1234, "USD 1,234.00"},
        // 会計 (the fill written once).
        {u8s(u8"_ \"¥\"* #,##0_ ;_ \"¥\"* \\-#,##0_ ;_ \"¥\"* \"-\"_ ;_ @_ "), 1234, u8s(u8" ¥ 1,234 ")},
        {u8s(u8"_ \"¥\"* #,##0_ ;_ \"¥\"* \\-#,##0_ ;_ \"¥\"* \"-\"_ ;_ @_ "), 0, u8s(u8" ¥ - ")},
        // 日付: its starred types the system's short and long dates.
        {"yyyy/m/d", sample, "2012/3/14"},
        {"[$-F800]dddd\\,\\ mmmm\\ dd\\,\\ yyyy", sample, u8s(u8"2012年3月14日")},
        {"[$-x-sysdate]dddd\\,\\ mmmm\\ dd\\,\\ yyyy", sample, u8s(u8"2012年3月14日")},
        {"yyyy\\-mm\\-dd;@", sample, "2012-03-14"},
        {u8s(u8"yyyy\"年\"m\"月\"d\"日\";@"), sample, u8s(u8"2012年3月14日")},
        {u8s(u8"yyyy\"年\"m\"月\";@"), sample, u8s(u8"2012年3月")},
        {u8s(u8"m\"月\"d\"日\";@"), sample, u8s(u8"3月14日")},
        {"[$-409]yyyy/m/d h:mm AM/PM;@", sample, "2012/3/14 1:30 PM"},
        {"yyyy/m/d h:mm;@", sample, "2012/3/14 13:30"},
        {"m/d;@", sample, "3/14"},
        {"m/d/yy;@", sample, "3/14/12"},
        {"mm/dd/yy;@", sample, "03/14/12"},
        {"[$-409]d-mmm;@", sample, "14-Mar"},
        {"[$-409]d-mmm-yy;@", sample, "14-Mar-12"},
        {"[$-409]dd-mmm-yy;@", sample, "14-Mar-12"},
        {"[$-409]mmm-yy;@", sample, "Mar-12"},
        {"[$-409]mmmm-yy;@", sample, "March-12"},
        {"[$-409]mmmmm;@", sample, "M"},
        {"[$-409]mmmmm-yy;@", sample, "M-12"},
        // 日付 of the 和暦 calendar, in kanji numerals too.
        {"[$-411]ge.m.d;@", sample, "H24.3.14"},
        {u8s(u8"[$-411]ggge\"年\"m\"月\"d\"日\";@"), sample, u8s(u8"平成24年3月14日")},
        {u8s(u8"[DBNum1][$-411]ggge\"年\"m\"月\"d\"日\";@"), sample, u8s(u8"平成二十四年三月十四日")},
        // 時刻: its starred type the system's long time.
        {"[$-F400]h:mm:ss\\ AM/PM", sample, "13:30:55"},
        {"[$-x-systime]h:mm:ss\\ AM/PM", sample, "13:30:55"},
        {"h:mm;@", sample, "13:30"},
        {"[$-409]h:mm AM/PM;@", sample, "1:30 PM"},
        {"h:mm:ss;@", sample, "13:30:55"},
        {"[$-409]h:mm:ss AM/PM;@", sample, "1:30:55 PM"},
        {u8s(u8"h\"時\"mm\"分\";@"), sample, u8s(u8"13時30分")},
        {u8s(u8"h\"時\"mm\"分\"ss\"秒\";@"), sample, u8s(u8"13時30分55秒")},
        {u8s(u8"午前/午後h\"時\"mm\"分\";@"), sample, u8s(u8"午後1時30分")},
        {u8s(u8"午前/午後h\"時\"mm\"分\"ss\"秒\";@"), sample, u8s(u8"午後1時30分55秒")},
        {"mm:ss.0;@", sample, "30:55.0"},
        {"[h]:mm:ss;@", 1.5625, "37:30:00"},
        // パーセンテージ.
        {"0%", 0.125, "13%"},
        {"0.00%", 0.125, "12.50%"},
        // 分数: one to three digits of denominator, and halves to hundredths.
        {"# ?/?", 2.3125, "2 1/3"},
        {"# ?\?/??", 2.3125, "2  5/16"},
        {"# ??\?/???", 2.3125, "2   5/16 "},
        {"# ?/2", 2.3125, "2 1/2"},
        {"# ?/4", 2.3125, "2 1/4"},
        {"# ?/8", 2.3125, "2 3/8"},
        {"# ?\?/16", 2.3125, "2  5/16"},
        {"# ?/10", 2.3125, "2 3/10"},
        {"# ?\?/100", 2.3125, "2 31/100"},
        {"# ?/8", 2, "2    "},
        // 指数, 文字列.
        {"0.00E+00", 12345, "1.23E+04"},
        {"@", 12345, "12345"},
        // その他: 郵便番号, 電話番号 (東京), 正負記号, 漢数字 (十二万三千四百), 大字
        // (壱拾弐萬参阡四百), 全角 (１２３４５), 全角 桁区切り (１２,３４５).
        {"[<=999]000;[<=9999]000-00;000-0000", 1234567, "123-4567"},
        {"[<=999]000;[<=9999]000-00;000-0000", 1234, "012-34"},
        {"[<=999]000;[<=9999]000-00;000-0000", 12, "012"},
        {"[<=99999999]####-####;(00) ####-####", 312345678, "(03) 1234-5678"},
        {"[<=99999999]####-####;(00) ####-####", 12345678, "1234-5678"},
        {u8s(u8"\"△\" #,##0;\"▲\" #,##0"), 1234, u8s(u8"△ 1,234")},
        {u8s(u8"\"△\" #,##0;\"▲\" #,##0"), -1234, u8s(u8"▲ 1,234")},
        {"[DBNum1][$-411]General", 123400, u8s(u8"十二万三千四百")},
        {"[DBNum2][$-411]General", 123400, u8s(u8"壱拾弐萬参阡四百")},
        {"[DBNum3][$-411]0", 12345, u8s(u8"１２３４５")},
        {"[DBNum3][$-411]#,##0", 12345, u8s(u8"１２,３４５")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Code + " of " + std::to_string(row.Value));
        std::string why;
        const auto format = NumberFormat::Parse(row.Code, &why);
        ASSERT_TRUE(format) << why;
        EXPECT_EQ(format->Number(row.Value), row.Shown);
    }
}

// A code given as it stands, as the spreadsheet's TEXT function takes it.
TEST(NumberFormatTest, ShowsANumberByACodeGivenAsItStands) {
    EXPECT_EQ(NumberByCode(u8s(u8"[$-ja-JP-x-gannen]ggge年m月d日"), k20190501), u8s(u8"令和元年5月1日"));
    EXPECT_EQ(NumberByCode("[DBNum1]General", 123), u8s(u8"百二十三"));
    EXPECT_EQ(NumberByCode("[h]:mm", -0.5, true), "-12:00");
    std::string why;
    EXPECT_EQ(NumberByCode("[$-D07041E]0", 1, false, &why), std::nullopt);
    EXPECT_NE(why.find("D07041E"), std::string::npos) << why;
    why.clear();
    EXPECT_EQ(NumberByCode("yyyy/m/d", -1, false, &why), std::nullopt);
    EXPECT_FALSE(why.empty());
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
    // Where the Japanese locale's table differs from the international list, and its own
    // currency and accounting ids, of -1234.5 (47: 0:12:34.5).
    const std::vector<std::pair<uint32_t, std::string>> locale{
        {5, u8s(u8"¥-1,235")},     {6, u8s(u8"¥-1,235")}, {7, u8s(u8"¥-1,234.50")},
        {8, u8s(u8"¥-1,234.50")},  {37, "-1,235"},        {38, "-1,235"},
        {39, "-1,234.50"},         {40, "-1,234.50"},     {41, "  -1,235 "},
        {42, u8s(u8" ¥ -1,235 ")}, {43, "  -1,234.50 "},  {44, u8s(u8" ¥ -1,234.50 ")},
        {47, "12:34.5"},
    };
    for (const auto& [id, shown] : locale) {
        SCOPED_TRACE(id);
        const auto format = NumberFormat::Parse(BuiltInNumberFormat(id));
        ASSERT_TRUE(format);
        EXPECT_EQ(format->Number(id == 47 ? (12 * 60 + 34.5) / 86400 : -1234.5), shown);
    }
    // Every code the table gives compiles; ids without one give none.
    for (uint32_t id = 0; id <= 58; ++id) {
        if (BuiltInNumberFormat(id).empty()) continue;
        EXPECT_TRUE(NumberFormat::Parse(BuiltInNumberFormat(id))) << id;
    }
    for (uint32_t id : {23u, 26u, 59u, 164u}) EXPECT_EQ(BuiltInNumberFormat(id), "") << id;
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

// A code the formatter does not know is refused with a reason naming it, never guessed;
// the reason is Japanese, the codes it names within 「」.
TEST(NumberFormatTest, RefusesACodeItDoesNotKnow) {
    const std::vector<std::pair<std::string, std::string>> rows{
        {"", u8s(u8"空の表示形式")},
        {"[DBNum4]General", "DBNum4"},
        {"[$-F800]0", u8s(u8"システムの日付")},
        {"[$-x-systime]General", u8s(u8"システムの日付や時刻")},
        {"[$-F800,1]yyyy", "F800,1"},
        {"[$-804]yyyy", "804"},
        {"[$-zh-CN]aaa", "zh-CN"},
        {"[$-D07041E]0", u8s(u8"「[$-D07041E]」の数字の字形「0D」")},
        {"[$-1B000411]0", u8s(u8"数字の字形「1B」")},
        {"[$-1070411]yyyy", u8s(u8"「[$-1070411]」の暦「07」")},
        {"[$-20411]d mmm", u8s(u8"暦「02」")},
        {"[$-1030409]ggge", u8s(u8"暦「03」")},
        {"[$-1030411]yyyy/m/d", u8s(u8"西暦の年")},
        {u8s(u8"ggge\"年(\"yyyy\"年)\""), u8s(u8"西暦の年")},
        {"[$-ja-JP,zz]0", "ja-JP,zz"},
        {"[$-411,1]0", "411,1"},
        {"[$-th-TH-u-nu-thai]0", "th-TH"},
        {"[$-F801]0", "F801"},
        {"0;0;0;@;@", u8s(u8"5つ以上の区分")},
        {"\"open", u8s(u8"閉じていない「\"」")},
        {"[Red0", u8s(u8"閉じていない「[」")},
        {u8s(u8"yyyy\"年\"0"), u8s(u8"日付")},
        {"bbbb", u8s(u8"「b」")},
        {"0 x", u8s(u8"「x」")},
        {"eee", u8s(u8"「eee」")},
        {"aa", u8s(u8"「aa」")},
        {"am/pm h", u8s(u8"「a」")},
        {"[$-409]ggge", u8s(u8"「[$-409]」での和暦")},
        {"[$-411]mmmmm", u8s(u8"月の頭文字")},
        {"General0", "General"},
        {"0.0.0", u8s(u8"二つの小数点")},
        {"0;@;0", u8s(u8"「@」")},
        {"mm:ss.0000", u8s(u8"秒の小数")},
        {"# ????\?/?????", u8s(u8"5桁以上の分母")},
        {"0\\", u8s(u8"末尾の「\\」")},
        {"[=1]0;0;[=2]0", u8s(u8"3番目の区分の条件")},
        {"[>1]0;0;0", u8s(u8"条件が一つ")},
        {"0;[<0]0", u8s(u8"2番目の区分の条件")},
        {"0E+", u8s(u8"指数")},
        {"%", u8s(u8"「%」")},
        {"0;@\"x\"@;\"y\"@", u8s(u8"「@」")},
        {u8s(u8"@;@"), u8s(u8"「@」")},
        {"0\x01", u8s(u8"制御文字")},
    };
    for (const auto& [code, reason] : rows) {
        SCOPED_TRACE(code);
        std::string why;
        EXPECT_FALSE(NumberFormat::Parse(code, &why));
        EXPECT_NE(why.find(reason), std::string::npos) << why;
        // Nothing of the reason is in another language: outside 「」 no Latin letter.
        std::string outside;
        for (size_t at = 0; at < why.size();) {
            const size_t open = why.find(u8s(u8"「"), at);
            outside += why.substr(at, open == std::string::npos ? std::string::npos : open - at);
            if (open == std::string::npos) break;
            const size_t close = why.find(u8s(u8"」"), open);
            if (close == std::string::npos) break;
            at = close + u8s(u8"」").size();
        }
        EXPECT_TRUE(std::none_of(outside.begin(), outside.end(), [](char c) {
            return std::isalpha(static_cast<unsigned char>(c));
        })) << why;
    }
}

} // namespace
} // namespace dv::test
