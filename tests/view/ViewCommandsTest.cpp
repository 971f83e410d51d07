// The view commands that change the data, each on a small loaded file: the records
// after the command, and the records after an undo.
#include <gtest/gtest.h>

#include "common/AppState.h"
#include "common/StringTable.h"
#include "platform/Cp932.h"
#include "view/CellEdit.h"
#include "view/FieldRewrite.h"
#include "view/ViewCmdsFixture.h"
#include "view/ViewCommands.h"

namespace dv {
namespace {

using Lines = std::vector<std::string>;

// Drives the editing, clipboard, transpose and selection commands of a delimited-text view without
// a real user interface. A case loads lines into the store, sets the marks or the selected records
// on store and grid, and calls the command. Answers and paths have to be queued in t.ui before the
// call, because the command takes them while it runs, in the order its questions come. Results are
// then read back from the return value, the records, the undo flag and the messages kept by t.ui.
// Store, grid and t.ui keep their state within a test, so loops over several cases reset what the
// previous round left.
class ViewCommands : public test::LoadedStore {};

// The record "g" has a single field and shows how short records fare. Deleting or joining later
// fields leaves it alone, while pasting keeps the columns aligned by filling in empty fields.
TEST_F(ViewCommands, EachRewriteIsOneProcessingThatUndoRestores) {
    const Lines input = {"a,b,c", "d,e,f", "g"};
    struct Case {
        const char* name;
        std::function<int(WorkStore&)> run;
        Lines expected;
    } cases[] = {
        {"delete marked fields",
         [&](WorkStore& s) {
             // Marks are 0-based, so this is the middle column. The last argument of the command
             // chooses the direction: 1 removes the marked fields and 2 removes the others, which
             // is why marking 0 and 2 in the next case gives the same records.
             Mark({1});
             return DeleteOrKeepMarkedFields(s, nullptr, 1);
         },
         {"a,c", "d,f", "g"}},
        {"keep marked fields",
         [&](WorkStore& s) {
             Mark({0, 2});
             return DeleteOrKeepMarkedFields(s, nullptr, 2);
         },
         {"a,c", "d,f", "g"}},
        {"cut and paste before field 1",
         [&](WorkStore& s) {
             Mark({2});
             // The last argument 1 cuts and 0 copies. The paste then takes -1 for before the
             // current field and 1 for after it. Record "g" has no field 2 to move, so an empty
             // field goes in front of it and the result is ",g".
             TakeMarkedFields(s, grid, nullptr, 1);
             s.CurrentField = 0;
             return PasteTakenFields(s, grid, nullptr, -1);
         },
         {"c,a,b", "f,d,e", ",g"}},
        {"copy and paste after the last field",
         [&](WorkStore& s) {
             Mark({0});
             TakeMarkedFields(s, grid, nullptr, 0);
             // Field 2 is the last column. "g" is first extended to three fields, "g,,", and the
             // copy of its field 0 follows, which gives "g,,,g".
             s.CurrentField = 2;
             return PasteTakenFields(s, grid, nullptr, 1);
         },
         {"a,b,c,a", "d,e,f,d", "g,,,g"}},
        {"join fields onto field 1",
         [&](WorkStore& s) {
             Mark({1, 2});
             return JoinFields(s, nullptr, 0, 0, 0);
         },
         {"abc", "def", "g"}},
        {"left click-cut in the first field",
         [&](WorkStore& s) { return ClickCut(s, nullptr, 1, 0, 0, 0); },
         {"a,b,c", "d,,e,f", "g"}},
        {"edit a cell",
         [&](WorkStore& s) { return CommitFieldEdit(s, nullptr, 1, 1, "E", "e"); },
         {"a,b,c", "d,E,f", "g"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Load(input);
        // Cleared by hand so that the 1 expected below can come only from the command under test,
        // not from an earlier case.
        store->UndoAvailable = 0;
        EXPECT_EQ(c.run(*store), 1);
        EXPECT_EQ(store->UndoAvailable, 1);
        EXPECT_EQ(store->Modified, 1);
        EXPECT_EQ(Records(), c.expected);
        Undo();
        EXPECT_EQ(Records(), input);
        // The undone data need no saving. With the flag at 0 the close has nothing to ask, and no
        // answer is queued for it.
        store->Modified = 0;
        store->CloseWithPrompt(nullptr, 0);
        // The fields taken by a cut or copy live in the grid, not in the store, so closing the
        // data does not reset them. Filling with -1 keeps one case's taken fields out of the next.
        grid.CopiedFields.fill(-1);
        grid.MovedFields.fill(-1);
    }
}

// Both records are identical, so a rewrite of the wrong one or of both would show. In record 1,
// field 1 "abcd" is cut at position 2: "ab" stays and "cd" goes to the front of the next field,
// which turns "y" into "cdy".
TEST_F(ViewCommands, ClickCutRewritesOnlyTheClickedRecordAndKeepsTheView) {
    Load({"x,abcd,y", "x,abcd,y"});
    store->TopRecord = 1;
    // The top record is held as a number and as a file offset. The two are set together so that
    // they describe the same line.
    store->TopRecordOffset = store->GetRecordOffset(1);
    ASSERT_EQ(ClickCut(*store, nullptr, 1, 1, 2, 1), 1);
    EXPECT_EQ(Records(), (Lines{"x,abcd,y", "x,ab,cdy"}));
    EXPECT_EQ(store->TopRecord, 1);
}

// The three calls share one load, so the single check of the undo flag at the end covers them all.
// Each call to Mark replaces the earlier marks, and an empty list clears them.
TEST_F(ViewCommands, FieldCommandsThatHaveNothingToDoMakeNoUndoLevel) {
    Load({"a,b", "c,d"});
    Mark({0, 1});
    EXPECT_EQ(DeleteOrKeepMarkedFields(*store, nullptr, 1), 0); // every field marked
    Mark({});
    EXPECT_EQ(DeleteOrKeepMarkedFields(*store, nullptr, 2), 0); // none marked
    EXPECT_EQ(PasteTakenFields(*store, grid, nullptr, 1), 0);   // nothing taken
    EXPECT_EQ(store->UndoAvailable, 0);
    EXPECT_EQ(Records(), (Lines{"a,b", "c,d"}));
}

// Marks alone mean fields and selected records alone mean records, both without a question. Only
// when both are present is the user asked: No takes the fields, Yes the records, and Cancel does
// nothing.
TEST_F(ViewCommands, DeleteKeyDecidesBySelection) {
    Load({"a,b", "c,d"});
    Mark({});
    EXPECT_EQ(ChooseDeleteKeyAction(*store, nullptr), DeleteKeyAction::Nothing);
    Mark({0});
    EXPECT_EQ(ChooseDeleteKeyAction(*store, nullptr), DeleteKeyAction::Fields);
    store->SelFirstRecord = store->SelLastRecord = 0;
    t.ui.QueueAnswer(mb::IdNo);
    EXPECT_EQ(ChooseDeleteKeyAction(*store, nullptr), DeleteKeyAction::Fields);
    t.ui.QueueAnswer(mb::IdYes);
    EXPECT_EQ(ChooseDeleteKeyAction(*store, nullptr), DeleteKeyAction::Records);
    t.ui.QueueAnswer(mb::IdCancel);
    EXPECT_EQ(ChooseDeleteKeyAction(*store, nullptr), DeleteKeyAction::Nothing);
    Mark({});
    EXPECT_EQ(ChooseDeleteKeyAction(*store, nullptr), DeleteKeyAction::Records);
    // With every field marked and no record selected the Delete key empties the records.
    store->SelFirstRecord = store->SelLastRecord = -1;
    Mark({0, 1});
    // DeleteOrKeepMarkedFields refuses this state and returns 0, so this separate path is needed.
    // The records themselves remain: two lines before, two empty lines after.
    EXPECT_EQ(RunWithoutFields(*store, nullptr, 1), 1);
    EXPECT_EQ(Records(), (Lines{"", ""}));
}

// The clicked record and field are passed as variables because the command resets them. It does so
// even when the user declines, so a caller cannot rely on the selection after a return of 0.
TEST_F(ViewCommands, RecordDeletionThroughTheQuickOperation) {
    Load({"1", "2", "3"});
    int clickedRecord = 1, clickedField = 0;
    store->SelFirstRecord = store->SelLastRecord = 1;
    t.ui.QueueAnswer(mb::IdNo); // the operation's own confirmation
    EXPECT_EQ(DeleteRecords(*store, grid, clickedRecord, clickedField, nullptr, 2), 0);
    EXPECT_EQ(store->SelFirstRecord, -1); // cleared although nothing was deleted
    EXPECT_EQ(clickedRecord, -1);
    EXPECT_EQ(Records(), (Lines{"1", "2", "3"}));
    // The declined run cleared the selection, so it has to be set again before the second try.
    store->SelFirstRecord = store->SelLastRecord = 1;
    t.ui.QueueAnswer(mb::IdYes);
    EXPECT_EQ(DeleteRecords(*store, grid, clickedRecord, clickedField, nullptr, 2), 1);
    EXPECT_EQ(Records(), (Lines{"1", "3"}));
    Undo();
    EXPECT_EQ(Records(), (Lines{"1", "2", "3"}));
}

// Only the closing step of a deletion is called here, so all five records are still present. The
// wanted top record 4 is limited to 5 - 2 = 3, which keeps both visible rows filled. With 10 rows
// the same sum is -5, and the top becomes 0.
TEST_F(ViewCommands, RecordDeletionClearsTheSelectionAndKeepsTheTop) {
    Load({"1", "2", "3", "4", "5"});
    grid.VisibleRows = 2;
    store->SelFirstRecord = 1;
    store->SelLastRecord = 2;
    FinishRecordDeletion(*store, grid, 4);
    EXPECT_EQ(store->SelFirstRecord, -1);
    EXPECT_EQ(store->TopRecord, 3); // RecordCount - VisibleRows
    grid.VisibleRows = 10;
    FinishRecordDeletion(*store, grid, 4);
    EXPECT_EQ(store->TopRecord, 0);
}

TEST_F(ViewCommands, CellEditCommit) {
    Load({"a,b", "c,d"});
    // An unchanged text writes nothing.
    EXPECT_EQ(CommitFieldEdit(*store, nullptr, 0, 0, "a", "a"), 0);
    EXPECT_EQ(store->UndoAvailable, 0);
    // A line break never splits the record.
    EXPECT_EQ(CommitFieldEdit(*store, nullptr, 0, 0, "x\r\ny\nz", "a"), 1);
    // The CR LF pair counts as one break and becomes one space, not two. The single LF becomes a
    // space as well.
    EXPECT_EQ(Records(), (Lines{"x y z,b", "c,d"}));
    // The delimiter asks first: No keeps the cell, Yes writes one more field.
    t.ui.QueueAnswer(mb::IdNo);
    EXPECT_EQ(CommitFieldEdit(*store, nullptr, 1, 1, "p,q", "d"), 0);
    EXPECT_EQ(Records(), (Lines{"x y z,b", "c,d"}));
    t.ui.QueueAnswer(mb::IdYes);
    EXPECT_EQ(CommitFieldEdit(*store, nullptr, 1, 1, "p,q", "d"), 1);
    EXPECT_EQ(Records(), (Lines{"x y z,b", "c,p,q"}));
    // The field count of the whole data follows the widest record, which is now "c,p,q".
    EXPECT_EQ(store->FieldCount, 3);
    // A record over the limit is refused and nothing is written.
    store->UndoAvailable = 0;
    EXPECT_EQ(CommitFieldEdit(*store, nullptr, 0, 0, std::string(30001, 'x'), "x y z"), 0);
    EXPECT_TRUE(t.ui.Saw("バイトを超えるレコードを含むファイルは処理できません"));
    EXPECT_EQ(store->UndoAvailable, 0);
}

// An edit is checked as the record will be written: fields added to reach the edited
// one and the delimiters count. A record the store could not load again is refused
// before anything is written, and a TAB never gets into the data.
TEST_F(ViewCommands, CellEditLimitsCountWhatIsWritten) {
    // Joins n copies of one text with commas, so the line holds n - 1 delimiters.
    auto fields = [](int n, const std::string& each) {
        std::string line = each;
        for (int i = 1; i < n; ++i) line += "," + each;
        return line;
    };
    // The limits are 30,000 bytes and 2,000 fields per record. "x,," plus 29,997 is exactly 30,000
    // and passes, while with 30,000 it is 30,003. With 1,000 fields, 529 + 999 * 29 = 29,500 would
    // fit, but the 999 delimiters bring it to 30,499. 28,002 + 999 + 999 is again 30,000.
    // Replacing one of 1,999 fields by "p,q,r" gives 2,001 fields, by "p,q" 2,000.
    const struct {
        const char* name;
        Lines data;
        std::string delimiter;
        int record, field;
        std::string text;
        int answer;          // to the delimiter question, 0 none
        int message;         // 0: written
        std::string written; // the edited record when written
    } cases[] = {
        {"beyond a short record", {"a,b,c", "x"}, "", 1, 2, std::string(30000, 'y'), 0, 30005, ""},
        {"padding up to the limit",
         {"a,b,c", "x"},
         "",
         1,
         2,
         std::string(29997, 'y'),
         0,
         0,
         "x,," + std::string(29997, 'y')},
        {"delimiters over the limit",
         {fields(1000, std::string(29, 'z'))},
         "",
         0,
         0,
         std::string(529, 'y'),
         0,
         30005,
         ""},
        {"delimiters up to the limit",
         {fields(1000, "z")},
         "",
         0,
         0,
         std::string(28002, 'y'),
         0,
         0,
         std::string(28002, 'y') + "," + fields(999, "z")},
        {"2,001 fields", {fields(1999, "z")}, "", 0, 0, "p,q,r", mb::IdYes, 30010, ""},
        {"2,000 fields", {fields(1999, "z")}, "", 0, 0, "p,q", mb::IdYes, 0, "p,q," + fields(1998, "z")},
        {"TAB in TAB data", {"a|b"}, "|", 0, 0, "p\tq", 0, 0, "p q|b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Load(c.data, c.delimiter);
        // Messages pile up over the loop. Without this, a message from an earlier case could
        // satisfy the check further down.
        t.ui.Messages.clear();
        if (c.answer) t.ui.QueueAnswer(c.answer);
        const Lines before = Records();
        const int r = CommitFieldEdit(*store, nullptr, c.record, c.field, c.text, "");
        // An answer left over would mean that the delimiter question was never asked. In the case
        // with 2,001 fields it is asked and answered with Yes, and the refusal comes afterwards.
        EXPECT_EQ(t.ui.PendingAnswers(), 0u);
        if (c.message) {
            EXPECT_EQ(r, 0);
            EXPECT_TRUE(t.ui.Saw(LoadStringById(c.message)));
            EXPECT_EQ(Records(), before);
            EXPECT_EQ(store->UndoAvailable, 0);
        } else {
            // Asserted rather than expected, since the line below indexes the records and needs
            // the working file to be open again after the commit.
            ASSERT_EQ(r, 1);
            ASSERT_TRUE(store->WorkingFile);
            EXPECT_EQ(Records()[static_cast<size_t>(c.record)], c.written);
        }
        store->Modified = 0;
        ASSERT_EQ(store->CloseWithPrompt(nullptr, 0), 1);
    }
}

// With one field per record a comma is plain text. No answer is queued, and the commit still
// succeeds.
TEST_F(ViewCommands, CellEditInOneFieldDataNeverAsksAboutTheDelimiter) {
    Load({"abc", "def"});
    ASSERT_EQ(store->FieldCount, 1);
    EXPECT_EQ(CommitFieldEdit(*store, nullptr, 0, 0, "a,c", "abc"), 1);
    EXPECT_EQ(Records()[0], "a,c");
}

// The checks pack the cell as record * 10 + field, so 1 is record 0, field 1 and 10 is record 1,
// field 0. Going back from the start of record 1 lands on the last field of record 0.
TEST_F(ViewCommands, EditMovesWithTabWithinTheVisibleRows) {
    Load({"a,b", "c", "d,e"});
    store->TopRecord = 0;
    grid.VisibleRows = 2;
    int r = -1, f = -1;
    ASSERT_TRUE(NextEditCell(*store, grid, 0, 0, r, f));
    EXPECT_EQ(r * 10 + f, 1);
    ASSERT_TRUE(NextEditCell(*store, grid, 0, 1, r, f));
    EXPECT_EQ(r * 10 + f, 10);
    // Record 1 holds only "c", so the next cell would be in record 2. That lies below the two
    // visible rows, and the move is refused.
    EXPECT_FALSE(NextEditCell(*store, grid, 1, 0, r, f)); // the last visible record
    ASSERT_TRUE(PreviousEditCell(*store, 1, 0, r, f));
    EXPECT_EQ(r * 10 + f, 1);
    EXPECT_FALSE(PreviousEditCell(*store, 0, 0, r, f));
}

TEST_F(ViewCommands, TransposeWritesOneLinePerFieldAndAsksBeforeOverwriting) {
    Load({"a,b", "c,d", "e"});
    const std::string out = PathOf("t.csv");
    t.ui.QueuePath(out);
    t.ui.QueueAnswer(mb::IdNo); // 30116: do not show the folder
    ASSERT_EQ(TransposeToFile(*store, nullptr), 1);
    // Three records of up to two fields become two lines of three. Record "e" has no second field,
    // so the second line ends in an empty one, "b,d,", and the columns still match the records.
    EXPECT_EQ(ReadFile(out), "a,c,e\r\nb,d,\r\n");

    WriteFile("t.csv", "keep");
    t.ui.QueuePath(out);
    t.ui.QueueAnswer(mb::IdNo); // 30009: do not overwrite
    EXPECT_EQ(TransposeToFile(*store, nullptr), 0);
    EXPECT_EQ(ReadFile(out), "keep");
    EXPECT_TRUE(t.ui.Saw("同名のファイルが存在します"));
}

TEST_F(ViewCommands, TransposeOfHeldTabDataSeparatesByTab) {
    Load({"a|b", "c|d"}, "|");
    // This variant takes the path directly, so neither a path nor an answer is queued. The data
    // are loaded with '|' between the fields, and the file gets TABs instead.
    ASSERT_EQ(WriteTransposedFile(*store, nullptr, PathOf("t.tsv")), 1);
    EXPECT_EQ(ReadFile(PathOf("t.tsv")), "a\tc\r\nb\td\r\n");
}

// After a commit refused at its re-open nothing is loaded and the undo slot still holds
// the data from before. New data loaded then start with empty slots: an undo must never
// bring the old data back under the new data's name. Unsaved old data are asked about.
TEST_F(ViewCommands, NewDataAfterARefusedCommitStartWithoutUndo) {
    // Makes 2,001 fields, one more than a record may have. The line can be written to the output,
    // but the commit fails when the result is opened again, which creates the state this test
    // needs.
    std::string wide = "x";
    for (int i = 0; i < 2000; ++i) wide += ",x";
    WriteFile("second.csv", "s,t\r\n");
    const struct {
        const char* name;
        std::function<int()> load;
        Lines loaded;
    } loaders[] = {
        {"open", [&] { return store->OpenWorkingFile(nullptr, PathOf("second.csv"), 1, ""); }, {"s,t"}},
        {"open files", [&] { return store->OpenFiles(nullptr, 1, "", {PathOf("second.csv")}, 1); }, {"s,t"}},
        {"paste as new data", [&] { return PasteText(*store, nullptr, "p,q\r\n"); }, {"p,q"}},
    };
    // Both states are run because the question about unsaved data must appear when there are
    // changes and must stay away when there are none.
    for (const int modified : {0, 1}) {
        for (const auto& l : loaders) {
            SCOPED_TRACE(std::string(l.name) + (modified ? ", modified" : ""));
            t.ui.Messages.clear();
            Load({"a,b"});
            // Set by hand after the load, so that the old data count as unsaved, or not, before
            // the failed commit.
            store->Modified = modified;
            ASSERT_EQ(store->BeginOutput(nullptr), 1);
            store->OutputFile->WriteLine(wide);
            // The commit returns 0, and yet the undo level exists. This leftover level is what the
            // loaders below have to drop.
            ASSERT_EQ(store->CommitOutput(nullptr, 0), 0);
            ASSERT_EQ(store->UndoAvailable, 1);
            // The shell's open closes first itself; the others close inside.
            if (modified) t.ui.QueueAnswer(mb::IdNo);
            if (std::string(l.name) == "open") {
                ASSERT_EQ(store->CloseWithPrompt(nullptr, 0), 1);
            }
            ASSERT_EQ(l.load(), 1);
            EXPECT_EQ(t.ui.PendingAnswers(), 0u);
            // Compares in both directions: message 30002 has to be there for modified data and
            // absent otherwise. This is why the messages are cleared at the start of each round.
            EXPECT_EQ(t.ui.Saw(LoadStringById(30002)), modified == 1);
            EXPECT_EQ(store->UndoAvailable, 0);
            // Tries an undo although no level is left. The records must still be those just
            // loaded, not "a,b".
            store->UndoRedo(nullptr, 1);
            EXPECT_EQ(Records(), l.loaded);
            store->Modified = 0;
            store->DocumentPath.clear();
            ASSERT_EQ(store->CloseWithPrompt(nullptr, 0), 1);
        }
    }
    // The store's own open of a user's file never keeps an undo level of earlier data.
    Load({"a,b"});
    ASSERT_EQ(store->BeginOutput(nullptr), 1);
    store->OutputFile->WriteLine(wide);
    ASSERT_EQ(store->CommitOutput(nullptr, 0), 0);
    // No close comes in between here, so the open itself has to discard the level left by the
    // failed commit.
    ASSERT_EQ(store->OpenWorkingFile(nullptr, PathOf("second.csv"), 1, ""), 1);
    EXPECT_EQ(store->UndoAvailable, 0);
}

TEST_F(ViewCommands, PastedTextBecomesCrLfRecords) {
    // Without data the text is opened as new data.
    ASSERT_EQ(PasteText(*store, nullptr, "p,q\nr,s"), 1);
    // The last line had no line break and still counts as a full record.
    EXPECT_EQ(Records(), (Lines{"p,q", "r,s"}));
    // Pasted data have not been saved anywhere, so they start as modified.
    EXPECT_EQ(store->Modified, 1);
    // Yes appends, with LF-only and CR-only lines made CR LF.
    t.ui.QueueAnswer(mb::IdYes);
    ASSERT_EQ(PasteText(*store, nullptr, "t,u\rv,w\n"), 1);
    EXPECT_EQ(Records(), (Lines{"p,q", "r,s", "t,u", "v,w"}));
    // Cancel changes nothing.
    t.ui.QueueAnswer(mb::IdCancel);
    EXPECT_EQ(PasteText(*store, nullptr, "x"), 0);
    EXPECT_EQ(store->RecordCount, 4);
}

// Pasted text is appended whole, whatever the append dialog stored last, and the
// appended columns are measured like the rest (the grid aligns them with these widths).
TEST_F(ViewCommands, PastedTextIsAppendedWholeAndMeasured) {
    // Plants settings that the append dialog would have stored. If the paste obeyed them, the
    // first pasted lines could be missing from the records.
    t.profile.WriteInt("AddRead", "FirstRec", 3);
    t.profile.WriteInt("AddRead", "AddName", 1);
    t.app.FieldAlign = 1;
    Load({"a,b"});
    t.ui.QueueAnswer(mb::IdYes);
    ASSERT_EQ(PasteText(*store, nullptr, "p,qqqq\r\nr,s\r\ntt,u\r\n"), 1);
    EXPECT_EQ(Records(), (Lines{"a,b", "p,qqqq", "r,s", "tt,u"}));
    // Column 0 is as wide as "tt" and column 1 as wide as "qqqq". The total adds one position per
    // field: 2 + 1 + 4 + 1 = 8.
    EXPECT_EQ(store->FieldWidths[0], 2);
    EXPECT_EQ(store->FieldWidths[1], 4);
    EXPECT_EQ(store->TotalFieldWidth, 2 + 1 + 4 + 1);
    EXPECT_EQ(store->LongestLine, store->TotalFieldWidth);
    EXPECT_EQ(store->MeasuredLongestLine, 8);
}

TEST_F(ViewCommands, PastedTextAsNewDataReplacesTheData) {
    Load({"a,b"});
    t.ui.QueueAnswer(mb::IdNo); // 30054: open as new data
    ASSERT_EQ(PasteText(*store, nullptr, SampleText(1)), 1);
    EXPECT_EQ(store->RecordCount, 20);
    EXPECT_EQ(store->FieldCount, 11);
    EXPECT_EQ(Records()[19].substr(0, 3), "20,");
    EXPECT_TRUE(store->DocumentPath.ends_with("Untitled.csv"));
}

TEST_F(ViewCommands, ClipboardPasteAsksWithAPreview) {
    Load({"a"});
    t.ui.Clipboard = std::string(150, 'z');
    t.ui.ClipboardHasText = true;
    // The order matters: the confirmation with the preview comes first, and the choice between
    // appending and new data follows.
    t.ui.QueueAnswer(mb::IdYes); // 30124
    t.ui.QueueAnswer(mb::IdYes); // 30054: append
    ASSERT_EQ(PasteClipboardText(*store, nullptr), 1);
    // Only the preview is shortened, to 100 characters and an ellipsis. The record appended below
    // has all 150.
    EXPECT_EQ(t.ui.Messages[0].Text, std::string(100, 'z') + "…\n\nこのテキストを貼り付けてもよろしいですか");
    EXPECT_EQ(Records(), (Lines{"a", std::string(150, 'z')}));
}

// Each character takes two bytes in code page 932, so after the "a" 49 of them end at byte 99. The
// 50th would cross the 100-byte limit and is left out whole, since half of it would be unreadable.
TEST(ViewCommandsText, PastePreviewNeverEndsInsideACharacter) {
    const std::string text = "a" + std::string() + [] {
        std::string s;
        for (int i = 0; i < 60; ++i) s += Sjis(u8"あ");
        return s;
    }();
    const std::string preview = PastePreview(text);
    EXPECT_EQ(
        preview, "a" + [] {
            std::string s;
            for (int i = 0; i < 49; ++i) s += "あ";
            return s;
        }() + "…");
    // A missing final line break is added, and an existing one is not doubled.
    EXPECT_EQ(ClipboardTextAsLines("a\nb"), "a\r\nb\r\n");
    EXPECT_EQ(ClipboardTextAsLines("a\r\n"), "a\r\n");
}

// The three results are 0 for no change, -1 for refused and 1 for changed. '@' is refused because
// "c@d" would turn from one field into two.
TEST_F(ViewCommands, HeldDelimiterChange) {
    Load({"a|b", "c@d", "e|f"}, "|");
    int redraws = 0;
    auto redraw = [&] { ++redraws; };
    EXPECT_EQ(ChangeHeldDelimiter(*store, grid, nullptr, 532, redraw), 0);  // '|' is current
    EXPECT_EQ(ChangeHeldDelimiter(*store, grid, nullptr, 533, redraw), -1); // '@' occurs in line 2
    EXPECT_EQ(redraws, 1);
    EXPECT_TRUE(t.ui.Saw("「@」は、ファイル中で使用されています"));
    EXPECT_EQ(t.app.FieldDelimiter, "|");
    EXPECT_EQ(ChangeHeldDelimiter(*store, grid, nullptr, 534, redraw), 1); // '#'
    EXPECT_EQ(t.app.FieldDelimiter, "#");
    // One byte replaces another, so the lines keep their length. "c@d" has no delimiter in it and
    // stays as it was.
    EXPECT_EQ(Records(), (Lines{"a#b", "c@d", "e#f"}));
    EXPECT_EQ(store->UndoAvailable, 0); // in place, no undo level
}

// Mode 1 copies the selected records, mode 2 the marked fields of all records, and mode 3 only the
// marked fields of the selected records. The tab flag separates the copied fields by TAB instead
// of the comma. -1 stands for no selected record.
TEST_F(ViewCommands, SelectionText) {
    Load({"a,b,c", "x,y"});
    struct Case {
        int selFirst, selLast;
        std::vector<int> marks;
        int mode, tab;
        std::string expected;
    } cases[] = {
        {0, 1, {}, 1, 0, "a,b,c\nx,y\n"},
        {0, 0, {}, 1, 1, "a\tb\tc\n"},
        {-1, -1, {0, 2}, 2, 0, "a,c\nx,\n"}, // x,y stops before field 3
        {-1, -1, {0, 2}, 2, 1, "a\tc\nx\t\n"},
        {1, 1, {1}, 3, 0, "y\n"},
        {-1, -1, {1}, 2, 0, "b\ny\n"}, // the fields after the last marked one left out
        {-1, -1, {0}, 1, 0, ""},       // records wanted, none selected
        {-1, -1, {}, 2, 0, ""},
    };
    for (const auto& c : cases) {
        store->SelFirstRecord = c.selFirst;
        store->SelLastRecord = c.selLast;
        // Marks from the previous case would add fields to this one, so they are cleared first.
        store->FieldMarks.fill(0);
        for (int f : c.marks) store->FieldMarks[static_cast<size_t>(f)] = 1;
        EXPECT_EQ(GetSelectionText(*store, nullptr, c.mode, c.tab), c.expected) << c.mode << c.tab;
    }
}

// 757 replaces the clipboard and keeps the commas. 760 adds to what is there and separates by TAB,
// so the text ends up holding both forms. A number that is no copy command gives -1.
TEST_F(ViewCommands, ClipboardCopyReplacesOrAppends) {
    Load({"a,b", "c,d"});
    store->SelFirstRecord = store->SelLastRecord = 0;
    EXPECT_EQ(CopySelectionCommand(*store, nullptr, 757), 1);
    EXPECT_EQ(t.ui.Clipboard, "a,b\n");
    store->SelFirstRecord = store->SelLastRecord = 1;
    EXPECT_EQ(CopySelectionCommand(*store, nullptr, 760), 1);
    EXPECT_EQ(t.ui.Clipboard, "a,b\nc\td\n");
    EXPECT_EQ(CopySelectionCommand(*store, nullptr, 1), -1);
}

TEST_F(ViewCommands, SavingTheClipboardAsksBeforeOverwriting) {
    t.ui.Clipboard = "p,q\n";
    t.ui.ClipboardHasText = true;
    WriteFile("c.csv", "old");
    t.ui.QueuePath(PathOf("c.csv"));
    t.ui.QueueAnswer(mb::IdNo);
    EXPECT_EQ(SaveClipboardTextToFile(nullptr), 0);
    EXPECT_EQ(ReadFile(PathOf("c.csv")), "old");
    t.ui.QueuePath(PathOf("c.csv"));
    // Two questions follow the path this time: Yes allows the overwrite, and No declines the
    // display of the folder.
    t.ui.QueueAnswer(mb::IdYes);
    t.ui.QueueAnswer(mb::IdNo);
    EXPECT_EQ(SaveClipboardTextToFile(nullptr), 1);
    EXPECT_EQ(ReadFile(PathOf("c.csv")), "p,q\r\n");
}

TEST_F(ViewCommands, SavedClipboardTextEndsEveryLineInCrLf) {
    const struct {
        const char* Clipboard;
        const char* Written;
    } cases[] = {
        {"a,b\nc,d", "a,b\r\nc,d\r\n"},
        {"a\r\nb\r\n", "a\r\nb\r\n"},
        {"one", "one\r\n"},
        {"", ""},
    };
    for (const auto& c : cases) {
        t.ui.Clipboard = c.Clipboard;
        t.ui.ClipboardHasText = true;
        t.ui.QueuePath(PathOf("clip.txt"));
        t.ui.QueueAnswer(mb::IdNo); // no folder display
        // The same name is used in each round. If the file were still there, the overwrite
        // question would come first and take the No meant for the folder question.
        std::remove(PathOf("clip.txt").c_str());
        EXPECT_EQ(SaveClipboardTextToFile(nullptr), 1) << c.Clipboard;
        EXPECT_EQ(ReadFile(PathOf("clip.txt")), c.Written) << c.Clipboard;
    }
}

// Pairs are packed as first * 10 + last. From record 1, 776 selects to the end (12 is records 1 to
// 2) and 777 from the start (1 is records 0 to 1).
TEST_F(ViewCommands, SelectionAndTopRecordCommands) {
    Load({"1", "2", "3"});
    EXPECT_TRUE(ApplySelectionCommand(*store, 494, -1));
    EXPECT_EQ(store->SelLastRecord, 2);
    // Selecting everything marks all 2,000 field slots, not just the one column the data have.
    EXPECT_EQ(store->FieldMarks[1999], 1);
    EXPECT_EQ(store->CurrentField, 0);
    EXPECT_TRUE(ApplySelectionCommand(*store, 496, -1));
    EXPECT_EQ(store->SelFirstRecord, -1);
    EXPECT_EQ(store->CurrentField, -1);
    EXPECT_TRUE(ApplySelectionCommand(*store, 776, 1));
    EXPECT_EQ(store->SelFirstRecord * 10 + store->SelLastRecord, 12);
    EXPECT_TRUE(ApplySelectionCommand(*store, 777, 1));
    EXPECT_EQ(store->SelFirstRecord * 10 + store->SelLastRecord, 1);
    grid.VisibleRows = 2;
    // The entry is limited to the last position that fills the view, 3 - 2 = 1. When there are
    // more rows than records, the top is 0.
    EXPECT_EQ(TopRecordForEntry(*store, grid, 99), 1);
    EXPECT_EQ(TopRecordForEntry(*store, grid, 0), 0);
    grid.VisibleRows = 10;
    EXPECT_EQ(TopRecordForEntry(*store, grid, 3), 0);
}

TEST(ViewCommandsTables, QuickCommandsRadioItemsHintsAndDisplay) {
    test::TestApp t;
    struct Row {
        int command, type;
        bool pad;
    } rows[] = {{604, 105, false},  {530, 9, true},     {618, 1003, false}, {808, 3007, false},
                {817, 3019, false}, {895, 3412, false}, {829, 5004, false}, {690, 152, true}};
    for (const auto& r : rows) {
        const QuickCommand* q = FindQuickCommand(r.command);
        ASSERT_NE(q, nullptr) << r.command;
        EXPECT_EQ(q->Type, r.type);
        EXPECT_EQ(q->Pad, r.pad);
    }
    EXPECT_EQ(FindQuickCommand(1), nullptr);

    // The values do not rise with the command numbers: 866 sets 6 and 867 sets 0. Neighbouring
    // numbers may also belong to different settings, as 913 and 915 do.
    EXPECT_TRUE(ApplyRadioCommand(t.app, 867));
    EXPECT_EQ(t.app.Week52First, 0);
    EXPECT_TRUE(ApplyRadioCommand(t.app, 866));
    EXPECT_EQ(t.app.Week52First, 6);
    EXPECT_TRUE(ApplyRadioCommand(t.app, 883));
    EXPECT_EQ(t.app.Week52MonFirst, 11);
    EXPECT_TRUE(ApplyRadioCommand(t.app, 913));
    EXPECT_EQ(t.app.DelSpcType, 2);
    EXPECT_TRUE(IsRadioChecked(t.app, 913));
    EXPECT_TRUE(ApplyRadioCommand(t.app, 915));
    EXPECT_EQ(t.app.DelSpcPos, 1);

    EXPECT_EQ(MenuHint(683), "空白・ハイフン・（）無視して" + MenuHint(660));
    EXPECT_EQ(MenuHint(802), "");

    // The command is a toggle. Starting from 3, the first call gives 1 and the second returns to
    // 3, and the result is also stored in the profile.
    t.app.DspKeta = 3;
    EXPECT_TRUE(ApplyDisplayCommand(t.app, cmd::HideKeta, 0));
    EXPECT_EQ(t.app.DspKeta, 1);
    EXPECT_TRUE(ApplyDisplayCommand(t.app, cmd::HideKeta, 0));
    EXPECT_EQ(t.app.DspKeta, 3);
    EXPECT_EQ(t.profile.GetInt("Last", "DspKeta", 0), 3);
    const int rno = t.app.DspRno;
    EXPECT_FALSE(ApplyDisplayCommand(t.app, cmd::HideRno, 1)); // not while a cell is edited
    EXPECT_EQ(t.app.DspRno, rno);
}

// The range is passed as variables because a Yes widens it to all records, here 0 to 9 of 10.
// After a No the first record is unchanged.
TEST_F(ViewCommands, RecordReversalOfOneRecordAsksForAll) {
    int first = 4, last = 4;
    t.ui.QueueAnswer(mb::IdNo);
    EXPECT_FALSE(ConfirmRecordReversal(nullptr, first, last, 10));
    EXPECT_EQ(first, 4);
    t.ui.QueueAnswer(mb::IdYes);
    EXPECT_TRUE(ConfirmRecordReversal(nullptr, first, last, 10));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 9);
    EXPECT_EQ(t.ui.Messages[0].Text,
              std::string("1レコードしか選択されていないときは、処理できません\n") + LoadStringById(30004));
    // A range of several records is accepted without a question, so the message count stays at the
    // two from the calls above.
    first = 2, last = 5;
    EXPECT_TRUE(ConfirmRecordReversal(nullptr, first, last, 10));
    EXPECT_EQ(t.ui.Messages.size(), 2u);
}

// Transposing turns each record into a field, and a record may have at most 2,000 fields. Up to
// that number the result fits the view and nothing is asked. From 2,001 on only a file is offered.
TEST_F(ViewCommands, TransposeAboveTwoThousandRecordsGoesToAFileAfterAsking) {
    EXPECT_EQ(ChooseTransposeTarget(nullptr, 2000), TransposeTarget::View);
    EXPECT_TRUE(t.ui.Messages.empty());
    t.ui.QueueAnswer(mb::IdNo);
    EXPECT_EQ(ChooseTransposeTarget(nullptr, 2001), TransposeTarget::Cancelled);
    t.ui.QueueAnswer(mb::IdYes);
    EXPECT_EQ(ChooseTransposeTarget(nullptr, 2001), TransposeTarget::File);
    EXPECT_TRUE(t.ui.Saw(LoadStringById(30135)));
}

} // namespace
} // namespace dv
