// Side-by-side join of other files, through the store.
#include <gtest/gtest.h>

#include "platform/Cp932.h"
#include "shori/otherfile/OtherFileFixture.h"
#include "shori/otherfile/RecJoin.h"

namespace dv::test {
namespace {

// Joins other files side by side onto the records loaded in the store and compares the records
// that come out. The join tests load the data, write and measure the other files through Listed,
// then pass the measured entries to Join, which runs them through the fixture. Expected rows
// depend on those measured counts as well as on file contents, so some tests change one of the two
// afterwards. The last two tests call the limit check and the scan directly.
class RecJoinTest : public OtherFileTest {
protected:
    JoinFile Listed(const Recs& lines, const std::string& name) {
        const std::string path = Other(lines, "\r\n", name);
        JoinFileStats st;
        // EXPECT, because a gtest ASSERT returns without a value and would not compile in a
        // function that returns a JoinFile.
        EXPECT_EQ(ScanFileStatistics(S(), nullptr, path, ',', st), 1);
        return JoinFile{path, st.Records, st.Longest, st.Most};
    }
    bool Join(const RecJoinParams& p, const std::vector<JoinFile>& files) {
        return Run([&] { return RunRecordJoin(S(), nullptr, p, files); });
    }
};

TEST_F(RecJoinTest, PositionsLengthsAndPadding) {
    struct Case {
        const char* name;
        // joinPos 1 puts the other files after the data, 0 in front. noOver 1 stops at the data's
        // record count, 0 runs on to the longest source. ment 1 fills short records up to their
        // source's width; a source that has run out gives its full width of empty fields even with
        // ment 0.
        int joinPos, noOver, ment;
        Recs data, f1, f2, out;
        int f1Most = 0; // other than measured (a file whose longer lines were cut since)
    } cases[] = {
        {"worked example, after", 1, 1, 1, {"a,b,c", "d"}, {"x"}, {"p", "q"}, {"a,b,c,x,,p", "d,,,,,q"}, 2},
        {"worked example, in front",
         0,
         1,
         1,
         {"a,b,c", "d"},
         {"x"},
         {"p", "q"},
         {"x,,p,a,b,c", ",,q,d,,"},
         2},
        {"as read without padding", 1, 1, 0, {"a,b,c", "d"}, {"x,y", "z"}, {"p"}, {"a,b,c,x,y,p", "d,z,"}},
        {"cut at the data's count", 1, 1, 1, {"a"}, {"x", "y", "z"}, {"p"}, {"a,x,p"}},
        {"run to the longest other file",
         1,
         0,
         0,
         {"a,b", "c,d"},
         {"x", "y", "z"},
         {"p"},
         {"a,b,x,p", "c,d,y,", ",,z,"}},
        // The loaded data longer than every other file: all of its records stay.
        {"data longest, no cut", 1, 0, 1, {"a", "b", "c"}, {"x"}, {"p"}, {"a,x,p", "b,,", "c,,"}},
        {"empty other file adds nothing", 1, 1, 1, {"a", "b"}, {}, {"p", "q"}, {"a,p", "b,q"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Load(c.data);
        RecJoinParams p;
        p.JoinPos = c.joinPos;
        p.NoOverRec = c.noOver;
        p.MentField = c.ment;
        JoinFile f1 = Listed(c.f1, "f1.csv");
        // With 2 here the second row of the first case is d plus two fillers, two empty fields for
        // the exhausted f1, then q: "d,,,,,q".
        if (c.f1Most) f1.MostFields = c.f1Most;
        ASSERT_TRUE(Join(p, {f1, Listed(c.f2, "f2.csv")}));
        EXPECT_EQ(Out(), c.out);
        EXPECT_EQ(S().UndoAvailable, 1);
    }
}

TEST_F(RecJoinTest, OneFieldDataBeyondTheirEndGetAnEmptyPart) {
    Load({"a"}, "data.txt");
    // The data's empty part is one field wide, so the second row keeps the joining delimiter: ",y"
    // and not "y".
    S().FieldCount = 1;
    RecJoinParams p;
    p.NoOverRec = 0;
    ASSERT_TRUE(Join(p, {Listed({"x", "y"}, "f.csv")}));
    EXPECT_EQ(Out(), (Recs{"a,x", ",y"}));
}

TEST_F(RecJoinTest, AFileShorterAtTheRunCountsAsExhausted) {
    Load({"a", "b", "c"});
    JoinFile f1 = Listed({"x,1", "y,2", "z,3"}, "f1.csv");
    const JoinFile f2 = Listed({"p", "q", "r"}, "f2.csv");
    Other({"x,1"}, "\r\n", "f1.csv"); // cut after it was measured
    RecJoinParams p;
    p.MentField = 0;
    ASSERT_TRUE(Join(p, {f1, f2}));
    // f1 still carries the two fields measured before the cut, so "b" is followed by two empty
    // fields and then q.
    EXPECT_EQ(Out(), (Recs{"a,x,1,p", "b,,,q", "c,,,r"}));
}

TEST_F(RecJoinTest, RecordsOverTheLimitsDropTheOutput) {
    // The joining delimiter counts: 1,001 + 1,000 fields.
    Load({std::string(1000, ',')});
    // Compared after the refusal: the store must still stand on what was loaded, with no undo step
    // added.
    const std::string before = Working();
    RecJoinParams p;
    EXPECT_FALSE(Join(p, {Listed({std::string(999, ',')}, "f.csv")}));
    EXPECT_TRUE(Ui().Saw("フィールド数が制限を超えるものがあります"));
    EXPECT_EQ(Working(), before);
    EXPECT_EQ(S().UndoAvailable, 0);
}

TEST_F(RecJoinTest, StartLimitsOnTheMeasuredFigures) {
    // Each limit is tried on both sides: 29000 + 999 passes and 29000 + 1000 does not; 1990 + 9
    // passes and 1990 + 10 does not.
    struct Case {
        int longest, fields, fileLongest, fileMost;
        const char* refusal; // nullptr: accepted
    } cases[] =
        {
            {29000, 3, 1000, 1, "レコード長が"}, {29000, 3, 999, 1, nullptr},
            {10, 1990, 10, 9, nullptr},          {10, 1990, 10, 10, "フィールド数が"},
            {29999, 1999, 5, 5, "レコード長が"}, // the length is tested first
        };
    for (const auto& c : cases) {
        // Without this, a refusal from an earlier case could satisfy Saw.
        Ui().Messages.clear();
        const int ok = CheckJoinLimits(nullptr, c.longest, c.fields, {{"f", 1, c.fileLongest, c.fileMost}});
        EXPECT_EQ(ok, c.refusal ? 0 : 1) << c.longest << " " << c.fields;
        if (c.refusal) {
            EXPECT_TRUE(Ui().Saw(std::string(c.refusal) + "制限を超えるものがあります"));
        }
    }
}

TEST_F(RecJoinTest, FilesAreCheckedAndMeasuredWhenListed) {
    Load({"a"});
    JoinFileStats st;
    // The empty third line is a record of length 0 with one field, hence Shortest 0 but Fewest 1.
    // Line ends are not counted: "abcd" gives 4.
    const std::string ok = UserFile("m.csv", "a,b\r\nabcd\r\n\r\n");
    ASSERT_EQ(ScanFileStatistics(S(), nullptr, ok, ',', st), 1);
    EXPECT_EQ(st.Records, 3);
    EXPECT_EQ(st.Shortest, 0);
    EXPECT_EQ(st.Longest, 4);
    EXPECT_EQ(st.Fewest, 1);
    EXPECT_EQ(st.Most, 2);

    // An empty file is accepted. st is reused, so these figures also show that a scan starts them
    // afresh.
    const std::string empty = UserFile("e.csv", "");
    ASSERT_EQ(ScanFileStatistics(S(), nullptr, empty, ',', st), 1);
    EXPECT_EQ(st.Records, 0);
    EXPECT_EQ(st.Shortest, INT_MAX);
    EXPECT_EQ(st.Most, 0);

    // The literal is split because b is a hex digit and would otherwise be read as part of the
    // \x01 escape.
    EXPECT_EQ(ScanFileStatistics(S(), nullptr,
                                 UserFile("b.csv", std::string("a\x01"
                                                               "b\r\n",
                                                               5)),
                                 ',', st),
              0);
    EXPECT_TRUE(Ui().Saw("テキストファイル以外のファイルは処理できません"));

    // A user-defined character: Yes replaces it in the file on disk, No keeps it,
    // Cancel refuses the file.
    const std::string gaiji = std::string("x\xF0\x40y\r\n", 5);
    for (int answer : {mb::IdYes, mb::IdNo, mb::IdCancel}) {
        // Written again for each answer, since Yes changes the file itself: F0 40 becomes 81 40,
        // the full-width space in CP932.
        const std::string path = UserFile("g.csv", gaiji);
        Ui().QueueAnswer(answer);
        EXPECT_EQ(ScanFileStatistics(S(), nullptr, path, ',', st), answer == mb::IdCancel ? 0 : 1);
        EXPECT_EQ(ReadAll(path), answer == mb::IdYes ? std::string("x\x81\x40y\r\n", 5) : gaiji);
    }
}

} // namespace
} // namespace dv::test
