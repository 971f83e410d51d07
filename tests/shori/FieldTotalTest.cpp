// Field totals through the store: the summaries' key table, the groups with their
// counts and sums, the list's texts, and that the data stay untouched.
#include <gtest/gtest.h>

#include "shori/FieldFixture.h"
#include "shori/common/TotalsTable.h"
#include "shori/field/FieldTotal.h"

namespace dv::test {
namespace {

// Loads records into the store, runs the field totals over the selected range and compares the
// resulting list with expected rows. The tests that total records call Load, then SelectAll or
// Select, then Rows, which turns each TotalRow into one comparable line. The others work without
// records: one drives TotalsTable directly through Add, Finish and Next, one checks number texts,
// and one checks the parameter test and its messages.
class FieldTotalTest : public FieldTest {
protected:
    // The list's rows, cells joined by "|" (UTF-8).
    std::vector<std::string> Rows(const FieldTotalParams& p, KeySort::Options sort = {}) {
        std::vector<TotalRow> rows;
        // The range comes from the store's current view, so a test must load and select before it
        // calls Rows.
        EXPECT_TRUE(RunFieldTotals(S(), nullptr, ViewRecordRange(S()), p, rows, sort));
        std::vector<std::string> out;
        for (size_t r = 0; r < rows.size(); ++r) {
            std::string line;
            for (int c = 0; c < TotalListColumns; ++c) {
                if (c > 0) line += "|";
                // A line has twelve cells: the row number counted from 1, five keys, the count and
                // five sums.
                line += U(TotalRowText(rows[r], static_cast<int64_t>(r) + 1, c));
            }
            out.push_back(line);
        }
        return out;
    }
    // Positions are field numbers counted from 1; 0 marks a slot that is not used.
    static FieldTotalParams Params(std::array<int, 5> keys, std::array<int, 5> sums) {
        FieldTotalParams p;
        p.KeyPos = keys;
        p.SumPos = sums;
        return p;
    }
};

TEST_F(FieldTotalTest, TableGivesTextsBackInTheirOrder) {
    // The explicit length keeps the NUL and the "b"; without it the string would end at "a".
    const std::string nul("a\0b", 3);
    struct Case {
        bool descending;
        std::vector<std::string> firsts; // expected first texts in order
    } cases[] = {
        {false, {"", "a", nul, "ab", "z", J(u8"あ"), J(u8"ｱ")}},
        {true, {J(u8"ｱ"), J(u8"あ"), "z", "ab", nul, "a", ""}},
    };
    for (const auto& c : cases) {
        for (int64_t budget : {int64_t(0), int64_t(1)}) {
            KeySort::Options o;
            // The loop value just picks a budget: 0 stands for 64 MiB, 1 for a single byte. Both
            // must give the same order.
            o.MemoryBudget = budget == 0 ? int64_t(64) << 20 : 1; // 1: every entry its own run
            TotalsTable table(2, 1, c.descending, o);
            const std::vector<std::string> texts = {"z", J(u8"ｱ"), "ab", "a", nul, J(u8"あ"), ""};
            for (size_t i = 0; i < texts.size(); ++i) {
                // The second text is derived from the first, so texts paired with the wrong entry
                // show up on reading back.
                const std::string second = texts[i] + "!";
                const std::string_view t[2] = {texts[i], second};
                // Halves are exact in a double, so the number can be compared with EXPECT_EQ:
                // offset 2 carries 2.5.
                const double n = static_cast<double>(i) + 0.5;
                ASSERT_TRUE(table.Add(static_cast<int64_t>(i), t, &n));
            }
            ASSERT_TRUE(table.Finish());
            std::vector<std::string> got;
            TotalsEntry e;
            while (table.Next(e)) {
                got.emplace_back(e.Texts[0]);
                EXPECT_EQ(std::string(e.Texts[1]), got.back() + "!");
                EXPECT_EQ(e.Numbers[0], static_cast<double>(e.Offset) + 0.5);
                EXPECT_EQ(texts[static_cast<size_t>(e.Offset)], got.back());
            }
            EXPECT_EQ(got, c.firsts) << c.descending << " budget " << budget;
        }
    }
}

TEST_F(FieldTotalTest, Groups) {
    const std::string long1 = std::string(98, 'k') + J(u8"あ") + "1"; // differs after byte 99
    const std::string long2 = std::string(98, 'k') + J(u8"あ") + "2";
    struct Case {
        const char* name;
        Recs in;
        std::array<int, 5> keys, sums;
        // In the first case keys {0, 3, 0, 5, 0} move up to the first two key cells, while sums
        // stay in their slots: fields 2 and 4 of the two A,B records give 1+2=3 and 2+3=5, hence
        // "1|A|B||||2|0|3|0|5|0".
        std::vector<std::string> want;
        // The case with numbers inside texts needs ";" because its "1,234" holds a comma. Its sum
        // is 1234 + 5 - 2.5 = 1,236.5: "▲5" counts as plus 5, and "abc" and the empty field add
        // nothing but are still counted.
        const char* delimiter = ",";
    } cases[] = {
        {"keys compacted, sums by their spin",
         {"x,1,A,2,B", "y,2,A,3,B", "z,4,A,5,C"},
         {0, 3, 0, 5, 0},
         {0, 2, 0, 4, 0},
         {"1|A|B||||2|0|3|0|5|0", "2|A|C||||1|0|4|0|5|0"}},
        {"keys are compared one by one",
         {"A,BC,1", "AB,C,1", "A,BC,1"},
         {1, 2, 0, 0, 0},
         {3, 0, 0, 0, 0},
         {"1|A|BC||||2|2|0|0|0|0", "2|AB|C||||1|1|0|0|0|0"}},
        {"unsigned byte order, empty and missing keys first",
         {J(u8"ｱ,1"), J(u8"あ,1"), "a,1", ",1", "", "a,2"},
         {1, 0, 0, 0, 0},
         {2, 0, 0, 0, 0},
         {"1||||||2|1|0|0|0|0", "2|a|||||2|3|0|0|0|0", "3|あ|||||1|1|0|0|0|0", "4|ｱ|||||1|1|0|0|0|0"}},
        {"numbers inside texts",
         {J(u8"k;1,234円"), J(u8"k;▲5"), "k;-2.5", "k;abc", "k;"},
         {1, 0, 0, 0, 0},
         {2, 0, 0, 0, 0},
         {"1|k|||||5|1,236.5|0|0|0|0"},
         ";"},
        {"long keys kept whole",
         {long1 + ",1", long2 + ",1", long1 + ",1"},
         {1, 0, 0, 0, 0},
         {2, 0, 0, 0, 0},
         {}},
    };
    for (const auto& c : cases) {
        Load(c.in);
        // Set anew for each case, so the ";" of one case does not reach the next.
        AppObj().FieldDelimiter = c.delimiter;
        SelectAll();
        const auto rows = Rows(Params(c.keys, c.sums));
        if (std::string(c.name) == "long keys kept whole") {
            // Keys cut before their last character would fall into one group of three. The size is
            // asserted first because the rows are indexed next.
            ASSERT_EQ(rows.size(), 2u) << c.name;
            EXPECT_EQ(rows[0], "1|" + U(long1) + "|||||2|2|0|0|0|0");
            EXPECT_EQ(rows[1], "2|" + U(long2) + "|||||1|1|0|0|0|0");
            continue;
        }
        EXPECT_EQ(rows, c.want) << c.name;
    }
}

TEST_F(FieldTotalTest, SumAndCountTexts) {
    struct Case {
        double sum;
        const char* text;
    } cases[] = {
        {1234567.25, "1,234,567.25"},
        {1234567, "1,234,567"},
        {1234567890, "1234567890"},
        {2.0000001, "2."},
        {-1234.5, "-1,234.5"},
        {0, "0"},
        {12.5, "12.5"},
    };
    // Separators appear in 1,234,567 but not in the ten-digit 1234567890, and 2.0000001 keeps its
    // point as "2.".
    for (const auto& c : cases) EXPECT_EQ(FormatTotalSum(c.sum), c.text) << c.sum;
    TotalRow row;
    row.Count = 1234;
    // Column 0 shows the number passed in, not anything held by the row.
    EXPECT_EQ(TotalRowText(row, 7, 0), "7");
    EXPECT_EQ(TotalRowText(row, 7, 6), "1,234");
}

TEST_F(FieldTotalTest, RangeOnlyAndDataUntouched) {
    Load({"a,1", "b,2", "a,3", "b,4", "a,5"});
    // Records count from 0 and both ends are included: "b,2", "a,3" and "b,4" are totalled, giving
    // a=3 and b=2+4=6.
    Select(1, 3);
    // Cleared after loading, so a nonzero value later can come only from the totals.
    S().Modified = 0;
    const std::string before = Working();
    const bool undo = S().UndoAvailable;
    EXPECT_EQ(Rows(Params({1, 0, 0, 0, 0}, {2, 0, 0, 0, 0})),
              (std::vector<std::string>{"1|a|||||1|3|0|0|0|0", "2|b|||||2|6|0|0|0|0"}));
    EXPECT_EQ(Working(), before);
    EXPECT_EQ(S().Modified, 0);
    EXPECT_EQ(S().UndoAvailable, undo);
    EXPECT_EQ(S().OutputFile, nullptr);
}

TEST_F(FieldTotalTest, ExternalMergeGivesTheSameRows) {
    Recs in;
    // Keys repeat every 37 records, so a group's members lie far apart in the input and must be
    // brought together by the sort.
    for (int i = 0; i < 500; ++i) in.push_back(std::to_string(i % 37) + "," + std::to_string(i));
    Load(in);
    SelectAll();
    const auto p = Params({1, 0, 0, 0, 0}, {2, 0, 0, 0, 0});
    KeySort::Options small;
    small.MemoryBudget = 8192;
    const auto rows = Rows(p);
    // Fixes the group count first, so two equally empty or short results cannot pass as equal.
    EXPECT_EQ(rows.size(), 37u);
    EXPECT_EQ(Rows(p, small), rows);
}

TEST_F(FieldTotalTest, MissingKeyOrSumField) {
    struct Case {
        std::array<int, 5> keys, sums;
        // 1 means no key field, 2 no sum field, 0 accepted; one used slot of each kind is enough,
        // even the last.
        int result;
        const char* prefix;
    } cases[] = {
        {{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, 1, "キー"},
        {{0, 2, 0, 0, 0}, {0, 0, 0, 0, 0}, 2, "集計"},
        {{0, 0, 0, 0, 2}, {0, 0, 0, 0, 1}, 0, nullptr},
    };
    for (const auto& c : cases) {
        // Messages pile up across cases, and the checks below expect one or none.
        Ui().Messages.clear();
        EXPECT_EQ(CheckFieldTotalParams(nullptr, Params(c.keys, c.sums)), c.result);
        if (c.prefix) {
            ASSERT_EQ(Ui().Messages.size(), 1u);
            EXPECT_EQ(Ui().Messages[0].Text, std::string(c.prefix) + "フィールドが指定されていません");
        } else {
            EXPECT_TRUE(Ui().Messages.empty());
        }
    }
}

} // namespace
} // namespace dv::test
