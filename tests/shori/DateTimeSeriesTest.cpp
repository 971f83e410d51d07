// The date and time forms, the date and time series through the store, and the random
// dates and times for a fixed second of the clock.
#include <gtest/gtest.h>

#include "common/DateTime.h"
#include "common/TextList.h"
#include "shori/FieldFixture.h"
#include "shori/field/DateTimeBat.h"
#include "shori/field/RandomDateTime.h"

namespace dv::test {
namespace {

// Holds the clock still for its own lifetime. The seconds and the local time are handed over
// separately and neither is worked out from the other, so a test that moves the clock to another
// day has to change both.
struct FixedClock {
    explicit FixedClock(int64_t seconds, CivilDateTime local) {
        SetClock([seconds, local] { return ClockReading{seconds, local}; });
    }
    // An empty function replaces the fixed reading, so it does not reach into the tests that
    // follow.
    ~FixedClock() { SetClock({}); }
};

// Goes through U so that the values compare with the literals of this source.
std::vector<std::string> Texts(const TextList& list) {
    std::vector<std::string> out;
    for (size_t i = 0; i < list.Size(); ++i) out.push_back(U(list[i]));
    return out;
}

// The rows below show the codes. gen: 0 western year, 1 era name, 2 era initial. per: 0 no
// separator, 1 points, 2 slashes, 3 年月日. type: 0 whole date, 1 year and month, 2 month and day.
// head0: 0 drops leading zeros. you: 0 no weekday, then 金, 金曜日, Fri. and Friday for 1 to 4; kakko
// 1 puts it in parentheses.
DateFormOptions Form(int gen, int per, int type, int head0, int you = 0, int kakko = 0) {
    DateFormOptions o;
    o.YMD_GEN = gen;
    o.YMD_PER = per;
    o.YMD_TYPE = type;
    o.YMD_HEAD0 = head0;
    o.YMD_YOU = you;
    o.YMD_KAKKO = kakko;
    return o;
}

using DateTimeForms = FieldTest;

TEST_F(DateTimeForms, DatesInEveryForm) {
    // With head0 0 a zero goes only after a separator: month-day 1/5 gives "01.5", and 令和06年 keeps
    // its two-digit year. The pair 2019-04-30 and 2019-05-01 sits on both sides of an era change,
    // H31 and R01. A date before the first era gets question marks for era and year, three in the
    // initial form and six in the name form, while month and day stay.
    struct Case {
        DateFormOptions form;
        int y, m, d;
        const char* want;
    } cases[] = {
        {Form(0, 0, 0, 1), 2024, 1, 5, "20240105"},
        {Form(0, 2, 0, 0), 2024, 1, 5, "2024/1/5"},
        {Form(1, 3, 0, 0), 2024, 1, 5, "令和06年1月5日"},
        {Form(2, 1, 0, 1), 2024, 1, 5, "R06.01.05"},
        {Form(0, 3, 1, 1), 2024, 1, 5, "2024年01月"},
        {Form(0, 1, 2, 0), 2024, 1, 5, "01.5"},
        {Form(0, 2, 0, 1, 2, 1), 2024, 1, 5, "2024/01/05,(金曜日)"},
        {Form(0, 0, 0, 1, 3), 2024, 1, 5, "20240105,Fri."},
        {Form(0, 0, 0, 0), 2024, 1, 5, "20240105"}, // no separator: no zero to drop
        {Form(2, 2, 0, 1, 4), 2024, 1, 5, "R06/01/05,Friday"},
        {Form(0, 3, 0, 0, 1, 1), 2024, 1, 5, "2024年1月5日,(金)"},
        {Form(0, 2, 1, 0), 2024, 10, 5, "2024/10"},
        {Form(2, 0, 0, 1), 2019, 4, 30, "H310430"},
        {Form(2, 0, 0, 1), 2019, 5, 1, "R010501"},
        {Form(1, 0, 2, 1), 2019, 5, 1, "0501"},        // the era does not change month-day
        {Form(2, 1, 0, 1), 1899, 12, 29, "???.12.29"}, // before the first era
        {Form(1, 0, 0, 1), 1899, 12, 29, "??????1229"},
        // An era year of three digits is cut where it ends, not inside the month.
        {Form(1, 3, 0, 0), 2118, 1, 5, "令和100年1月5日"},
    };
    for (const auto& c : cases) {
        // A new string for each row, since the form is appended to what the string holds.
        std::string out;
        AppendDateForm(AppObj(), c.form, c.y, c.m, c.d, out);
        EXPECT_EQ(U(out), std::string(c.want)) << c.want;
    }
}

TEST_F(DateTimeForms, AUserEraIsCutAtItsNamesOwnLength) {
    // A three-kanji name: the month and day are cut after it, never inside a character.
    AppObj().UserEraTable[0] = {"N", "20300101", J(u8"新元号")};
    // The era starts on 2030-01-01, so 2031 is its year 2 and both forms write 02. The one-letter
    // initial and the three-kanji name need different cuts.
    std::string kanji, initial;
    AppendDateForm(AppObj(), Form(1, 3, 0, 0), 2031, 2, 3, kanji);
    AppendDateForm(AppObj(), Form(2, 2, 1, 1), 2031, 2, 3, initial);
    EXPECT_EQ(U(kanji), "新元号02年2月3日");
    EXPECT_EQ(U(initial), "N02/02");
}

TEST_F(DateTimeForms, TimesInEveryForm) {
    // The twelve-hour forms count from 0, not 12: 12:30 is 午後 00:30 and 00:15 is 午前 00:15. Hour 23
    // gives 23 - 12 = 11. With sec 0 the seconds are dropped from the text.
    struct Case {
        int sw, sec, h, m, s;
        const char* want;
    } cases[] = {
        {0, 0, 9, 5, 0, "09:05"},
        {0, 1, 13, 30, 15, "13:30:15"},
        {1, 1, 13, 30, 15, "午後 01:30:15"},
        {1, 0, 12, 30, 0, "午後 00:30"},
        {2, 0, 12, 30, 0, "PM 00:30"},
        {1, 0, 0, 15, 0, "午前 00:15"},
        {2, 0, 23, 59, 0, "PM 11:59"},
        {2, 1, 11, 59, 59, "AM 11:59:59"},
    };
    for (const auto& c : cases) {
        TimeFormOptions o;
        o.TIME_SW = c.sw;
        o.AddSec = c.sec;
        std::string out;
        AppendTimeForm(o, c.h, c.m, c.s, out);
        EXPECT_EQ(U(out), std::string(c.want)) << c.want;
    }
}

// ---- the series through the store ----

class DateTimeSeriesRun : public FieldTest {
protected:
    // Builds the series for the loaded records and merges it.
    int RunSeries(const DateTimeBatOptions& o) {
        TextList values;
        // One value is asked for per loaded record; records past the end of the series get an
        // empty one.
        const int count = S().RecordCount;
        if (o.MakeData == 0)
            BuildDateSeries(AppObj(), o, count, values);
        else
            BuildTimeSeries(o, count, values);
        return Run([&] { return RunDateTimeSeries(S(), nullptr, o, values); });
    }
    std::vector<std::string> Out() {
        std::vector<std::string> out;
        for (const std::string& r : Records()) out.push_back(U(r));
        return out;
    }
    // MakeData stays at its default, which RunSeries must read as 0 to build dates.
    static DateTimeBatOptions Dates(CivilDateTime from, CivilDateTime to, DateFormOptions form) {
        DateTimeBatOptions o;
        o.StartDate = MakeDateValue(from.Year, from.Month, from.Day, from.Hour, from.Minute, from.Second);
        o.EndDate = MakeDateValue(to.Year, to.Month, to.Day, to.Hour, to.Minute, to.Second);
        o.DateForm = form;
        return o;
    }
    // Both limits are seconds after midnight. MakeData 1 sends RunSeries to the time series.
    static DateTimeBatOptions Times(int fromSecond, int toSecond, int sw, int sec) {
        DateTimeBatOptions o;
        o.MakeData = 1;
        // A fixed day, not the clock's: this fixture sets no clock, and both limits need to lie on
        // the same day.
        const int64_t today = LocalSeconds({2024, 6, 1});
        o.StartTime = today + fromSecond;
        o.EndTime = today + toSecond;
        o.TimeForm.TIME_SW = sw;
        o.TimeForm.AddSec = sec;
        return o;
    }
};

TEST_F(DateTimeSeriesRun, EachRecordGetsTheNextDateWhereTheInsertModeSays) {
    struct Case {
        // Counted against SelField: 0 inserts the value before that field, 1 replaces the field, 2
        // inserts after it. Record "e" has no such field and stays as it is in all the rows.
        int makeField;
        int you;
        Recs want;
    } cases[] = {
        // A daily series across a leap February; the fourth record is past its end.
        {1, 0, {"a,20240228", "b,20240229", "c,20240301", "d,", "e"}},
        {0, 0, {"a,20240228,1", "b,20240229,2", "c,20240301,3", "d,,4", "e"}},
        {2, 0, {"a,1,20240228", "b,2,20240229", "c,3,20240301", "d,4,", "e"}},
        // With a weekday the empty value still spans the date and the weekday fields.
        {2, 1, {"a,1,20240228,水", "b,2,20240229,木", "c,3,20240301,金", "d,4,,", "e"}},
    };
    for (const auto& c : cases) {
        // Loaded anew for each row, because the run before has changed the records.
        Load({"a,1", "b,2", "c,3", "d,4", "e"}); // the last record is shorter than field 2
        DateTimeBatOptions o = Dates({2024, 2, 28}, {2024, 3, 1}, Form(0, 0, 0, 1, c.you));
        // Counted from 0, so this is the second field, the one that holds 1 to 4.
        o.SelField = 1;
        o.MakeField = c.makeField;
        ASSERT_EQ(RunSeries(o), 1);
        std::vector<std::string> want;
        for (const std::string& w : c.want) want.push_back(w);
        EXPECT_EQ(Out(), want) << c.makeField << " " << c.you;
    }
}

TEST_F(DateTimeSeriesRun, MonthlyAndSingleDaySeries) {
    Load({"1", "2", "3", "4", "5"});
    // The months of 2024-11-20 .. 2025-02-03, each weekday that of the month's first day.
    DateTimeBatOptions o = Dates({2024, 11, 20}, {2025, 2, 3}, Form(0, 2, 1, 1, 1));
    // Type 1 steps by month and takes in the end's month, though 3 February comes before the 20th:
    // four values for five records. 2024-11-01 is a Friday, hence 金, where the 20th would give 水.
    // The last record gets an empty date and an empty weekday, which leaves the comma.
    ASSERT_EQ(RunSeries(o), 1);
    EXPECT_EQ(Out(), (std::vector<std::string>{"2024/11,金", "2024/12,日", "2025/01,水", "2025/02,土", ","}));

    // Start and end on the same day give one value, not none; the second record's field is
    // emptied.
    Load({"1", "2"});
    o = Dates({2024, 1, 5}, {2024, 1, 5}, Form(0, 0, 0, 1));
    ASSERT_EQ(RunSeries(o), 1);
    EXPECT_EQ(Out(), (std::vector<std::string>{"20240105", ""}));
}

TEST_F(DateTimeSeriesRun, TimesStepByMinuteOrBySecond) {
    Load({"1", "2", "3", "4"});
    // Without seconds the start's seconds carry on unseen.
    ASSERT_EQ(RunSeries(Times(12 * 3600 + 58 * 60 + 30, 13 * 3600, 1, 0)), 1);
    // The steps are 12:58:30, 12:59:30 and 13:00:30. The third is past the end of 13:00:00, so 午後
    // 01:00 does not appear, although the end itself names that minute.
    EXPECT_EQ(Out(), (std::vector<std::string>{"午後 00:58", "午後 00:59", "", ""}));

    Load({"1", "2", "3", "4"});
    // With seconds the step is one second and the end is included. The series stops there and does
    // not run on past midnight to 00:00:00.
    ASSERT_EQ(RunSeries(Times(23 * 3600 + 59 * 60 + 58, 23 * 3600 + 59 * 60 + 59, 0, 1)), 1);
    EXPECT_EQ(Out(), (std::vector<std::string>{"23:59:58", "23:59:59", "", ""}));
}

TEST_F(DateTimeSeriesRun, ARecordPastTheLimitStopsBeforeTheCommit) {
    // 1,999 fields; a weekday inserted beside the date makes 2,001.
    Load({std::string(1998, ','), "x"});
    // Kept to show that a stopped run leaves the working text as it was.
    const std::string before = Working();
    DateTimeBatOptions o = Dates({2024, 1, 5}, {2024, 1, 6}, Form(0, 0, 0, 1, 1));
    // Mode 0 keeps the old field. Replacing it would take one away for the two put in: 1,999 - 1 +
    // 2 = 2,000.
    o.MakeField = 0;
    EXPECT_EQ(RunSeries(o), 0);
    EXPECT_TRUE(Shown(30136));
    EXPECT_EQ(Working(), before);
    // No commit, so there is nothing to undo.
    EXPECT_FALSE(S().UndoAvailable);
}

// ---- random dates and times, clock fixed at 2024-06-01 10:00:00 ----

class RandomDateTimeTest : public FieldTest {
protected:
    // The seconds seed the draws and the local date is the "today" that ages count from. Another
    // number of seconds changes the literal values expected below, even on the same day.
    FixedClock clock_{1717200000, {2024, 6, 1, 10, 0, 0}};

    static RandomDateTimeOptions Options(int count) {
        RandomDateTimeOptions o;
        o.RandomRecordCount = count;
        return o;
    }
    // The same day as clock_; the two must be moved together.
    static int64_t Today(int h, int m, int s) { return LocalSeconds({2024, 6, 1, h, m, s}); }
};

TEST_F(RandomDateTimeTest, EachKindDrawsItsValuesFromTheSecondsSeed) {
    TextList v;
    // One options object serves all four kinds, so a setting made for one kind stays in force for
    // the next unless it is set again. Each call starts from the same seed, as the clock does not
    // move.
    RandomDateTimeOptions o = Options(4);
    o.StartDate = MakeDateValue(2024, 1, 1);
    o.EndDate = MakeDateValue(2024, 12, 31);
    o.DateForm = Form(0, 2, 0, 1, 3);
    ASSERT_EQ(MakeRandomDates(AppObj(), o, v), 1);
    EXPECT_EQ(Texts(v), (std::vector<std::string>{"2024/08/19,Mon.", "2024/11/11,Mon.", "2024/06/24,Mon.",
                                                  "2024/09/05,Thu."}));

    v.Clear();
    o.StartTime = Today(9, 0, 0);
    o.EndTime = Today(17, 59, 59);
    o.TimeForm.AddSec = 1;
    ASSERT_EQ(MakeRandomTimes(AppObj(), o, v), 1);
    EXPECT_EQ(Texts(v), (std::vector<std::string>{"15:27:45", "14:53:38", "12:25:15", "15:22:45"}));

    v.Clear();
    // The range lies across the era change of 2019-05-01, so one list holds both H31 and R01
    // dates.
    o.StartDate = MakeDateValue(2019, 4, 28);
    o.EndDate = MakeDateValue(2019, 5, 3);
    o.DateForm = Form(2, 0, 0, 1);
    o.StartTime = Today(0, 0, 0);
    o.EndTime = Today(23, 59, 59);
    // Clears the AddSec set for the times above; without this the texts would carry seconds.
    o.TimeForm = TimeFormOptions{};
    o.TimeForm.TIME_SW = 2;
    ASSERT_EQ(MakeRandomDateTimes(AppObj(), o, v), 1);
    EXPECT_EQ(Texts(v), (std::vector<std::string>{"R010501,AM 09:13", "H310430,PM 06:25", "R010501,AM 11:58",
                                                  "R010501,PM 09:04"}));

    v.Clear();
    // Writes the birth date with an era initial, and AddNenrei adds the age in a field of its own.
    // H03.09.18 is 1991-09-18: 2024 - 1991 = 33, less one because the birthday is still to come on
    // 1 June, gives 32. H06.02.16 has had its birthday, so 2024 - 1994 = 30 stands.
    o.Barth_SW = 1;
    o.AddNenrei = 1;
    ASSERT_EQ(MakeRandomBirthdays(AppObj(), o, v), 1);
    EXPECT_EQ(Texts(v),
              (std::vector<std::string>{"H03.09.18,32", "S52.12.08,46", "S63.11.08,35", "H06.02.16,30"}));
}

TEST_F(RandomDateTimeTest, SortedValuesAreInTimeOrderWhateverTheirForm) {
    // 午後 sorts before 午前 as text; the drawn times sort as times.
    TextList v;
    RandomDateTimeOptions o = Options(6);
    o.StartTime = Today(0, 0, 0);
    o.EndTime = Today(23, 59, 59);
    o.TimeForm.TIME_SW = 1;
    // 1 sorts upward, 2 downward.
    o.Sort = 1;
    MakeRandomTimes(AppObj(), o, v);
    const std::vector<std::string> ascending{"午前 02:53", "午前 03:09", "午前 03:27",
                                             "午後 06:25", "午後 09:04", "午後 09:22"};
    EXPECT_EQ(Texts(v), ascending);
    v.Clear();
    o.Sort = 2;
    // The fixed clock gives the same seed and so the same six times, which is why the exact
    // reverse can be expected.
    MakeRandomTimes(AppObj(), o, v);
    EXPECT_EQ(Texts(v), std::vector<std::string>(ascending.rbegin(), ascending.rend()));
}

TEST_F(RandomDateTimeTest, DateAndTimeDropLeadingZerosLikeDates) {
    TextList v;
    RandomDateTimeOptions o = Options(1);
    // Equal limits leave one possible value, so this test does not depend on the seed. The date
    // loses its zeros, but the time keeps the one in 09:05, since the setting belongs to the date
    // form.
    o.StartDate = o.EndDate = MakeDateValue(2024, 1, 5);
    o.DateForm = Form(0, 2, 0, 0);
    o.StartTime = o.EndTime = Today(9, 5, 0);
    MakeRandomDateTimes(AppObj(), o, v);
    EXPECT_EQ(Texts(v), std::vector<std::string>{"2024/1/5,09:05"});
}

TEST_F(RandomDateTimeTest, BirthDatesStayWithinTheAges) {
    TextList v, swapped;
    RandomDateTimeOptions o = Options(200);
    // The limits are today less each age: 2024 - 60 = 1964 and 2024 - 18 = 2006, both on 1 June.
    // Someone born on 1963-06-02 is still 60 too, but the range does not reach back that far.
    o.Barth1 = 18;
    o.Barth2 = 60;
    MakeRandomBirthdays(AppObj(), o, v);
    for (size_t i = 0; i < v.Size(); ++i) {
        // Year, month and day have fixed widths here, so comparing as text is comparing as dates.
        const std::string d(v[i]);
        EXPECT_GE(d, "1964.06.01");
        EXPECT_LE(d, "2006.06.01");
    }
    // Ages the wrong way round name the same range.
    std::swap(o.Barth1, o.Barth2);
    MakeRandomBirthdays(AppObj(), o, swapped);
    // Equal lists need the same seed as well as the same range; the fixed clock provides the seed.
    EXPECT_EQ(Texts(swapped), Texts(v));

    // Ages 0 to 0: today, age 0.
    v.Clear();
    // Fresh options, so the ages of the part above are gone.
    o = Options(3);
    o.Barth1 = o.Barth2 = 0;
    o.AddNenrei = 1;
    MakeRandomBirthdays(AppObj(), o, v);
    EXPECT_EQ(Texts(v), (std::vector<std::string>{"2024.06.01,0", "2024.06.01,0", "2024.06.01,0"}));
}

TEST(RandomBirthDates, On29FebruaryALimitYearWithoutItUses28February) {
    test::TestApp t;
    FixedClock clock(1709200000, {2024, 2, 29, 12, 0, 0});
    // One year back is 2023-02-29, which does not exist. The function reports that as not valid,
    // and the birthdays below fall back to the 28th.
    EXPECT_FALSE(YearsBeforeToday(1).Valid);
    RandomDateTimeOptions o;
    o.RandomRecordCount = 3;
    o.Barth1 = o.Barth2 = 1;
    o.AddNenrei = 1;
    TextList v;
    MakeRandomBirthdays(t.app, o, v);
    // Born on 2023-02-28, a person has turned 1 by 2024-02-29, so the age agrees with the limit
    // asked for.
    EXPECT_EQ(Texts(v), (std::vector<std::string>{"2023.02.28,1", "2023.02.28,1", "2023.02.28,1"}));
}

TEST(RandomBirthDates, AgeFromBirthDateCountsTheBirthdayItself) {
    FixedClock clock(1717200000, {2024, 6, 1, 10, 0, 0});
    EXPECT_EQ(AgeFromBirthDate("19640601"), "60");
    // The 60th birthday is tomorrow, so the age is still 59; one day earlier, above, it is 60.
    EXPECT_EQ(AgeFromBirthDate("19640602"), "59");
    // Seven digits are not a yyyymmdd date and give an empty text, not 0.
    EXPECT_EQ(AgeFromBirthDate("1964601"), "");
    EXPECT_TRUE(YearsBeforeToday(60).Valid);
    EXPECT_EQ(SplitDateValue(YearsBeforeToday(60)).Year, 1964);
}

} // namespace
} // namespace dv::test
