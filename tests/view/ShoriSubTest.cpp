// The quick-operation engine through the store: records in, records out, with the
// confirmations answered by the test; the record copies and the transposition also on
// the shapes a record can take (support/WalkShapes.h).
#include <gtest/gtest.h>

#include "common/DateTime.h"
#include "support/WalkShapes.h"
#include "view/QuickFixture.h"
#include "view/QuickOps.h"
#include "view/ShoriSub.h"

namespace dv::test {
namespace {

using mb::IdCancel;
using mb::IdNo;
using mb::IdYes;
using Recs = std::vector<std::string>;

// Runs quick operations, padding and column checks on small record sets and compares the stored
// records, messages and kept settings with what is expected. Rows of OpCase go through RunTable,
// which loads the records, sets selection and marks, queues the dialog answers and then runs one
// operation; the Pad and Check helpers enter the engine by its other two methods. Selection, marks
// and answers have to be in place before the run, since the engine takes them from the fixture
// while it works. Store, profile, hooks and message log are shared by the steps of one test, so a
// later step sees what an earlier one left there.
struct OpCase {
    const char* name;
    int type;
    // UTF-8, as is out; RunTable turns it into Shift-JIS before loading and turns the result back
    // before comparing.
    Recs in;
    int first, last;        // 0-based selection, -1 none
    std::vector<int> marks; // 1-based fields, the first current
    // Handed to ExecuteQuickOperation as it is; type 3 takes it as the number of copies.
    int argument;
    // Replies to the dialogs in the order they come up. RunTable requires all of them to be used,
    // so a row must list exactly as many as the operation asks for; type 1 asks for none.
    std::vector<int> answers;
    Recs out;
};

// Base of the pad and check fixtures too, which add their own way into the same engine.
class ShoriSubTest : public QuickTest {
protected:
    // Builds a new engine for each call, so whatever carries over between two runs does so through
    // the store, the target, the hooks or the profile. The result is 1 when the operation was
    // carried out and 0 when it was refused or cancelled.
    int Run(int type, int argument = 0) {
        CShoriSub eng(S(), Target(), &Hooks);
        return eng.ExecuteQuickOperation(type, argument);
    }
    void RunTable(const std::vector<OpCase>& cases);
};

// Selections are 0-based and inclusive: 1 to 2 on a..e is b and c, so type 2 leaves a, d, e and
// type 205 leaves b, c. Types 1 and 105 run with no selection and cover every record.
TEST_F(ShoriSubTest, RecordOperations) {
    const Recs five = {"a", "b", "c", "d", "e"};
    RunTable({
        {"2 deletes the target", 2, five, 1, 2, {}, 0, {IdYes}, {"a", "d", "e"}},
        {"205 keeps the target", 205, five, 1, 2, {}, 0, {IdYes}, {"b", "c"}},
        {"3 copies the block twice after itself",
         3,
         five,
         1,
         2,
         {},
         2,
         {IdYes},
         {"a", "b", "c", "b", "c", "b", "c", "d", "e"}},
        {"4 reverses the target", 4, five, 1, 3, {}, 0, {IdYes}, {"a", "d", "c", "b", "e"}},
        {"1 serial numbers", 1, {"x,y", "z"}, -1, -1, {}, 0, {}, {"1,x,y", "2,z"}},
        {"105 field numbers first", 105, {"a,b,c", "d"}, -1, -1, {}, 0, {IdYes}, {"1,2,3", "a,b,c", "d"}},
    });
}

// Reversal works on the marked fields as a list: marks 2, 4, 5 hold b, d, e and get e, d, b, so
// field 4 keeps its d. The record "1,2" has just one of the marked fields and stays as it was.
// Type 18 appends ○ where field 3 equals the current field 2 and ● where it differs.
TEST_F(ShoriSubTest, FieldRearrangements) {
    RunTable({
        {"6 reverses marked fields",
         6,
         {"a,b,c,d,e", "1,2"},
         -1,
         -1,
         {2, 4, 5},
         0,
         {IdYes},
         {"a,e,c,d,b", "1,2"}},
        {"101 empty field left", 101, {"a,b,c", "x"}, 1, 1, {2}, 0, {IdYes}, {"a,,b,c", "x"}},
        {"102 empty field right", 102, {"a,b,c"}, -1, -1, {2}, 0, {IdYes}, {"a,b,,c"}},
        {"18 compares with the current field",
         18,
         {"a,b,b", "a,b,c"},
         -1,
         -1,
         {2, 3},
         0,
         {IdYes},
         {"a,b,b,○", "a,b,c,●"}},
    });
}

// The widest record sets the number of rows. In the ragged case that is 3, so the record x still
// gives three entries, x and two empty ones, and the last row becomes "c,,".
TEST_F(ShoriSubTest, TranspositionHasOneRowPerFieldAndKeepsOneFieldRecords) {
    RunTable({
        {"5 square", 5, {"a,b,c", "d,e,f"}, -1, -1, {}, 0, {IdYes}, {"a,d", "b,e", "c,f"}},
        {"5 ragged", 5, {"a,b,c", "d,e", "x"}, -1, -1, {}, 0, {IdYes}, {"a,d,x", "b,e,", "c,,"}},
    });
    // The runs above also leave a number for the operation in the profile; it is not the type, as
    // type 5 is kept as 44.
    EXPECT_EQ(Prof().GetInt("Last", "ShoriNo", -1), 44);
}

// On the walk's shapes, CSV and TSV: the copies repeat the target records byte for byte
// after them (the last one too, which came without its line end); the transposition
// makes row j of every record's field j, cut at the delimiter (quote bytes and all, never
// at ポ's second byte "|"), empty where a record has fewer fields.
TEST_F(ShoriSubTest, RecordCopiesAndTranspositionOnTheWalkShapes) {
    // First and Last are 0-based and inclusive, with -1 for no selection; Times is the copy count
    // for type 3 and is 0 for the transposition.
    struct Case {
        char Delimiter;
        int Type, First, Last, Times;
    } cases[] = {
        {',', 3, 1, 5, 2}, {',', 3, 4, 6, 1}, {'\t', 3, 0, 6, 1}, {',', 5, -1, -1, 0}, {'\t', 5, -1, -1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(WalkFileName(c.Delimiter)) + ", type " + std::to_string(c.Type) +
                     " records " + std::to_string(c.First + 1) + " to " + std::to_string(c.Last + 1));
        // The expected records are worked out here from the shapes, apart from the engine, so the
        // same code serves both delimiters.
        const Recs shapes = WalkShapeRecords(c.Delimiter);
        Recs want;
        if (c.Type == 3) {
            for (const std::string& record : shapes) want.push_back(AsStored(record, c.Delimiter));
            // The block is copied out before the inserts, because inserting a vector's own
            // elements into itself by iterator range is not allowed. Every pass inserts at the
            // same place, right after the last target record: records 1 to 5 copied twice add 10
            // records from index 6 on.
            const Recs block(want.begin() + c.First, want.begin() + c.Last + 1);
            for (int i = 0; i < c.Times; ++i)
                want.insert(want.begin() + c.Last + 1, block.begin(), block.end());
        } else {
            // A first pass finds the largest field count, as the number of rows must be known
            // before any row is built.
            for (const std::string& record : shapes) {
                const Recs fields = FieldsOf(record, c.Delimiter);
                if (want.size() < fields.size()) want.resize(fields.size());
            }
            for (size_t j = 0; j < want.size(); ++j) {
                Recs row;
                for (const std::string& record : shapes) {
                    const Recs fields = FieldsOf(record, c.Delimiter);
                    // A record too short for row j still adds an empty field, which keeps every
                    // row as wide as the number of records.
                    row.push_back(j < fields.size() ? fields[j] : std::string());
                }
                // Rows are joined with the delimiter the store uses, which is asked for separately
                // from the one in the file.
                want[j] = JoinFields(row, StoredDelimiter(c.Delimiter));
            }
        }
        // The log is emptied before opening, so messages of the previous case don't linger.
        Ui().Messages.clear();
        // The opening has questions of its own, answered by the third argument; the answer for the
        // operation is queued after it.
        ASSERT_EQ(Open(WalkFileName(c.Delimiter), WalkShapeBytes(c.Delimiter), WalkOpenAnswers(c.Delimiter)),
                  1);
        Select(c.First, c.Last);
        Answer({IdYes});
        ASSERT_EQ(Run(c.Type, c.Times), 1);
        EXPECT_EQ(Ui().PendingAnswers(), 0u);
        EXPECT_EQ(Records(), want);
    }
}

// One row or more for each kind of field conversion. Values a conversion can't read stay as they
// are, as abc does for type 1005, while type 3101 gives them an empty new field so that the later
// columns stay in line. Type 1005 rounds to the 万: 123456789 is 12345.6789 万 and becomes 1億2346万.
TEST_F(ShoriSubTest, FieldWorkersThroughTheEngine) {
    // The age row depends on today's date. With the clock held at 2024/6/15, a birth date of
    // 2000/6/15 falls on the birthday itself and gives 24, not 23.
    SetClock([] {
        ClockReading c;
        c.Local = CivilDateTime{2024, 6, 15, 0, 0, 0};
        return c;
    });
    RunTable({
        {"10 range only", 10, {"1234", "5678", "9999"}, 0, 1, {1}, 0, {IdYes}, {"1,234", "5,678", "9999"}},
        {"12 phone", 12, {"a,0312345678"}, -1, -1, {2}, 0, {IdYes}, {"a,03-1234-5678"}},
        {"19 reverse", 19, {"abc,xyz"}, 0, 0, {2}, 0, {IdYes}, {"abc,zyx"}},
        {"1020 kanji units back", 1020, {"1億2345万6789円"}, -1, -1, {1}, 0, {IdYes}, {"123456789"}},
        {"1005 kanji units, text kept",
         1005,
         {"123456789", "abc"},
         -1,
         -1,
         {1},
         0,
         {IdYes},
         {"1億2346万", "abc"}},
        {"2000 prefecture code field", 2000, {"東京都港区,x"}, -1, -1, {1}, 0, {IdYes}, {"13,東京都港区,x"}},
        {"3101 weekday field",
         3101,
         {"2024/1/1,x", "abc,y"},
         -1,
         -1,
         {1},
         0,
         {IdYes},
         {"2024/1/1,月曜日,x", "abc,,y"}},
        {"3200 age", 3200, {"2000/6/15"}, 0, 0, {1}, 0, {IdYes}, {"2000/6/15,24"}},
        {"3002 date format", 3002, {"20240105"}, -1, -1, {1}, 0, {IdYes}, {"2024/1/5"}},
        {"5003 time format", 5003, {"9:05:07 PM"}, -1, -1, {1}, 0, {IdYes}, {"21:05:07"}},
        {"4003 radix", 4003, {"255,255"}, -1, -1, {2}, 0, {IdYes}, {"255,FF"}},
        {"15 blanks", 15, {"a b　c"}, -1, -1, {1}, 0, {IdYes}, {"abc"}},
        {"805 zeros", 805, {"A-0012", "x"}, -1, -1, {1}, 0, {IdYes}, {"A-12", "x"}},
        {"record with fewer fields than the mark",
         11,
         {"1,000", "2"},
         -1,
         -1,
         {2},
         0,
         {IdYes},
         {"1,000", "2"}},
    });
    // Takes the fixed clock away again now that the date-dependent rows have run.
    SetClock({});
}

// Runs each row as a full cycle of load, select, mark, answer and run. It expects every row to
// succeed, to change the data and to leave one undo level, so refused or cancelled operations need
// tests of their own.
void ShoriSubTest::RunTable(const std::vector<OpCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Recs in;
        // The row's char bytes are UTF-8, and the cast gives them the char8_t view that Sjis
        // takes.
        for (const auto& r : c.in)
            in.push_back(Sjis(std::u8string_view(reinterpret_cast<const char8_t*>(r.data()), r.size())));
        Ui().Messages.clear();
        // Loading comes before selecting and marking, which refer to the records just loaded.
        Load(in);
        Select(c.first, c.last);
        Mark(c.marks);
        Answer(c.answers);
        EXPECT_EQ(Run(c.type, c.argument), 1);
        // An answer left over means that a dialog the row counted on did not appear.
        EXPECT_EQ(Ui().PendingAnswers(), 0u);
        Recs got;
        for (const auto& r : Records()) got.push_back(Cp932ToUtf8(r));
        EXPECT_EQ(got, c.out);
        EXPECT_EQ(S().Modified, 1);
        EXPECT_EQ(S().UndoAvailable, 1);
    }
}

// The selection is 0-based in the test but shown and kept 1-based: Select(1, 2) becomes 2 ～ 3. The
// kept text is Shift-JIS and is converted before it is compared.
TEST_F(ShoriSubTest, SummaryTextAndSavedSelection) {
    Load({"1234", "5678", "9", "1"});
    Select(1, 2);
    Mark({1});
    Answer({IdYes});
    ASSERT_EQ(Run(10), 1);
    EXPECT_EQ(LastMessage(),
              "対象レコード : 2 ～ 3\n対象フィールド : 1 ～ 1\n\n上記の範囲で『桁区切りを付加』"
              "処理を実行してもよろしいですか");
    EXPECT_EQ(Cp932ToUtf8(Prof().GetString("Last", "SelRecord", "")), "2 ～ 3");
    EXPECT_EQ(Cp932ToUtf8(Prof().GetString("Last", "SelField", "")), "1 ～ 1");
}

// Without a selection the target is all three records, so type 205, which removes the records
// outside the target, has nothing to remove and still returns 1.
TEST_F(ShoriSubTest, WithoutSelectionTheWholeRangeIsConfirmed) {
    Load({"a", "b", "c"});
    Answer({IdYes});
    ASSERT_EQ(Run(205), 1);
    EXPECT_EQ(LastMessage(), "対象レコード : 1 ～ 3\n\n上記の範囲で『選択レコードを残して他を削除』"
                             "処理を実行してもよろしいですか");
    EXPECT_EQ(Records(), (Recs{"a", "b", "c"}));
    // The default x differs from the expected value, so an empty string kept by the run can be
    // told from a key that was not there.
    EXPECT_EQ(Prof().GetString("Last", "SelField", "x"), "");
}

// With one record selected the engine puts question 30314, and the answer No widens the run to
// every record without a second confirmation. Record 3 stays the same because its field 1 is abc;
// the 1234 in field 2 is not marked.
TEST_F(ShoriSubTest, SingleRecordAsksWhetherToWidenTheTarget) {
    Load({"1234", "5678", "abc,1234"});
    Select(1, 1);
    Mark({1});
    Answer({IdNo}); // No: every record
    ASSERT_EQ(Run(10), 1);
    EXPECT_TRUE(Shown(30314));
    EXPECT_EQ(Records(), (Recs{"1,234", "5,678", "abc,1234"}));
    EXPECT_EQ(Prof().GetString("Last", "SelRecord", ""), "2"); // the single record is kept

    Select(0, 0);
    // Cancel at the same question stops the run, unlike No.
    Answer({IdCancel});
    EXPECT_EQ(Run(11), 0);
    EXPECT_EQ(Records(), (Recs{"1,234", "5,678", "abc,1234"}));
}

// The number of the operation is written to the profile before the confirmation, so 57 is there
// even after a No.
TEST_F(ShoriSubTest, NoToTheConfirmationChangesNothingButTheRibbonNumber) {
    Load({"ab", "cd"});
    Mark({1});
    Answer({IdNo});
    EXPECT_EQ(Run(19), 0);
    EXPECT_EQ(Prof().GetInt("Last", "ShoriNo", -1), 57);
    EXPECT_EQ(S().UndoAvailable, 0);
    EXPECT_EQ(Records(), (Recs{"ab", "cd"}));

    // Type 1 is called off through the serial number hook and not by a message answer, so nothing
    // is queued here.
    Hooks.CancelSerial = true;
    EXPECT_EQ(Run(1), 0);
    EXPECT_EQ(Records(), (Recs{"ab", "cd"}));
}

// The width comes from the last number plus one: 99 records end at 99, and 100 has three digits,
// so the first number is 001.
TEST_F(ShoriSubTest, SerialNumbersAreAsWideAsTheLastNumberPlusOne) {
    Recs in;
    for (int i = 0; i < 99; ++i) in.push_back(std::string("r").append(std::to_string(i)));
    Load(in);
    ASSERT_EQ(Run(1), 1);
    auto out = Records();
    EXPECT_EQ(out.front(), "001,r0");
    EXPECT_EQ(out.back(), "099,r98");
    // Starting at 5, the 99 numbers end at 103, still three digits. The new field goes in front of
    // the earlier serial number.
    Hooks.FirstSerial = 5;
    ASSERT_EQ(Run(1), 1);
    EXPECT_EQ(Records().front(), "005,001,r0");
}

// The text to insert is read from the profile at run time, so it must be written before the run.
// The second run works on the result of the first, without a new load.
TEST_F(ShoriSubTest, InsertedTextComesFromTheProfile) {
    Load({"a,b,c"});
    Prof().WriteString("TextIns", "Text", "X");
    Mark({2});
    Answer({IdYes});
    ASSERT_EQ(Run(103), 1);
    EXPECT_EQ(Records(), (Recs{"a,X,b,c"}));
    Answer({IdYes});
    ASSERT_EQ(Run(104), 1);
    EXPECT_EQ(Records(), (Recs{"a,X,X,b,c"}));
}

// The direction question takes the place of the usual confirmation, so one answer is enough. The
// count is of characters, not records: two in 國學 and one in the second record make 3, while the 國
// in the unmarked field 2 stays.
TEST_F(ShoriSubTest, OldNewKanjiAsksTheDirectionAndReportsTheCount) {
    Load({J(u8"國學,國"), J(u8"國")});
    Mark({1});
    Answer({IdYes}); // old to new, no 30097
    ASSERT_EQ(Run(7), 1);
    EXPECT_TRUE(Shown(30132));
    EXPECT_FALSE(Shown(30097));
    EXPECT_EQ(Records(), (Recs{J(u8"国学,國"), J(u8"国")}));
    EXPECT_EQ(LastMessage(), "3件の置換を実行しました");
    EXPECT_EQ(Prof().GetInt("Last", "ShoriNo", -1), 45);
    Answer({IdCancel});
    EXPECT_EQ(Run(7), 0);
}

// Both codes must lead to 高, and each replacement counts, hence 2.
TEST_F(ShoriSubTest, OldNewKanjiFindsAnOldFormUnderEitherCode) {
    // 髙 as other tools write it (0xEEE0) and as the table holds it (0xFBFC).
    Load({"\xEE\xE0" + J(u8"橋"), "\xFB\xFC" + J(u8"木")});
    Mark({1});
    Answer({IdYes});
    ASSERT_EQ(Run(7), 1);
    EXPECT_EQ(Records(), (Recs{J(u8"高橋"), J(u8"高木")}));
    EXPECT_EQ(LastMessage(), "2件の置換を実行しました");
}

// A field operation with no current field falls back on the selection kept in the profile. With
// nothing kept it returns 0 silently; with records 2 ～ 3 and field 1 kept it restores them,
// redraws once and converts those two records.
TEST_F(ShoriSubTest, FieldTypeWithoutCurrentFieldRestoresTheKeptSelection) {
    Load({"1234", "5678", "9999"});
    S().CurrentField = -1;
    EXPECT_EQ(Run(10), 0); // nothing kept: nothing happens, no message
    EXPECT_TRUE(Ui().Messages.empty());

    Select(-1, -1);
    Mark({});
    // The range text has to be Shift-JIS, the encoding in which the engine keeps it.
    Prof().WriteString("Last", "SelRecord", Sjis(u8"2 ～ 3"));
    Prof().WriteString("Last", "SelField", "1");
    Answer({IdYes});
    ASSERT_EQ(Run(10), 1);
    EXPECT_EQ(Records(), (Recs{"1234", "5,678", "9,999"}));
    EXPECT_EQ(Hooks.Redraws, 1);
}

// Nothing is loaded here, and both the operations and the padding have to return 0 on an empty
// store.
TEST_F(ShoriSubTest, EmptyDataIsRefusedWithAMessage) {
    Mark({1});
    EXPECT_EQ(Run(10), 0);
    EXPECT_TRUE(Shown(30082));
    CShoriSub eng(S(), Target(), &Hooks);
    EXPECT_EQ(eng.PadFieldsToLongest(9), 0);
}

// Each record loads at 15002 bytes, but the first transposed row would hold both long fields and a
// delimiter, 30001 bytes. The run is given up after the confirmation with both records in place
// and no undo level.
TEST_F(ShoriSubTest, TranspositionOverTheRecordLimitIsDropped) {
    std::string longField(15000, 'x');
    Load({longField + ",a", longField + ",b"});
    Answer({IdYes});
    EXPECT_EQ(Run(5), 0);
    EXPECT_EQ(LastMessage(), "逆転の結果、レコード長が制限を超えるものがあります\n処理を中止します");
    EXPECT_EQ(S().UndoAvailable, 0);
    EXPECT_EQ(Records().size(), 2u);
}

// RunQuickOperation asks for the base date before the engine confirms anything, so cancelling it
// gives 0 with no message. At 2010/2/28 a birth date of 2005/3/1 is one day short of the fifth
// birthday and gives 4.
TEST_F(ShoriSubTest, ViewEntryAsksTheBaseDateAndNeedsACurrentFieldForChecks) {
    Load({"2000/1/1", "2005/3/1"});
    Mark({1});
    EXPECT_EQ(RunQuickOperation(S(), Target(), &Hooks, 3209, 0), 0); // base date cancelled
    EXPECT_TRUE(Ui().Messages.empty());
    Hooks.BaseDate = MakeDateValue(2010, 2, 28);
    Answer({IdYes});
    ASSERT_EQ(RunQuickOperation(S(), Target(), &Hooks, 3209, 0), 1);
    EXPECT_EQ(Records(), (Recs{"2000/1/1,10", "2005/3/1,4"}));

    ClickedRecord = 0;
    // Checks called through the view need a current field: type 912 gives 0 without one and 1 once
    // field 0 is current.
    S().CurrentField = -1;
    EXPECT_EQ(RunQuickOperation(S(), Target(), &Hooks, 912, 0), 0);
    S().CurrentField = 0;
    EXPECT_EQ(RunQuickOperation(S(), Target(), &Hooks, 912, 0), 1);
}

// Each record becomes one field of every row, so MaxFields + 1 records would give rows one field
// too wide. The store must keep all of its records after the refusal.
TEST_F(ShoriSubTest, TranspositionOfMoreRecordsThanAFieldLimitIsRefused) {
    Load(Recs(MaxFields + 1, "a,b"));
    Answer({IdYes});
    EXPECT_EQ(Run(5), 0);
    EXPECT_EQ(LastMessage(), "逆転の結果、フィールド数が制限を超えるものがあります\n処理を中止します");
    EXPECT_EQ(S().UndoAvailable, 0);
    EXPECT_EQ(S().RecordCount, MaxFields + 1);
}

// Checks the lookups by type directly, with no data loaded. Confirmation names carry the example
// and a closing line break, which the confirmation text builds on.
TEST_F(ShoriSubTest, OperationTable) {
    EXPECT_EQ(quick::ConfirmationName(3002), "『日付形式変更』(2099/1/1)\n");
    EXPECT_EQ(quick::ConfirmationName(2002), "『コードの付加』(東京都 ⇒ 13 東京都)\n");
    EXPECT_EQ(quick::ConfirmationName(1003), "『漢字桁区切りを付加』(123456789 → 1億2345万7000)\n");
    EXPECT_EQ(quick::ConfirmationName(3405), "『第n日挿入』\n");
    EXPECT_EQ(quick::StatusText(184), "テキスト比較");
    EXPECT_TRUE(quick::IsWholeFileType(104));
    EXPECT_FALSE(quick::IsWholeFileType(205));
    EXPECT_TRUE(quick::IsFieldType(3029));
    EXPECT_FALSE(quick::IsFieldType(105));
    EXPECT_FALSE(quick::IsKnownType(3008)); // inside a band, but no command passes it
}

// ---- Pad operations -------------------------------------------------------------------

class PadTest : public ShoriSubTest {
protected:
    // Padding has its own entry into the engine; the record target and marks come from the fixture
    // as for Run.
    int Pad(int type) {
        CShoriSub eng(S(), Target(), &Hooks);
        return eng.PadFieldsToLongest(type);
    }
};

// The width is taken from the target records alone. In the first case these are 22 and 3, so 3
// becomes 03, and the 4444 outside the selection neither widens them nor gets changed.
TEST_F(PadTest, PadsToTheLongestOverTheTargetRecords) {
    struct Case {
        int type;
        Recs in;
        int first, last;
        Recs out;
    } cases[] = {
        {9, {"1", "22", "3", "4444", "55"}, 1, 2, {"1", "22", "03", "4444", "55"}},
        {151, {"ab", "abcde"}, -1, -1, {"   ab", "abcde"}},
        {152, {"7", "1.5", "123.25"}, -1, -1, {"  7", "1.5", "123.25"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        Load(c.in);
        Select(c.first, c.last);
        Mark({1});
        Answer({IdYes});
        ASSERT_EQ(Pad(c.type), 1);
        EXPECT_EQ(Records(), c.out);
        EXPECT_EQ(S().UndoAvailable, 1);
    }
    EXPECT_EQ(Cp932ToUtf8(Prof().GetString("Last", "SelField", "")), "1 ～ 1");
}

// Widths are Shift-JIS bytes: あ takes two, so it gets two blanks to match the four bytes of abcd.
TEST_F(PadTest, PaddingCountsBytes) {
    Load({J(u8"あ"), "abcd"});
    Mark({1});
    Answer({IdYes});
    ASSERT_EQ(Pad(151), 1);
    EXPECT_EQ(Records(), (Recs{"  " + J(u8"あ"), "abcd"}));
}

// Both values are already two bytes long, so the run ends with message 30082 and 0 even though it
// was confirmed, and no undo level may be left behind.
TEST_F(PadTest, NothingToPadCreatesNoUndoLevel) {
    Load({"ab", "cd"});
    Mark({1});
    Answer({IdYes});
    EXPECT_EQ(Pad(9), 0);
    EXPECT_TRUE(Shown(30082));
    EXPECT_EQ(S().UndoAvailable, 0);

    Answer({IdNo});
    EXPECT_EQ(Pad(9), 0);
}

// ---- Data checks ------------------------------------------------------------------------

class CheckTest : public ShoriSubTest {
protected:
    // Places the start record and the current field, then runs the check. A hit is reported by
    // moving ClickedRecord, so a test reads the position there and the result from the return
    // value.
    int Check(int type, int clicked, int field = 0) {
        ClickedRecord = clicked;
        S().CurrentField = field;
        CShoriSub eng(S(), Target(), &Hooks);
        return eng.FindBreakInColumn(type, field);
    }
};

// Type 901 takes its step from the first two values read: 1, 3, 5 gives 2, so 8 breaks it at index
// 3. Types 917 and 918 settle the direction at the first difference, so 3, 3, 2, 1 is sorted and
// b, a, c breaks at c. Type 911 accepts the clicked record itself, while 915 starts after it.
TEST_F(CheckTest, EachCheckMovesToTheExpectedRecord) {
    struct Case {
        const char* name;
        int type;
        Recs in;
        int clicked;
        // Shift held down makes the search go upwards; from record 1 past record 0 it goes on at
        // the last record.
        bool shift;
        int result;
        int found; // record moved to, -1 none
        std::string message;
    } cases[] = {
        {"901 break", 901, {"1", "3", "5", "8"}, 0, false, 1, 3, "間隔 2 で調査して、連番が途切れました"},
        {"901 unbroken",
         901,
         {"1", "3", "5"},
         0,
         false,
         1,
         -1,
         " レコード間隔 : 2 で、すべて連番になっています"},
        {"901 no wrap",
         901,
         {"0", "1", "2", "3"},
         1,
         false,
         1,
         -1,
         " レコード間隔 : 1 で、すべて連番になっています"},
        {"911 on itself", 911, {"a", "", "b", ""}, 1, false, 1, 1, ""},
        {"911 upwards", 911, {"", "a", "b", "c"}, 2, true, 1, 0, ""},
        {"911 wraps to last", 911, {"a", "b", "c", ""}, 1, true, 1, 3, ""},
        {"912 next non-empty", 912, {"", "", "x"}, 0, false, 1, 2, ""},
        {"913 next equal", 913, {"a", "b", "a", "c"}, 0, false, 1, 2, ""},
        {"914 next different", 914, {"a", "a", "c"}, 0, false, 1, 2, ""},
        {"915 next kanji", 915, {"漢", "a", "あ", "字"}, 0, false, 1, 3, ""},
        {"916 next other kind", 916, {"漢", "字", "カ"}, 0, false, 1, 2, ""},
        {"916 none", 916, {"a", "b"}, 0, false, 0, -1, "該当なし"},
        {"917 sorted with ties", 917, {"3", "3", "2", "1"}, 0, false, 1, -1, "完全にソートされています"},
        {"917 break", 917, {"1", "2", "2", "1"}, 0, false, 1, 3, "ソートが途切れました"},
        {"918 bytes", 918, {"A", "B", "a", "b"}, 0, false, 1, -1, "完全にソートされています"},
        {"918 break", 918, {"b", "a", "c"}, 0, false, 1, 2, "ソートが途切れました"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Recs in;
        for (const auto& r : c.in)
            in.push_back(J(std::u8string_view(reinterpret_cast<const char8_t*>(r.data()), r.size())));
        Load(in);
        Ui().Messages.clear();
        // Scroll positions pile up in the hooks, so they are cleared for the comparison with a
        // single entry below.
        Hooks.Scrolled.clear();
        Hooks.Shift = c.shift;
        EXPECT_EQ(Check(c.type, c.clicked), c.result);
        if (c.found >= 0) {
            EXPECT_EQ(ClickedRecord, c.found);
            EXPECT_EQ(Hooks.Scrolled, std::vector<int>{c.found});
        } else {
            EXPECT_TRUE(Hooks.Scrolled.empty());
        }
        // LastMessage is read just for rows that expect a text; the others must leave the log
        // empty.
        EXPECT_EQ(c.message.empty() ? std::string() : LastMessage(), c.message);
        if (c.message.empty()) {
            EXPECT_TRUE(Ui().Messages.empty());
        }
        // Checks move the position but must not create an undo level.
        EXPECT_EQ(S().UndoAvailable, 0);
    }
}

// Field 1 is empty in record 2, where the search stops and which becomes the clicked position. A
// start of -1 gives 0, as does a search through a single record that is not empty.
TEST_F(CheckTest, ChecksOnASecondFieldAndWithoutAStart) {
    Load({"a,1", "b,1", "c,", "d,2"});
    EXPECT_EQ(Check(911, 0, 1), 1);
    EXPECT_EQ(ClickedRecord, 2);
    EXPECT_EQ(ClickedField, 1);
    EXPECT_EQ(Check(911, -1, 1), 0);
    Load({"a"});
    EXPECT_EQ(Check(911, 0, 0), 0);
}

// The class is that of the first Shift-JIS character, with 0 for empty text. Half-width and
// full-width forms are kept apart, as 1 and 22 for a digit, and the long vowel mark ー counts as
// katakana, 21. Type 916 rests on such kinds: 漢 and 字 share 26, カ differs.
TEST(CharClass, FirstCharacterKinds) {
    struct Case {
        std::u8string text;
        int kind;
    } cases[] = {{u8"", 0},    {u8"1", 1},   {u8"A", 2},   {u8"a", 3},   {u8"ｶ", 4},
                 {u8"-", 9},   {u8"カ", 21}, {u8"ー", 21}, {u8"１", 22}, {u8"Ａ", 23},
                 {u8"ａ", 24}, {u8"あ", 25}, {u8"漢", 26}, {u8"！", 29}};
    for (const auto& c : cases)
        EXPECT_EQ(CharClassOfFirstChar(Sjis(c.text)), c.kind) << Cp932ToUtf8(Sjis(c.text));
}

} // namespace
} // namespace dv::test
