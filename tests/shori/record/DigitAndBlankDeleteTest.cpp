// The multi-condition (digit) delete and the blank-record delete.
#include <gtest/gtest.h>

#include "shori/record/DelBlankRec.h"
#include "shori/record/LineDelMlt.h"
#include "shori/record/RecordDeleteFixture.h"

namespace dv::test {
namespace {

using Strs = std::vector<std::string>;

// The conditions that are switched on are joined by OR: "1234A" fails the tail-digits condition
// but matches once the other tail condition is on as well.
TEST(LineDelMlt, DigitConditions) {
    struct Case {
        const char* Value;
        int Between, TailNoNum, Tail;
        // A gap is ignored only when the whole of it equals an excluded text. With "-" excluded,
        // "03-1234-5678" no longer matches, but "03--1234" does, its gap being "--". An empty
        // entry ahead of "-" does not stop "-" from working.
        std::vector<std::string> Excluded;
        bool Want;
    } cases[] = {
        {"03-1234-5678", 1, 0, 0, {}, true},
        {"12a3", 1, 0, 0, {}, true},
        {"12345", 1, 0, 0, {}, false},
        {"A12", 1, 0, 0, {}, false},
        {"12-", 1, 0, 0, {}, false},
        {"03-1234-5678", 1, 0, 0, {"", "-"}, false},
        {"03--1234", 1, 0, 0, {"-"}, true},
        {"03-1234ー5", 1, 0, 0, {"-"}, true}, // the second gap is no hyphen
        {"1２3", 1, 0, 0, {}, true},          // a full-width digit is no digit
        {"1234A", 0, 1, 0, {}, true},
        {"1234ア", 0, 1, 0, {}, true},
        {"1234", 0, 1, 0, {}, false},
        {"ABC1234", 0, 0, 1, {}, true},
        {"12345", 0, 0, 1, {}, true},
        {"ABC123", 0, 0, 1, {}, false},
        {"1234A", 0, 0, 1, {}, false},
        {"1234A", 0, 1, 1, {}, true}, // either condition
        {"", 1, 1, 1, {}, false},     // an empty key never matches
    };
    for (const Case& c : cases) {
        LineDelMltParams p;
        p.BetweenNum = c.Between;
        p.TailNoNum = c.TailNoNum;
        p.TailNumKeta = c.Tail;
        // Four digits at the end are the least that match: "ABC1234" and "12345" do, "ABC123" does
        // not.
        p.NumKeta = 4;
        for (size_t i = 0; i < c.Excluded.size(); ++i) p.Excluded[i] = Utf8ToCp932(c.Excluded[i]);
        EXPECT_EQ(MatchesDigitConditions(Utf8ToCp932(c.Value), p), c.Want) << c.Value;
    }
}

class LineDelMltTest : public DeleteTest {};

TEST_F(LineDelMltTest, DeletesByModeAndNeverMatchesAMissingKey) {
    LoadU({"1,03-1234", "2,031234", "3", "4,0312"});
    Mark({2});
    SelectAll();
    LineDelMltParams p;
    // Counts from 0, while Mark counts from 1; both name field 2 here.
    p.KeyField = 1;
    p.BetweenNum = 1;
    // 0 deletes the records that match, 1 deletes those that do not.
    p.DelOrLeave = 0;
    KeepCounts counts;
    ASSERT_EQ(Run([&] { return LineDelMltWorker(S(), nullptr, p, counts); }), 1);
    EXPECT_EQ(RecordsU(), (Strs{"2,031234", "3", "4,0312"}));
    SelectAll();      // a commit clears the selection
    p.DelOrLeave = 1; // the record without the key is deleted now
    p.BetweenNum = 0;
    p.TailNumKeta = 1;
    // "031234" ends in six digits and stays. "0312" has only four and goes, together with the
    // record that has no field 2.
    p.NumKeta = 5;
    ASSERT_EQ(Run([&] { return LineDelMltWorker(S(), nullptr, p, counts); }), 1) << Message();
    EXPECT_EQ(RecordsU(), (Strs{"2,031234"}));
    SelectAll();
    p.NumKeta = 7; // nothing matches: every record would go
    EXPECT_EQ(Run([&] { return LineDelMltWorker(S(), nullptr, p, counts); }), 0);
    EXPECT_TRUE(Shown(30327));
    // The refused run committed nothing, so the selection still holds. With no match there is
    // nothing to delete either, and this direction has its own message.
    p.DelOrLeave = 0;
    EXPECT_EQ(Run([&] { return LineDelMltWorker(S(), nullptr, p, counts); }), 0);
    EXPECT_EQ(Message(), S8(u8"条件に合致するレコードはありませんでした"));
}

class DelBlankRecTest : public DeleteTest {
protected:
    int Delete(int rule) {
        DelBlankRecParams p;
        p.Rule = rule;
        KeepCounts counts;
        return Run([&] { return DelBlankRecWorker(S(), nullptr, p, counts); });
    }
};

// AND deletes a record when all marked fields are empty, OR when at least one is. ONLY also wants
// the other fields filled: "a,,b" goes, but ",,b" stays because field 1 is empty too. A field
// holding a space is not empty.
TEST_F(DelBlankRecTest, Rules) {
    struct Case {
        int Rule;
        std::vector<int> Fields;
        Strs Records, Remaining;
    } cases[] = {
        {DelBlankRecParams::And, {2, 3}, {"a,,", "a,,b", "a, ,"}, {"a,,b", "a, ,"}},
        {DelBlankRecParams::Or, {2, 3}, {"a,,b", "a,b,c", "a, , "}, {"a,b,c", "a, , "}},
        {DelBlankRecParams::Only, {2}, {"a,,b", ",,b", "a,b,c"}, {",,b", "a,b,c"}},
        // A record without the target fields: AND and ONLY delete it, OR keeps it.
        {DelBlankRecParams::And, {2, 3}, {"x", "a,b,c"}, {"a,b,c"}},
        {DelBlankRecParams::Only, {2, 3}, {"x", "a,b,c"}, {"a,b,c"}},
        {DelBlankRecParams::Or, {2, 3}, {"x", "a,,c"}, {"x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Rule);
        LoadU(c.Records);
        Mark(c.Fields);
        // Loading and committing replace the data, so each case selects its records again before
        // the run.
        SelectAll();
        ASSERT_EQ(Delete(c.Rule), 1);
        EXPECT_EQ(RecordsU(), c.Remaining);
    }
}

// Unlike the digit delete, this one refuses neither extreme: a run that deletes nothing still
// commits and can be undone, and a run that deletes everything leaves zero records.
TEST_F(DelBlankRecTest, CommitsAlsoWithoutDeletionsAndCanEmptyTheData) {
    LoadU({"a,b", "c,d"});
    Mark({2});
    SelectAll();
    ASSERT_EQ(Delete(DelBlankRecParams::Or), 1);
    EXPECT_EQ(AppObj().ResultMessage, S8(u8"削除レコード件数 : 0件"));
    EXPECT_TRUE(S().UndoAvailable);
    LoadU({"a,", "c,"});
    Mark({2});
    SelectAll();
    ASSERT_EQ(Delete(DelBlankRecParams::And), 1);
    EXPECT_EQ(S().RecordCount, 0);
    EXPECT_EQ(AppObj().ResultMessage, S8(u8"削除レコード件数 : 2件"));
}

} // namespace
} // namespace dv::test
