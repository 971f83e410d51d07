/*
 * Checks the date and time code from day arithmetic up to the format conversions. DaysFromCivil
 * and CivilFromDays map dates to day numbers, and date values add validity and a time of day. Era
 * functions write and read years by era, using the built-in eras and the user eras held in the
 * application state. ParseDate and ParseTime split texts into numbers, and the Convert functions
 * put those out in the form chosen by a code. Input they cannot use comes back unchanged. Some
 * tests set the shared clock or the seed of the random numbers.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "common/DateTime.h"
#include "common/Era.h"
#include "platform/Cp932.h"
#include "platform/CrtRand.h"
#include "support/FakeUi.h"
#include "support/SjisText.h"

namespace dv {
namespace {

using test::Chars;
using test::J;
using test::U;

// Fills one row with the initial, the first day as yyyymmdd and the name in code-page bytes. The
// tests fill rows from 0 on, in order of their start dates.
void AddUserEra(AppState& app, int row, const char* initial, const char* start, const char8_t* name) {
    app.UserEraTable[row] = {initial, start, J(name)};
}

TEST(CivilDays, SerialDaysMatchTheDateValueEpoch) {
    // Day 0 is 1899-12-30, and earlier dates have negative numbers. 1900-01-01 is therefore 2, and
    // 1900-03-01 is 61, since February 1900 has 28 days: 2 + 31 + 28.
    struct Case {
        int y, m, d;
        int64_t serial;
    } cases[] = {
        {1899, 12, 30, 0},   {1899, 12, 29, -1},  {1900, 1, 1, 2},      {1900, 3, 1, 61},
        {1970, 1, 1, 25569}, {2000, 1, 1, 36526}, {2000, 2, 29, 36585}, {1, 1, 1, -693593},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DaysFromCivil(c.y, c.m, c.d), c.serial) << c.y << "-" << c.m << "-" << c.d;
        int y, m, d;
        CivilFromDays(c.serial, y, m, d);
        // Packing a date into one number compares year, month and day in one check: 2000-02-29
        // becomes 20000229.
        EXPECT_EQ(y * 10000 + m * 100 + d, c.y * 10000 + c.m * 100 + c.d);
    }
}

TEST(CivilDays, EveryDayOfEightCenturiesRoundTripsAndFollowsTheLast) {
    // Only the first day takes its number from the function; after that the test counts by itself.
    // A gap or a doubled number at a month or year end therefore shows. The range holds leap
    // centuries such as 1600 and 2000 and common ones such as 1900.
    int64_t serial = DaysFromCivil(1600, 1, 1);
    for (int y = 1600; y < 2400; ++y)
        for (int m = 1; m <= 12; ++m)
            for (int d = 1; d <= DaysInMonth(y, m); ++d, ++serial) {
                // ASSERT stops at the first wrong day. With some 292,000 days, EXPECT could flood
                // the log.
                ASSERT_EQ(DaysFromCivil(y, m, d), serial) << y << "-" << m << "-" << d;
                int yy, mm, dd;
                CivilFromDays(serial, yy, mm, dd);
                ASSERT_EQ(yy * 10000 + mm * 100 + dd, y * 10000 + m * 100 + d);
            }
}

TEST(CivilDays, OutOfRangeDaysAndMonthsCarryOver) {
    // Two days past 28 February is 2 March in 2019, but one day past the 29th is 1 March in 2020.
    // Day 0 is the last day of the month before, and month 13 is January of the next year.
    EXPECT_EQ(DaysFromCivil(2019, 2, 30), DaysFromCivil(2019, 3, 2));
    EXPECT_EQ(DaysFromCivil(2020, 2, 30), DaysFromCivil(2020, 3, 1));
    EXPECT_EQ(DaysFromCivil(2019, 13, 1), DaysFromCivil(2020, 1, 1));
    EXPECT_EQ(DaysFromCivil(2019, 1, 0), DaysFromCivil(2018, 12, 31));
}

TEST(DateValue, ValidOnlyForExistingDatesAndTimes) {
    // Unlike DaysFromCivil, MakeDateValue does not carry over: a day, month or hour out of range
    // makes the value invalid.
    EXPECT_TRUE(MakeDateValue(2020, 2, 29).Valid);
    EXPECT_FALSE(MakeDateValue(2019, 2, 29).Valid);
    EXPECT_FALSE(MakeDateValue(1900, 2, 29).Valid); // not a leap year
    EXPECT_TRUE(MakeDateValue(2000, 2, 29).Valid);
    EXPECT_FALSE(MakeDateValue(2019, 13, 1).Valid);
    EXPECT_FALSE(MakeDateValue(2019, 0, 1).Valid);
    EXPECT_FALSE(MakeDateValue(99, 1, 1).Valid); // below the range of a date value
    EXPECT_TRUE(MakeDateValue(100, 1, 1).Valid);
    EXPECT_FALSE(MakeDateValue(2019, 1, 1, 24, 0, 0).Valid);

    DateValue v = MakeDateValue(2019, 5, 1, 13, 5, 9);
    // The whole part is the day number and the fraction is the time of day: 13:05:09 is 47109
    // seconds of 86400.
    EXPECT_DOUBLE_EQ(v.Serial, 43586 + (13 * 3600 + 5 * 60 + 9) / 86400.0);
    CivilDateTime t = SplitDateValue(v);
    EXPECT_EQ((std::array{t.Year, t.Month, t.Day, t.Hour, t.Minute, t.Second}),
              (std::array{2019, 5, 1, 13, 5, 9}));
    // A time on a day before day 0. The negative serial must still split into the same day and
    // hour, not into those of a neighbouring day.
    t = SplitDateValue(MakeDateValue(1899, 12, 29, 23, 59, 59));
    EXPECT_EQ((std::array{t.Year, t.Month, t.Day, t.Hour}), (std::array{1899, 12, 29, 23}));
}

TEST(DateValue, FromYyyymmdd) {
    // One variable serves all the calls, so each call has to set Valid again in both directions.
    DateValue v;
    DateFromYyyymmdd(v, "20190229");
    EXPECT_FALSE(v.Valid);
    DateFromYyyymmdd(v, "2019022"); // seven characters: day 0, valid
    EXPECT_TRUE(v.Valid);
    EXPECT_EQ(v.Serial, 0);
    DateFromYyyymmdd(v, "20200229");
    EXPECT_TRUE(v.Valid);
    EXPECT_EQ(v.Serial, DaysFromCivil(2020, 2, 29));
    DateFromYyyymmdd(v, "00190101"); // a two-digit year is no date value
    EXPECT_FALSE(v.Valid);
}

TEST(Clock, TestsSetTheClockAndRestoreIt) {
    ClockReading fixed;
    fixed.EpochSeconds = 1556668800;
    // Local time is given on its own and not worked out from EpochSeconds, so the test does not
    // depend on the machine's time zone. The seconds are midnight UTC of the same day.
    fixed.Local = {2019, 5, 1, 9, 0, 0};
    SetClock([fixed] { return fixed; });
    EXPECT_EQ(Now().EpochSeconds, 1556668800);
    EXPECT_EQ(Now().Local.Day, 1);
    // An empty function brings back the real clock. Without this, later tests in the same process
    // would go on reading the fixed time. The checks that follow need a machine clock set to 2024
    // or later.
    SetClock({});
    EXPECT_GT(Now().EpochSeconds, 1556668800);
    EXPECT_GE(Now().Local.Year, 2024);
}

// Era boundaries as dates are written: each era's first day and the day before.
TEST(Era, WrittenFormAtEveryBoundary) {
    test::TestApp t;
    AddUserEra(t.app, 0, "X", "20300101", u8"未来");
    // The era year is the year minus the era's first year plus 1: 1997 - 1989 + 1 = 9 gives "H09".
    // It has at least two digits and grows when needed, so 2129 is "X100". Dates before 1899-12-30
    // get question marks in place of era and year, though month and day are kept.
    struct Case {
        const char* date;
        const char8_t* initialForm;
        const char8_t* nameForm;
    } cases[] = {
        {"18991229", u8"???1229", u8"??????1229"}, {"18991230", u8"M321230", u8"明治321230"},
        {"18680125", u8"???0125", u8"??????0125"}, {"19000101", u8"M330101", u8"明治330101"},
        {"19120729", u8"M450729", u8"明治450729"}, {"19120730", u8"T010730", u8"大正010730"},
        {"19261224", u8"T151224", u8"大正151224"}, {"19261225", u8"S011225", u8"昭和011225"},
        {"19890107", u8"S640107", u8"昭和640107"}, {"19890108", u8"H010108", u8"平成010108"},
        {"19970101", u8"H090101", u8"平成090101"}, {"20190430", u8"H310430", u8"平成310430"},
        {"20190501", u8"R010501", u8"令和010501"}, {"20291231", u8"R111231", u8"令和111231"},
        {"20300101", u8"X010101", u8"未来010101"}, {"21291231", u8"X1001231", u8"未来1001231"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(U(ToEraDate(t.app, c.date, 0)), Chars(c.initialForm)) << c.date;
        EXPECT_EQ(U(ToEraDate(t.app, c.date, 1)), Chars(c.nameForm)) << c.date;
    }
}

TEST(Era, TenErasEndOn30001230) {
    test::TestApp t;
    const char* starts[5] = {"20300101", "20400101", "20500101", "20600101", "20700101"};
    // Five user eras, A to E, join the five built-in ones to fill all ten places.
    for (int i = 0; i < 5; ++i)
        AddUserEra(t.app, i, std::string(1, static_cast<char>('A' + i)).c_str(), starts[i], u8"試験");
    // E starts in 2070, so 3000 is its year 931. This is the last day that a full table covers.
    EXPECT_EQ(ToEraDate(t.app, "30001230", 0), "E9311230");
    EXPECT_EQ(ToEraDate(t.app, "30001231", 0), "30001231"); // no era: unchanged
    EXPECT_EQ(ConvertDateFormat(t.app, "3000/12/31", 3013), "3000/12/31");
    EXPECT_EQ(ConvertDateFormat(t.app, "3000/12/31", 3003), "3000/12/31");
    // With fewer than ten eras the last one has no end.
    t.app.UserEraTable[4] = {};
    // With row 4 empty, D is the last era, and 3000 - 2060 + 1 = 941.
    EXPECT_EQ(ToEraDate(t.app, "30001231", 0), "D9411231");
}

TEST(Era, WesternYearOfAnEraYear) {
    test::TestApp t;
    AddUserEra(t.app, 0, "X", "20300101", u8"未来");
    // The input must be an initial and exactly two digits; "H1", "H010" and unknown initials give
    // an empty text. The year is not checked against the era: "R00" gives 2018, and "S64" gives
    // 1989 although that year is also H01.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"M01", "1868"}, {"T01", "1912"}, {"S64", "1989"}, {"H31", "2019"}, {"R01", "2019"}, {"R00", "2018"},
        {"X02", "2031"}, {"Y01", ""},     {"H1", ""},      {"H010", ""},    {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(EraYearToWestern(t.app, c.in), c.out) << c.in;
    t.app.UserEraTable[0] = {};
    EXPECT_EQ(EraYearToWestern(t.app, "X02"), "");
}

// A parse result of 1 or 0 and the numbers expected with it. The numbers count for a result of 0
// as well.
struct ParseCase {
    const char8_t* text;
    int result, y, m, d;
};

void CheckParse(AppState& app, const ParseCase& c) {
    // Starting from -1 shows whether the parser writes its outputs when it fails. A text it cannot
    // read must set them to 0, and a date outside its era must still come back in full.
    int y = -1, m = -1, d = -1;
    const char* text = Chars(c.text);
    EXPECT_EQ(ParseDate(app, J(c.text), y, m, d), c.result) << text;
    EXPECT_EQ(y * 10000 + m * 100 + d, c.y * 10000 + c.m * 100 + c.d) << text;
}

// Era boundaries as era texts are read: the era's own range decides.
TEST(ParseDate, EraFormsAtEveryBoundary) {
    test::TestApp t;
    // The rows come in pairs, the last day inside an era and the first day outside it. "S64/1/7"
    // is accepted and "S64/1/8" is not, yet both give the western date.
    const ParseCase cases[] = {
        {u8"M1/1/25", 1, 1868, 1, 25},      {u8"M1/1/24", 0, 1868, 1, 24},
        {u8"M45/7/29", 1, 1912, 7, 29},     {u8"M45/7/30", 0, 1912, 7, 30},
        {u8"T1/7/30", 1, 1912, 7, 30},      {u8"T1/7/29", 0, 1912, 7, 29},
        {u8"T15/12/24", 1, 1926, 12, 24},   {u8"T15/12/25", 0, 1926, 12, 25},
        {u8"S1/12/25", 1, 1926, 12, 25},    {u8"S1/12/24", 0, 1926, 12, 24},
        {u8"S64/1/7", 1, 1989, 1, 7},       {u8"S64/1/8", 0, 1989, 1, 8},
        {u8"H1/1/8", 1, 1989, 1, 8},        {u8"H1/1/7", 0, 1989, 1, 7},
        {u8"H31/4/30", 1, 2019, 4, 30},     {u8"H31/5/1", 0, 2019, 5, 1},
        {u8"R1/5/1", 1, 2019, 5, 1},        {u8"R1/4/30", 0, 2019, 4, 30},
        {u8"R99/12/31", 1, 2117, 12, 31},   {u8"明治元年1月1日", 0, 1867, 1, 1},
        {u8"平成9年1月5日", 1, 1997, 1, 5}, {u8"H09.01.05", 1, 1997, 1, 5},
        {u8"H090105", 1, 1997, 1, 5},       {u8"Q9/1/5", 1, 0, 5, 5},
    };
    for (const auto& c : cases) CheckParse(t.app, c);
}

TEST(ParseDate, UserErasExtendTheRangesOfEveryInitial) {
    test::TestApp t;
    AddUserEra(t.app, 0, "X", "20300101", u8"未来");
    AddUserEra(t.app, 1, "Y", "20400101", u8"次代");
    // User eras let an older era count on past its own end: "H50/1/1" is 1989 + 49 = 2038 and is
    // accepted, as is "R12/1/1", although X begins on that day. "H31/5/1" is still refused.
    const ParseCase cases[] = {
        {u8"X2/1/1", 1, 2031, 1, 1},
        {u8"X1/1/1", 1, 2030, 1, 1},
        {u8"X0/12/31", 0, 2029, 12, 31},
        {u8"R11/12/31", 1, 2029, 12, 31},
        {u8"R12/1/1", 1, 2030, 1, 1},
        {u8"X11/1/1", 1, 2040, 1, 1},
        {u8"未来10年12月31日", 1, 2039, 12, 31},
        {u8"Y1/1/1", 1, 2040, 1, 1},
        {u8"H50/1/1", 1, 2038, 1, 1},
        {u8"H31/5/1", 0, 2019, 5, 1},
    };
    for (const auto& c : cases) CheckParse(t.app, c);
}

TEST(ParseDate, WesternFormsArePositional) {
    test::TestApp t;
    // A result of 1 does not mean that the date exists: "2019/13/45" passes with month 13 and day
    // 45. ConvertDateFormat makes the range check and returns such texts unchanged.
    const ParseCase cases[] = {
        {u8"20190501", 1, 2019, 5, 1},
        {u8"2019/05/01", 1, 2019, 5, 1},
        {u8"2019/5/1", 1, 2019, 5, 1},
        {u8"2019.12.5", 1, 2019, 12, 5},
        {u8"2019/1/15", 1, 2019, 1, 15},
        {u8"2019年5月1日", 1, 2019, 5, 1},
        {u8"19/5/1", 1, 19, 1, 1},
        {u8"2019/13/45", 1, 2019, 13, 45},
        {u8"2019/12/15x", 0, 0, 0, 0},
        {u8"1234567", 0, 0, 0, 0},
        {u8"", 0, 0, 0, 0},
    };
    for (const auto& c : cases) CheckParse(t.app, c);
}

TEST(CleanDateText, KeepsDigitsSeparatorsAndBuiltInInitials) {
    // The era name becomes its initial, 年 and 月 become slashes, and 日, blanks and the weekday go.
    EXPECT_EQ(CleanDateText(J(u8"平成 9年1月5日（金）")), "H9/1/5");
    // Full-width digits are dropped, not turned into half-width ones, so "２０19" leaves "19".
    EXPECT_EQ(CleanDateText(J(u8"２０19.1.5 abc")), "19.1.5");
    EXPECT_EQ(CleanDateText(J(u8"Ｍ元年")), "/");
}

// Every format code, for 1997-01-05 read from different notations.
TEST(ConvertDateFormat, EveryCode) {
    test::TestApp t;
    // Codes from 3001 give western years, those from 3011 era years, and 3028 and 3029 put the
    // field delimiter between the parts. Within the first two groups, forms without and with
    // leading zeros alternate after the first code. A code that stands for no format gives an
    // empty text, not the input.
    struct Case {
        int code;
        const char8_t* out;
    } cases[] = {
        {3001, u8"19970105"},
        {3002, u8"1997/1/5"},
        {3003, u8"1997/01/05"},
        {3004, u8"1997.1.5"},
        {3005, u8"1997.01.05"},
        {3006, u8"1997年1月5日"},
        {3007, u8"1997年01月05日"},
        {3011, u8"H090105"},
        {3012, u8"H9/1/5"},
        {3013, u8"H09/01/05"},
        {3014, u8"H9.1.5"},
        {3015, u8"H09.01.05"},
        {3016, u8"H9年1月5日"},
        {3017, u8"H09年01月05日"},
        {3018, u8"平成9年1月5日"},
        {3019, u8"平成09年01月05日"},
        {3028, u8"1997,01,05"},
        {3029, u8"H09,01,05"},
        {3008, u8""},
        {3010, u8""},
        {3020, u8""},
        {3027, u8""},
        {2999, u8""},
        {3030, u8""},
    };
    // Five notations of the same day. Each must give the same output for each code, so the result
    // depends on the date and not on how it was written.
    const char8_t* inputs[] = {u8"1997/1/5", u8"19970105", u8"H9.1.5", u8"平成9年1月5日", u8"1997年1月5日"};
    for (const char8_t* in : inputs)
        for (const auto& c : cases)
            EXPECT_EQ(U(ConvertDateFormat(t.app, J(in), c.code)), Chars(c.out)) << Chars(in) << " " << c.code;
    // The delimiter is taken from the state at the time of the call, so the change works at once.
    t.app.FieldDelimiter = "|";
    EXPECT_EQ(ConvertDateFormat(t.app, "1997/1/5", 3028), "1997|01|05");
    EXPECT_EQ(ConvertDateFormat(t.app, "1997/1/5", 3029), "H09|01|05");
}

TEST(ConvertDateFormat, CompletionTwoDigitYearsAndSixDigitDates) {
    test::TestApp t;
    struct Case {
        const char8_t* in;
        int code;
        const char8_t* out;
    } cases[] = {
        {u8"2019.5.1", 3002, u8"2019/5/1"},
        {u8"5/1", 3002, u8"2000/5/1"},
        {u8"5.1", 3003, u8"2000/05/01"},
        {u8"2月29日", 3002, u8"2000/2/29"},
        {u8"R1/5/1", 3002, u8"2019/5/1"},
        {u8"H31/5/1", 3002, u8"H31/5/1"},
        {u8"令和元年5月1日", 3002, u8"令和元年5月1日"},
        {u8"090105", 3001, u8"19970105"},
        {u8" 90105", 3001, u8"19970105"},
        {u8"9 0105", 3001, u8"20780105"},
        {u8"19/5/1", 3002, u8"0019/1/1"},
        {u8"19/5/1", 3012, u8"?\?\?/1/1"},
        {u8"19/5/1", 3019, u8"??????年01月01日"},
        {u8"1890/1/5", 3012, u8"?\?\?/1/5"},
        {u8"2019 / 5 / 1", 3003, u8"2019/05/01"},
        {u8"2019　5/1", 3003, u8"2019　5/1"},
        {u8"2118/1/5", 3013, u8"R100/01/05"},
        {u8"2118/1/5", 3012, u8"R100/1/5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(U(ConvertDateFormat(t.app, J(c.in), c.code)), Chars(c.out)) << Chars(c.in) << " " << c.code;
    // With another start year the same kind of text moves to another era: 2019 + 1 - 1 = 2019,
    // which is R01.
    t.app.CurrentEraStartYear = 2019;
    EXPECT_EQ(ConvertDateFormat(t.app, "010501", 3013), "R01/05/01");
}

TEST(ConvertDateFormat, InvalidDatesComeBackUnchanged) {
    test::TestApp t;
    // Covers a month or day of 0 or too large, text that is no date, an extra character at the end
    // and a wrong number of digits. The random code 3000 must leave them alone as well.
    for (const char* in :
         {"2019/13/1", "2019/1/32", "2019/0/1", "2019/1/0", "abc", "", "2019/12/15x", "12345"})
        for (int code : {3001, 3003, 3013, 3000}) EXPECT_EQ(ConvertDateFormat(t.app, in, code), in) << in;
    // The day is not tested against the month.
    EXPECT_EQ(ConvertDateFormat(t.app, "2019/2/31", 3002), "2019/2/31");
    // Code 3002 gives back the same text as the input, so only this era form proves that the date
    // was converted.
    EXPECT_EQ(ConvertDateFormat(t.app, "2019/2/31", 3013), "H31/02/31");
}

TEST(ConvertDateFormat, RandomCodeDrawsOnlyTableCodes) {
    test::TestApp t;
    // Outputs of the sixteen codes that may be drawn, which leaves out the two with the field
    // delimiter. They are compared as texts because the drawn code itself cannot be seen.
    std::set<std::string> allowed;
    for (int code :
         {3001, 3002, 3003, 3004, 3005, 3006, 3007, 3011, 3012, 3013, 3014, 3015, 3016, 3017, 3018, 3019})
        allowed.insert(ConvertDateFormat(t.app, "1997/1/5", code));
    std::set<std::string> seen;
    // A fixed seed makes the draws the same in each run, so the test cannot fail by chance.
    CrtSrand(7);
    for (int i = 0; i < 500; ++i) {
        std::string out = ConvertDateFormat(t.app, "1997/1/5", 3000);
        EXPECT_TRUE(allowed.count(out)) << U(out);
        seen.insert(out);
    }
    // Equal sets mean that each of the codes was drawn at least once in 500 tries. Adding codes
    // may call for more tries.
    EXPECT_EQ(seen, allowed);
}

TEST(ParseTime, ReadsColonsKanjiAndHalves) {
    struct Case {
        const char8_t* in;
        int result, h, m, s;
    } cases[] = {
        {u8"午後3時5分10秒", 1, 15, 5, 10},
        {u8"9:5:", 1, 9, 5, 0},
        {u8"12:30", 0, 0, 0, 0},
        {u8"T9:05:00", 1, 9, 5, 0},
        {u8"10:20:30:40", 1, 10, 20, 30},
        {u8":10:20", 0, 0, 0, 0},
        {u8"1:02:03 pm", 1, 13, 2, 3},
        {u8"ａｍ 1:02:03", 1, 1, 2, 3},
        {u8"午前 11 : 59 : 59", 1, 11, 59, 59},
    };
    for (const auto& c : cases) {
        int h = -1, m = -1, s = -1;
        EXPECT_EQ(ParseTime(J(c.in), h, m, s), c.result) << Chars(c.in);
        EXPECT_EQ(h * 10000 + m * 100 + s, c.h * 10000 + c.m * 100 + c.s) << Chars(c.in);
    }
}

TEST(ConvertTimeFormat, EveryCode) {
    test::TestApp t;
    // Midnight is hour 0 in the half-day forms, so 0:05:09 is "0:05:09 AM" and not 12:05:09. The
    // last two codes are unknown and convert nothing; the first input then loses only its leading
    // blank.
    struct Case {
        int code;
        const char8_t* afternoon; // 13:05:09
        const char8_t* night;     // 0:05:09
    } cases[] = {
        {5001, u8"1:05:09 PM", u8"0:05:09 AM"}, {5002, u8"午後 1:05:09", u8"午前 0:05:09"},
        {5003, u8"13:05:09", u8"00:05:09"},     {5004, u8"13時05分09秒", u8"0時05分09秒"},
        {5009, u8"13,05,09", u8"00,05,09"},     {5005, u8"13:05:09", u8"0:05:09"},
        {4999, u8"13:05:09", u8"0:05:09"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(U(ConvertTimeFormat(" 13:05:09", c.code)), Chars(c.afternoon)) << c.code;
        // For the two unknown codes the text comes back with its 午前, so the night column is not
        // used for them.
        EXPECT_EQ(U(ConvertTimeFormat(J(u8"午前0時5分9秒"), c.code)),
                  c.code == 5005 || c.code == 4999 ? U(J(u8"午前0時5分9秒")) : Chars(c.night))
            << c.code;
    }
}

TEST(ConvertTimeFormat, HalfDayFormsAndRefusals) {
    test::TestApp t;
    // Noon is hour 0 of the afternoon: "12:30:00" becomes "0:30:00 PM", and that text reads back
    // as 12:30:00. "12:30:00 PM" is refused and returned as it is, like 24:00:00 and a minute or
    // second of 60. "12:30" is refused for its missing seconds, whereas "12時30分" is taken with 0
    // seconds.
    struct Case {
        const char8_t* in;
        int code;
        const char8_t* out;
    } cases[] = {
        {u8"12:30:00", 5001, u8"0:30:00 PM"},
        {u8"0:15:00", 5001, u8"0:15:00 AM"},
        {u8"23:59:59", 5001, u8"11:59:59 PM"},
        {u8"24:00:00", 5001, u8"24:00:00"},
        {u8"12:30", 5001, u8"12:30"},
        {u8"12時30分", 5001, u8"0:30:00 PM"},
        {u8"午前9:05:00", 5004, u8"9時05分00秒"},
        {u8"9:5:0", 5009, u8"09,05,00"},
        {u8"10:60:00", 5003, u8"10:60:00"},
        {u8"10:00:60", 5003, u8"10:00:60"},
        {u8"0:30:00 PM", 5003, u8"12:30:00"},
        {u8"12:30:00 PM", 5003, u8"12:30:00 PM"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(U(ConvertTimeFormat(J(c.in), c.code)), Chars(c.out)) << Chars(c.in) << " " << c.code;
}

TEST(ConvertTimeFormat, RandomCodeIsOneOfTheFour) {
    test::TestApp t;
    std::set<std::string> seen;
    CrtSrand(3);
    for (int i = 0; i < 200; ++i) seen.insert(U(ConvertTimeFormat("13:05:09", 5000)));
    // The four results are the forms of codes 5001 to 5004; the form with commas is never drawn.
    // The fixed seed keeps the outcome the same in each run.
    EXPECT_EQ(seen, (std::set<std::string>{"1:05:09 PM", U(J(u8"午後 1:05:09")), "13:05:09",
                                           U(J(u8"13時05分09秒"))}));
}

} // namespace
} // namespace dv
