/*
 * Checks the deletion of records by a single condition over marked fields: texts, empty or equal
 * values, number, date and time comparisons and ranges, and symbols. Each test loads records,
 * marks the target fields and selects a range, then calls Start, which prepares the run and passes
 * it to the worker under the fixture's processing protocol. The marks, the current field and the
 * selection live in the shared view state, so they must be set after loading and before Start. A
 * refusal comes from the preparation and a run without effect from the worker, and in both cases
 * the records must stay as they were.
 */
#include <gtest/gtest.h>

#include <functional>

#include "common/DateTime.h"
#include "shori/record/LineDel.h"
#include "shori/record/RecordDeleteFixture.h"

namespace dv::test {
namespace {

class LineDelTest : public DeleteTest {
protected:
    // Marks the fields (1-based), makes `main` the current field and selects every record.
    void Target(std::vector<int> fields, int main) {
        Mark(fields);
        // CurrentField counts from 0 while the marks and main count from 1, so field 2 is stored
        // as 1.
        S().CurrentField = main - 1;
        SelectAll();
    }
    // Prepares and runs; 1 when committed, 0 when the worker failed, -1 when refused.
    int Start(const LineDelParams& p, LineDelFocus* focus = nullptr) {
        LineDelRun run;
        // Kept in a local so that focus may be null and is written only when the start is refused.
        LineDelFocus f = LineDelFocus::None;
        if (!PrepareLineDel(nullptr, S(), p, run, f)) {
            if (focus) *focus = f;
            return -1;
        }
        KeepCounts counts;
        return Run([&] { return LineDelWorker(S(), nullptr, run, counts); });
    }
};

// joken counts from 0, one below the number in brackets that the case names carry: 0 is condition
// (1) and 11 is condition (12). Mode 0 deletes the matching records, mode 1 the others.
LineDelParams Cond(int joken, int mode = 0) {
    LineDelParams p;
    p.Joken = joken;
    p.DelOrLeave = mode;
    return p;
}

int64_t Day(int y, int m, int d) {
    return DaysFromCivil(y, m, d);
}

struct Case {
    const char* Name;
    std::vector<std::string> Records;
    std::vector<int> Fields;
    // The field the comparing conditions measure against the other marked ones. In (3) it must be
    // greater than the others: 10 against 5 matches, 10 against 10 does not.
    int Main;
    std::function<void(LineDelParams&)> Setup;
    std::vector<std::string> Remaining; // after deleting the matching records
};

TEST_F(LineDelTest, EachConditionDeletesTheMatchingRecords) {
    const Case cases[] = {
        {"(1) a blank joins the target texts",
         {"x,A,B", "y,AB,C"},
         {2, 3},
         2,
         [](auto& p) { p.Joken = 0, p.Moji1 = "A B"; },
         {"y,AB,C"}},
        {"(1) And needs both strings",
         {"1,A,B", "2,A,C"},
         {2, 3},
         2,
         [](auto& p) { p.Joken = 0, p.Moji1 = "A", p.Moji2 = "B", p.AndOrOr = 0; },
         {"2,A,C"}},
        {"(1) Or takes either",
         {"1,A,C", "2,C,B", "3,C,D"},
         {2, 3},
         2,
         [](auto& p) { p.Joken = 0, p.Moji1 = "A", p.Moji2 = "B"; },
         {"3,C,D"}},
        {"(1) without string 2 And is string 1 alone",
         {"1,A,C", "2,C,D"},
         {2, 3},
         2,
         [](auto& p) { p.Joken = 0, p.Moji1 = "A", p.AndOrOr = 0; },
         {"2,C,D"}},
        {"(1) never inside a double-byte character",
         {"1,ア", "2,A"},
         {2},
         2,
         [](auto& p) { p.Joken = 0, p.Moji1 = "A"; },
         {"1,ア"}},
        {"(2) leading empty values pass, later ones count",
         {"1,,A,A", "2,A,,A", "3,,,"},
         {2, 3, 4},
         2,
         [](auto& p) { p.Joken = 1; },
         {"2,A,,A"}},
        {"(3) ties fail, a text reads as 0",
         {"1,10,10", "2,10,abc", "3,10,5", "4,5,10"},
         {2, 3},
         2,
         [](auto& p) { p.Joken = 2; },
         {"1,10,10", "4,5,10"}},
        {"(4) ties fail", {"1,5,10", "2,10,10"}, {2, 3}, 2, [](auto& p) { p.Joken = 3; }, {"2,10,10"}},
        {"(5) absolute values",
         {"1,-13", "2,12", "3,20", "4,21"},
         {2},
         2,
         [](auto& p) { p.Joken = 4, p.Min = "10", p.Max = "20", p.Abs = 1; },
         {"4,21"}},
        {"(5) signed values",
         {"1,-13", "2,12", "3,20", "4,21"},
         {2},
         2,
         [](auto& p) { p.Joken = 4, p.Min = "10", p.Max = "20"; },
         {"1,-13", "4,21"}},
        {"(5) swapped bounds",
         {"1,15", "2,25"},
         {2},
         2,
         [](auto& p) { p.Joken = 4, p.Min = "20", p.Max = "10"; },
         {"2,25"}},
        {"(5) only an upper bound",
         {"1,-100", "2,5", "3,6"},
         {2},
         2,
         [](auto& p) { p.Joken = 4, p.Max = "5"; },
         {"3,6"}},
        {"(5) the hyphen option reads -5 as 5",
         {"1,-5", "2,-6"},
         {2},
         2,
         [](auto& p) { p.Joken = 4, p.Min = "5", p.Max = "5", p.Opt[MatchIgnoreHyphens] = 1; },
         {"2,-6"}},
        {"(6) an unreadable main date matches, an earlier other date matches",
         {"1,abc,2024/01/01", "2,2024/01/02,2024/01/01", "3,2024/01/01,2024/01/02",
          "4,2024/01/01,2024/01/01"},
         {2, 3},
         2,
         [](auto& p) { p.Joken = 5; },
         {"3,2024/01/01,2024/01/02", "4,2024/01/01,2024/01/01"}},
        {"(7) an unreadable other date matches",
         {"1,2024/01/02,x", "2,2024/01/02,2024/01/01"},
         {2, 3},
         2,
         [](auto& p) { p.Joken = 6; },
         {"2,2024/01/02,2024/01/01"}},
        {"(8) only an upper date",
         {"1,2024/03/31", "2,2024/04/01"},
         {2},
         2,
         [](auto& p) { p.Joken = 7, p.Date2 = Day(2024, 3, 31); },
         {"2,2024/04/01"}},
        {"(9) strictly later than every other time",
         {"1,12:00:01,12:00:00", "2,12:00:00,12:00:00"},
         {2, 3},
         2,
         [](auto& p) { p.Joken = 8; },
         {"2,12:00:00,12:00:00"}},
        {"(10) strictly earlier",
         {"1,11:00:00,12:00:00", "2,13:00:00,12:00:00"},
         {2, 3},
         2,
         [](auto& p) { p.Joken = 9; },
         {"2,13:00:00,12:00:00"}},
        {"(11) both ends included, one colon is no time",
         {"1,12:30:00", "2,17:00:00", "3,17:00:01", "4,12:30"},
         {2},
         2,
         [](auto& p) { p.Joken = 10, p.Time1 = 9 * 3600, p.Time2 = 17 * 3600; },
         {"3,17:00:01"}},
        {"(11) an hour of 25 takes no part",
         {"1,12:00:00,25:00:00", "2,18:00:00,12:00:00"},
         {2, 3},
         2,
         [](auto& p) { p.Joken = 10, p.Time1 = 9 * 3600, p.Time2 = 17 * 3600; },
         {"2,18:00:00,12:00:00"}},
        {"(12) a middle dot between the names",
         {"1,山田・太郎", "2,山田太郎"},
         {2},
         2,
         [](auto& p) { p.Joken = 11; },
         {"2,山田太郎"}},
        {"(12) the options do not touch the symbols",
         {"1,a-b", "2,ab＃"},
         {2},
         2,
         [](auto& p) {
             // Even with these options on, the full-width ＃ is still found as a symbol and its
             // record goes, while the hyphen in a-b does not count as one and that record stays.
             p.Joken = 11, p.Opt = {1, 1, 1, 1, 1};
         },
         {"1,a-b"}},
        {"short records: a missing target field takes no part",
         {"1,A", "2,B,C", "3"},
         {2, 3},
         2,
         [](auto& p) { p.Joken = 1; },
         {"2,B,C"}},
    };
    // Some cases turn on a detail of the reading. In (1) the fields A and B are searched as "A B",
    // whereas AB and C give "AB C", which does not contain it. In (5) with absolute values -13
    // counts as 13 and falls between 10 and 20; the bound 20 itself matches too, and only 21
    // stays.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        LoadU(c.Records);
        Target(c.Fields, c.Main);
        // The condition number here is a placeholder; each Setup sets its own Joken along with the
        // values it needs.
        LineDelParams p = Cond(0);
        c.Setup(p);
        ASSERT_EQ(Start(p), 1) << Message();
        EXPECT_EQ(RecordsU(), c.Remaining);
    }
}

TEST_F(LineDelTest, DeletingTheOthersAndKeepingRecordsOutsideTheRange) {
    LoadU({"1,A", "2,A", "3,B", "4,C"});
    Target({2}, 2);
    // Has to come after Target, which selects every record. The rows count from 0, so 1 to 3
    // covers the records that begin with 2, 3 and 4.
    Select(1, 3); // record 1 holds A but lies outside
    // Mode 1 removes what does not match: within the range 2,A stays while 3,B and 4,C go. Records
    // outside are kept whatever they hold.
    LineDelParams p = Cond(0, 1);
    p.Moji1 = "A";
    ASSERT_EQ(Start(p), 1);
    EXPECT_EQ(RecordsU(), (std::vector<std::string>{"1,A", "2,A"}));
    EXPECT_TRUE(S().UndoAvailable);
}

TEST_F(LineDelTest, RefusalsLeaveTheDataAndNameTheControl) {
    struct Refusal {
        const char* Name;
        std::vector<int> Fields;
        std::function<void(LineDelParams&)> Setup;
        int Message;
        LineDelFocus Focus;
        bool JokenWritten; // the strings and bounds are stored before the picker checks
    } cases[] = {
        {"two-field condition, one field",
         {2},
         [](auto& p) { p.Joken = 2; },
         30366,
         LineDelFocus::None,
         false},
        {"no string 1", {2}, [](auto& p) { p.Joken = 0; }, 30008, LineDelFocus::String1, false},
        {"no number bound", {2}, [](auto& p) { p.Joken = 4; }, 30008, LineDelFocus::LowerNumber, false},
        {"both date pickers cleared",
         {2},
         [](auto& p) { p.Joken = 7; },
         30329,
         LineDelFocus::LowerDate,
         true},
        {"dates reversed",
         {2},
         [](auto& p) { p.Joken = 7, p.Date1 = Day(2024, 2, 1), p.Date2 = Day(2024, 1, 31); },
         30070,
         LineDelFocus::LowerDate,
         true},
        {"times reversed",
         {2},
         [](auto& p) { p.Joken = 10, p.Time1 = 3600, p.Time2 = 60; },
         30070,
         LineDelFocus::LowerTime,
         true},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.Name);
        // Marker values that a start would not write: if they are still there afterwards, the key
        // was not touched.
        Prof().WriteInt("LineDel", "Joken", -5);
        Prof().WriteString("LineDel", "YMD1", "none");
        LoadU({"1,5", "2,6"});
        Target(c.Fields, c.Fields[0]);
        LineDelParams p = Cond(0);
        // Clears both bounds so that the case without a number bound really has none, whatever the
        // defaults are.
        p.Min = p.Max = "";
        c.Setup(p);
        LineDelFocus focus = LineDelFocus::None;
        EXPECT_EQ(Start(p, &focus), -1);
        EXPECT_TRUE(Shown(c.Message));
        EXPECT_EQ(focus, c.Focus);
        EXPECT_EQ(RecordsU(), (std::vector<std::string>{"1,5", "2,6"}));
        // Passes when the marker is gone exactly in the cases that expect a write. The checks of
        // the fields, string 1 and the number bounds come before the first write, those of the
        // dates and times after it.
        EXPECT_EQ(Prof().GetInt("LineDel", "Joken", 0) != -5, c.JokenWritten);
        // The picker values are written only once their own check has passed, so even the reversed
        // dates leave this marker in place.
        EXPECT_EQ(Prof().GetString("LineDel", "YMD1", "none"), "none");
        EXPECT_FALSE(S().UndoAvailable);
    }
}

TEST_F(LineDelTest, NothingOrEverythingToDeleteChangesNothing) {
    LoadU({"1,A", "2,B"});
    Target({2}, 2);
    LineDelParams p = Cond(0);
    p.Moji1 = "Z";
    EXPECT_EQ(Start(p), 0);
    EXPECT_EQ(Message(), S8(u8"条件に合致するレコードはありませんでした"));
    // The string is still Z, which no record holds, so deleting the others would empty the data.
    // The worker stops with a message of its own instead of doing that.
    p.DelOrLeave = 1;
    EXPECT_EQ(Start(p), 0);
    EXPECT_TRUE(Shown(30327));
    p.DelOrLeave = 1;
    p.Moji1 = "A";
    // AndOrOr is left at its default, which takes either string: A matches the first record and B
    // the second, so no others remain to delete.
    p.Moji2 = "B"; // Or: both records match, none is deleted
    EXPECT_EQ(Start(p), 0);
    EXPECT_EQ(Message(), S8(u8"条件に合致しないレコードはありませんでした"));
    EXPECT_EQ(RecordsU(), (std::vector<std::string>{"1,A", "2,B"}));
}

TEST_F(LineDelTest, ProfileKeepsThePickersAsTyped) {
    LoadU({"1,2024/01/05", "2,2023/12/31"});
    Target({2}, 2);
    LineDelParams p = Cond(7);
    // Only the lower date is set, which makes the range open upwards: 2024/01/05 matches and goes,
    // 2023/12/31 is earlier and stays.
    p.Date1 = Day(2024, 1, 1);
    ASSERT_EQ(Start(p), 1);
    EXPECT_EQ(Prof().GetString("LineDel", "YMD1", ""), "20240101");
    // The default x tells an empty value that was written from a key that is absent. The empty
    // text stands for a cleared picker and must load back as no date, not as some day.
    EXPECT_EQ(Prof().GetString("LineDel", "YMD2", "x"), "");
    LineDelParams back;
    back.Load(Prof());
    EXPECT_EQ(back.Joken, 7);
    EXPECT_EQ(back.Date1, Day(2024, 1, 1));
    EXPECT_FALSE(back.Date2.has_value());
    EXPECT_EQ(RecordsU(), (std::vector<std::string>{"2,2023/12/31"}));
}

} // namespace
} // namespace dv::test
