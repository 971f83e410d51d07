// Elapsed days through the store: the day count of each date form, the start-day
// option, invalid dates, and where the new field goes in every record.
#include <gtest/gtest.h>

#include "shori/FieldFixture.h"
#include "shori/field/KeikaDays.h"

namespace dv::test {
namespace {

using ElapsedDaysRun = FieldTest;

KeikaDaysOptions FromFields(int start, int end, int resultPos, int countStartDay) {
    KeikaDaysOptions o;
    o.DateFieldNo[0] = start;
    o.DateFieldNo[1] = end;
    o.ResultFieldPos = resultPos;
    o.CountStartDay = countStartDay;
    return o;
}

TEST_F(ElapsedDaysRun, CountsTheDaysBetweenTheTwoFields) {
    struct Case {
        const char* start;
        const char* end;
        int countStartDay;
        const char* want;
    } cases[] = {
        {"20240101", "20240131", 0, "30"},
        {"20240101", "20240131", 1, "31"},
        {"20240131", "20240101", 0, "-30"},
        {"20240131", "20240101", 1, "-31"},
        {"20240105", "20240105", 0, "0"},
        {"20240105", "20240105", 1, "0"},
        {"2024/1/1", "2024.01.31", 0, "30"},
        {"H31.4.29", "20190430", 0, "1"},  // era notation counts as the date it names
        {"20231231", "20240301", 0, "61"}, // across a leap February
        {"1964/06/01", "2015-03-04", 0, "18538"},
        {"2024-13-01", "20240131", 0, ""}, // month 13 with hyphens
        {"", "20240131", 0, ""},           // empty field
        {"abc", "20240131", 0, ""},        // no date
        {"20241301", "20240131", 0, ""},   // month 13: marked invalid, no number
        {"20240230", "20240301", 0, ""},   // 30 February
        {"20240101", "2024/02/30", 0, ""}, // 30 February written with slashes
    };
    for (const auto& c : cases) {
        Load({std::string("x,") + c.start + "," + c.end});
        SelectAll();
        const KeikaDaysOptions o = FromFields(2, 3, 3, c.countStartDay);
        ASSERT_EQ(Run([&] { return CalcElapsedDays(S(), nullptr, ViewRecordRange(S()), o); }), 1);
        EXPECT_EQ(Records(), Recs({std::string("x,") + c.start + "," + c.end + "," + c.want}))
            << c.start << " " << c.end << " " << c.countStartDay;
    }
}

TEST_F(ElapsedDaysRun, PlacesTheFieldInEveryRecord) {
    struct Case {
        int resultPos;
        Recs out;
    } cases[] = {
        // Record 3 is outside the range: an empty field at the same place.
        {0, {"1,20240101,20240102,,", "2,20240101,20240103", ",20240101,20240104,,"}},
        {1, {"20240101,1,20240102,,", "20240101,2,20240103", "20240101,,20240104,,"}},
        // The short record's field count: the new field becomes its last one.
        {2, {"20240101,20240102,1,,", "20240101,20240103,2", "20240101,20240104,,,"}},
        // Position past the short record's fields: it is written without the new field.
        {4, {"20240101,20240102,,,1", "20240101,20240103", "20240101,20240104,,,"}},
    };
    for (const auto& c : cases) {
        Load({"20240101,20240102,,", "20240101,20240103", "20240101,20240104,,"});
        Select(0, 1);
        const KeikaDaysOptions o = FromFields(1, 2, c.resultPos, 0);
        ASSERT_EQ(Run([&] { return CalcElapsedDays(S(), nullptr, ViewRecordRange(S()), o); }), 1);
        EXPECT_EQ(Records(), c.out) << c.resultPos;
    }
}

TEST_F(ElapsedDaysRun, TodayOrAFixedDateStandsForItsField) {
    Load({"20240101", "20231231", "", "20240110"});
    SelectAll();
    KeikaDaysOptions o = FromFields(1, 1, 1, 0);
    o.DateSource[1] = 1;
    DateFromYyyymmdd(o.SourceDate[1], "20240105"); // the end is fixed; the start from field 1
    ASSERT_EQ(Run([&] { return CalcElapsedDays(S(), nullptr, ViewRecordRange(S()), o); }), 1);
    EXPECT_EQ(Records(), Recs({"20240101,4", "20231231,5", ",", "20240110,-5"}));
}

TEST_F(ElapsedDaysRun, MissingDateFieldGivesAnEmptyResult) {
    Load({"20240101", "20240101,20240111"});
    SelectAll();
    const KeikaDaysOptions o = FromFields(1, 2, 0, 0);
    ASSERT_EQ(Run([&] { return CalcElapsedDays(S(), nullptr, ViewRecordRange(S()), o); }), 1);
    EXPECT_EQ(Records(), Recs({",20240101", "10,20240101,20240111"}));
}

TEST_F(ElapsedDaysRun, ARecordPastTheFieldLimitStopsBeforeTheCommit) {
    Load({"20240101,20240102", std::string(1999, ',')});
    SelectAll();
    const std::string before = Working();
    const KeikaDaysOptions o = FromFields(1, 2, 0, 0);
    EXPECT_EQ(Run([&] { return CalcElapsedDays(S(), nullptr, ViewRecordRange(S()), o); }), 0);
    EXPECT_TRUE(Shown(30136));
    EXPECT_EQ(Working(), before);
}

} // namespace
} // namespace dv::test
