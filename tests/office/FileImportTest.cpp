// Appending files in front of the data, and batch open with its open list.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <system_error>

#include "common/StringTable.h"
#include "common/Tables.h"
#include "document/StoreFixture.h"
#include "office/FakeSuite.h"
#include "office/bridge/XlsSub.h"
#include "office/commands/AddRead.h"
#include "office/commands/BatchOpen.h"
#include "support/FileFaults.h"
#include "view/MainStore.h"

namespace dv::test {
namespace {

using mb::IdCancel;
using mb::IdNo;
using mb::IdYes;

class FileImportTest : public StoreTest {
protected:
    std::string Folder() const { return (root_ / "user").string(); }
    // The prepend as the dialog runs it: one processing, the delimiter kept.
    int Prepend(AddReadOptions& o, std::vector<std::string> names) {
        if (!S().BeginOutput(nullptr)) return -1;
        if (!PrependFilesToData(S(), nullptr, o, Folder() + "/", std::move(names))) {
            S().DropOutput();
            return 0;
        }
        return S().CommitOutput(nullptr, 0);
    }
    static AddReadOptions Add(int firstRec, int order) {
        AddReadOptions o;
        o.FirstRec = firstRec;
        o.AddJun = order;
        o.AddPos = 0;
        return o;
    }
};

TEST_F(FileImportTest, PrependSkipsHeadersAndKeepsTheData) {
    UserFile("a.csv", "H,x\r\na1,a2\r\n");
    UserFile("b.csv", "H,x\r\nb1,b2\r\n");
    ASSERT_EQ(Open("data.csv", "H,x\r\n1,2\r\n"), 1);
    AddReadOptions o = Add(2, 1);
    Ui().QueueAnswer(IdNo); // go on from record 2
    ASSERT_EQ(Prepend(o, {"b.csv", "a.csv"}), 1);
    EXPECT_EQ(Records(), (std::vector<std::string>{"a1,a2", "b1,b2", "H,x", "1,2"}));
    EXPECT_EQ(S().UndoAvailable, 1) << "a prepend is one processing";
    EXPECT_EQ(Prof().GetInt("AddRead", "FirstRec", 2), 2);
}

TEST_F(FileImportTest, PrependOrders) {
    UserFile("a.csv", "a\r\n");
    UserFile("b.csv", "b\r\n");
    UserFile("c.csv", "c\r\n");
    const std::vector<std::pair<int, std::vector<std::string>>> cases = {
        {0, {"c", "a", "b", "x"}}, {1, {"a", "b", "c", "x"}}, {2, {"c", "b", "a", "x"}}};
    for (const auto& [order, records] : cases) {
        SCOPED_TRACE(order);
        ASSERT_EQ(Open("data.csv", "x\r\n"), 1);
        AddReadOptions o = Add(1, order);
        ASSERT_EQ(Prepend(o, {"c.csv", "a.csv", "b.csv"}), 1);
        EXPECT_EQ(Records(), records);
        S().Modified = 0;
        ASSERT_EQ(S().CloseWithPrompt(nullptr, 0), 1);
    }
}

TEST_F(FileImportTest, FirstRecordQuestion) {
    UserFile("a.csv", "a1\r\na2\r\na3\r\n");
    ASSERT_EQ(Open("data.csv", "x\r\n"), 1);
    AddReadOptions o = Add(3, 1);
    Prof().WriteInt("AddRead", "FirstRec", 3);
    Ui().QueueAnswer(IdCancel);
    EXPECT_EQ(Prepend(o, {"a.csv"}), 0);
    EXPECT_EQ(Records(), std::vector<std::string>{"x"});
    EXPECT_EQ(S().UndoAvailable, 0);

    Ui().QueueAnswer(IdYes);
    ASSERT_EQ(Prepend(o, {"a.csv"}), 1);
    EXPECT_EQ(Records(), (std::vector<std::string>{"a1", "a2", "a3", "x"}));
    EXPECT_EQ(Prof().GetInt("AddRead", "FirstRec", 0), 1) << "the dialog shows 1 the next time";
}

// A refused file asks whether to go on: yes adds the others, no leaves the data as they were.
TEST_F(FileImportTest, RefusedFile) {
    UserFile("a.csv", "a\r\n");
    UserFile("bin.csv", std::string("b\x01\r\n", 4));
    ASSERT_EQ(Open("data.csv", "x\r\n"), 1);
    AddReadOptions o = Add(1, 1);
    Ui().QueueAnswer(IdYes);
    ASSERT_EQ(Prepend(o, {"a.csv", "bin.csv"}), 1);
    EXPECT_EQ(Records(), (std::vector<std::string>{"a", "x"}));
    EXPECT_TRUE(Shown(30033));

    Ui().QueueAnswer(IdNo);
    EXPECT_EQ(Prepend(o, {"a.csv", "bin.csv"}), 0);
    EXPECT_EQ(Records(), (std::vector<std::string>{"a", "x"}));
}

// A record over the limit in the middle of a file: the lines of that file already copied
// are taken out of the output again, and the files around it stay.
TEST_F(FileImportTest, AFileWithARecordOverTheLimitIsLeftOutWhole) {
    UserFile("a.csv", "a\r\n");
    UserFile("b.csv", "b1\r\nb2\r\n" + std::string(MaxRecordBytes + 1, 'z') + "\r\nb4\r\n");
    UserFile("c.csv", "c\r\n");
    ASSERT_EQ(Open("data.csv", "x,y\r\n"), 1);
    AddReadOptions o = Add(1, 1);
    ASSERT_EQ(Prepend(o, {"a.csv", "b.csv", "c.csv"}), 1);
    EXPECT_TRUE(Shown(30005));
    EXPECT_EQ(Records(), (std::vector<std::string>{"a", "c", "x,y"}));
    EXPECT_EQ(S().FieldCount, 2);
}

TEST_F(FileImportTest, OptionsAreValidatedAndStored) {
    AddReadOptions o;
    ASSERT_EQ(ReadAddReadOptions(nullptr, Prof(), 5, 2, 0, o), 1);
    EXPECT_EQ(Prof().GetInt("AddRead", "FirstRec", 0), 5);
    EXPECT_EQ(Prof().GetInt("AddRead", "AddJun", 0), 2);
    EXPECT_EQ(ReadAddReadOptions(nullptr, Prof(), 11, 0, 1, o), 0);
    EXPECT_TRUE(Shown(30420));
    EXPECT_EQ(Prof().GetInt("AddRead", "FirstRec", 0), 5) << "nothing stored";
    EXPECT_EQ(Prof().GetInt("AddRead", "AddPos", 1), 0);

    Prof().WriteInt("AddRead", "AddJun", 7);
    Prof().WriteInt("AddRead", "AddPos", -2);
    o.Load(Prof());
    EXPECT_EQ(o.AddJun, 0) << "the store joins such files in the order passed";
    EXPECT_EQ(o.AddPos, 0);
}

OpenListFile F(const char* name, std::time_t t, bool known = true) {
    OpenListFile f;
    f.Name = name;
    f.Known = known;
    f.Modified = t;
    f.Size = 100;
    return f;
}

// Names of a row: the file to open, then the reference files.
std::vector<std::string> RowNames(const OpenListRow& row, const std::vector<OpenListFile>& files) {
    const auto cells = OpenListCells(row, files);
    std::vector<std::string> names;
    for (int c : {1, 4, 7})
        if (!cells[static_cast<size_t>(c)].empty()) names.push_back(cells[static_cast<size_t>(c)]);
    return names;
}

TEST(OpenList, Grouping) {
    struct Case {
        const char* name;
        std::vector<OpenListFile> files;
        std::vector<std::vector<std::string>> rows; // per row: open, references
        std::vector<int> numbers;
    } cases[] = {
        {"a newer CSV file is opened", {F("a.csv", 200), F("a.xlsx", 100)}, {{"a.csv", "a.xlsx"}}, {1}},
        {"the extension's case is ignored", {F("a.xls", 100), F("a.CSV", 200)}, {{"a.CSV", "a.xls"}}, {1}},
        {"base names differing in case are two files",
         {F("a.xls", 100), F("A.CSV", 200), F("A.xlsx", 300)},
         {{"a.xls"}, {"A.xlsx", "A.CSV"}},
         {1, 2}},
        {"equal times: the first slot",
         {F("a.csv", 5), F("a.xls", 5), F("a.xlsx", 5)},
         {{"a.csv", "a.xls", "a.xlsx"}},
         {1}},
        {"equal times in another order",
         {F("a.xls", 5), F("a.csv", 5), F("a.xlsx", 5)},
         {{"a.xls", "a.csv", "a.xlsx"}},
         {1}},
        {"other files stand alone; numbers keep the list's positions",
         {F("b.txt", 1), F("c.xls", 1), F("b.csv", 1), F("c.csv", 9), F("d.csv", 1)},
         {{"b.txt"}, {"c.csv", "c.xls"}, {"b.csv"}, {"d.csv"}},
         {1, 2, 3, 5}},
        {"a partner without facts leaves its slot empty",
         {F("a.csv", 1), F("a.xls", 9, false)},
         {{"a.csv"}},
         {1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto rows = GroupOpenList(c.files);
        ASSERT_EQ(rows.size(), c.rows.size());
        for (size_t r = 0; r < rows.size(); ++r) {
            EXPECT_EQ(RowNames(rows[r], c.files), c.rows[r]);
            EXPECT_EQ(rows[r].Number, c.numbers[r]);
        }
    }
}

TEST(OpenList, Cells) {
    OpenListFile big = F("big.csv", 0);
    big.Size = 2500000;
    OpenListFile tiny = F("tiny.csv", 0);
    tiny.Size = 10;
    const std::vector<OpenListFile> files = {big, tiny};
    const auto rows = GroupOpenList(files);
    EXPECT_EQ(OpenListCells(rows[0], files)[3], "2,441KB");
    EXPECT_EQ(OpenListCells(rows[1], files)[3], "1KB");
    EXPECT_EQ(OpenListCells(rows[1], files)[0], "2");
}

TEST_F(FileImportTest, CollectNames) {
    BatchOptions o;
    o.SetFile = 0;
    o.FolderPath = Folder() + "/empty";
    std::filesystem::create_directories(o.FolderPath);
    std::string folder;
    std::vector<std::string> names;
    EXPECT_EQ(CollectBatchNames(nullptr, Prof(), o, folder, names), 0);
    EXPECT_TRUE(Shown(30421));

    // Subfolders are left out; more than 1,000 files give the first 1,000.
    const std::filesystem::path many = root_ / "user" / "many";
    std::filesystem::create_directories(many / "sub");
    for (int i = 0; i < 1001; ++i) std::ofstream(many / (std::to_string(i) + ".csv")) << "x\r\n";
    o.SetFile = 2;
    Ui().QueuePath(many.string() + "/");
    ASSERT_EQ(CollectBatchNames(nullptr, Prof(), o, folder, names), 1);
    EXPECT_EQ(names.size(), 1000u);
    EXPECT_TRUE(Shown(30112));
    EXPECT_EQ(folder, many.string());
    EXPECT_EQ(Prof().GetString("Batch", "FolderPath", ""), many.string() + "/");
}

TEST_F(FileImportTest, OpenFilesAsOne) {
    UserFile("b.csv", "H\r\nb1\r\n");
    UserFile("a.csv", "H\r\na1\r\na2\r\n");
    UserFile("t.txt", "t1\tt2\r\nt3\tt4\r\n");
    UserFile("bin.csv", std::string("\x02\r\n", 3));
    BatchOptions o;
    o.OpenJun = 2;
    o.FirstRec = 2;
    CXlsSub xls;
    Ui().QueueAnswer(IdYes); // go on after the refused file
    ASSERT_EQ(OpenFilesAsOne(S(), nullptr, o, Folder(), {"a.csv", "bin.csv", "t.txt", "b.csv"}, xls), 1);
    EXPECT_EQ(Records(), (std::vector<std::string>{"t3,t4", "b1", "a1", "a2"}));
    EXPECT_EQ(S().DocumentPath, WorkFolder() + "/" + std::string(DefaultNewFileName));
    EXPECT_EQ(Ui().FrameTitle, "未定義");
    EXPECT_EQ(S().Modified, 1);
    EXPECT_EQ(S().UndoAvailable, 0);
    EXPECT_EQ(S().FieldCount, 2);
    // Closing data of no file of their own asks for a name.
    Ui().QueueAnswer(IdNo);
    EXPECT_EQ(S().CloseWithPrompt(nullptr, 0), 1);
    EXPECT_TRUE(Shown(30100));
}

// Every join of several files names the file it refuses, whatever the refusal, so that
// the user can tell which one was left out: the append to loaded data (追加読み込み),
// the batch open (まとめて開く) and the join of files dropped or given at the start.
TEST_F(FileImportTest, EveryJoinNamesTheFileItRefuses) {
    struct Refusal {
        const char* Name;
        std::string Bytes; // of the refused file; none: a folder of its name
        int Message;
        int Question; // the answer to "処理を継続しますか" after the refusal, 0: none asked
    };
    const Refusal refusals[] = {
        {"a record over 30,000 bytes", "r\r\n" + std::string(MaxRecordBytes + 1, 'z') + "\r\n", 30005, 0},
        {"no line end", "abc", 30006, IdYes},
        {"over 2,000 fields", std::string(MaxFields + 1, ',') + "\r\n", 30010, 0},
        {"a control byte", std::string("r\x01\r\n", 4), 30033, IdYes},
        {"a folder", "", 30003, 0},
    };
    struct Join {
        const char* Name;
        std::function<void(const std::vector<std::string>&)> Run;
    };
    const Join joins[] = {
        {"append to loaded data",
         [&](const std::vector<std::string>& names) {
             ASSERT_EQ(Open("data.csv", "x\r\n"), 1);
             AddReadOptions o = Add(1, 1);
             Prepend(o, names);
         }},
        {"batch open",
         [&](const std::vector<std::string>& names) {
             BatchOptions o;
             o.OpenJun = 1;
             o.FirstRec = 1;
             CXlsSub xls;
             OpenFilesAsOne(S(), nullptr, o, Folder(), names, xls);
         }},
        {"files dropped",
         [&](const std::vector<std::string>& names) {
             S().OpenFiles(nullptr, static_cast<int>(names.size()), Folder() + "/", names, 1);
         }},
    };
    for (const Join& join : joins)
        for (const Refusal& r : refusals) {
            SCOPED_TRACE(std::string(join.Name) + ", " + r.Name);
            store_ = std::make_unique<WorkStore>();
            UserFile("a.csv", "a\r\n");
            UserFile("c.csv", "c\r\n");
            const std::string refused = UserPath("b.csv");
            std::filesystem::remove_all(refused);
            if (r.Bytes.empty())
                std::filesystem::create_directories(refused);
            else
                UserFile("b.csv", r.Bytes);
            if (r.Question) Ui().QueueAnswer(r.Question);
            Ui().Messages.clear();
            join.Run({"a.csv", "b.csv", "c.csv"});
            const std::string text = LoadStringById(r.Message);
            const auto& shown = Ui().Messages;
            const auto told = std::find_if(shown.begin(), shown.end(),
                                           [&](const RecordedMessage& m) { return m.Text.ends_with(text); });
            ASSERT_NE(told, shown.end()) << LastMessage();
            EXPECT_TRUE(told->Text.starts_with(refused + "\n")) << told->Text;
            if (r.Bytes.empty()) {
                EXPECT_EQ(told->Text, refused + "\n" + std::generic_category().message(EISDIR) + "\n" + text);
            }
            EXPECT_EQ(Ui().PendingAnswers(), 0u);
        }
}

// A batch open indexes what it appends as it writes it: the index is the one a fresh
// open of the result builds, also where the append's index cannot be kept (a file cut
// back for a record over the limit, a TAB file that changes the delimiter).
TEST_F(FileImportTest, TheIndexOfABatchOpenEqualsAFreshIndex) {
    const std::string po = Sjis(u8"ポ");
    UserFile("a.csv", "a,b\r\n" + po + ",c,d\r\n");
    UserFile("b.csv", "x,y,z\nw\n\n");
    UserFile("c.csv", "x\r\nlast,1"); // no line end at the end
    UserFile("long.csv", "ok\r\n" + std::string(MaxRecordBytes + 1, 'z') + "\r\n");
    UserFile("t.txt", "t1\tt2\r\n");
    const std::vector<std::vector<std::string>> runs = {
        {"a.csv", "b.csv", "c.csv"}, {"a.csv", "long.csv", "b.csv"}, {"a.csv", "t.txt"}};
    for (const auto& names : runs) {
        SCOPED_TRACE(names[1]);
        store_ = std::make_unique<WorkStore>();
        AppObj().FieldDelimiter = ",";
        BatchOptions o;
        o.OpenJun = 0;
        CXlsSub xls;
        ASSERT_EQ(OpenFilesAsOne(S(), nullptr, o, Folder(), names, xls), 1);
        const IndexState appended = StateOf(1);
        EXPECT_EQ(appended, FreshStateOfWorkingFile());
    }
}

// Workbooks through a suite that writes one sheet for every workbook: `rows` is the
// sheet's text (UTF-8 CSV).
class BatchWorkbookTest : public FakeSuiteTest {
protected:
    void UseSheet(const std::string& rows) {
        UseFake(ForEachInput("      " + rows + R"( > "$out/$b-Sheet1.csv")"));
    }
    std::string Folder() const { return (root_ / "user").string(); }
};

TEST_F(BatchWorkbookTest, MadeCsvFileIsReadFromTheFirstRecord) {
    UseSheet("cat \"$a\"");
    // A text named as a workbook: the sheet of what the suite is given is checked
    // against it, so the fake suite writes what it is given.
    UserFile("book.xlsx", "h1,h2\nc1,c2\n");
    UserFile("a.csv", "h\r\na1\r\n");
    MainStore() = &S();
    BatchOptions o;
    o.FirstRec = 2;
    CXlsSub xls;
    ASSERT_EQ(OpenFilesAsOne(S(), nullptr, o, Folder(), {"book.xlsx", "a.csv"}, xls), 1);
    EXPECT_EQ(Records(), (std::vector<std::string>{"a1", "c1,c2"}));
    EXPECT_EQ(ReadAll(UserPath("book.csv")), "h1,h2\r\nc1,c2\r\n")
        << "the CSV file stays beside its workbook";
    MainStore() = nullptr;
}

// A workbook read straight into the data that the work disk cannot take (a size limit
// stands in for a full disk) is cut away whole and ends the run: the files before it stay
// loaded, and its failure is named once with the system's reason. A run that read nothing
// before it fails and leaves no empty data loaded.
TEST_F(BatchWorkbookTest, AWorkbookThatDoesNotFitIsCutAwayAndEndsTheRun) {
    // 370 rows: 4,810 bytes in the sheet, which fits, and 5,180 in the data. The fake suite
    // writes what it is given.
    UseSheet("cat \"$a\"");
    std::string rows;
    for (int i = 0; i < 370; ++i) {
        char row[16];
        std::snprintf(row, sizeof row, "row %03d,cell\n", i);
        rows += row;
    }
    UserFile("book.xlsx", rows);
    const std::string a(3998, 'a');
    UserFile("a.csv", a + "\r\n");
    UserFile("b.csv", "b\r\n");
    const struct {
        std::vector<std::string> names;
        int result;
    } cases[] = {
        {{"a.csv", "book.xlsx", "b.csv"}, 1},
        {{"book.xlsx", "b.csv"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.names.front());
        store_ = std::make_unique<WorkStore>();
        MainStore() = &S();
        Ui().Messages.clear();
        BatchOptions o;
        o.MakeCSV = 0;
        o.OpenJun = 0;
        CXlsSub xls;
        {
            FileSizeLimit full(5000);
            EXPECT_EQ(OpenFilesAsOne(S(), nullptr, o, Folder(), c.names, xls), c.result);
        }
        ASSERT_EQ(Ui().Messages.size(), 1u) << LastMessage();
        EXPECT_TRUE(Shown(30039));
        EXPECT_NE(LastMessage().find(std::generic_category().message(EFBIG)), std::string::npos)
            << LastMessage();
        if (c.result == 1) {
            ASSERT_TRUE(S().IsLoaded()) << LastMessage();
            EXPECT_EQ(Records(), (std::vector<std::string>{a}));
            EXPECT_EQ(Working(), a + "\r\n");
        } else {
            EXPECT_FALSE(S().IsLoaded());
            EXPECT_EQ(WorkFiles(), 0u);
        }
        MainStore() = nullptr;
    }
}

// A workbook read straight into the data can bring a record the index refuses: the
// half-built data are closed.
TEST_F(BatchWorkbookTest, FailedIndexClosesTheData) {
    UseSheet("{ printf 'x,'; head -c 30001 /dev/zero | tr '\\0' a; printf '\n'; }");
    UserFile("book.xlsx", "x," + std::string(30001, 'a') + "\n");
    UserFile("a.csv", "a1\r\n");
    MainStore() = &S();
    BatchOptions o;
    o.MakeCSV = 0;
    CXlsSub xls;
    EXPECT_EQ(OpenFilesAsOne(S(), nullptr, o, Folder(), {"a.csv", "book.xlsx"}, xls), 0);
    EXPECT_FALSE(S().IsLoaded());
    EXPECT_TRUE(Shown(30005));
    EXPECT_TRUE(S().DocumentPath.empty());
    MainStore() = nullptr;
}

} // namespace
} // namespace dv::test
