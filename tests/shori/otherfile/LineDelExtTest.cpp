// Deleting records by another file, through the store.
#include <gtest/gtest.h>

#include "shori/otherfile/LineDelExt.h"
#include "shori/otherfile/OtherFileFixture.h"

namespace dv::test {
namespace {

// Deletes records whose key fields match, or do not match, a line of another file, and checks the
// records left, the count, the message and the undo flag. Delete collects the settings and runs
// DeleteRecordsByOtherFile on the store, which must have been loaded first. The number of deleted
// records arrives in deleted_, so the tests can read it after the run. A failed run must leave the
// data, the undo flag and the output file as if it had not been started.
class LineDelExtTest : public OtherFileTest {
protected:
    bool Delete(const std::string& other, KeyFields now, KeyFields another, int whenHit = 0,
                MatchOptions opt = {}) {
        LineDelExtParams p;
        p.Another = other;
        p.NowPos = now;
        p.AnotherPos = another;
        p.WhenHit = whenHit;
        p.Opt = opt;
        return Run([&] { return DeleteRecordsByOtherFile(S(), nullptr, p, deleted_); });
    }
    int deleted_ = 0;
};

TEST_F(LineDelExtTest, DeletesMatchingOrNonMatchingTargetRecords) {
    struct Case {
        const char* name;
        Recs other;
        // Up to five field numbers counted from 1, paired by position, with 0 for an unused place.
        // In the pair row the data gives fields 1 and 2 and the other file 2 and 1, so the line
        // "1,a" matches the record "a,1".
        KeyFields now, another;
        // 0 deletes the records that were found in the other file, 1 those that were not. The
        // empty record stays in both cases.
        int whenHit;
        // The first two switches let "A " in the other file match a in the data.
        MatchOptions opt;
        Recs out;
        int deleted;
    } cases[] = {
        {"found", {"x,1", "y,3"}, {2, 0, 0, 0, 0}, {2, 0, 0, 0, 0}, 0, {}, {"", "d,4"}, 2},
        {"not found", {"x,1", "y,3"}, {2, 0, 0, 0, 0}, {2, 0, 0, 0, 0}, 1, {}, {"a,1", "c,3", ""}, 1},
        // Two fields against two fields; the other line's short field gives "■".
        {"pair", {"1,a", "3"}, {1, 2, 0, 0, 0}, {2, 1, 0, 0, 0}, 0, {}, {"c,3", "", "d,4"}, 1},
        // Field 0 on one side only: "■" matches an empty field on the other side.
        {"one-sided 0", {"1"}, {1, 0, 0, 0, 0}, {1, 2, 0, 0, 0}, 0, {}, {"a,1", "c,3", "", "d,4"}, 0},
        {"blanks and case",
         {"A ,9"},
         {1, 0, 0, 0, 0},
         {1, 0, 0, 0, 0},
         0,
         {1, 1, 0, 0, 0},
         {"c,3", "", "d,4"},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Loaded again for each row, since the run before has changed the working data.
        Load({"a,1", "c,3", "", "d,4"});
        ASSERT_TRUE(Delete(Other(c.other), c.now, c.another, c.whenHit, c.opt));
        EXPECT_EQ(Out(), c.out);
        EXPECT_EQ(deleted_, c.deleted);
        EXPECT_EQ(S().UndoAvailable, 1);
    }
}

TEST_F(LineDelExtTest, RecordsOutsideTheRangeAndEmptyRecordsStay) {
    Load({"k,1", "k,2", "k,3"});
    // Records count from 0, so only the second is in the range; k,1 and k,3 match the key as well
    // but stay.
    S().SelFirstRecord = 1;
    S().SelLastRecord = 1;
    ASSERT_TRUE(Delete(Other({"k"}), {1, 0, 0, 0, 0}, {1, 0, 0, 0, 0}));
    EXPECT_EQ(Out(), (Recs{"k,1", "k,3"}));
    EXPECT_EQ(AppObj().ResultMessage, "1 件のレコードを削除しました");
}

TEST_F(LineDelExtTest, NothingDeletedStillCommitsWithItsMessage) {
    Load({"a,1", "b,2"});
    // No record has the key zz. The run still succeeds and can be undone, and only the message
    // tells that nothing was deleted.
    ASSERT_TRUE(Delete(Other({"zz"}), {1, 0, 0, 0, 0}, {1, 0, 0, 0, 0}));
    EXPECT_EQ(Out(), (Recs{"a,1", "b,2"}));
    EXPECT_EQ(AppObj().ResultMessage, "処理されたレコードはありません");
    EXPECT_EQ(S().UndoAvailable, 1);
}

TEST_F(LineDelExtTest, TsvDataAgainstACsvOtherFile) {
    // Read as TAB-separated: the TABs become "|", the data's delimiter.
    Load({"a\t1", "b\t2"}, "data.txt", {mb::IdYes, mb::IdYes});
    // Field values are compared, not raw lines, so the two files may have different delimiters:
    // the 2 of "b|2" matches the 2 of "q,2".
    ASSERT_TRUE(Delete(Other({"q,2"}), {2, 0, 0, 0, 0}, {2, 0, 0, 0, 0}));
    EXPECT_EQ(Out(), (Recs{"a|1"}));
}

TEST_F(LineDelExtTest, FailuresDropTheOutputAndKeepTheData) {
    struct Case {
        const char* name;
        const char* other; // bytes of the other file; null: no such file
        KeyFields now;
        std::string message;
    } cases[] = {
        {"empty other file",
         "\r\n\r\n",
         {1, 0, 0, 0, 0},
         "有効レコードなし\n他ファイルのフィールド取得に失敗しました"},
        {"gone",
         nullptr,
         {1, 0, 0, 0, 0},
         "gone.csv\n" + NoSuchFile() + "\nファイルのオープンに失敗しました"},
        {"every record", "a\nb\n", {1, 0, 0, 0, 0}, "すべてのレコードが削除されるため処理を実行できません"},
        // Every field number 0: every key is five marks, every record matches.
        {"all zero", "x\n", {0, 0, 0, 0, 0}, "すべてのレコードが削除されるため処理を実行できません"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Load({"a,1", "b,2"});
        // Cleared so that a message from an earlier row cannot satisfy the check below.
        Ui().Messages.clear();
        // The other file's key repeats the first field number of the data's key, so the row with
        // all zeros has zeros on both sides.
        EXPECT_FALSE(Delete(c.other ? UserFile("o.csv", c.other) : UserPath("gone.csv"), c.now,
                            {c.now[0], 0, 0, 0, 0}));
        EXPECT_TRUE(Ui().Saw(c.message)) << LastMessage();
        EXPECT_EQ(Out(), (Recs{"a,1", "b,2"}));
        EXPECT_EQ(S().UndoAvailable, 0);
        // The output begun by the failed run must be gone, not just left uncommitted.
        EXPECT_EQ(S().OutputFile, nullptr);
    }
}

} // namespace
} // namespace dv::test
