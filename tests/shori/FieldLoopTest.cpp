// The field commands' record loop, its record-limit check, the insertion of a new
// field and the text tests, through the store on small Shift-JIS files.
#include <gtest/gtest.h>

#include "shori/FieldFixture.h"
#include "shori/common/FieldLoop.h"
#include "shori/common/TextMatch.h"

namespace dv::test {
namespace {

// Drives the field record loop over small CP932 files and compares the records, undo level,
// modified mark and messages with what is expected. The store tests load records, mark fields and
// set a range, then pass a worker to the fixture's Run, which reports 1 when the result was
// committed. The loop's callbacks return true to replace a field or record with the text they
// wrote and false to keep it. Marks are set after loading and again before a second run, since a
// commit drops them. The insertion and text tests at the end need no store and call their
// functions directly.
class FieldLoopTest : public FieldTest {
protected:
    // Upper-cases every target field that holds a lower-case "x".
    int UpperX(RecordRange range) {
        // The callback appends to out without clearing it, so it relies on getting an empty string
        // for each field; otherwise "x3" would come out as "X2X3" after "x2".
        return Run([&] {
            return FieldLoop(S(), nullptr, range).RunFields([](int, std::string_view t, std::string& out) {
                if (t.find('x') == std::string_view::npos) return false;
                for (char c : t) out += c == 'x' ? 'X' : c;
                return true;
            });
        });
    }
};

// The full-width ｘ is a different character with no 0x78 byte, so it must stay as it is.
TEST_F(FieldLoopTest, RewritesOnlyTargetFieldsOfTargetRecordsAndKeepsTheRestByteForByte) {
    // Record 2 is short, record 3 empty; the last line has no line end.
    Load({"x1,x2,x3", J(u8"ｘ,x  ,　x"), "", "x,x,x"}, false);
    // Field 1 is left unmarked on purpose: its "x" has to survive both runs.
    Mark({2, 3});
    Select(1, 2);
    // The range is records 2 and 3. Record 1 also has "x" in its marked fields and shows that the
    // range is respected; record 3 has no field 2 and stays empty.
    ASSERT_EQ(UpperX(ViewRecordRange(S())), 1);
    // The file was loaded without a final line end, but the working file has CR LF after the last
    // record.
    EXPECT_EQ(Working(), "x1,x2,x3\r\n" + J(u8"ｘ,X  ,　X") + "\r\n\r\nx,x,x\r\n");
    Mark({2, 3}); // a commit clears the selection
    ASSERT_EQ(UpperX(AllRecordsRange()), 1);
    EXPECT_EQ(Records(), (Recs{"x1,X2,X3", J(u8"ｘ,X  ,　X"), "", "x,X,X"}));
    // Two runs were committed, yet the value is 1, so it does not count runs.
    EXPECT_EQ(S().UndoAvailable, 1);
}

TEST_F(FieldLoopTest, OnlyAWorkerThatWroteItsOutputIsCommitted) {
    // A worker's result: 1 written, 0 failed, 2 nothing to change. Only 1 adds an undo
    // level; the others leave the data, the undo levels and the Modified mark.
    for (const auto& [result, committed] : {std::pair{1, true}, {0, false}, {2, false}}) {
        SCOPED_TRACE(result);
        Load({"a,b", "c,d"});
        SelectAll();
        Mark({1});
        const std::string before = Working();
        // Cleared so that the check below sees only what this run sets.
        S().Modified = 0;
        const int undo = S().UndoAvailable;
        // The loop runs to its end in each case and its own result is dropped. The output is
        // therefore complete even for 0 and 2, and it is the worker's return value alone that
        // decides about the commit.
        EXPECT_EQ(Run([&] {
                      FieldLoop(S(), nullptr, ViewRecordRange(S()))
                          .RunFields([](int, std::string_view t, std::string& out) {
                              out = std::string(t) + "!";
                              return true;
                          });
                      return result;
                  }),
                  committed ? 1 : 0);
        EXPECT_EQ(Working() != before, committed);
        EXPECT_EQ(S().UndoAvailable != undo, committed);
        EXPECT_EQ(S().Modified != 0, committed);
    }
}

TEST_F(FieldLoopTest, TheTrailByteOfADoubleByteCharacterIsNeverADelimiter) {
    // "ポ" is 0x83 0x7C: its trail byte is the delimiter "|".
    const std::string po = J(u8"ポ");
    // Opened directly instead of through Load, because the delimiter has to be passed along.
    ASSERT_EQ(S().OpenWorkingFile(nullptr, UserFile("p.txt", "x" + po + "|x\r\n"), 1, "|"), 1);
    App().FieldDelimiter = "|";
    Mark({1});
    ASSERT_EQ(UpperX(AllRecordsRange()), 1);
    // Field 1 is "x" plus the whole character and becomes "X" plus the character; the last "x" is
    // field 2, which is not marked.
    EXPECT_EQ(Records(), (Recs{"X" + po + "|x"}));
}

TEST_F(FieldLoopTest, ARecordTheStoreCouldNotLoadStopsTheRunAndLeavesTheData) {
    struct Case {
        const char* name;
        size_t addFields;    // delimiters appended to field 1
        size_t addBytes;     // bytes appended to field 1
        const char* refused; // the lead of 30136, or nullptr when accepted
    };
    // "a,b,c" has 3 fields and 5 bytes: 1997 more delimiters make 2,000 fields, and 29,995 more
    // bytes make 30,000. The line end is not counted. Record "d" gets the same addition and stays
    // under both limits.
    const Case cases[] = {
        {"2,000 fields are accepted", 1997, 0, nullptr},
        {"2,001 fields are refused", 1998, 0, "フィールド数が"},
        {"30,000 bytes are accepted", 0, 30000 - 5, nullptr},
        {"30,001 bytes are refused", 0, 30000 - 4, "レコード長が"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ui().Messages.clear();
        Load({"a,b,c", "d"});
        Mark({1});
        const std::string before = Working();
        const int undo = S().UndoAvailable;
        const int done = Run([&] {
            return FieldLoop(S(), nullptr, AllRecordsRange())
                .RunFields([&](int, std::string_view t, std::string& out) {
                    out.assign(t);
                    // The added delimiters sit inside one field's new text, so the limit has to be
                    // checked on the finished record, not on the number of fields read.
                    out.append(c.addFields, ',');
                    out.append(c.addBytes, 'y');
                    return true;
                });
        });
        if (!c.refused) {
            EXPECT_EQ(done, 1);
            EXPECT_TRUE(Ui().Messages.empty());
            continue;
        }
        EXPECT_EQ(done, 0);
        ASSERT_EQ(Ui().Messages.size(), 1u);
        // rfind with position 0 tests for a prefix; it tells the two refusals apart, as both use
        // message 30136.
        EXPECT_EQ(Ui().Messages[0].Text.rfind(c.refused, 0), 0u) << Ui().Messages[0].Text;
        EXPECT_TRUE(Shown(30136));
        EXPECT_EQ(Working(), before);
        EXPECT_EQ(S().UndoAvailable, undo);
    }
}

TEST_F(FieldLoopTest, RecordRebuildSeesTheFieldsAndKeepsRecordsItLeaves) {
    Load({"a,b,c", "d,e", "f"});
    Select(0, 1);
    std::vector<int> counts;
    ASSERT_EQ(Run([&] {
                  return FieldLoop(S(), nullptr, ViewRecordRange(S()))
                      .RunRecords([&](const FieldRecord& r, std::string& out) {
                          // Counts the calls as well: "f" lies outside the range and must not
                          // reach the callback.
                          counts.push_back(r.Count());
                          if (r.Index == 1) return false;
                          for (int j = r.Count() - 1; j >= 0; --j)
                              out.append(r.Fields[static_cast<size_t>(j)]) += r.Delimiter;
                          // The loop above ends each field with a delimiter, giving "c,b,a,"; the
                          // last one is dropped. This needs a record with at least one field.
                          out.pop_back();
                          return true;
                      });
              }),
              1);
    EXPECT_EQ(counts, (std::vector<int>{3, 2}));
    EXPECT_EQ(Records(), (Recs{"c,b,a", "d,e", "f"}));
}

TEST(InsertFieldAt, PlacesTheValueOrLeavesAShortRecordAlone) {
    const std::vector<std::string_view> abc = {"a", "b", "c"};
    struct Case {
        InsertSide side;
        int k;
        const char* out; // nullptr: no place in the record
    };
    // For Left, Over and Right, k is the 0-based index of an existing field, so 3 has no place in
    // a record of three. For AfterPosition, k is the number of fields that go before the value, so
    // 3 appends and 4 fails.
    const Case cases[] = {
        {InsertSide::Left, 0, "v,a,b,c"},
        {InsertSide::Left, 2, "a,b,v,c"},
        {InsertSide::Over, 1, "a,v,c"},
        {InsertSide::Right, 2, "a,b,c,v"},
        {InsertSide::Right, 0, "a,v,b,c"},
        {InsertSide::AfterPosition, 0, "v,a,b,c"},
        {InsertSide::AfterPosition, 3, "a,b,c,v"},
        {InsertSide::AfterPosition, 4, nullptr},
        {InsertSide::Left, 3, nullptr},
        {InsertSide::Over, 3, nullptr},
        {InsertSide::Right, 3, nullptr},
    };
    for (const Case& c : cases) {
        // The initial text checks two things: success replaces what out held instead of appending
        // to it, and failure leaves it alone.
        std::string out = "untouched";
        const bool placed = InsertFieldAt(abc, ',', c.k, c.side, "v", out);
        SCOPED_TRACE(std::to_string(static_cast<int>(c.side)) + " k=" + std::to_string(c.k));
        EXPECT_EQ(placed, c.out != nullptr);
        EXPECT_EQ(out, c.out ? c.out : "untouched");
    }
}

TEST(TextMatch, MatchesOnlyAtCharacterStarts) {
    const std::string a = J(u8"ア"); // 0x83 0x41: its trail byte is "A"
    const std::string field = "x" + a;
    struct Case {
        std::string text, what;
        MatchKind kind;
        bool match;
    };
    // "xア" is 0x78 0x83 0x41, so the "A" byte at its end is no character start and does not match.
    // In "アA" the last byte is a character of its own and does. A trailing space counts for Equal.
    const Case cases[] = {
        {field, "A", MatchKind::EndsWith, false},       {field, "A", MatchKind::Contains, false},
        {field, a, MatchKind::EndsWith, true},          {"xA", "A", MatchKind::EndsWith, true},
        {a + "A", "A", MatchKind::EndsWith, true},      {"abc", "abcd", MatchKind::EndsWith, false},
        {"abc", "abc", MatchKind::EndsWith, true},      {"ab", "abc", MatchKind::StartsWith, false},
        {"03-1234", "03", MatchKind::StartsWith, true}, {"abc ", "abc", MatchKind::Equal, false},
        {"", "x", MatchKind::Contains, false},          {J(u8"東京都"), J(u8"京"), MatchKind::Contains, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextMatch(c.text, c.what, c.kind), c.match)
            << Cp932ToUtf8(c.text) << " / " << Cp932ToUtf8(c.what);
}

} // namespace
} // namespace dv::test
