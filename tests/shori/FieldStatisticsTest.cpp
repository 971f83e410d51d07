// Field statistics through the store: the list's values and the inserted field.
#include <gtest/gtest.h>

#include "shori/FieldFixture.h"
#include "shori/field/FieldToukei.h"

namespace dv::test {
namespace {

// Computes statistics of one field over the selected records and checks the list texts, the
// records holding the extremes and the field inserted from them. Stats takes its range from the
// store's selection, so records must be loaded and selected before it is called; Values then picks
// the value cell of each list row. The insertion tests go through the fixture's Run and compare
// the records afterwards.
class FieldStatisticsTest : public FieldTest {
protected:
    FieldStatistics Stats(int field) {
        FieldStatistics s;
        // EXPECT is used because gtest's ASSERT macros cannot stand in a function that returns a
        // value.
        EXPECT_TRUE(ComputeFieldStatistics(S(), nullptr, ViewRecordRange(S()), field, s));
        return s;
    }
    std::vector<std::string> Values(const FieldStatistics& s, int shosu, int nonZero) {
        std::vector<std::string> v;
        for (const auto& row : StatisticsRows(s, shosu, nonZero)) v.push_back(row[2]);
        return v;
    }
};

// The variance divides by the number of records: 10, 20 and 30 give (100 + 0 + 100) / 3 = 66.67,
// and its root is 8.16. A record without the field counts as 0 too, so the five values 0, 0, 0, 12
// and -3 have the mean 1.8. The extreme records are 0-based, and ties go to the earlier one.
TEST_F(FieldStatisticsTest, ListValues) {
    struct Case {
        const char* name;
        Recs in;
        int shosu, nonZero;
        std::vector<std::string> want; // max, min, mean, variance, deviation
        int maxRecord, minRecord;
    } cases[] = {
        {"three values", {"a,10", "b,20", "c,30"}, 2, 0, {"30.00", "10.00", "20.00", "66.67", "8.16"}, 2, 0},
        {"trimmed", {"a,10", "b,20", "c,30"}, 2, 1, {"30", "10", "20", "66.67", "8.16"}, 2, 0},
        {"whole numbers", {"a,10", "b,20", "c,30"}, 0, 0, {"30", "10", "20", "67", "8"}, 2, 0},
        {"all negative", {"a,-5", "b,-2", "c,-9"}, 0, 0, {"-2", "-9", "-5", "8", "3"}, 1, 2},
        {"first extreme wins", {"a,1", "b,7", "c,1", "d,7"}, 0, 0, {"7", "1", "4", "9", "3"}, 1, 0},
        {"non-numbers count as 0",
         {"a,", "b,abc", "c", "d, 12abc", "e,-3"},
         1,
         0,
         {"12.0", "-3.0", "1.8", "27.4", "5.2"},
         3,
         4},
        {"an infinite value leaves empty cells", {"a,1e999", "b,1"}, 0, 0, {"", "1", "", "", ""}, 0, 1},
    };
    for (const auto& c : cases) {
        Load(c.in);
        SelectAll();
        const FieldStatistics s = Stats(1);
        EXPECT_EQ(Values(s, c.shosu, c.nonZero), c.want) << c.name;
        EXPECT_EQ(s.MaximumRecord, c.maxRecord) << c.name;
        EXPECT_EQ(s.MinimumRecord, c.minRecord) << c.name;
    }
}

TEST_F(FieldStatisticsTest, NoTargetRecordsGiveAnEmptyList) {
    Load({"1", "2"});
    Select(-1, -1);
    // An empty range is no failure: the computation still succeeds, with a count of 0.
    const FieldStatistics s = Stats(0);
    EXPECT_EQ(s.Count, 0);
    EXPECT_TRUE(StatisticsRows(s, 2, 0).empty());
}

// Job 0 inserts the distance from the mean; job 1 inserts 50 + 10 × distance / deviation, so 10
// gives 50 - 100 / 8.165 = 37.75. Jobs 2 and 3 insert logarithms, 3 to base 10, and leave the
// value empty for 0, negatives and text. The value goes right after its source field. In the last
// case "b" gets no field but counts as 0, which makes the mean 4 / 3.
TEST_F(FieldStatisticsTest, InsertedValues) {
    struct Case {
        int job, field;
        Recs in;
        int first, last;
        Recs out;
    } cases[] = {
        {0, 0, {"10,x", "20,x", "30,x"}, 0, 2, {"10,-10,x", "20,0,x", "30,10,x"}},
        {1, 0, {"10", "20", "30", "99"}, 0, 2, {"10,37.75", "20,50", "30,62.25", "99"}},
        {1, 0, {"5,a", "5,b"}, 0, 1, {"5,,a", "5,,b"}}, // no deviation: empty values
        {2, 0, {"1", "0", "-1", "x"}, 0, 3, {"1,0", "0,", "-1,", "x,"}},
        {3, 0, {"100", "1000"}, 0, 1, {"100,2", "1000,3"}},
        {0, 1, {"a,1", "b", "c,3"}, 0, 2, {"a,1,-0.33", "b", "c,3,1.67"}},
    };
    for (const auto& c : cases) {
        Load(c.in);
        Select(c.first, c.last);
        FieldToukeiOptions o;
        o.Job = c.job;
        o.Shosu = 2;
        o.NonZero = 1;
        o.SelField = c.field;
        FieldStatistics s;
        ASSERT_EQ(Run([&] { return InsertStatisticField(S(), nullptr, ViewRecordRange(S()), o, s); }), 1);
        EXPECT_EQ(Records(), c.out) << c.job;
    }
}

TEST_F(FieldStatisticsTest, ARunUsesTheStatisticsOfItsOwnFieldAndRange) {
    Load({"1,100", "3,300", "5,500"});
    SelectAll();
    FieldStatistics s = Stats(0); // shown for field 1, then field 2 typed in
    FieldToukeiOptions o;
    o.SelField = 1;
    // s still holds field 1 with mean 3, which would turn 100 into 97. The run computes field 2
    // afresh, mean 300, and stores it in s.
    ASSERT_EQ(Run([&] { return InsertStatisticField(S(), nullptr, ViewRecordRange(S()), o, s); }), 1);
    EXPECT_EQ(Records(), (Recs{"1,100,-200", "3,300,0", "5,500,200"}));
    EXPECT_DOUBLE_EQ(s.Mean, 300);
}

TEST_F(FieldStatisticsTest, ARecordPastTheFieldLimitStopsTheRun) {
    // The second record already has 2000 fields, so one more is too many; the first record's new
    // field is given up with it.
    Load({"1", "2" + std::string(1999, ',')});
    SelectAll();
    const std::string before = Working();
    FieldStatistics s;
    EXPECT_EQ(Run([&] {
                  return InsertStatisticField(S(), nullptr, ViewRecordRange(S()), FieldToukeiOptions{}, s);
              }),
              0);
    EXPECT_TRUE(Shown(30136));
    EXPECT_EQ(Working(), before);
}

} // namespace
} // namespace dv::test
