// Item counts and run counts over a loaded store: the tables they build and the
// stepping through the listed records.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "shori/FieldFixture.h"
#include "shori/record/Counting.h"
#include "shori/record/DblCount.h"

namespace dv::test {
namespace {

using Rows = std::vector<CountRow>;

// prefix + the number (built in steps: the one-expression form trips a false
// -Wrestrict of the compiler).
std::string Tag(const char* prefix, int n) {
    std::string s = prefix;
    s += std::to_string(n);
    return s;
}

// Runs an item count over the loaded store and hands back its display rows.
class CountsTest : public FieldTest {
protected:
    Rows Count(const CountingParams& p, RecordRange range = {}) {
        // A negative First stands for the whole store. The record count is read here, so Load must
        // come before Count.
        if (range.First < 0) range = {0, S().RecordCount - 1};
        CountingResult r;
        EXPECT_TRUE(RunCounting(S(), nullptr, AppObj(), p, range, r));
        // Keeps what the rows do not carry, such as column names and the ClassesCut flag. The next
        // Count overwrites it.
        last_ = r;
        return r.Rows();
    }
    CountingResult last_;
};

// Houhou counts from 0, so 0 is "method 1" in the case names and 1 is "method 2". The field
// defaults also count from 0: class in field 1, count value in field 2.
CountingParams Method(int houhou, int bun = 0, int cnt = 1) {
    CountingParams p;
    p.Houhou = houhou;
    p.BunField = bun;
    p.CntField = cnt;
    return p;
}

TEST_F(CountsTest, ItemCountTables) {
    struct Case {
        const char* Name;
        Recs In;
        CountingParams P;
        std::vector<std::string> Columns;
        Rows Out;
    };
    CountingParams sorted = Method(1);
    // Sort 2 orders the value columns descending. The case before it, without Sort, expects them
    // in order of first appearance: x, empty, y.
    sorted.Sort = 2;
    CountingParams cut = Method(0);
    cut.DoCut1 = 1;
    // The position counts from 0: "ab" and "cb" both give "b", while "x" has nothing there and
    // gives an empty class.
    cut.CutPos1 = 1;
    cut.CutLen1 = 1;
    const std::string total = J(u8"合計");
    // An expected row is its number, the class, then the counts; the total row takes the next
    // number. In method 2, "B," creates the empty column but adds nothing to it, so the totals are
    // 2, 0 and 1.
    const Case cases[] = {
        {"method 1: records with a count value; empty ones still make their row",
         {"A,x", "B,", "A,y", "A,"},
         Method(0),
         {J(u8"項目1")},
         {{"1", "A", "2"}, {"2", "B", "0"}, {"3", total, "2"}}},
        {"method 2: one column per value, an empty value's column stays 0",
         {"A,x", "B,", "A,y", "B,x"},
         Method(1),
         {"x", "", "y"},
         {{"1", "A", "1", "0", "1"}, {"2", "B", "1", "0", "0"}, {"3", total, "2", "0", "1"}}},
        {"method 2, columns descending",
         {"A,b", "A,c", "A,a"},
         sorted,
         {"c", "b", "a"},
         {{"1", "A", "1", "1", "1"}, {"2", total, "1", "1", "1"}}},
        {"a cut beyond the value forms its own row",
         {"ab,1", "x,1", "cb,1"},
         cut,
         {J(u8"項目1")},
         {{"1", "b", "2"}, {"2", "", "1"}, {"3", total, "3"}}},
        {"one record", {"A,1"}, Method(0), {J(u8"項目1")}, {{"1", "A", "1"}, {"2", total, "1"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Load(c.In);
        EXPECT_EQ(Count(c.P), c.Out);
        EXPECT_EQ(last_.Columns, c.Columns);
    }
}

TEST_F(CountsTest, ItemCountLimits) {
    // 101 distinct count values: the last one has no column and is not counted.
    Recs recs;
    for (int i = 0; i < 101; ++i) recs.push_back(Tag("A,", i));
    Load(recs);
    Rows rows = Count(Method(1));
    EXPECT_EQ(last_.Columns.size(), 100u);
    EXPECT_EQ(rows.back()[1], J(u8"合計"));
    // Number, class and 100 value columns.
    EXPECT_EQ(rows[0].size(), 102u);
    // The hundredth column holds just its own record; the 101st value is not merged into it.
    EXPECT_EQ(last_.Totals[99], 1);
    EXPECT_EQ(std::accumulate(last_.Totals.begin(), last_.Totals.end(), int64_t{0}), 100);

    // 10,001 classes: the last one's records are left out, and the run says so once.
    recs.clear();
    for (int i = 0; i < 10001; ++i) recs.push_back(std::to_string(i) + ",x");
    // A second record for the class beyond the limit, so that a message per record left out would
    // show up as two.
    recs.push_back("10000,x");
    Load(recs);
    // Leaves only this run's messages for the size check below.
    Ui().Messages.clear();
    rows = Count(Method(0));
    EXPECT_TRUE(last_.ClassesCut);
    EXPECT_EQ(last_.Classes.size(), 10000u);
    // Of 10,002 records, the two of class 10000 are missing from the total.
    EXPECT_EQ(rows.back()[2], "10000");
    ASSERT_EQ(Ui().Messages.size(), 1u);
    EXPECT_TRUE(Shown(30539));
}

TEST_F(CountsTest, HeaderSortKeepsTheTotalLast) {
    Load({J(u8"合計,1"), "b,1", "b,1", "b,1", "b,1", "b,1", "b,1", "b,1", "b,1", "b,1", "c,1"});
    // Nine "b" records and one each of the others: counts 1, 9, 1.
    Rows rows = Count(Method(0));
    // SortCountRows orders whatever rows it is given, so the total row has to be left out
    // beforehand.
    Rows classes(rows.begin(), rows.end() - 1);
    SortCountRows(classes, 2, 0, 1); // counts descending, as numbers
    // The number column is rewritten after sorting: b was row 2 and is now row 1.
    EXPECT_EQ(classes[0], (CountRow{"1", "b", "9"}));
    EXPECT_EQ(classes[1][2], "1");
    // The total row is kept apart: a class named like it sorts like any other.
    SortCountRows(classes, 1, 1, 0);
    EXPECT_EQ(classes[2], (CountRow{"3", J(u8"合計"), "1"}));
    EXPECT_EQ(rows.back()[0], "4");

    // As numbers the order is 9, 10, 100. As text "9" comes last, because it is compared by its
    // first character.
    Rows numbers = {{"1", "a", "9"}, {"2", "b", "100"}, {"3", "c", "10"}};
    Rows asText = numbers;
    SortCountRows(numbers, 2, 1, 1);
    SortCountRows(asText, 2, 1, 0);
    auto column = [](const Rows& r) {
        std::vector<std::string> out;
        for (const CountRow& row : r) out.push_back(row[2]);
        return out;
    };
    EXPECT_EQ(column(numbers), (std::vector<std::string>{"9", "10", "100"}));
    EXPECT_EQ(column(asText), (std::vector<std::string>{"10", "100", "9"}));
    EXPECT_EQ(numbers[0][0], "1");
}

// ---- Run counts -----------------------------------------------------------------

DblCountParams Joken(int joken, std::string given = {}) {
    DblCountParams p;
    // Selects what makes a run: 0 equal neighbouring values, 1 the given string, 2 a numeric
    // range.
    p.Joken = joken;
    p.RText = std::move(given);
    return p;
}

TEST_F(CountsTest, RunTables) {
    struct Case {
        const char* Name;
        Recs In; // one field each
        DblCountParams P;
        // Length, number of runs of that length, and the last record of each run, counted from 1.
        // A, A, B, B, B, A gives length 2 ending at 2 and length 3 ending at 5; the single A at
        // the end is not listed.
        std::vector<RunEntry> Out;
        RecordRange Range{};
    };
    DblCountParams blanks = Joken(0);
    // Blanks neither count nor end a run: A, empty, A has length 2 and ends at record 3.
    blanks.SpcMusi = 1;
    DblCountParams range = Joken(2);
    // Min stays empty, so -5 is within range. The text "abc" also counts as within it, and 101
    // ends the run at length 3.
    range.Max = "100";
    DblCountParams cut = Joken(0);
    cut.DoCut = 1;
    // "Ax" and "Ay" are both compared as "A".
    cut.CutLen = 1;
    const Case cases[] = {
        {"same string", {"A", "A", "B", "B", "B", "A"}, Joken(0), {{2, 1, "2"}, {3, 1, "5"}}},
        {"leading parts continue", {"ABC", "AB", "A", "X"}, Joken(0), {{3, 1, "3"}}},
        {"a longer value does not", {"AB", "ABC"}, Joken(0), {}},
        {"a run at the end lists the last record", {"x", "A", "A"}, Joken(0), {{2, 1, "3"}}},
        {"given string", {"Y", "X", "X", "Z"}, Joken(1, "X"), {{2, 1, "3"}}},
        {"range with the upper bound only", {"0", "-5", "abc", "101"}, range, {{3, 1, "3"}}},
        {"blanks passed over", {"A", "", "A", "B"}, blanks, {{2, 1, "3"}}},
        {"blanks end a run otherwise", {"A", "", "A", "B"}, Joken(0), {}},
        {"cut", {"Ax", "Ay", "B"}, cut, {{2, 1, "2"}}},
        {"within the range only", {"A", "A", "A", "A"}, Joken(0), {{2, 1, "3"}}, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Load(c.In);
        // Worked out after Load, because the whole range depends on how many records this case
        // has.
        RecordRange r = c.Range.First < 0 ? RecordRange{0, S().RecordCount - 1} : c.Range;
        double lo = 0, hi = 0;
        // Must come before CountRuns, which takes the bounds that this check writes to lo and hi.
        ASSERT_EQ(CheckDblCountInput(nullptr, c.P, lo, hi), DblCountRefusal::None);
        std::vector<RunEntry> got;
        ASSERT_TRUE(CountRuns(S(), nullptr, AppObj(), c.P, r, lo, hi, got));
        // ASSERT, because the loop indexes c.Out by the size of got.
        ASSERT_EQ(got.size(), c.Out.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].Length, c.Out[i].Length);
            EXPECT_EQ(got[i].Occurrences, c.Out[i].Occurrences);
            EXPECT_EQ(got[i].Records, c.Out[i].Records);
        }
    }
    EXPECT_EQ(FormatRunLength(12), "      12");
}

TEST_F(CountsTest, RunLimits) {
    // 101 runs of two: all counted, 99 numbers listed. Then 1,001 distinct lengths.
    Recs recs;
    // The numbers ascend, so no value is a leading part of the one before it, which would join two
    // pairs into one run.
    for (int i = 0; i < 101; ++i) {
        recs.push_back(Tag("A", i));
        recs.push_back(Tag("A", i));
    }
    Load(recs);
    std::vector<RunEntry> got;
    ASSERT_TRUE(CountRuns(S(), nullptr, AppObj(), Joken(0), {0, S().RecordCount - 1}, 0, 0, got));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].Occurrences, 101);
    // 98 commas separate 99 record numbers, although all 101 runs are counted.
    EXPECT_EQ(std::count(got[0].Records.begin(), got[0].Records.end(), ','), 98);

    recs.clear();
    // Value len is repeated len times, giving one run for each length from 2 to 1002, which is
    // 1,001 lengths.
    for (int len = 2; len <= 1002; ++len)
        for (int i = 0; i < len; ++i) recs.push_back(std::to_string(len));
    Load(recs);
    ASSERT_TRUE(CountRuns(S(), nullptr, AppObj(), Joken(0), {0, S().RecordCount - 1}, 0, 0, got));
    EXPECT_EQ(got.size(), 1000u);
    // Lengths 2 to 1001 fill the 1,000 entries; the last new length, 1002, is dropped.
    EXPECT_EQ(got.back().Length, 1001);
}

TEST_F(CountsTest, RunCountInputChecks) {
    struct Case {
        const char* Name;
        DblCountParams P;
        DblCountRefusal Refusal;
        int Message;
    };
    // A value cut to 2 characters can never equal the three of "abc", so the input is refused.
    DblCountParams cutMismatch = Joken(1, "abc");
    cutMismatch.DoCut = 1;
    cutMismatch.CutLen = 2;
    // Two characters but four bytes in CP932; being accepted with CutLen 2 shows that the check
    // counts characters.
    DblCountParams cutChars = Joken(1, J(u8"東京"));
    cutChars.DoCut = 1;
    cutChars.CutLen = 2;
    DblCountParams noBounds = Joken(2);
    DblCountParams reversed = Joken(2);
    // As text "10" sorts before "9", so this refusal shows that the bounds are compared as
    // numbers.
    reversed.Min = "10";
    reversed.Max = "9";
    DblCountParams equal = Joken(2);
    // Equal bounds are accepted and leave a range of one value.
    equal.Min = equal.Max = "5";
    const Case cases[] = {
        {"empty given string", Joken(1), DblCountRefusal::GivenString, 30008},
        {"cut length mismatch", cutMismatch, DblCountRefusal::GivenString, 30123},
        {"characters counted as characters", cutChars, DblCountRefusal::None, 0},
        {"no bound", noBounds, DblCountRefusal::LowerBound, 30008},
        {"reversed bounds", reversed, DblCountRefusal::LowerBound, 30149},
        {"equal bounds", equal, DblCountRefusal::None, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Accepted cases expect no message at all, so those of earlier cases have to go.
        Ui().Messages.clear();
        double lo = 0, hi = 0;
        EXPECT_EQ(CheckDblCountInput(nullptr, c.P, lo, hi), c.Refusal);
        if (c.Message)
            EXPECT_TRUE(Shown(c.Message));
        else
            EXPECT_TRUE(Ui().Messages.empty());
    }
}

TEST_F(CountsTest, SteppingThroughListedRecordsWrapsRound) {
    const std::string list = "3,7,12";
    int current = -1;
    std::vector<int> shown;
    // Each result is the next starting point. The list counts records from 1 and the result from
    // 0: -1 leads to 2 (record 3), then 6, 11, and round to 2 again.
    for (int i = 0; i < 5; ++i) shown.push_back(current = NextListedRecord(list, current));
    EXPECT_EQ(shown, (std::vector<int>{2, 6, 11, 2, 6}));
    // An empty list has nothing to step to and gives -1, whatever the current record.
    EXPECT_EQ(NextListedRecord("", 5), -1);
}

} // namespace
} // namespace dv::test
