// Same-key fill through the store.
#include <gtest/gtest.h>

#include "shori/FieldFixture.h"
#include "shori/record/AddSameMoji.h"

namespace dv::test {
namespace {

// Fills one field from neighbouring records that share a key, then compares all records of the
// store. Params and FirstField build the parameter sets, and Fill adds the record range and runs
// FillSameKeys through the fixture. Consecutive records with equal keys form a group, and the
// number of different texts in it decides between filling and the conflict rule. The last test
// only reads settings from the profile.
class AddSameMojiTest : public FieldTest {
protected:
    // A negative last means the last loaded record, so Load has to come first. p is a copy, so the
    // caller's set can be reused with another range.
    bool Fill(AddSameMojiParams p, int first = 0, int last = -1) {
        p.First = first;
        p.Last = last < 0 ? S().RecordCount - 1 : last;
        return Run([&] { return FillSameKeys(S(), nullptr, AppObj(), p) ? 1 : 0; }) == 1;
    }
    // Key in field 1, the second field processed.
    static AddSameMojiParams Params(int kubun, int shori, std::string prefix = "") {
        AddSameMojiParams p;
        // Field numbers count from 0.
        p.KeyField = 0;
        p.ShoriField = 1;
        p.Kubun = kubun;
        p.Shori = shori;
        p.AddMoji = std::move(prefix);
        return p;
    }
    // Key in field 2, the first field processed.
    static AddSameMojiParams FirstField(int kubun, int shori) {
        AddSameMojiParams p = Params(kubun, shori);
        p.KeyField = 1;
        p.ShoriField = 0;
        return p;
    }
};

TEST_F(AddSameMojiTest, FillModesAndConflictRules) {
    // The only text stands in the middle record, so filling the first one depends on a record that
    // comes after it.
    const Recs one = {"A,,x", "A,tel,y", "A,,z"};
    // Two different texts bring the Shori rule into play: 0 leaves them, 1 empties them, 2 puts
    // them in parentheses, 3 puts AddMoji in front. The empty record stays empty under each. Kubun
    // 1 does not limit rule 2 to the first record.
    const Recs two = {"B,1,p", "B,,q", "B,2,r"};
    struct Case {
        const char* Name;
        Recs In;
        AddSameMojiParams P;
        Recs Out;
    };
    // In the case of lines without a delimiter, x and y stay as they are but still count as texts:
    // z alone would be a single text and would not become "(z)".
    const Case cases[] = {
        {"one text, all", one, Params(0, 1), {"A,tel,x", "A,tel,y", "A,tel,z"}},
        {"one text, first only", one, Params(1, 1), {"A,tel,x", "A,,y", "A,,z"}},
        {"two texts, rule 0", two, Params(0, 0), two},
        {"two texts, rule 1", two, Params(0, 1), {"B,,p", "B,,q", "B,,r"}},
        {"two texts, rule 2", two, Params(1, 2), {"B,(1),p", "B,,q", "B,(2),r"}},
        {"two texts, rule 3", two, Params(0, 3, "#"), {"B,#1,p", "B,,q", "B,#2,r"}},
        {"the same text twice is one text", {"C,a", "C,", "C,a"}, Params(0, 1), {"C,a", "C,a", "C,a"}},
        {"letter case makes texts differ", {"D,a", "D,A"}, Params(0, 1), {"D,", "D,"}},
        {"no text at all", {"E,,1", "E,,2"}, Params(0, 1), {"E,,1", "E,,2"}},
        {"unsorted: each run on its own", {"A,1", "B,", "A,"}, Params(0, 1), {"A,1", "B,", "A,"}},
        {"last record with its own key", {"A,,1", "A,v,2", "B,,3"}, Params(0, 1), {"A,v,1", "A,v,2", "B,,3"}},
        {"a record without the field stays whole", {"F,v", "F", "F,"}, Params(0, 1), {"F,v", "F", "F,v"}},
        {"lines without a delimiter stay, first field",
         {"x", "y", "z,"},
         FirstField(0, 2),
         {"x", "y", "(z),"}},
        {"an empty record stays", {"", "a,"}, FirstField(0, 1), {"", "a,"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Load(c.In);
        ASSERT_TRUE(Fill(c.P));
        EXPECT_EQ(Records(), c.Out);
    }
}

TEST_F(AddSameMojiTest, OnlyTheRangeAndAnyTwoFields) {
    Load({"v,A", "w,A", ",A", ",A", "x,A", "y,A"});
    AddSameMojiParams p = Params(0, 1);
    p.KeyField = 1; // key last, processing field first
    p.ShoriField = 0;
    // Records 3 to 5 hold one text, x, which fills the two empty ones. Were v and w counted too,
    // rule 1 would empty the field instead.
    ASSERT_TRUE(Fill(p, 2, 4));
    EXPECT_EQ(Records(), (Recs{"v,A", "w,A", "x,A", "x,A", "x,A", "y,A"}));
    Load({"a,1", "a,2"});
    ASSERT_TRUE(Fill(Params(0, 1), 1, 1));
    EXPECT_EQ(Records(), (Recs{"a,1", "a,2"})) << "a range of one record is written unchanged";
    p.ShoriField = p.KeyField;
    EXPECT_FALSE(CheckSameKeyFields(nullptr, p));
    EXPECT_EQ(LastMessage(), "「キーフィールド」と「処理フィールド」を同じにすることはできません");
}

TEST_F(AddSameMojiTest, ProfileValuesAreClamped) {
    Prof().WriteInt("AddSameMoji", "KeyField", 9);
    Prof().WriteInt("AddSameMoji", "Kubun", 5);
    Prof().WriteInt("AddSameMoji", "Shori", -2);
    AddSameMojiParams p;
    // With 3 fields, KeyField 9 comes down to the last index, 2, whereas Kubun 5 falls back to 0.
    p.Load(Prof(), 3);
    EXPECT_EQ(p.KeyField, 2);
    EXPECT_EQ(p.Kubun, 0);
    EXPECT_EQ(p.Shori, 0);
    EXPECT_EQ(p.ShoriField, 0);
}

} // namespace
} // namespace dv::test
