// The shuffles through the store, with the run-time generator seeded by the test; the
// field shuffle also on the shapes a record can take (support/WalkShapes.h).
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/CrtRand.h"
#include "support/WalkShapes.h"
#include "view/QuickFixture.h"
#include "view/Shuffle.h"

namespace dv::test {
namespace {

using mb::IdNo;
using mb::IdYes;
using Recs = std::vector<std::string>;

class ShuffleTest : public QuickTest {
protected:
    void Shuffle(int mode) {
        CShuffle s(S(), Target(), mode, &Hooks);
        s.ConfirmAndShuffle();
    }
    static Recs Sorted(Recs r) {
        std::sort(r.begin(), r.end());
        return r;
    }
};

TEST_F(ShuffleTest, SeededRecordShuffleHasItsExactOrderAndLeavesTheRestInPlace) {
    Recs in;
    for (int i = 1; i <= 12; ++i) in.push_back(std::string("r").append(std::to_string(i)));
    Load(in);
    Select(2, 9); // records 3 to 10
    Answer({IdYes});
    CrtSrand(1);
    Shuffle(CShuffle::Records);
    EXPECT_EQ(LastMessage(),
              "対象レコード : 3 ～ 10\n\n上記の範囲で『レコードシャッフル』処理を実行してもよろしいですか");
    EXPECT_EQ(Records(), (Recs{"r1", "r2", "r6", "r7", "r5", "r10", "r9", "r8", "r4", "r3", "r11", "r12"}));
    EXPECT_EQ(S().UndoAvailable, 1);
    EXPECT_EQ(S().Modified, 1);
}

TEST_F(ShuffleTest, KeptCombinationMovesPairsTogetherWithItsFixedSeed) {
    Load({"A,1,p", "B,2,q", "C,3,r", "D,4,s", "E,5,t"});
    Select(0, 4);
    Mark({1, 2});
    Answer({IdYes, IdYes}); // keep the combination; confirm
    CrtSrand(12345);        // the kept combination seeds the generator itself
    Shuffle(CShuffle::Fields);
    EXPECT_TRUE(Shown(30335));
    EXPECT_EQ(Records(), (Recs{"D,4,p", "C,3,q", "A,1,r", "B,2,s", "E,5,t"}));
}

TEST_F(ShuffleTest, IndependentFieldsNeverMoveAValueOntoARecordWithoutTheField) {
    Load({"a,1", "b", "c,3", "d,4", "e"});
    Select(0, 4);
    Mark({2});
    Answer({IdYes});
    CrtSrand(7);
    Shuffle(CShuffle::Fields);
    const Recs out = Records();
    EXPECT_EQ(out[1], "b");
    EXPECT_EQ(out[4], "e");
    Recs seconds;
    for (int i : {0, 2, 3}) {
        ASSERT_EQ(out[i].size(), 3u);
        EXPECT_EQ(out[i][0], "a?cd"[i]);
        seconds.push_back(out[i].substr(2));
    }
    EXPECT_EQ(Sorted(seconds), (Recs{"1", "3", "4"}));
}

TEST_F(ShuffleTest, KeptCombinationLeavesRecordsLackingATargetField) {
    Load({"A,1", "B", "C,3", "D,4"});
    Select(0, 3);
    Mark({1, 2});
    Answer({IdYes, IdYes});
    Shuffle(CShuffle::Fields);
    const Recs out = Records();
    EXPECT_EQ(out[1], "B");
    EXPECT_EQ(Sorted({out[0], out[2], out[3]}), (Recs{"A,1", "C,3", "D,4"}));
}

TEST_F(ShuffleTest, CharacterShuffleKeepsDoubleByteCharactersWhole) {
    Load({J(u8"あいう,xy"), J(u8"漢,a"), ",b"});
    Select(0, 2);
    Mark({1});
    Answer({IdYes});
    Shuffle(CShuffle::Chars);
    const Recs out = Records();
    std::string first = out[0].substr(0, 6);
    Recs chars = {first.substr(0, 2), first.substr(2, 2), first.substr(4, 2)};
    EXPECT_EQ(Sorted(chars), Sorted({J(u8"あ"), J(u8"い"), J(u8"う")}));
    EXPECT_EQ(out[0].substr(6), ",xy");
    EXPECT_EQ(out[1], J(u8"漢,a"));
    EXPECT_EQ(out[2], ",b");
}

TEST_F(ShuffleTest, QuestionsBeforeTheShuffle) {
    Load({"a,1", "b,2", "c,3", "d,4", "e,5", "f,6", "g,7"});
    // No selection: 30004 first, then the whole range.
    Answer({IdYes, IdNo});
    Shuffle(CShuffle::Records);
    EXPECT_TRUE(Shown(30004));
    EXPECT_EQ(
        LastMessage(),
        "対象レコード : 全レコード\n\n上記の範囲で『レコードシャッフル』処理を実行してもよろしいですか");
    EXPECT_EQ(S().SelFirstRecord, 0); // widened, and stays widened after No
    EXPECT_EQ(S().SelLastRecord, 6);
    EXPECT_EQ(S().UndoAvailable, 0);

    // A single record: refused for records and fields unless widened.
    Ui().Messages.clear();
    Select(3, 3);
    Answer({IdNo});
    Shuffle(CShuffle::Fields);
    EXPECT_EQ(Ui().Messages.size(), 1u);
    EXPECT_EQ(LastMessage(),
              "1レコードしか選択されていないときは、処理できません\nすべてのレコードを対象にしますか");

    // The character shuffle accepts one record; one target field asks no 30335.
    Select(6, 6);
    Mark({});
    Answer({IdYes, IdNo}); // all fields; then No to the confirmation
    Shuffle(CShuffle::Chars);
    EXPECT_TRUE(Shown(30331));
    EXPECT_FALSE(Shown(30335));
    EXPECT_EQ(LastMessage(), "対象レコード : 7 ～ 7\n対象フィールド : 1, "
                             "2\n上記の範囲で『文字列シャッフル』処理を実行してもよろしいですか");
    EXPECT_EQ(Ui().PendingAnswers(), 0u);
}

TEST_F(ShuffleTest, ShuffleTextSmallCases) {
    Load({"a"});
    CShuffle s(S(), Target(), CShuffle::Chars, &Hooks);
    EXPECT_EQ(s.ShuffleText(""), "");
    EXPECT_EQ(s.ShuffleText(J(u8"漢")), J(u8"漢"));
    CrtSrand(3);
    const std::string t = s.ShuffleText("abcdef");
    EXPECT_EQ(Sorted({std::string(1, t[0]), std::string(1, t[1]), std::string(1, t[2]), std::string(1, t[3]),
                      std::string(1, t[4]), std::string(1, t[5])}),
              (Recs{"a", "b", "c", "d", "e", "f"}));
}

// On the walk's shapes, CSV and TSV (ポ's second byte is the "|" TABs are read as):
// every record keeps its field count and its other fields byte for
// byte, quote bytes and all; the target fields' values stay those of the data, each as
// often, moved only among the records that have the field (or, with the combination
// kept, all the targets, which then move together).
TEST_F(ShuffleTest, FieldShuffleOnTheWalkShapes) {
    struct Case {
        char Delimiter;
        std::vector<int> Marks;
        bool Together;
        unsigned Seed;
    } cases[] = {{',', {1, 2}, false, 1},
                 {'\t', {2, 3}, false, 7},
                 {',', {2, 5}, true, 3},
                 {'\t', {3, 4}, true, 5},
                 {',', {3}, false, 11}};
    for (const Case& c : cases) {
        const char d = c.Delimiter;
        Recs shapes;
        for (const std::string& record : WalkShapeRecords(d)) shapes.push_back(AsStored(record, d));
        SCOPED_TRACE(std::string(WalkFileName(d)) + ", fields " + std::to_string(c.Marks[0]) +
                     (c.Together ? " and the others together" : ""));
        // The targets' values of each record that takes part: one per field, or one
        // combination.
        const auto values = [&](const Recs& records) {
            std::vector<Recs> out(c.Together ? 1 : c.Marks.size());
            for (const std::string& record : records) {
                const Recs fields = FieldsOf(record, StoredDelimiter(d));
                std::string combination;
                bool all = true;
                for (size_t m = 0; m < c.Marks.size(); ++m) {
                    const auto f = static_cast<size_t>(c.Marks[m] - 1);
                    all = all && f < fields.size();
                    if (f < fields.size() && !c.Together) out[m].push_back(fields[f]);
                    if (f < fields.size()) combination += fields[f] + '\n';
                }
                if (c.Together && all) out[0].push_back(combination);
            }
            for (Recs& v : out) v = Sorted(v);
            return out;
        };
        ASSERT_EQ(Open(WalkFileName(d), WalkShapeBytes(d), WalkOpenAnswers(d)), 1);
        Select(0, static_cast<int>(shapes.size()) - 1);
        Mark(c.Marks);
        Answer(c.Marks.size() > 1 ? std::vector<int>{c.Together ? IdYes : IdNo, IdYes}
                                  : std::vector<int>{IdYes});
        CrtSrand(c.Seed);
        Shuffle(CShuffle::Fields);
        EXPECT_EQ(Ui().PendingAnswers(), 0u);
        const Recs out = Records();
        ASSERT_EQ(out.size(), shapes.size());
        for (size_t r = 0; r < shapes.size(); ++r) {
            const Recs was = FieldsOf(shapes[r], StoredDelimiter(d)),
                       now = FieldsOf(out[r], StoredDelimiter(d));
            ASSERT_EQ(now.size(), was.size()) << "record " << r + 1;
            bool all = true;
            for (int m : c.Marks) all = all && static_cast<size_t>(m) <= was.size();
            for (size_t f = 0; f < was.size(); ++f) {
                const bool target =
                    std::find(c.Marks.begin(), c.Marks.end(), static_cast<int>(f + 1)) != c.Marks.end();
                if (!target || (c.Together && !all)) {
                    EXPECT_EQ(now[f], was[f]) << "field " << f + 1 << " of record " << r + 1;
                }
            }
        }
        EXPECT_EQ(values(out), values(shapes));
        EXPECT_NE(out, shapes) << "nothing moved";
    }
}

} // namespace
} // namespace dv::test
