// The processing output protocol, undo and redo, save, close, status panes and title.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "common/AppState.h"
#include "document/StoreDetail.h"
#include "document/StoreFixture.h"
#include "platform/InstanceLock.h"
#include "support/FileFaults.h"
#include "support/ResidentMemory.h"

namespace dv::test {
namespace {

using mb::IdCancel;
using mb::IdNo;
using mb::IdYes;

class OutputTest : public StoreTest {};

std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

TEST_F(OutputTest, UndoRedoStateTable) {
    ASSERT_EQ(Open("d.csv", "a,b\r\nc,d\r\ne,f\r\n"), 1);
    const std::vector<std::string> before = {"a,b", "c,d", "e,f"};
    const std::vector<std::string> upper = {"A,B", "C,D", "E,F"};
    const std::vector<std::string> doubled = {"a,ba,b", "c,dc,d", "e,fe,f"};
    enum Step { Processing, Processing2, Undo, Redo, Close };
    struct Row {
        int topBefore; // the top record shown before the step
        Step step;
        int undo, redo;
        std::vector<std::string> data;
        int top;
    } rows[] = {
        {2, Processing, 1, 0, upper, 0},
        {1, Undo, 0, 1, before, 2}, // the top shown before the processing comes back
        {0, Redo, 1, 0, upper, 1},  // the top shown before the undo
        {2, Undo, 0, 1, before, 0},
        {1, Processing2, 1, 0, doubled, 0}, // a new processing ends the redo offer
        {0, Close, 0, 0, {}, 0},
    };
    int n = 0;
    for (const auto& r : rows) {
        SCOPED_TRACE(n++);
        S().TopRecord = r.topBefore;
        switch (r.step) {
        case Processing:
            ASSERT_EQ(Process(Upper), 1);
            break;
        case Processing2:
            ASSERT_EQ(Process([](const std::string& s) { return s + s; }), 1);
            break;
        case Undo:
            S().UndoRedo(nullptr, 1);
            break;
        case Redo:
            S().UndoRedo(nullptr, 0);
            break;
        case Close:
            ASSERT_EQ(S().CloseWithPrompt(nullptr, 0), 1);
            break;
        }
        EXPECT_EQ(S().UndoAvailable, r.undo);
        EXPECT_EQ(S().RedoAvailable, r.redo);
        EXPECT_EQ(Records(), r.data);
        EXPECT_EQ(S().TopRecord, r.top);
    }
    EXPECT_FALSE(S().WorkingFile);
    // The second undo is not offered: nothing happens.
    S().UndoRedo(nullptr, 1);
    EXPECT_FALSE(S().WorkingFile);
}

TEST_F(OutputTest, EachSlotKeepsTheDelimiterOfItsData) {
    ASSERT_EQ(Open("t.txt", "a\tb\r\nc\td\r\n", {IdYes, IdYes}), 1);
    ASSERT_EQ(AppObj().FieldDelimiter, "|");
    // A processing that produces comma data, re-detected at commit.
    ASSERT_EQ(Process(
                  [](std::string s) {
                      for (char& c : s)
                          if (c == '|') c = ',';
                      return s;
                  },
                  1),
              1);
    EXPECT_EQ(AppObj().FieldDelimiter, ",");
    S().UndoRedo(nullptr, 1);
    EXPECT_EQ(AppObj().FieldDelimiter, "|");
    EXPECT_EQ(S().FieldCount, 2);
    S().UndoRedo(nullptr, 0);
    EXPECT_EQ(AppObj().FieldDelimiter, ",");
    EXPECT_EQ(S().FieldCount, 2);
    EXPECT_EQ(Records(), (std::vector<std::string>{"a,b", "c,d"}));
}

TEST_F(OutputTest, UndoGivesBackTheDataAsTheyWereWithTheQuotedCommaPassOn) {
    AppObj().CommaRep = ";";
    ASSERT_EQ(Open("q.csv", "\"\"\"\r\nx,\"1,2\"\r\n"), 1);
    const std::vector<std::string> opened = {"\"", "x,1;2"};
    ASSERT_EQ(Records(), opened);
    // The commit converts the output again (a lone quote is an empty quoted field) ...
    ASSERT_EQ(Process([](const std::string& s) { return s; }), 1);
    EXPECT_EQ(Records(), (std::vector<std::string>{"", "x,1;2"}));
    // ... but undo and redo give back exactly what was there.
    S().UndoRedo(nullptr, 1);
    EXPECT_EQ(Records(), opened);
    S().UndoRedo(nullptr, 0);
    EXPECT_EQ(Records(), (std::vector<std::string>{"", "x,1;2"}));
}

TEST_F(OutputTest, RedetectAsksAgainForTabOutput) {
    ASSERT_EQ(Open("c.csv", "a,b\r\n"), 1);
    Prof().WriteInt("Sys", "DspSepa", 0);
    Ui().QueueAnswer(IdYes);
    ASSERT_EQ(Process([](std::string s) { return s + "\tz"; }, 1), 1);
    EXPECT_TRUE(Shown(30301));
    EXPECT_EQ(AppObj().FieldDelimiter, "|");
    EXPECT_EQ(Records(), (std::vector<std::string>{"a,b|z"}));
    // Without re-detection the delimiter stays and TAB is data.
    ASSERT_EQ(Process([](std::string s) { return s + "\t"; }, 0), 1);
    EXPECT_EQ(AppObj().FieldDelimiter, "|");
    EXPECT_EQ(Records(), (std::vector<std::string>{"a,b|z\t"}));
}

// A processing whose engine writes raw bytes; the commit's result.
template <class W> int CommitWritten(WorkStore& s, W write, int redetect) {
    if (!s.BeginOutput(nullptr)) return -1;
    write(*s.OutputFile);
    return s.CommitOutput(nullptr, redetect);
}

// The commit adopts the index made while the output was written: it must be exactly
// what indexing the committed file anew gives, whatever the output holds.
TEST_F(OutputTest, TheIndexMadeWhileWritingEqualsAFreshIndex) {
    const std::string po = Sjis(u8"ポ"); // 0x83 0x7C: its trail byte is "|"
    std::string many;
    for (int i = 0; i < 60000; ++i) {
        many.append(std::to_string(i));
        if (i % 7) many.append(",some longer text of a field,").append(po);
        many.append("\r\n");
    }
    std::string wide = "x";
    for (int i = 0; i < 2000; ++i) wide += ",x";
    const std::string limit(MaxRecordBytes, 'w');
    struct Row {
        const char* name;
        bool tabData; // the data loaded are TAB data ("|" as the delimiter)
        std::string output;
        int redetect;
        std::vector<int> answers;
    } rows[] = {
        {"CR LF", false, "ab,c\r\nx\r\n,,\r\n", 0, {}},
        {"LF only", false, "a,b\nc\n\n", 0, {}},
        {"last line without end", false, "a,b\r\nlast,1,2", 0, {}},
        {"lone CR last", false, "a,b\r\nc,d\r", 0, {}},
        {"lone CR inside", false, "a\rb,c\r\n", 0, {}},
        {"empty", false, "", 0, {}},
        {"blank lines", false, "\r\n\r\n", 0, {}},
        {"trail byte like the delimiter", true, po + "|x\r\n|" + po + po + "\r\n", 0, {}},
        {"records at the length limit", false, limit + "\r\n" + limit, 0, {}},
        {"a record over the limit", false, "a\r\n" + limit + "w\r\n", 0, {}},
        {"too many fields", false, "a\r\n" + wide + "\r\n", 0, {}},
        {"many records across the write buffer", false, many, 0, {}},
        {"re-detected comma data", true, "a,b\r\n", 1, {}},
        {"re-detected TAB made the delimiter", true, "a\tb\r\nc\r\n", 1, {IdYes}},
        {"re-detected TAB made blank", false, "a\tb,c\r\n", 1, {IdNo}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        store_ = std::make_unique<WorkStore>();
        Prof().WriteInt("Sys", "DspSepa", 0);
        ASSERT_EQ(r.tabData ? Open("t.txt", "a\tb\r\n", {IdYes}) : Open("d.csv", "a,b\r\n"), 1);
        for (int a : r.answers) Ui().QueueAnswer(a);
        Ui().Messages.clear();
        // Written in segments: the first half of the many records one by one, then the rest
        // in one write larger than the stream's buffer; the other outputs in one write.
        const int result = CommitWritten(
            S(),
            [&](TextStream& out) {
                if (&r.output != &many) return out.Write(r.output);
                const size_t half = many.find("\r\n", many.size() / 2) + 2;
                for (size_t at = 0, end; at < half; at = end + 2) {
                    end = many.find("\r\n", at);
                    out.WriteLine(std::string_view(many).substr(at, end - at));
                }
                ASSERT_GT(many.size() - half, TextStream::BufferSize);
                out.Write(std::string_view(many).substr(half));
            },
            r.redetect);
        const IndexState adopted = StateOf(result);
        // The same file opened afresh, with the delimiter the commit chose (a refused
        // commit: the output as written).
        if (result == 1) {
            EXPECT_EQ(adopted, FreshStateOfWorkingFile());
        } else {
            EXPECT_EQ(adopted, FreshStateOf(UserFile("fresh.csv", r.output)));
        }
    }
}

// The index is adopted only when every byte of the output went through the stream in
// order: an output changed behind the stream's back shows which index was kept.
TEST_F(OutputTest, TheIndexMadeWhileWritingIsKeptOnlyForOrderedWrites) {
    struct Row {
        const char* name;
        std::function<void(WorkStore&)> write;
        int fields; // 2: the index made while writing; 1: the file indexed anew
    } rows[] = {
        {"written in order", [](WorkStore& s) { s.OutputFile->Write("a,b\r\n"); }, 2},
        {"written back over",
         [](WorkStore& s) {
             s.OutputFile->Write("a,b\r\n");
             s.OutputFile->Seek(0);
             s.OutputFile->Write("a");
         },
         1},
        {"copied in the kernel",
         [](WorkStore& s) {
             s.WorkingFile->Seek(0);
             s.OutputFile->CopyFrom(*s.WorkingFile, 5);
         },
         1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_EQ(Open("d.csv", "a,b\r\n"), 1);
        ASSERT_EQ(CommitWritten(
                      S(),
                      [&](TextStream& out) {
                          r.write(S());
                          // The comma replaced behind the stream's back: the file now has one field.
                          out.Flush();
                          std::fstream f(out.Path(), std::ios::in | std::ios::out | std::ios::binary);
                          f.seekp(1);
                          f.put('x');
                      },
                      0),
                  1);
        EXPECT_EQ(S().FieldCount, r.fields);
        EXPECT_EQ(S().RecordCount, 1);
    }
}

// Data that drop out of the undo or redo slot are kept and written over by the next
// output; whatever way an engine writes, the committed data are exactly what it wrote.
TEST_F(OutputTest, AnOutputOverwritesTheDataThatDroppedOutOfTheSlots) {
    std::string big;
    for (int i = 0; i < 2000; ++i)
        big.append("record ").append(std::to_string(i)).append(",with a longer field\r\n");
    struct Row {
        const char* name;
        std::function<void(WorkStore&)> write;
        std::string data;
    } rows[] = {
        {"forward", [](WorkStore& s) { s.OutputFile->WriteLine("a,b"); }, "a,b\r\n"},
        {"seek back and write over",
         [](WorkStore& s) {
             s.OutputFile->WriteLine("x,y");
             s.OutputFile->WriteLine("c,d");
             s.OutputFile->Seek(0);
             s.OutputFile->Write("a");
         },
         "a,y\r\nc,d\r\n"},
        {"copied range",
         [](WorkStore& s) {
             s.WorkingFile->Seek(0);
             s.OutputFile->CopyFrom(*s.WorkingFile, 14); // "record 0,with "
             s.OutputFile->WriteLine("end");
         },
         "RECORD 0,WITH end\r\n"},
        {"cut and written again",
         [](WorkStore& s) {
             s.OutputFile->WriteLine("first,try");
             s.OutputFile->Seek(0);
             s.OutputFile->Truncate(0);
             s.OutputFile->WriteLine("b,c");
         },
         "b,c\r\n"},
        {"longer than the old data",
         [&](WorkStore& s) {
             s.OutputFile->Write(big);
             s.OutputFile->Write(big);
         },
         big + big},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_EQ(Open("d.csv", big), 1);
        const std::string first = S().WorkingPath;
        ASSERT_EQ(Process(Upper), 1);
        ASSERT_EQ(Process(Upper), 1); // the opened data drop out of the undo slot
        ASSERT_EQ(S().BeginOutput(nullptr), 1);
        EXPECT_EQ(S().OutputPath, first);
        r.write(S());
        ASSERT_EQ(S().CommitOutput(nullptr, 0), 1);
        EXPECT_EQ(Working(), r.data);
        EXPECT_EQ(StateOf(1), FreshStateOfWorkingFile());
    }
}

// Undo and redo over many outputs, dropped ones among them, each written over what
// dropped out of the slots: the data are always the right ones, and no output is ever
// written over the working copy or a slot's data.
TEST_F(OutputTest, UndoAndRedoHoldOverOutputsThatReuseFiles) {
    ASSERT_EQ(Open("d.csv", "a\r\nb\r\n"), 1);
    enum Step { Add, Drop, Undo, Redo, Edit };
    struct Row {
        Step step;
        std::vector<std::string> data;
        int undo, redo;
    } rows[] = {
        {Add, {"a1", "b1"}, 1, 0},
        {Add, {"a12", "b12"}, 1, 0},
        {Add, {"a123", "b123"}, 1, 0}, // from here on every output reuses a file
        {Undo, {"a12", "b12"}, 0, 1},
        {Add, {"a124", "b124"}, 1, 0}, // the redo data drop out
        {Undo, {"a12", "b12"}, 0, 1},
        {Redo, {"a124", "b124"}, 1, 0},
        {Drop, {"a124", "b124"}, 1, 0},
        {Undo, {"a12", "b12"}, 0, 1},
        {Drop, {"a12", "b12"}, 0, 1}, // the redo data stay
        {Redo, {"a124", "b124"}, 1, 0},
        {Add, {"a1247", "b1247"}, 1, 0},
        {Undo, {"a124", "b124"}, 0, 1},
        {Edit, {"a124", "b124", "c"}, 0, 0},
        {Add, {"a1248", "b1248", "c8"}, 1, 0},
        {Undo, {"a124", "b124", "c"}, 0, 1},
        {Redo, {"a1248", "b1248", "c8"}, 1, 0},
    };
    int next = 1, n = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(n++);
        if (r.step == Add || r.step == Drop) {
            const std::string suffix = std::to_string(next++);
            ASSERT_EQ(S().BeginOutput(nullptr), 1);
            for (const std::string* p : {&S().WorkingPath, &S().UndoWorkingPath, &S().RedoWorkingPath})
                EXPECT_NE(S().OutputPath, *p);
            S().WorkingFile->Seek(0);
            std::string line;
            while (S().WorkingFile->ReadLine(line)) S().OutputFile->WriteLine(line + suffix);
        }
        if (r.step == Add) {
            ASSERT_EQ(S().CommitOutput(nullptr, 0), 1);
        }
        if (r.step == Drop) S().DropOutput();
        if (r.step == Undo || r.step == Redo) S().UndoRedo(nullptr, r.step == Undo ? 1 : 0);
        if (r.step == Edit) {
            ASSERT_EQ(S().AppendWholeFile(nullptr, UserFile("add.csv", "c\r\n")), 1);
        }
        EXPECT_EQ(Records(), r.data);
        EXPECT_EQ(S().UndoAvailable, r.undo);
        EXPECT_EQ(S().RedoAvailable, r.redo);
    }
}

// A process killed while its output is written over the spare file leaves the working
// copy and the undo level whole.
TEST_F(OutputTest, AKillDuringAnOutputLeavesTheDataAndTheUndoLevelWhole) {
    std::string data;
    for (int i = 0; i < 3000; ++i) data.append("r").append(std::to_string(i)).append(",x\r\n");
    ASSERT_EQ(Open("d.csv", data), 1);
    ASSERT_EQ(Process(Upper), 1);
    ASSERT_EQ(Process([](const std::string& s) { return s + ",y"; }), 1);
    const std::string working = Working(), undo = ReadAll(S().UndoWorkingPath);
    const std::vector<std::string> records = Records();
    ASSERT_TRUE(KillWhileWriting([&](const std::function<void()>& killHere) {
        if (!S().BeginOutput(nullptr)) return;
        for (int i = 0; i < 20000; ++i) S().OutputFile->WriteLine("garbage written over the spare");
        S().OutputFile->Flush();
        killHere();
    }));
    EXPECT_EQ(Working(), working);
    EXPECT_EQ(Records(), records);
    EXPECT_EQ(ReadAll(S().UndoWorkingPath), undo);
    S().UndoRedo(nullptr, 1);
    EXPECT_EQ(Working(), undo);
}

TEST_F(OutputTest, TheSpareFileGoesAtClose) {
    ASSERT_EQ(Open("d.csv", "a\r\n"), 1);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(Process(Upper), 1);
    EXPECT_EQ(WorkFiles(), 5u) << "the data, the undo level, their indexes and the spare";
    Ui().QueueAnswer(IdNo);
    ASSERT_EQ(S().CloseWithPrompt(nullptr, 0), 1);
    EXPECT_EQ(WorkFiles(), 0u);
}

// Every processing and undo opens the working copy anew with fresh stream buffers and
// lets the old ones go: they go back to the system, so nothing of them stays resident.
TEST_F(OutputTest, ProcessingsAndUndosLeaveNoBuffersResident) {
    if (kUnderAddressSanitizer) GTEST_SKIP() << "freed memory stays resident under AddressSanitizer";
    std::string data;
    for (int i = 0; i < 20000; ++i) data += "record " + std::to_string(i) + ",field\r\n";
    ASSERT_EQ(Open("d.csv", data), 1);
    const int64_t before = ResidentBytes("RssAnon");
    if (before < 0) GTEST_SKIP() << "no resident-memory figures here";
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(Process(Upper), 1);
        S().UndoRedo(nullptr, 1);
    }
    const int64_t growth = ResidentBytes("RssAnon") - before;
    EXPECT_LE(growth, int64_t(512) << 10) << "resident memory grew by " << (growth >> 10) << " KiB";
}

TEST_F(OutputTest, ADroppedProcessingLeavesTheDataUnchanged) {
    ASSERT_EQ(Open("d.csv", "a,b\r\nc,d\r\n"), 1);
    const std::string working = Working();
    const size_t files = WorkFiles();
    ASSERT_EQ(S().BeginOutput(nullptr), 1);
    S().OutputFile->WriteLine("garbage");
    // Reading the data while the output is open is part of the protocol.
    std::string line;
    ASSERT_TRUE(S().ReadRecord(1, line));
    EXPECT_EQ(line, "c,d");
    S().DropOutput();
    EXPECT_FALSE(S().OutputFile);
    EXPECT_EQ(Working(), working);
    EXPECT_EQ(S().UndoAvailable, 0);
    EXPECT_EQ(WorkFiles(), files) << "the dropped output is removed";
    EXPECT_EQ(Records(), (std::vector<std::string>{"a,b", "c,d"}));
}

TEST_F(OutputTest, ACommitWhoseReopenIsRefusedCanBeUndone) {
    ASSERT_EQ(Open("d.csv", "a,b\r\n"), 1);
    std::string wide = "x";
    for (int i = 0; i < 2000; ++i) wide += ",x";
    EXPECT_EQ(Process([&](const std::string&) { return wide; }), 0);
    EXPECT_TRUE(Shown(30010));
    EXPECT_FALSE(S().WorkingFile);
    EXPECT_EQ(S().UndoAvailable, 1);
    S().UndoRedo(nullptr, 1);
    ASSERT_TRUE(S().WorkingFile);
    EXPECT_EQ(Records(), (std::vector<std::string>{"a,b"}));
}

// After a refused commit nothing is loaded and the last good data, unsaved, are in the
// undo slot: close and exit ask about them as about loaded data. A save that does not
// happen (the chooser cancelled, a failed write) keeps everything as it was.
TEST_F(OutputTest, UnsavedWorkInTheUndoSlotIsAskedAboutOnClose) {
    std::string wide = "x";
    for (int i = 0; i < 2000; ++i) wide += ",x";
    enum Doc { Named, Untitled, Unwritable };
    const struct {
        const char* name;
        Doc doc;
        int modified;
        int answer; // 0: no question expected
        int keepOpen;
        int result;
        std::string saved; // the user's file afterwards
        int undoAfter;
    } cases[] = {
        {"yes saves the data in the slot", Named, 1, IdYes, 0, 1, "A,B\r\n", 0},
        {"yes on exit: nothing else changes", Named, 1, IdYes, 1, 1, "A,B\r\n", 1},
        {"no discards", Named, 1, IdNo, 0, 1, "a,b\r\n", 0},
        {"cancel keeps everything", Named, 1, IdCancel, 0, 0, "a,b\r\n", 1},
        {"nothing unsaved: no question", Named, 0, 0, 0, 1, "a,b\r\n", 0},
        {"yes with the save chooser cancelled keeps everything", Untitled, 0, IdYes, 0, 0, "a,b\r\n", 1},
        {"yes with a save that fails keeps everything", Unwritable, 1, IdYes, 0, 0, "a,b\r\n", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Ui().Messages.clear();
        store_ = std::make_unique<WorkStore>();
        ASSERT_EQ(Open("d.csv", "a,b\r\n"), 1);
        S().DocumentPath = c.doc == Untitled     ? NewDataDocumentPath()
                           : c.doc == Unwritable ? UserPath("missing/d.csv")
                                                 : UserPath("d.csv");
        ASSERT_EQ(Process(Upper), 1);
        S().Modified = c.modified;
        ASSERT_EQ(Process([&](const std::string&) { return wide; }), 0);
        ASSERT_FALSE(S().WorkingFile);
        const std::string refused = S().WorkingPath;
        Ui().Messages.clear();
        if (c.answer) Ui().QueueAnswer(c.answer);
        EXPECT_EQ(S().CloseWithPrompt(nullptr, c.keepOpen), c.result);
        EXPECT_EQ(Shown(c.doc == Untitled ? 30100 : 30002), c.answer != 0);
        EXPECT_EQ(Shown(30039), c.doc == Unwritable);
        EXPECT_EQ(Ui().PendingAnswers(), 0u);
        EXPECT_EQ(ReadAll(UserPath("d.csv")), c.saved);
        EXPECT_EQ(S().UndoAvailable, c.undoAfter);
        if (c.result == 0) {
            EXPECT_FALSE(S().WorkingFile) << "the refused output stays where it was";
            EXPECT_EQ(S().WorkingPath, refused);
            EXPECT_EQ(S().RedoAvailable, 0);
            S().UndoRedo(nullptr, 1);
            EXPECT_EQ(Records(), (std::vector<std::string>{"A,B"}));
        }
    }
}

TEST_F(OutputTest, AnEmptyOutputIsAdopted) {
    ASSERT_EQ(Open("d.csv", "a\r\n"), 1);
    ASSERT_EQ(S().BeginOutput(nullptr), 1);
    ASSERT_EQ(S().CommitOutput(nullptr, 0), 1);
    EXPECT_EQ(S().RecordCount, 0);
    EXPECT_EQ(S().FieldCount, 0);
}

TEST_F(OutputTest, SaveWritesTabBackAndKeepsABackup) {
    const std::string po = J(u8"ポ");
    ASSERT_EQ(Open("t.txt", po + "\tb\r\n", {IdYes, IdYes}), 1);
    ASSERT_EQ(AppObj().FieldDelimiter, "|");
    const std::string target = UserFile("list.csv", "old\r\n");
    Prof().WriteInt("SYS", "MakeBackup", 1);
    Ui().Messages.clear();
    Ui().QueueAnswer(IdYes);
    ASSERT_EQ(S().SaveDataTo(nullptr, target, 1), 1);
    EXPECT_EQ(ReadAll(target), po + "\tb\r\n");
    EXPECT_EQ(ReadAll(UserPath("list(back).csv")), "old\r\n");
    ASSERT_EQ(Ui().Messages.size(), 2u);
    EXPECT_TRUE(Shown(30009));
    EXPECT_EQ(LastMessage(), "ファイルを保存しました");
    // No temporary file is left beside the target.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root_ / "user"), {}), 3);
}

TEST_F(OutputTest, SaveOfCommaDataIsByteExact) {
    ASSERT_EQ(Open("c.csv", "a,b\nc|" + J(u8"ポ") + "\n"), 1);
    const std::string target = UserPath("out.csv");
    ASSERT_EQ(S().SaveDataTo(nullptr, target, 0), 1);
    EXPECT_EQ(ReadAll(target), "a,b\r\nc|" + J(u8"ポ") + "\r\n");
    EXPECT_TRUE(Ui().Messages.empty());
}

TEST_F(OutputTest, SaveThatDoesNotHappen) {
    ASSERT_EQ(Open("c.csv", "a\r\n"), 1);
    const std::string target = UserFile("keep.csv", "keep\r\n");
    // Declined overwrite.
    Ui().QueueAnswer(IdNo);
    EXPECT_EQ(S().SaveDataTo(nullptr, target, 1), 0);
    EXPECT_EQ(ReadAll(target), "keep\r\n");
    // A folder that does not exist.
    EXPECT_EQ(S().SaveDataTo(nullptr, UserPath("no/such.csv"), 0), 0);
    EXPECT_TRUE(Shown(30039));
    // A read-only target is not replaced.
    std::filesystem::permissions(target, std::filesystem::perms::owner_read);
    if (access(target.c_str(), W_OK) != 0) { // not when running with full privileges
        Ui().Messages.clear();
        EXPECT_EQ(S().SaveDataTo(nullptr, target, 0), 0);
        EXPECT_TRUE(Shown(30039));
        EXPECT_EQ(ReadAll(target), "keep\r\n");
    }
}

// A save over a file of several names keeps it one file (every name shows the saved
// text) with its owner (where the system lets us: as root).
TEST_F(OutputTest, SaveKeepsHardLinksAndOwner) {
    ASSERT_EQ(Open("c.csv", "a\r\n"), 1);
    const std::string target = UserFile("linked.csv", "old\r\n");
    std::filesystem::create_hard_link(target, UserPath("other.csv"));
    if (geteuid() == 0) {
        ASSERT_EQ(chown(target.c_str(), 4321, 4322), 0);
    }
    struct stat before {
    }, after{};
    ASSERT_EQ(stat(target.c_str(), &before), 0);
    ASSERT_EQ(S().SaveDataTo(nullptr, target, 0), 1);
    EXPECT_EQ(ReadAll(UserPath("other.csv")), "a\r\n");
    ASSERT_EQ(stat(target.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
}

// A save to a new file gives it the mode new files get under the umask; an existing
// file keeps its own; a backup is a new file too.
TEST_F(OutputTest, SavedFilesGetTheModeOfNewFilesOrKeepTheirOwn) {
    ASSERT_EQ(Open("c.csv", "a\r\n"), 1);
    const mode_t old = umask(027);
    const struct {
        const char* name;
        bool exists;
        mode_t before, after;
    } cases[] = {
        {"new.csv", false, 0, 0640},
        {"kept.csv", true, 0604, 0604},
        {"private.csv", true, 0600, 0600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string target = UserPath(c.name);
        if (c.exists) {
            UserFile(c.name, "old\r\n");
            chmod(target.c_str(), c.before);
        }
        ASSERT_EQ(S().SaveDataTo(nullptr, target, 0), 1);
        struct stat st {};
        ASSERT_EQ(stat(target.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, c.after);
        EXPECT_EQ(ReadAll(target), "a\r\n");
    }
    Prof().WriteInt("SYS", "MakeBackup", 1);
    ASSERT_EQ(S().SaveDataTo(nullptr, UserPath("kept.csv"), 0), 1);
    struct stat st {};
    ASSERT_EQ(stat(UserPath("kept(back).csv").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    umask(old);
}

// Names up to the file system's limit of 255 bytes can be saved: the temporary name
// beside them is short.
TEST_F(OutputTest, SaveToANameOfTheLongestLength) {
    ASSERT_EQ(Open("c.csv", "a\r\n"), 1);
    std::string name;
    while (name.size() + 3 + 4 <= 255) name += "名"; // three bytes in UTF-8
    name += ".csv";
    ASSERT_LE(name.size(), 255u);
    ASSERT_GT(name.size(), 250u);
    ASSERT_EQ(S().SaveDataTo(nullptr, UserPath(name), 0), 1) << LastMessage();
    EXPECT_EQ(ReadAll(UserPath(name)), "a\r\n");
    ASSERT_EQ(S().SaveDataTo(nullptr, UserPath(name), 0), 1) << LastMessage();
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root_ / "user"), {}), 2);
}

TEST_F(OutputTest, FailedBackupIsReportedAndTheSaveGoesOn) {
    ASSERT_EQ(Open("c.csv", "new\r\n"), 1);
    const std::string target = UserFile("list.csv", "old\r\n");
    // The backup name is taken by a folder: the copy fails.
    std::filesystem::create_directory(UserPath("list(back).csv"));
    Prof().WriteInt("SYS", "MakeBackup", 1);
    ASSERT_EQ(S().SaveDataTo(nullptr, target, 0), 1);
    EXPECT_TRUE(Shown(30313));
    EXPECT_EQ(Ui().Messages[0].Flags & mb::IconMask, mb::IconInformation);
    EXPECT_EQ(ReadAll(target), "new\r\n");
}

TEST(BackupName, FileNamePartOnly) {
    struct Case {
        const char* path;
        const char* backup;
    } cases[] = {
        {"/data/list.csv", "/data/list(back).csv"},         {"/data/list", "/data/list(back)"},
        {"/data.old/list", "/data.old/list(back)"},         {"/data/a.b.txt", "/data/a.b(back).txt"},
#ifdef _WIN32
        {"C:\\data.old\\list", "C:\\data.old\\list(back)"},
#else
        {"/data.old/a\\b", "/data.old/a\\b(back)"}, // the backslash is a byte of the name
#endif
    };
    for (const auto& c : cases) EXPECT_EQ(MakeBackupPath(c.path), c.backup);
}

TEST_F(OutputTest, ClosePrompts) {
    struct Case {
        const char* name;
        bool untitled;
        int modified;
        std::vector<int> answers;
        std::string chosen; // the save dialog's answer
        int result;
        bool stillLoaded;
        int question;
    } cases[] = {
        {"unchanged named data: no question", false, 0, {}, "", 1, false, 0},
        {"modified, cancel", false, 1, {IdCancel}, "", 0, true, 30002},
        {"modified, no", false, 1, {IdNo}, "", 1, false, 30002},
        {"untitled unchanged asks", true, 0, {IdNo}, "", 1, false, 30100},
        {"untitled, dialog cancelled", true, 0, {IdYes}, "", 0, true, 30100},
        {"untitled, save fails: data stay", true, 0, {IdYes}, "/no/such/folder/x.csv", 0, true, 30100},
        {"untitled, saved", true, 0, {IdYes}, "saved.csv", 1, false, 30100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Ui().Messages.clear();
        ASSERT_EQ(Open(c.untitled ? "Untitled.csv" : "named.csv", "a\r\n"), 1);
        S().DocumentPath = UserPath(c.untitled ? "Untitled.csv" : "named.csv");
        S().Modified = c.modified;
        for (int a : c.answers) Ui().QueueAnswer(a);
        if (!c.chosen.empty()) Ui().QueuePath(c.chosen[0] == '/' ? c.chosen : UserPath(c.chosen));
        const std::string working = S().WorkingPath;
        EXPECT_EQ(S().CloseWithPrompt(nullptr, 0), c.result);
        EXPECT_EQ(S().WorkingFile != nullptr, c.stillLoaded);
        EXPECT_EQ(std::filesystem::exists(working), c.stillLoaded);
        if (c.question) {
            EXPECT_TRUE(Shown(c.question));
        } else {
            EXPECT_TRUE(Ui().Messages.empty());
        }
        if (c.chosen == "saved.csv") {
            EXPECT_EQ(ReadAll(UserPath("saved.csv")), "a\r\n");
        }
        if (S().WorkingFile) {
            S().Modified = 0;
            S().DocumentPath = UserPath("named.csv");
            ASSERT_EQ(S().CloseWithPrompt(nullptr, 0), 1);
        }
    }
}

TEST_F(OutputTest, CloseForExitKeepsEverything) {
    ASSERT_EQ(Open("d.csv", "a\r\n"), 1);
    S().DocumentPath = UserPath("d.csv");
    S().Modified = 1;
    Ui().QueueAnswer(IdNo);
    EXPECT_EQ(S().CloseWithPrompt(nullptr, 1), 1);
    EXPECT_TRUE(S().WorkingFile);
}

TEST_F(OutputTest, StatusPanesAndTitle) {
    AppObj().FieldAlign = 0;
    ASSERT_EQ(Open("p.csv", "a,b\r\n" + std::string(1500, 'x') + "\r\n"), 1);
    S().SelFirstRecord = 0;
    S().Modified = 1;
    S().UpdateStatusPanes();
    auto pane = [&](StatusPane p) { return Ui().Panes[static_cast<size_t>(p)]; };
    EXPECT_EQ(pane(StatusPane::FileType), "CSV");
    EXPECT_EQ(pane(StatusPane::Delimiter), ",");
    EXPECT_EQ(pane(StatusPane::RecordCount), "2");
    EXPECT_EQ(pane(StatusPane::SelFirstRecord), "1");
    EXPECT_EQ(pane(StatusPane::SelLastRecord), "");
    // The record's bytes, without the line end.
    EXPECT_EQ(pane(StatusPane::LongestRecord), "1,500");
    EXPECT_EQ(pane(StatusPane::ShortestRecord), "3");
    EXPECT_EQ(pane(StatusPane::FewestFields), "1");
    EXPECT_EQ(pane(StatusPane::Modified), "*");

    struct Case {
        std::string path, title;
    } titles[] = {
        {UserPath("list.csv"), "list.csv"}, {UserPath("Untitled.csv"), "未定義"}, {"", "Dravelton"}};
    for (const auto& c : titles) {
        S().DocumentPath = c.path;
        S().UpdateFrameTitle();
        EXPECT_EQ(Ui().FrameTitle, c.title);
    }
    S().DocumentPath = UserPath("p.csv");
    Ui().QueueAnswer(IdNo);
    ASSERT_EQ(S().CloseWithPrompt(nullptr, 0), 1);
    for (const auto& p : Ui().Panes) EXPECT_EQ(p, "");
}

TEST_F(OutputTest, DestructionRemovesEveryFileOfTheWorkFolder) {
    // The program that holds the work folder sweeps it at its end.
    InstanceLock program;
    ASSERT_EQ(program.Acquire(AppState::AppName()), InstanceLock::Result::Held) << program.Reason();
    ASSERT_EQ(Open("d.csv", "a\r\n"), 1);
    ASSERT_EQ(Process(Upper), 1);
    // More than a capped sweep would take.
    for (int i = 0; i < 150; ++i) ASSERT_FALSE(MakeTempFileName().empty());
    EXPECT_GE(WorkFiles(), 154u);
    store_.reset();
    EXPECT_EQ(WorkFiles(), 0u);
}

// At start-up everything earlier runs left is removed, folders too, without following
// a link out of the work folder.
// A work folder may lie in a folder whose name holds "..": its files are still the
// store's to remove. A path that leaves it by a ".." component never is.
TEST_F(OutputTest, AWorkFolderUnderANameWithTwoDotsIsEmptiedAtClose) {
    for (const char* base : {"run", "x..y"}) {
        SCOPED_TRACE(base);
        std::filesystem::create_directories(root_ / base);
        setenv("TMPDIR", (root_ / base).c_str(), 1);
        store_ = std::make_unique<WorkStore>();
        ASSERT_EQ(Open("d.csv", "a\r\n"), 1);
        ASSERT_EQ(Process(Upper), 1);
        ASSERT_EQ(Process([](const std::string& s) { return s + "!"; }), 1);
        ASSERT_EQ(S().CloseWithPrompt(nullptr, 0), 1);
        EXPECT_EQ(WorkFiles(), 0u);
        const std::string folder = WorkFolder() + "/";
        EXPECT_TRUE(store::IsInWorkFolder(folder + "a..b.tmp"));
        EXPECT_TRUE(store::IsInWorkFolder(folder + "sub/..a"));
        EXPECT_FALSE(store::IsInWorkFolder(folder + "../" + base + "/a.tmp"));
        EXPECT_FALSE(store::IsInWorkFolder(folder + "sub/../../a.tmp"));
        EXPECT_FALSE(store::IsInWorkFolder(folder + ".."));
        EXPECT_FALSE(store::IsInWorkFolder(folder));
        EXPECT_FALSE(store::IsInWorkFolder(UserPath("d.csv")));
    }
}

// The start empties the work folder it holds locked, and only that one.
TEST_F(OutputTest, StartUpClearsTheWorkFolder) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string oldRuntime = runtime ? runtime : "";
    ::unsetenv("XDG_RUNTIME_DIR");
    InstanceLock none;
    EXPECT_EQ(ClearWorkFolder(none), 0u); // no folder yet
    for (int i = 0; i < 150; ++i) ASSERT_FALSE(MakeTempFileName().empty());
    ASSERT_FALSE(GetWorkFolder(nullptr, "tools").empty());
    std::ofstream(WorkFolder() + "/tools/part.txt") << "x";
    std::ofstream(WorkFolder() + "/Untitled.csv") << "x";
    const std::string outside = UserFile("keep.csv", "keep");
    std::filesystem::create_directory_symlink(root_ / "user", WorkFolder() + "/link");
    // Without the lock nothing goes.
    EXPECT_EQ(ClearWorkFolder(none), 0u);
    EXPECT_FALSE(std::filesystem::is_empty(WorkFolder()));
    InstanceLock held;
    ASSERT_EQ(held.Acquire(AppState::AppName()), InstanceLock::Result::Held) << held.Reason();
    EXPECT_EQ(ClearWorkFolder(held), 0u);
    EXPECT_TRUE(std::filesystem::is_empty(WorkFolder()));
    EXPECT_EQ(ReadAll(outside), "keep");
    // A folder put in the locked one's place is not the one the lock guards.
    std::filesystem::rename(WorkFolder(), WorkFolder() + "-moved");
    ASSERT_FALSE(GetWorkFolder(nullptr, "").empty());
    std::ofstream(WorkFolder() + "/Dra1.tmp") << "x";
    EXPECT_EQ(ClearWorkFolder(held), 0u);
    EXPECT_EQ(ReadAll(WorkFolder() + "/Dra1.tmp"), "x");
    std::filesystem::remove_all(WorkFolder() + "-moved");
    if (runtime) ::setenv("XDG_RUNTIME_DIR", oldRuntime.c_str(), 1);
}

} // namespace
} // namespace dv::test
