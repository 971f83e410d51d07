// Joining and appending files.
#include <algorithm>
#include <functional>

#include "document/DelimiterConvert.h"
#include "document/StoreFixture.h"
#include "document/StoreText.h"
#include "office/bridge/XlsSub.h"
#include "office/commands/BatchOpen.h"
#include "support/FileFaults.h"
#include "view/GridState.h"
#include "view/ViewCommands.h"

namespace dv::test {
namespace {

using mb::IdCancel;
using mb::IdNo;
using mb::IdYes;

class AppendTest : public StoreTest {
protected:
    std::string Folder() const { return (root_ / "user").string() + "/"; }
    int Join(std::vector<std::string> names, int ask = 0) {
        return S().OpenFiles(nullptr, static_cast<int>(names.size()), Folder(), names, ask);
    }
};

TEST_F(AppendTest, Orders) {
    UserFile("a.csv", "a1\r\na2\r\na3\r\n");
    UserFile("b.csv", "b1\r\nb2\r\nb3\r\n");
    UserFile("c.csv", "c1\r\nc2\r\nc3\r\n");
    struct Case {
        const char* name;
        int addJun, addName, firstRec;
        bool loaded;
        std::vector<std::string> names;
        std::vector<std::string> records;
        std::string document;
    } cases[] = {
        {"ascending, nothing loaded",
         1,
         0,
         1,
         false,
         {"b.csv", "a.csv"},
         {"a1", "a2", "a3", "b1", "b2", "b3"},
         "a.csv"},
        {"order passed", 0, 0, 1, false, {"b.csv", "a.csv"}, {"b1", "b2", "b3", "a1", "a2", "a3"}, "b.csv"},
        {"an order out of its range: the order passed, as the dialog shows it",
         7,
         0,
         1,
         false,
         {"a.csv", "b.csv"},
         {"a1", "a2", "a3", "b1", "b2", "b3"},
         "a.csv"},
        {"descending with names onto loaded data",
         2,
         1,
         1,
         true,
         {"a.csv", "c.csv", "b.csv"},
         {"x", "", "c.csv", "c1", "c2", "c3", "", "b.csv", "b1", "b2", "b3", "", "a.csv", "a1", "a2", "a3"},
         "x.csv"},
        {"folder and name, from record 3; the first opened whole",
         1,
         2,
         3,
         false,
         {"a.csv", "b.csv"},
         {"a1", "a2", "a3", "", Folder() + "b.csv", "b3"},
         "a.csv"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Prof().WriteInt("AddRead", "AddJun", c.addJun);
        Prof().WriteInt("AddRead", "AddName", c.addName);
        Prof().WriteInt("AddRead", "FirstRec", c.firstRec);
        if (c.loaded) {
            ASSERT_EQ(Open("x.csv", "x\r\n"), 1);
            S().DocumentPath = UserPath("x.csv");
        }
        ASSERT_EQ(Join(c.names), 1);
        EXPECT_EQ(Records(), c.records);
        EXPECT_EQ(S().DocumentPath, UserPath(c.document));
        EXPECT_EQ(S().Modified, 1);
        EXPECT_EQ(S().UndoAvailable, 0) << "appending in place makes no undo level";
        S().Modified = 0;
        ASSERT_EQ(S().CloseWithPrompt(nullptr, 0), 1);
    }
}

// File names are ordered by their bytes as the file system has them, one CP932 character
// code at a time: a name in CP932 bytes by its codes, a UTF-8 name by its own bytes, never
// by a Shift-JIS form it may have.
TEST(SortFileNames, ComparesTheNamesBytesAsCp932Codes) {
    const std::string sort = "\x83\x5C\x81\x5B\x83\x67.csv"; // ソート in CP932: trail byte 0x5C
    const std::string juu = "\x8F\x5A\x8F\x8A.csv";          // 住所 in CP932
    const std::string hyou = "\x95\x5C.csv";                 // 表 in CP932: trail byte 0x5C
    const std::string nihon = "日本.csv";            // UTF-8 (E6 97 ...); in Shift-JIS 0x93FA, before 表
    const std::string face = "\xF0\x9F\x98\x80.csv"; // UTF-8 of no Shift-JIS form
    const std::string euc = "\xC6\xFC\xCB\xDC.csv";  // 日本 in EUC-JP: 0xC6 is one CP932 character
    struct Case {
        int order;
        std::vector<std::string> names, sorted;
    } cases[] = {
        {1, {nihon, hyou, sort, juu}, {sort, juu, hyou, nihon}},
        {2, {juu, nihon, sort, hyou}, {nihon, hyou, juu, sort}},
        {1, {face, nihon, hyou, euc}, {euc, hyou, nihon, face}},
        {2, {euc, face, hyou, nihon}, {face, nihon, hyou, euc}},
        // UTF-8 names among themselves: in the order of their bytes (U+5317 < U+5927 < U+6771).
        {1, {"東京都.csv", "北海道.csv", "大阪府.csv"}, {"北海道.csv", "大阪府.csv", "東京都.csv"}},
        // A half-width katakana (0xB1) is one character, below every double-byte one
        // (あ 0x82A0), though its byte is the greater.
        {1, {"\x82\xA0.csv", "\xB1.csv", "a.csv"}, {"a.csv", "\xB1.csv", "\x82\xA0.csv"}},
        {1, {"b.csv", "a.csv", "b.csv"}, {"a.csv", "b.csv", "b.csv"}},
        {0, {nihon, hyou, sort}, {nihon, hyou, sort}},
    };
    for (auto& c : cases) {
        SortFileNames(c.names, c.order);
        EXPECT_EQ(c.names, c.sorted) << c.order;
    }
}

// Files appended in place (dropped, named on the command line) are measured with the
// data, so their columns are drawn aligned and the horizontal range covers them.
TEST_F(AppendTest, AppendedColumnsAreMeasured) {
    AppObj().FieldAlign = 1;
    UserFile("wide.csv", "pppppp,q,rrr\r\n");
    ASSERT_EQ(Open("x.csv", "a,b\r\n"), 1);
    ASSERT_EQ(Join({"wide.csv"}), 1);
    EXPECT_EQ(S().FieldWidths[0], 6);
    EXPECT_EQ(S().FieldWidths[2], 3);
    EXPECT_EQ(S().TotalFieldWidth, 6 + 1 + 1 + 1 + 3 + 1);
    EXPECT_EQ(S().LongestLine, S().TotalFieldWidth);
}

TEST_F(AppendTest, DelimiterConversions) {
    struct Case {
        const char* name;
        std::string loaded;
        std::vector<int> openAnswers;
        std::string appended;
        std::vector<int> answers;
        std::vector<std::string> records;
        std::vector<int> messages;
    } cases[] = {
        {"TAB file onto comma data without commas", "a,b\r\n", {}, "1\t2\r\n", {}, {"a,b", "1,2"}, {}},
        {"comma file onto | data", "a\tb\r\n", {IdYes, IdYes}, "1,2\r\n", {}, {"a|b", "1|2"}, {}},
        {"TAB file with | onto | data: refused, go on",
         "a\tb\r\n",
         {IdYes, IdYes},
         "1|\t2\r\n",
         {IdYes},
         {"a|b"},
         {30308, 30037}},
        {"TAB and comma, ignore TAB", "a,b\r\n", {}, "1,\t2\r\n", {IdYes}, {"a,b", "1, 2"}, {30307}},
        {"TAB onto one-field data", "ab\r\n", {}, "1\t2\r\n", {}, {"ab", "1 2"}, {}},
        {"record over the limit is skipped",
         "a,b\r\n",
         {},
         "ok\r\n" + std::string(30001, 'z') + "\r\n",
         {},
         {"a,b"},
         {30005}},
        {"too many fields once converted",
         "a\tb\r\n",
         {IdYes, IdYes},
         std::string(2000, ',') + "\r\n",
         {},
         {"a|b"},
         {30010}},
    };
    Prof().WriteInt("Sys", "DspSepa", 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Open("base.txt", c.loaded, c.openAnswers), 1);
        S().DocumentPath = UserPath("base.txt");
        Ui().Messages.clear();
        UserFile("add.txt", c.appended);
        for (int a : c.answers) Ui().QueueAnswer(a);
        ASSERT_EQ(Join({"add.txt"}), 1);
        EXPECT_EQ(Records(), c.records);
        ASSERT_EQ(Ui().Messages.size(), c.messages.size());
        for (int id : c.messages) EXPECT_TRUE(Shown(id)) << id;
        EXPECT_EQ(Ui().PendingAnswers(), 0u);
        S().Modified = 0;
        ASSERT_EQ(S().CloseWithPrompt(nullptr, 0), 1);
        AppObj().FieldDelimiter = ",";
    }
}

TEST_F(AppendTest, LengthMessageNamesTheRecordBytes) {
    ASSERT_EQ(Open("base.csv", "a\r\n"), 1);
    UserFile("long.csv", std::string(30001, 'z') + "\r\n");
    UserFile("next.csv", "n\r\n");
    Prof().WriteInt("AddRead", "AddJun", 0);
    ASSERT_EQ(Join({"long.csv", "next.csv"}), 1);
    ASSERT_EQ(Ui().Messages.size(), 1u);
    EXPECT_EQ(Ui().Messages[0].Text.rfind(UserPath("long.csv") + "\n30001バイト\n30000", 0), 0u);
    EXPECT_EQ(Records(), (std::vector<std::string>{"a", "n"}));
}

TEST_F(AppendTest, AStopMidwayLeavesWorkingFileAndIndexConsistent) {
    ASSERT_EQ(Open("base.csv", "a\r\n"), 1);
    UserFile("1.csv", "one\r\n");
    UserFile("2.csv", "bad\x01\r\n");
    UserFile("3.csv", "three\r\n");
    Ui().QueueAnswer(IdNo); // "処理を継続しますか"
    EXPECT_EQ(Join({"1.csv", "2.csv", "3.csv"}), 0);
    EXPECT_TRUE(Shown(30033));
    EXPECT_EQ(S().RecordCount, 2);
    EXPECT_EQ(Records(), (std::vector<std::string>{"a", "one"}));
    EXPECT_EQ(S().Modified, 1);
}

TEST_F(AppendTest, FirstRecordQuestion) {
    UserFile("a.csv", "a1\r\na2\r\n");
    UserFile("b.csv", "b1\r\nb2\r\n");
    struct Case {
        int answer, result;
        std::vector<std::string> records;
        int stored;
    } cases[] = {
        {IdYes, 1, {"a1", "a2", "b2"}, 1}, // this run keeps the value it read
        {IdNo, 1, {"a1", "a2", "b2"}, 2},
        {IdCancel, 0, {"a1", "a2"}, 2},
    };
    for (const auto& c : cases) {
        Prof().WriteInt("AddRead", "FirstRec", 2);
        Ui().QueueAnswer(c.answer);
        EXPECT_EQ(Join({"a.csv", "b.csv"}, 1), c.result);
        EXPECT_TRUE(Shown(30021));
        EXPECT_EQ(Records(), c.records);
        EXPECT_EQ(Prof().GetInt("AddRead", "FirstRec", 0), c.stored);
        S().Modified = 0;
        ASSERT_EQ(S().CloseWithPrompt(nullptr, 0), 1);
    }
}

TEST_F(AppendTest, AppendAfterDataWithoutFinalLineEnd) {
    // An adopted file without a final line end gets one before anything is added.
    std::string temp = MakeTempFileName();
    std::ofstream(temp, std::ios::binary) << "a,b";
    ASSERT_EQ(S().OpenWorkingFile(nullptr, temp, 0, ","), 1);
    UserFile("more.csv", "c,d\r\n");
    ASSERT_EQ(Join({"more.csv"}), 1);
    EXPECT_EQ(Records(), (std::vector<std::string>{"a,b", "c,d"}));
}

TEST_F(AppendTest, UserDefinedCharactersOfAnAppendedFileAreReplacedInTheCopy) {
    ASSERT_EQ(Open("base.csv", "a\r\n"), 1);
    UserFile("g.csv", "\xF0\x40x\r\n");
    Ui().QueueAnswer(IdYes);
    ASSERT_EQ(Join({"g.csv"}), 1);
    EXPECT_EQ(Records(), (std::vector<std::string>{"a", J(u8"　") + "x"}));
    EXPECT_EQ(ReadAll(UserPath("g.csv")), "\xF0\x40x\r\n");
}

// The blank that the open's window and an appended file's lines share: characters are
// read from the start, so a trail byte of the lead range is never taken for a lead byte.
TEST(UserDefinedBlank, OnlyWholeCharactersThatStartBeforeTheLimit) {
    const std::string blank = "\x81\x40";
    struct Case {
        const char* name;
        std::string bytes;
        size_t limit;
        std::string after;
    } cases[] = {
        {"whole", "\xF0\x40x", 3, blank + "x"},
        {"last lead of the range", "a\xF9\xFC", 3, "a" + blank},
        {"trail byte 0xF0 after a lead", "\x81\xF0\x40", 3, "\x81\xF0\x40"},
        {"starts at the limit", "a\xF0\x40", 1, "a\xF0\x40"},
        {"starts before the limit, ends after", "a\xF0\x40", 2, "a" + blank},
        {"no trail byte", "\xF0\x20\xF1", 3, "\xF0\x20\xF1"},
    };
    for (Case& c : cases) {
        std::string s = c.bytes;
        const bool changed = store::BlankUserDefined(s.data(), s.size(), c.limit);
        EXPECT_EQ(changed, s != c.bytes) << c.name;
        EXPECT_EQ(s, c.after) << c.name;
    }
}

TEST_F(AppendTest, AppendInsideTheOutputProtocolCanBeUndone) {
    ASSERT_EQ(Open("base.csv", "a\r\n"), 1);
    const std::string other = UserFile("o.csv", "o\r\n");
    ASSERT_EQ(S().BeginOutput(nullptr), 1);
    ASSERT_EQ(S().AppendFileToData(nullptr, *S().OutputFile, other, 1), 1);
    S().WorkingFile->Seek(0);
    std::string line;
    while (S().WorkingFile->ReadLine(line)) S().OutputFile->WriteLine(line);
    ASSERT_EQ(S().CommitOutput(nullptr, 0), 1);
    EXPECT_EQ(Records(), (std::vector<std::string>{"o", "a"}));
    S().UndoRedo(nullptr, 1);
    EXPECT_EQ(Records(), (std::vector<std::string>{"a"}));
}

// A change made in place (no undo level) after an undo ends the offer to redo: the
// redo level was made from the data before the change and would throw it away. The
// undo that came before is not offered again either.
TEST_F(AppendTest, AChangeInPlaceEndsTheRedoOffer) {
    UserFile("a.csv", "a1,x\r\n");
    UserFile("b.csv", "b1,x\r\n");
    UserFile("c.csv", "c1,x\r\n");
    const std::string pasted = UserFile("temp.txt", "p,q\r\n");
    struct Case {
        const char* name;
        bool tabData; // the data are TAB-separated ("|") before the processing
        std::function<int()> change;
        std::vector<std::string> records;
    } cases[] = {
        {"three files appended at the end",
         false,
         [&] {
             return Join({"c.csv", "a.csv", "b.csv"});
         },
         {"d,1", "e,2", "a1,x", "b1,x", "c1,x"}},
        {"pasted text appended",
         false,
         [&] { return S().AppendWholeFile(nullptr, pasted); },
         {"d,1", "e,2", "p,q"}},
        {"comma to TAB in place", false, [&] { return ConvertCsvToTsv(S(), nullptr, {}); }, {"d|1", "e|2"}},
        {"TAB to comma in place", true, [&] { return ConvertTsvToCsv(S(), nullptr, {}); }, {"d,1", "e,2"}},
        {"held delimiter changed",
         true,
         [&] { return ChangeHeldDelimiter(S(), GridState{}, nullptr, cmd::DelimiterFirst + 2, {}); },
         {"d#1", "e#2"}},
    };
    Prof().WriteInt("Sys", "DspSepa", 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AppObj().FieldDelimiter = ",";
        ASSERT_EQ(Open("d.csv", "d,1\r\ne,2\r\n"), 1);
        if (c.tabData) {
            ASSERT_EQ(ConvertCsvToTsv(S(), nullptr, {}), 1);
        }
        ASSERT_EQ(Process([](std::string s) { return s + "!"; }), 1);
        S().UndoRedo(nullptr, 1);
        ASSERT_EQ(S().RedoAvailable, 1);

        ASSERT_EQ(c.change(), 1);
        EXPECT_EQ(S().RedoAvailable, 0);
        EXPECT_EQ(S().UndoAvailable, 0);
        S().UndoRedo(nullptr, 0);
        EXPECT_EQ(Records(), c.records);
        S().UndoRedo(nullptr, 1);
        EXPECT_EQ(Records(), c.records);
        S().Modified = 0;
        ASSERT_EQ(S().CloseWithPrompt(nullptr, 0), 1);
    }
}

// An append in place that the work disk cannot take (a file-size limit stands in for a
// full disk): the working copy is cut back to its length before the file that did not
// fit, the data stay loaded, indexed and savable, the failure is named once with the
// system's reason, the caller hears of it, and the room comes back. Files appended
// whole before it stay.
TEST_F(AppendTest, AnAppendInPlaceThatCannotBeWrittenKeepsTheDataBefore) {
    const std::string before = "d,1\r\ne,2\r\n";
    std::string big; // beyond the stream's buffer: the write fails inside the copy
    for (int i = 0; big.size() < TextStream::BufferSize * 3 / 2; ++i)
        big += "big record " + std::to_string(i) + ",x\r\n";
    UserFile("ok.csv", "ok,1\r\n");
    UserFile("big.csv", big);
    UserFile("some.csv", std::string(8000, 's') + "\r\n"); // fails at the last write
    UserFile("after.csv", "after,1\r\n");
    CXlsSub xls;
    BatchOptions batch;
    batch.OpenJun = 0;
    struct Case {
        const char* name;
        int addName;
        std::function<int()> append;
        int result;
        std::vector<std::string> records;
        int modified;
    } cases[] = {
        {"files joined onto the data",
         0,
         [&] {
             return Join({"ok.csv", "big.csv", "after.csv"});
         },
         0,
         {"d,1", "e,2", "ok,1"},
         1},
        {"a file with its name line", 1, [&] { return Join({"some.csv"}); }, 0, {"d,1", "e,2"}, 0},
        {"pasted text",
         0,
         [&] {
             Ui().QueueAnswer(IdYes); // 30054: append
             // Its own file fits; the data with it do not.
             return PasteText(S(), nullptr, std::string(4098, 'p') + "\r\n");
         },
         0,
         {"d,1", "e,2"},
         0},
        {"a batch open",
         0,
         [&] {
             return OpenFilesAsOne(S(), nullptr, batch, UserPath(""), {"ok.csv", "some.csv", "after.csv"},
                                   xls);
         },
         1,
         {"ok,1"},
         1},
    };
    Prof().WriteInt("AddRead", "AddJun", 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store_ = std::make_unique<WorkStore>();
        Prof().WriteInt("AddRead", "AddName", c.addName);
        ASSERT_EQ(Open("d.csv", before), 1);
        S().DocumentPath = UserPath("d.csv");
        Ui().Messages.clear();
        int result = -1;
        {
            FileSizeLimit full(static_cast<rlim_t>(before.size() + 4096));
            result = c.append();
        }
        EXPECT_EQ(result, c.result);
        const auto& shown = Ui().Messages;
        EXPECT_EQ(
            std::count_if(shown.begin(), shown.end(),
                          [](const RecordedMessage& m) { return (m.Flags & mb::ButtonMask) == mb::Ok; }),
            1)
            << "one message besides the questions";
        EXPECT_TRUE(Shown(30039));
        EXPECT_NE(LastMessage().find(std::generic_category().message(EFBIG)), std::string::npos)
            << LastMessage();
        std::string bytes;
        for (const std::string& r : c.records) bytes += r + "\r\n";
        EXPECT_EQ(Working(), bytes) << "cut back to its length before the file";
        ASSERT_TRUE(S().IsLoaded());
        EXPECT_FALSE(S().WorkingFile->Failed());
        EXPECT_EQ(Records(), c.records);
        EXPECT_EQ(S().Modified, c.modified);
        // Savable, and a later append goes on where the data end.
        ASSERT_EQ(S().SaveDataTo(nullptr, UserPath("saved.csv"), 0), 1) << LastMessage();
        EXPECT_EQ(ReadAll(UserPath("saved.csv")), bytes);
        Prof().WriteInt("AddRead", "AddName", 0);
        ASSERT_EQ(Join({"after.csv"}), 1);
        EXPECT_EQ(Working(), bytes + "after,1\r\n");
        EXPECT_EQ(S().RecordCount, static_cast<int>(c.records.size()) + 1);
        S().Modified = 0;
        S().DocumentPath = UserPath("d.csv");
    }
}

// A file or pasted text refused for one of its records (over 30,000 bytes, over 2,000
// fields) while the work disk is full (a file-size limit just above the data): the records
// taken before the refused one, held by the write buffer, are dropped unwritten, so the
// refusal is the only message and the data stay as they were (bytes, index, counts, stream,
// Modified); a save and a later append work. Files joined onto the data (command line,
// drops, the append dialog), with their name lines, and pasted text take this path.
TEST_F(AppendTest, AFileRefusedWhileTheDiskIsFullLeavesTheDataAsTheyWere) {
    std::vector<std::string> records; // more than the pasted text, whose own file must fit
    for (int i = 0; i < 3000; ++i) records.push_back("record " + std::to_string(i) + ",x");
    std::string before;
    for (const std::string& r : records) before += r + "\r\n";
    std::string taken; // the records before the refused one: beyond the room left
    for (int i = 0; i < 40; ++i) taken += "taken " + std::to_string(i) + ",x\r\n";
    const struct {
        const char* name;
        std::string record;
        int message;
    } refusals[] = {
        {"a record over 30,000 bytes", std::string(MaxRecordBytes + 1, 'z'), 30005},
        {"a record over 2,000 fields", std::string(MaxFields + 1, ','), 30010},
    };
    const struct {
        const char* name;
        int addName;
        std::function<int(const std::string&)> append;
        int result;
    } callers[] = {
        {"joined", 0, [&](const std::string& path) { return S().OpenFiles(nullptr, 1, "", {path}, 1); }, 1},
        {"joined with its name line", 1,
         [&](const std::string& path) { return S().OpenFiles(nullptr, 1, "", {path}, 0); }, 1},
        {"pasted", 0,
         [&](const std::string& path) {
             Ui().QueueAnswer(IdYes); // 30054: append
             return PasteText(S(), nullptr, ReadAll(path));
         },
         0},
    };
    for (const auto& refusal : refusals)
        for (const auto& caller : callers) {
            SCOPED_TRACE(std::string(caller.name) + ", " + refusal.name);
            store_ = std::make_unique<WorkStore>();
            Prof().WriteInt("AddRead", "AddName", caller.addName);
            ASSERT_EQ(Open("d.csv", before), 1);
            S().DocumentPath = UserPath("d.csv");
            const std::string added = UserFile("refused.csv", taken + refusal.record + "\r\n");
            Ui().Messages.clear();
            int result = -1;
            {
                FileSizeLimit full(static_cast<rlim_t>(before.size() + 100));
                result = caller.append(added);
            }
            EXPECT_EQ(result, caller.result) << LastMessage();
            const auto& shown = Ui().Messages;
            EXPECT_EQ(
                std::count_if(shown.begin(), shown.end(),
                              [](const RecordedMessage& m) { return (m.Flags & mb::ButtonMask) == mb::Ok; }),
                1)
                << LastMessage();
            EXPECT_TRUE(Shown(refusal.message));
            EXPECT_FALSE(Shown(30039)) << LastMessage();
            ASSERT_TRUE(S().IsLoaded());
            EXPECT_FALSE(S().WorkingFile->Failed());
            EXPECT_EQ(Working(), before);
            EXPECT_EQ(S().RecordCount, static_cast<int>(records.size()));
            EXPECT_EQ(Records(), records);
            EXPECT_EQ(S().Modified, 0);
            ASSERT_EQ(S().SaveDataTo(nullptr, UserPath("saved.csv"), 0), 1) << LastMessage();
            EXPECT_EQ(ReadAll(UserPath("saved.csv")), before);
            Prof().WriteInt("AddRead", "AddName", 0);
            ASSERT_EQ(S().OpenFiles(nullptr, 1, "", {UserFile("one.csv", "one,1\r\n")}, 1), 1)
                << LastMessage();
            EXPECT_EQ(Working(), before + "one,1\r\n");
            EXPECT_EQ(S().RecordCount, static_cast<int>(records.size()) + 1);
            S().Modified = 0;
        }
}

// An append that fits whose new index does not (the index grows past a file-size limit
// that the data stay under: records of one byte take 3 bytes in the data and 11 in the
// index): the new index, made beside the live one, goes with its room, the append is cut
// back, the failure is named once with the work folder and the system's reason, and the
// data, their index, counts and stream are as they were. Later appends and processings work.
TEST_F(AppendTest, AnAppendWhoseIndexCannotGrowIsCutBack) {
    const std::string before = "d,1\r\ne,2\r\n";
    std::string many;
    for (int i = 0; i < 1500; ++i) many += "k\r\n";
    const std::string added = UserFile("many.csv", many);
    const struct {
        const char* name;
        bool loaded;
        std::function<int()> append;
    } cases[] = {
        {"joined onto the data", true, [&] { return S().OpenFiles(nullptr, 1, "", {added}, 1); }},
        {"pasted", true,
         [&] {
             Ui().QueueAnswer(IdYes); // 30054: append
             return PasteText(S(), nullptr, many);
         }},
        {"joined after the first file opened", false,
         [&] {
             return S().OpenFiles(nullptr, 2, "", {UserPath("d.csv"), added}, 1);
         }},
    };
    Prof().WriteInt("AddRead", "AddJun", 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store_ = std::make_unique<WorkStore>();
        if (c.loaded) {
            ASSERT_EQ(Open("d.csv", before), 1);
        } else {
            UserFile("d.csv", before);
        }
        const size_t filesBefore = c.loaded ? WorkFiles() : 2;
        Ui().Messages.clear();
        int result = -1;
        {
            FileSizeLimit full(8192);
            result = c.append();
        }
        EXPECT_EQ(result, 0);
        const auto& shown = Ui().Messages;
        EXPECT_EQ(
            std::count_if(shown.begin(), shown.end(),
                          [](const RecordedMessage& m) { return (m.Flags & mb::ButtonMask) == mb::Ok; }),
            1);
        EXPECT_TRUE(Shown(30039));
        EXPECT_EQ(LastMessage().find(WorkFolder() + "\n" + std::generic_category().message(EFBIG) + "\n"), 0u)
            << LastMessage();
        ASSERT_TRUE(S().IsLoaded());
        EXPECT_FALSE(S().WorkingFile->Failed());
        EXPECT_FALSE(S().IndexFile->Failed());
        EXPECT_EQ(Working(), before);
        EXPECT_EQ(Records(), (std::vector<std::string>{"d,1", "e,2"}));
        EXPECT_EQ(S().FieldCount, 2);
        if (c.loaded) {
            EXPECT_EQ(S().Modified, 0);
        }
        EXPECT_EQ(WorkFiles(), filesBefore) << "the new index went";
        ASSERT_EQ(S().OpenFiles(nullptr, 1, "", {UserFile("one.csv", "one,1\r\n")}, 1), 1) << LastMessage();
        EXPECT_EQ(Records(), (std::vector<std::string>{"d,1", "e,2", "one,1"}));
        ASSERT_EQ(Process([](const std::string& s) { return s + "!"; }), 1) << LastMessage();
        S().Modified = 0;
    }
}

// A batch open that reads nothing into its new data because the work disk cannot take its
// first file, or the index of what it read: the run fails, names the failure once with its
// reason, and leaves no empty data loaded.
TEST_F(AppendTest, ABatchOpenThatKeepsNothingLeavesNoData) {
    std::string big;
    for (int i = 0; big.size() < 8000; ++i) big += "big " + std::to_string(i) + ",x\r\n";
    UserFile("big.csv", big);
    UserFile("small.csv", "s,1\r\n");
    std::string many;
    for (int i = 0; i < 1500; ++i) many += "k\r\n";
    UserFile("many.csv", many);
    CXlsSub xls;
    BatchOptions batch;
    batch.OpenJun = 0;
    const struct {
        const char* name;
        std::vector<std::string> names;
        rlim_t limit;
    } cases[] = {
        {"the first file cannot be written", {"big.csv", "small.csv"}, 4096},
        {"the index cannot grow", {"many.csv"}, 8192}, // 4,500 bytes of data, 16,500 of index
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store_ = std::make_unique<WorkStore>();
        Ui().Messages.clear();
        int result = -1;
        {
            FileSizeLimit full(c.limit);
            result = OpenFilesAsOne(S(), nullptr, batch, UserPath(""), c.names, xls);
        }
        EXPECT_EQ(result, 0);
        EXPECT_FALSE(S().IsLoaded());
        EXPECT_EQ(S().Modified, 0);
        EXPECT_TRUE(S().DocumentPath.empty());
        ASSERT_EQ(Ui().Messages.size(), 1u) << LastMessage();
        EXPECT_TRUE(Shown(30039));
        EXPECT_EQ(LastMessage().find(WorkFolder() + "\n" + std::generic_category().message(EFBIG) + "\n"), 0u)
            << LastMessage();
        EXPECT_EQ(WorkFiles(), 0u);
    }
}

// The pasted text's own file that the work folder cannot take names the folder and the
// system's reason, whether the text was to be appended or opened as new data.
TEST_F(AppendTest, PastedTextWhoseFileCannotBeWrittenNamesTheReason) {
    ASSERT_EQ(Open("d.csv", "d,1\r\n"), 1);
    const std::string text = std::string(8000, 'p') + "\r\n";
    for (const int answer : {IdYes, IdNo}) { // 30054: append, or new data
        SCOPED_TRACE(answer);
        Ui().Messages.clear();
        Ui().QueueAnswer(answer);
        {
            FileSizeLimit full(4096);
            EXPECT_EQ(PasteText(S(), nullptr, text), 0);
        }
        EXPECT_TRUE(Shown(30099));
        EXPECT_NE(LastMessage().find(WorkFolder() + "\n"), std::string::npos) << LastMessage();
        EXPECT_NE(LastMessage().find(std::generic_category().message(EFBIG)), std::string::npos)
            << LastMessage();
        EXPECT_EQ(LastMessage().find(".tmp"), std::string::npos) << LastMessage();
        if (answer == IdYes) {
            EXPECT_EQ(Records(), (std::vector<std::string>{"d,1"}));
        }
    }
}

TEST_F(AppendTest, MissingFileStops) {
    ASSERT_EQ(Open("base.csv", "a\r\n"), 1);
    EXPECT_EQ(Join({"none.csv"}), 0);
    EXPECT_TRUE(Shown(30003));
    EXPECT_EQ(Records(), (std::vector<std::string>{"a"}));
}

} // namespace
} // namespace dv::test
