// Replacing values from a reference file, through the store.
#include <gtest/gtest.h>

#include "shori/otherfile/CodeCng.h"
#include "shori/otherfile/OtherFileFixture.h"

namespace dv::test {
namespace {

class CodeCngTest : public OtherFileTest {
protected:
    bool Replace(const std::string& ref, int fd1, int fd2, int caseInc, int onlyOnce,
                 std::vector<int> marks) {
        S().FieldMarks.fill(0);
        for (int m : marks) S().FieldMarks[static_cast<size_t>(m)] = 1;
        CodeCngParams p;
        p.Another = ref;
        p.AnotherFD1 = fd1;
        p.AnotherFD2 = fd2;
        p.CaseInc = caseInc;
        p.OnlyOnce = onlyOnce;
        return Run([&] { return ReplaceValuesFromReference(S(), nullptr, p); });
    }
};

TEST_F(CodeCngTest, ExactContainsAndOnlyOnce) {
    struct Case {
        const char* name;
        Recs data, ref;
        int caseInc, onlyOnce;
        std::vector<int> marks;
        Recs out;
    } cases[] = {
        {"exact, first line wins",
         {"01,01,x", "02,9,y"},
         {"01,東京", "02,大阪", "01,京都"},
         0,
         0,
         {0, 1},
         {"東京,東京,x", "大阪,9,y"}},
        {"only once: next equal line, again per record",
         {"01,01,01", "01,01,x"},
         {"01,A", "01,B"},
         0,
         1,
         {0, 1, 2},
         {"A,B,01", "A,B,x"}},
        {"exact: empty field takes the empty value's line",
         {"a,,c"},
         {"z,Z", ",E", ",F"},
         0,
         0,
         {1},
         {"a,E,c"}},
        {"contains: lowest entry, all its occurrences", {"AB,ABA"}, {"B,2", "A,1"}, 1, 0, {0, 1}, {"A2,A2A"}},
        {"contains, only once: the next line with the value",
         {"xAx,AA,A"},
         {"A,1", "B,9", "A,2"},
         1,
         1,
         {0, 1, 2},
         {"x1x,22,A"}},
        {"contains: only the first applying value", {"AB"}, {"A,1", "B,2"}, 1, 0, {0}, {"1B"}},
        // The empty value is contained everywhere: it changes nothing and ends the search.
        {"contains: empty value first", {"AB"}, {",X", "A,1"}, 1, 0, {0}, {"AB"}},
        {"contains: at character starts only", {"ア,A"}, {"A,1"}, 1, 0, {0, 1}, {"ア,1"}},
        {"not normalised", {"a b,Ab"}, {"ab,1", "AB,2"}, 0, 0, {0, 1}, {"a b,Ab"}},
        {"non-target fields stay", {"01,01"}, {"01,X"}, 0, 0, {1}, {"01,X"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Load(c.data);
        ASSERT_TRUE(Replace(Other(c.ref), 1, 2, c.caseInc, c.onlyOnce, c.marks));
        EXPECT_EQ(Out(), c.out);
    }
}

TEST_F(CodeCngTest, ShortReferenceLinesAreSkippedAndRecordsKeepTheirOwnFields) {
    Load({"k,1", "x", "k,2,3"});
    S().SelFirstRecord = 0;
    S().SelLastRecord = 1; // the third record is outside the range
    // Fields 3 (comparison) and 1 (replacement): "k,K" is too short and ignored.
    ASSERT_TRUE(Replace(Other({"K,x,k", "k,K", "X,y,x"}), 3, 1, 0, 0, {0, 1, 2}));
    EXPECT_EQ(Out(), (Recs{"K,1", "X", "k,2,3"}));
}

TEST_F(CodeCngTest, FailuresDropTheOutput) {
    Load({"a,1,2"});
    // Every line too short: no message, no change.
    EXPECT_FALSE(Replace(Other({"a", "b"}), 1, 2, 0, 0, {0}));
    EXPECT_TRUE(Ui().Messages.empty());
    // The reference file went away after it was chosen: the message names it first.
    EXPECT_FALSE(Replace(UserPath("gone.csv"), 1, 2, 0, 0, {0}));
    EXPECT_EQ(LastMessage(),
              UserPath("gone.csv") + "\n" + NoSuchFile() + "\nファイルのオープンに失敗しました");
    // A replacement that passes the record limit.
    EXPECT_FALSE(Replace(Other({"a," + std::string(29998, 'x')}), 1, 2, 0, 0, {0}));
    EXPECT_TRUE(Ui().Saw("レコード長が制限を超えるものがあります"));
    EXPECT_EQ(Out(), (Recs{"a,1,2"}));
    EXPECT_EQ(S().UndoAvailable, 0);
}

} // namespace
} // namespace dv::test
