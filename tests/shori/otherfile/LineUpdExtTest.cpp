// Updating records from another file, through the store; also with the shapes a record
// can take (support/WalkShapes.h) in the data and in the other file.
#include <gtest/gtest.h>

#include "shori/otherfile/LineUpdExt.h"
#include "shori/otherfile/OtherFileFixture.h"
#include "support/WalkShapes.h"

namespace dv::test {
namespace {

class LineUpdExtTest : public OtherFileTest {
protected:
    bool Update(const std::string& other, int newAdd, int updAdd, KeyFields now = {1, 0, 0, 0, 0},
                KeyFields another = {1, 0, 0, 0, 0}) {
        LineUpdExtParams p;
        p.Another = other;
        p.NowPos = now;
        p.AnotherPos = another;
        p.NewAdd = newAdd;
        p.UpdAdd = updAdd;
        return Run([&] { return UpdateRecordsFromOtherFile(S(), nullptr, p, added_, updated_); });
    }
    int added_ = 0, updated_ = 0;
};

TEST_F(LineUpdExtTest, ModesGiveTheirOutputOrderAndCounts) {
    // B: k2 twice (the first replaces), k9 twice (both new), k3 matches only a record
    // outside the range (so it is new).
    const Recs other = {"k2,B1", "k9,B2", "k2,B3", "k9,B4", "k3,B5", "", "k1,B6"};
    struct Case {
        const char* name;
        int newAdd, updAdd;
        Recs out;
        int added, updated;
        const char* message;
    } cases[] = {
        {"new only",
         1,
         0,
         {"k1,a", "k2,b", "", "k2,c", "k3,d", "k9,B2", "k9,B4", "k3,B5"},
         3,
         0,
         "3 件のレコードを新規に追加しました"},
        {"update only", 0, 1, {"k1,B6", "k2,B1", "", "k2,B1", "k3,d"}, 0, 3, "3 件のレコードを更新しました"},
        {"both",
         1,
         1,
         {"k9,B2", "k9,B4", "k3,B5", "k1,B6", "k2,B1", "", "k2,B1", "k3,d"},
         3,
         3,
         "新規 3 件, 更新 3 件のレコードを更新しました"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Load({"k1,a", "k2,b", "", "k2,c", "k3,d"});
        S().SelLastRecord = 3; // k3 outside the range
        ASSERT_TRUE(Update(Other(other), c.newAdd, c.updAdd));
        EXPECT_EQ(Out(), c.out);
        EXPECT_EQ(added_, c.added);
        EXPECT_EQ(updated_, c.updated);
        EXPECT_EQ(AppObj().ResultMessage, c.message);
    }
}

TEST_F(LineUpdExtTest, MessagesWhenNothingMatches) {
    // B's only key "a" is in A: nothing is new; "z" is not: nothing is updated.
    struct Case {
        int newAdd, updAdd;
        const char* other;
        const char* message;
    } cases[] = {
        {0, 1, "z,9", "処理されたレコードはありません"},
        {1, 0, "a,9", "処理されたレコードはありません"},
        // Both on and no key shared: every line of B is new and counted.
        {1, 1, "z,9", "新規 1 件, 更新 0 件のレコードを更新しました"},
    };
    for (const auto& c : cases) {
        Load({"a,1", "b,2"});
        ASSERT_TRUE(Update(Other({c.other}), c.newAdd, c.updAdd));
        EXPECT_EQ(AppObj().ResultMessage, c.message);
    }
}

TEST_F(LineUpdExtTest, TsvDataTakeBsLinesWithTheirCommasAndShortLinesGiveMarks) {
    Load({"a\t1", "b\t"}, "data.txt", {mb::IdYes, mb::IdYes}); // TABs become "|"
    // B's line "b" has no second field: "■" as the data's empty second field.
    ASSERT_TRUE(Update(Other({"a,x,9", "b"}), 0, 1, {1, 2, 0, 0, 0}, {1, 3, 0, 0, 0}));
    EXPECT_EQ(Out(), (Recs{"a|1", "b"}));
    EXPECT_EQ(updated_, 1);
}

TEST_F(LineUpdExtTest, FailuresDropTheOutput) {
    struct Case {
        const char* name;
        std::string other; // bytes; "-" no such file
        std::string message;
    } cases[] = {
        {"no line", "\r\n\n", "有効フィールドなし\n他ファイルのフィールド取得に失敗しました"},
        {"gone", "-", "gone.csv\n" + NoSuchFile() + "\nファイルのオープンに失敗しました"},
        // A line of 30,001 bytes could be no record: the reading stops there.
        {"line too long", "a," + std::string(29999, 'x') + "\n",
         "o.csv\n30000バイトを超えるレコードを含むファイルは処理できません"},
        {"too many fields", std::string("a").append(2000, ',').append("\n"),
         "フィールド数が制限を超えるものがあります"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Load({"a,1", "b,2"});
        Ui().Messages.clear();
        EXPECT_FALSE(Update(c.other == "-" ? UserPath("gone.csv") : UserFile("o.csv", c.other), 1, 1));
        EXPECT_TRUE(Ui().Saw(c.message)) << LastMessage();
        EXPECT_EQ(Out(), (Recs{"a,1", "b,2"}));
        EXPECT_EQ(S().UndoAvailable, 0);
    }
}

// The walk's shapes as the data and as the other file, whose lines "9" marks as keys of
// their own: a replaced record becomes the other file's first line of its key byte for
// byte, a new line is added as it is (quotes, the halves of a quoted line break, the
// long record, the last line without its end), and the data's other records stay.
TEST_F(LineUpdExtTest, UpdateOnTheWalkShapes) {
    const Recs shapes = WalkShapeRecords(',');
    const auto other = [&](std::vector<bool> marked) {
        Recs lines;
        for (size_t i = 0; i < shapes.size(); ++i) lines.push_back(marked[i] ? "9" + shapes[i] : shapes[i]);
        return lines;
    };
    const Recs none = other(std::vector<bool>(shapes.size(), false)),
               all = other(std::vector<bool>(shapes.size(), true)),
               odd = other({true, false, true, false, true, false, true, false, true, false, true});
    struct Case {
        const char* name;
        Recs other;
        int newAdd, updAdd;
        std::vector<std::string> out; // records of `shapes` by number, or the other file's line "b" number
        int added, updated;
    } cases[] = {
        {"update", none, 0, 1, {"0", "0", "0", "3", "4", "0", "6", "4", "8", "9", "6"}, 0, 11},
        {"new",
         all,
         1,
         0,
         {"0",  "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "10",
          "b0", "b1", "b2", "b3", "b4", "b5", "b6", "b7", "b8", "b9", "b10"},
         11,
         0},
        {"both",
         odd,
         1,
         1,
         {"b0", "b2", "b4", "b6", "b8", "b10", "1", "1", "1", "3", "7", "1", "6", "7", "8", "9", "10"},
         6,
         8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes;
        for (const std::string& line : c.other) bytes.append(bytes.empty() ? "" : "\r\n").append(line);
        Recs want;
        for (const std::string& n : c.out)
            want.push_back(n[0] == 'b' ? c.other[std::stoul(n.substr(1))] : shapes[std::stoul(n)]);
        ASSERT_EQ(Open("data.csv", WalkShapeBytes(','), WalkOpenAnswers(',')), 1);
        S().SelFirstRecord = 0;
        S().SelLastRecord = S().RecordCount - 1;
        ASSERT_TRUE(Update(UserFile("other.csv", bytes), c.newAdd, c.updAdd));
        EXPECT_EQ(Records(), want);
        EXPECT_EQ(added_, c.added);
        EXPECT_EQ(updated_, c.updated);
    }
}

} // namespace
} // namespace dv::test
