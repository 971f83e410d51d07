// Adding another file's fields by key, through the store.
#include <gtest/gtest.h>

#include "shori/otherfile/OtherFileFixture.h"
#include "shori/otherfile/TailAdd.h"

namespace dv::test {
namespace {

class TailAddTest : public OtherFileTest {
protected:
    TailAddParams Params(const std::string& other, int otherFields) {
        TailAddParams p;
        p.Another = other;
        p.OtherFieldCount = otherFields;
        p.NowPos = {1, 0, 0, 0, 0};
        p.AnotherPos = {1, 0, 0, 0, 0};
        p.FirstRecord = 0;
        p.LastRecord = S().RecordCount - 1;
        p.AddPos = S().FieldCount;
        return p;
    }
    bool Add(const TailAddParams& p) {
        return Run([&] { return AddFieldsFromOtherFile(S(), nullptr, p); });
    }
};

TEST_F(TailAddTest, InsertPositionsFillerAndWholeLines) {
    const Recs data = {"k1,a,x", "k2,b", "k3,c,z"};
    const Recs other = {"k1,P,Q", "k2,R,S", "k1,T,U"}; // k1 twice: the first line is used
    struct Case {
        const char* name;
        KeyFields addField;
        int addPos, addBlunk, allRecord;
        int first, last;
        Recs out;
    } cases[] = {
        {"at the end", {3, 2, 0, 0, 0}, 3, 1, 0, 0, 2, {"k1,a,x,Q,P", "k2,b,S,R", "k3,c,z,,"}},
        {"in front", {2, 0, 0, 0, 0}, 0, 1, 0, 0, 2, {"P,k1,a,x", "R,k2,b", ",k3,c,z"}},
        // In the middle short records are padded to FieldCount fields.
        {"after field 1", {2, 0, 0, 0, 0}, 1, 1, 0, 0, 2, {"k1,P,a,x", "k2,R,b,", "k3,,c,z"}},
        {"no filler", {2, 3, 0, 0, 0}, 3, 0, 0, 0, 2, {"k1,a,x,P,Q", "k2,b,R,S", "k3,c,z"}},
        // Outside the range the filler always goes in: one empty field without the switch.
        {"outside the range", {2, 3, 0, 0, 0}, 3, 0, 0, 1, 1, {"k1,a,x,", "k2,b,R,S", "k3,c,z,"}},
        {"whole line", {0, 0, 0, 0, 0}, 3, 1, 1, 0, 2, {"k1,a,x,k1,P,Q", "k2,b,k2,R,S", "k3,c,z,,,"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Load(data);
        TailAddParams p = Params(Other(other), 3);
        p.AddField = c.addField;
        p.AddPos = c.addPos;
        p.AddBlunk = c.addBlunk;
        p.AllRecord = c.allRecord;
        p.FirstRecord = c.first;
        p.LastRecord = c.last;
        ASSERT_TRUE(Add(p));
        EXPECT_EQ(Out(), c.out);
    }
}

TEST_F(TailAddTest, PlainKeysJoinFieldsAndEmptyKeysMatchEmptyLines) {
    Load({"鈴木一郎,1", "ab,2", ",3"});
    TailAddParams p = Params(Other({"鈴木,一郎,x", "a,b,y", "", ",,w"}), 3);
    p.AnotherPos = {1, 2, 0, 0, 0};
    p.AddField = {3, 0, 0, 0, 0};
    ASSERT_TRUE(Add(p));
    // The empty key of ",3" meets the empty line first: its field 3 is empty.
    EXPECT_EQ(Out(), (Recs{"鈴木一郎,1,x", "ab,2,y", ",3,"}));
}

TEST_F(TailAddTest, OptionsNormaliseTheWholeKeyAndTsvKeepsTheLinesCommas) {
    Load({"A b\t1", "c\t2"}, "data.txt", {mb::IdYes, mb::IdYes}); // TABs become "|"
    TailAddParams p = Params(Other({"ab,v,w", "C,x,y"}), 3);
    p.Opt = {1, 1, 0, 0, 0};
    p.AllRecord = 1;
    ASSERT_TRUE(Add(p));
    EXPECT_EQ(Out(), (Recs{"A b|1|ab,v,w", "c|2|C,x,y"}));
}

TEST_F(TailAddTest, FailuresDropTheOutput) {
    Load({"a,1", "b,2"});
    TailAddParams gone = Params(UserPath("gone.csv"), 2);
    gone.AddField = {2, 0, 0, 0, 0};
    // The other file went away after it was chosen: the message names it first.
    EXPECT_FALSE(Add(gone));
    EXPECT_EQ(LastMessage(),
              UserPath("gone.csv") + "\n" + NoSuchFile() + "\nファイルのオープンに失敗しました");

    // A partner line that makes the record longer than the store loads.
    TailAddParams big = Params(Other({"a," + std::string(29997, 'x')}), 2);
    big.AddField = {2, 0, 0, 0, 0};
    EXPECT_FALSE(Add(big));
    EXPECT_TRUE(Ui().Saw("レコード長が制限を超えるものがあります"));
    EXPECT_EQ(Out(), (Recs{"a,1", "b,2"}));
    EXPECT_EQ(S().UndoAvailable, 0);
}

} // namespace
} // namespace dv::test
