// What a failing office suite leaves behind: the outputs of the workbook and document
// conversions stay as they were when the suite is missing, hangs, crashes, writes
// nothing or writes garbage; one unreadable workbook among several is named and the
// others are converted; a time-out says so; the user can stop a run (fake programs in
// the suite's place).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <system_error>

#include "common/StringTable.h"
#include "document/CoreStart.h"
#include "office/FakeSuite.h"
#include "office/StdioFaults.h"
#include "office/bridge/DocSub.h"
#include "office/bridge/XlsSub.h"
#include "office/commands/DocToTxt.h"
#include "office/commands/XlsToCsv.h"
#include "view/MainStore.h"

namespace dv::test {
namespace {

namespace fs = std::filesystem;

std::string u8s(const char8_t* s) {
    return reinterpret_cast<const char*>(s);
}

// The workbooks here are texts of letters alone, which the program leaves to the suite
// (a text whose every cell it decides it reads without the suite).
class SuiteFailureTest : public FakeSuiteTest {
protected:
    XlsToCsvSettings RangeJob(int makeType) {
        XlsToCsvSettings s;
        s.Job = 1;
        s.MakeType = makeType;
        return s;
    }
    // A workbook the copying fake "reads" as one sheet holding `csv`.
    std::string Book(const std::string& name, const std::string& csv) { return UserFile(name, csv); }
    size_t MessageCount() const { return t_.ui.Messages.size(); }
};

// The program killed during a conversion: the suite and its helper end with it within
// five seconds, and the next start of the core leaves no checked copy behind.
TEST_F(SuiteFailureTest, TheSuiteEndsWithTheProgramAndTheNextStartClearsItsCopies) {
    const std::string pids = (root_ / "pids").string();
    UseFake("sleep 300 &\necho $! >> '" + pids + "'\necho $$ >> '" + pids + "'\nwait\n");
    const std::string book = Book("k.xlsx", "a,b\r\n");
    const pid_t program = ::fork();
    if (program == 0) {
        InstanceLock lock;
        StartCore(lock);
        XlsToCsvJob(nullptr, XlsToCsvSettings{}, "").Run({book});
        std::_Exit(0);
    }
    ASSERT_GT(program, 0);
    std::vector<int> suite;
    for (int i = 0; i < 600 && suite.size() < 2; ++i) {
        ::usleep(50'000);
        suite.clear();
        std::ifstream in(pids);
        for (int pid; in >> pid;) suite.push_back(pid);
    }
    ASSERT_EQ(suite.size(), 2u) << "the fake suite did not start";
    const fs::path checked = fs::path(WorkFolder()) / CheckedFolder;
    EXPECT_FALSE(fs::is_empty(checked)); // the copy the suite reads
    ::kill(program, SIGKILL);
    ::waitpid(program, nullptr, 0);
    const auto start = std::chrono::steady_clock::now();
    for (int pid : suite) {
        while (Running(pid) && std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
        }
        EXPECT_FALSE(Running(pid)) << "a process of the suite outlived the program by 5 s";
    }
    EXPECT_FALSE(fs::is_empty(checked)); // left by the killed run
    InstanceLock lock;
    ASSERT_EQ(StartCore(lock), InstanceLock::Result::Held);
    EXPECT_TRUE(!fs::exists(checked) || fs::is_empty(checked));
}

// A suite that fails as a whole leaves the existing one-for-all file as it was and
// the job fails; a time-out says it timed out.
TEST_F(SuiteFailureTest, OneFileForAllKeepsTheOldFileWhenTheSuiteFails) {
    const struct {
        const char* Name;
        std::string Script; // empty: the suite is missing
        int Message;
    } cases[] = {
        {"missing", "", 30069},         {"writes nothing", "exit 0\n", 30092},
        {"fails", "exit 1\n", 30092},   {"crashes", "kill -9 $$\n", 30092},
        {"hangs", "sleep 30\n", 30424},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        t_.ui.Messages.clear();
        if (c.Script.empty())
            OfficeSuite::SetProgram(UserPath("no-such-suite"));
        else
            UseFake(c.Script, c.Message == 30424 ? HangLimitMs : EndsWithinMs);
        const std::string old = UserFile("book.csv", "old,data\r\n");
        XlsToCsvJob job(nullptr, RangeJob(2), "");
        Ui().QueueAnswer(mb::IdYes); // replace book.csv
        EXPECT_FALSE(job.Run({UserFile("book.xlsx", "a,b\n"), UserFile("more.xlsx", "c,d\n")}));
        EXPECT_EQ(ReadAll(old), "old,data\r\n");
        EXPECT_TRUE(Shown(c.Message));
        if (c.Message == 30424) {
            EXPECT_FALSE(Shown(30092));
        }
        for (const auto& e : fs::directory_iterator(UserPath("")))
            EXPECT_NE(e.path().filename().string()[0], '.') << "temporary left: " << e.path();
    }
}

// Sheet files that are no CSV text are refused, not loaded; an unreadable workbook
// among several is named, counted and the others are converted, in every way of making
// files; when none can be read, nothing was saved.
TEST_F(SuiteFailureTest, UnreadableWorkbookAmongSeveralIsNamedAndPassedOver) {
    UseCopyingFake();
    const std::string good1 = Book("a.xlsx", "a,b\n");
    const std::string unread = Book("b.xlsx", "bad");
    const std::string garbage = Book("c.xlsx", std::string("PK\x03\x04\0\0\xff\xfe,x\n", 11));
    const std::string good2 = Book("d.xlsx", u8s(u8"名前,\"x,y\"\n"));
    const std::vector<std::string> books{good1, unread, garbage, good2};
    auto namedBoth = [&] { return Ui().Saw(unread + "\n") && Ui().Saw(garbage + "\n"); };
    // The end of the run then says how many workbooks were read and were not.
    auto passedTwoOver = [](const XlsToCsvJob& job) { return job.Books.Read == 2 && job.Books.NotRead == 2; };

    UserFile("a.csv", "old\r\n");
    XlsToCsvJob all(nullptr, RangeJob(2), "");
    Ui().QueueAnswer(mb::IdYes);
    EXPECT_TRUE(all.Run(books));
    EXPECT_EQ(ReadAll(UserPath("a.csv")), J(u8"a,b\r\n名前,xy\r\n"));
    EXPECT_TRUE(namedBoth());
    EXPECT_TRUE(passedTwoOver(all));

    for (const int makeType : {0, 1}) {
        t_.ui.Messages.clear();
        fs::remove(UserPath("a.csv"));
        XlsToCsvJob each(nullptr, RangeJob(makeType), "");
        EXPECT_TRUE(each.Run(books)) << makeType;
        const std::string a = makeType == 0 ? "a(Sheet1).csv" : "a.csv";
        const std::string d = makeType == 0 ? "d(Sheet1).csv" : "d.csv";
        EXPECT_EQ(ReadAll(UserPath(a)), "a,b\r\n");
        EXPECT_EQ(ReadAll(UserPath(d)), J(u8"名前,xy\r\n"));
        EXPECT_FALSE(fs::exists(UserPath("b.csv")) || fs::exists(UserPath("c.csv")));
        EXPECT_TRUE(namedBoth());
        EXPECT_TRUE(passedTwoOver(each)) << makeType;
    }

    t_.ui.Messages.clear();
    XlsToCsvSettings fast;
    fast.FileType = 1;
    XlsToCsvJob quick(nullptr, fast, "");
    EXPECT_TRUE(quick.Run(books));
    EXPECT_EQ(ReadAll(UserPath("d.tsv")), J(u8"名前\txy\r\n"));
    EXPECT_FALSE(fs::exists(UserPath("c.tsv")));
    EXPECT_TRUE(namedBoth());
    EXPECT_TRUE(passedTwoOver(quick));

    // Nothing readable at all: a failure that says nothing was saved, the old file untouched.
    UserFile("b.csv", "old\r\n");
    for (const int makeType : {0, 1, 2, -1}) {
        SCOPED_TRACE(makeType);
        t_.ui.Messages.clear();
        XlsToCsvJob none(nullptr, makeType < 0 ? XlsToCsvSettings{} : RangeJob(makeType), "");
        if (makeType == 2) Ui().QueueAnswer(mb::IdYes);
        EXPECT_FALSE(none.Run({unread, garbage}));
        EXPECT_EQ(ReadAll(UserPath("b.csv")), "old\r\n");
        EXPECT_TRUE(Shown(30118));
        EXPECT_EQ(none.Books.NotRead, 2);
        EXPECT_TRUE(OfficeFolderEmpty());
    }
}

// An output that cannot be made is named with the system's reason in every way of
// making files: in the file-per-sheet mode the sheet's own file.
TEST_F(SuiteFailureTest, AnOutputThatCannotBeMadeIsNamedWithTheReason) {
    UseCopyingFake();
    const std::string book = Book("a.xlsx", "a,b\n");
    const struct {
        const char* Name;
        XlsToCsvSettings Settings;
        std::string Output;
    } cases[] = {
        {"range job, a file per sheet", RangeJob(0), "gone/a(Sheet1).csv"},
        {"range job, a file per workbook", RangeJob(1), "gone/a.csv"},
        {"fast job", XlsToCsvSettings{}, "gone/a.csv"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        t_.ui.Messages.clear();
        XlsToCsvJob job(nullptr, c.Settings, UserPath("gone/"));
        EXPECT_FALSE(job.Run({book}));
        EXPECT_EQ(LastMessage(), UserPath(c.Output) + "\n" + std::generic_category().message(ENOENT) + "\n" +
                                     u8s(u8"ファイルの作成に失敗"));
    }
}

// The user stops a run: the suite and its helpers end at once, nothing is written or
// reported, and the window told which file was being converted.
TEST_F(SuiteFailureTest, StoppedRunKillsTheSuiteAndLeavesOutputs) {
    const std::string pidFile = UserPath("helper.pid");
    // The helper is started before the suite names its inputs, so it runs once they are named.
    UseFake("sleep 60 &\necho $! > '" + pidFile + "'\n" + R"(for a in "$@"; do
  case "$a" in */in[0-9]*/in*) echo "convert $a -> x.csv using filter : f";; esac
done
sleep 60
)");
    OfficeSuite::SetTimeLimit(60'000);
    // The user stops the run once the window names the second workbook.
    const std::string second = u8s(u8"変換中... 売上.xlsx (2/2)");
    std::string shown;
    Ui().Waiter = [&](UiOwner, const std::function<bool(int)>& poll,
                      const std::function<std::string()>& text) {
        while (!poll(100))
            if ((shown = text()) == second) return false;
        return true;
    };
    const std::string old = UserFile("a.csv", "old\r\n");
    XlsToCsvJob job(nullptr, RangeJob(2), "");
    Ui().QueueAnswer(mb::IdYes);
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(job.Run({UserFile("a.xlsx", "x\n"), UserFile(u8s(u8"売上.xlsx"), "y\n")}));
    Ui().Waiter = nullptr;
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(30));
    EXPECT_EQ(ReadAll(old), "old\r\n");
    EXPECT_EQ(MessageCount(), 1u); // the replace question only
    EXPECT_EQ(shown, second);
    ExpectHelperEnded(pidFile);
    EXPECT_TRUE(OfficeFolderEmpty());
}

// A sheet the suite wrote whose read fails, at any one read of the run's folder, fails
// every reading that needed it: the workbook is named with the system's reason, and the
// older output, the loaded data and the list stay as they were, never a shorter success.
TEST_F(SuiteFailureTest, ASheetReadThatFailsKeepsTheOlderOutputs) {
    UseCopyingFake();
    const std::string book = Book("a.xlsx", "a,b\nc,d\n");
    ASSERT_EQ(Open("data.csv", "x,y\r\n"), 1);
    MainStore() = &S();
    std::vector<std::vector<std::string>> rows;
    const int all = xls::ToEnd;
    const struct {
        const char* Name;
        std::string Output; // empty: the data or the list
        std::function<bool(CXlsSub&)> Run;
    } cases[] = {
        {"saved as CSV", "fast.csv",
         [&](CXlsSub& x) { return x.SaveWorkbookAsCsv(book, UserPath("fast.csv")); }},
        {"a file per sheet", "per(Sheet1).csv",
         [&](CXlsSub& x) {
             return x.ReadWorkbookToFiles(book, UserPath("per.csv"), 1, all, 1, all, 1, all, 0, 1, ",") == 1;
         }},
        {"a file per workbook", "whole.csv",
         [&](CXlsSub& x) {
             return x.ReadWorkbookToFiles(book, UserPath("whole.csv"), 1, all, 1, all, 1, all, 0, 0, ",") ==
                    1;
         }},
        {"one file for all", "all.csv",
         [&](CXlsSub& x) {
             return x.ReadWorkbooksToOneFile(1, {book}, UserPath("all.csv"), 1, all, 1, all, 1, all, 0,
                                             ",") == 1;
         }},
        {"into the data", "",
         [&](CXlsSub& x) {
             return S().WorkingFile->SeekEnd() &&
                    x.AppendWorkbookToWorkingFile(book, 1, all, 1, all, 1, all, 0, ",") == 1;
         }},
        {"list preview", "",
         [&](CXlsSub& x) {
             int columns = 0;
             x.PreviewWorkbookInList(book, rows, columns);
             return !rows.empty();
         }},
    };
    const std::string office = WorkFolder() + "/office";
    const std::string eio = std::generic_category().message(EIO);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        int reads = 0;
        {
            StdioReadFault count(office, std::numeric_limits<int>::max(), 0);
            CXlsSub xls;
            ASSERT_TRUE(c.Run(xls));
            reads = count.Seen();
        }
        ASSERT_GE(reads, 2);
        for (int k = 1; k <= reads; ++k) {
            SCOPED_TRACE(k);
            t_.ui.Messages.clear();
            if (!c.Output.empty()) UserFile(c.Output, "old\r\n");
            const std::string data = Working();
            CXlsSub xls;
            StdioReadFault fault(office, k, 1);
            EXPECT_FALSE(c.Run(xls));
            EXPECT_EQ(fault.Failed(), 1);
            if (!c.Output.empty()) {
                EXPECT_EQ(ReadAll(UserPath(c.Output)), "old\r\n");
            }
            EXPECT_EQ(Working(), data);
            ASSERT_EQ(t_.ui.Messages.size(), 1u);
            EXPECT_TRUE(LastMessage().starts_with(book + "\n")) << LastMessage();
            EXPECT_NE(LastMessage().find(eio), std::string::npos) << LastMessage();
            EXPECT_TRUE(Shown(30092));
        }
    }
    EXPECT_TRUE(OfficeFolderEmpty());
    MainStore() = nullptr;
}

TEST(DocSub, WhatCountsAsText) {
    const struct {
        std::string Utf8;
        bool Text;
    } cases[] = {
        {u8s(u8"\uFEFF一行目\n二行目\n"), true},
        {"plain words\n", true},
        {u8s(u8"\uFEFF\n"), false},        // nothing but a line end
        {"", false},                       // nothing at all
        {u8s(u8"\uFEFF   \n\t\n"), false}, // blanks only
        // Word's symbol-font characters (private use) among a Japanese text.
        {u8s(u8"記号\uF0E8と\uF0FCです\n"), true},
        // A damaged file read as 16-bit text.
        {u8s(u8"\uFEFF\u2055\uE807\uCA67\uEBF2\u4A1D\u4A7D\u0D3C\u06C0\uFE84\u9099\u2BA8\uCC6E?\uEFD0\n"),
         false},
        {std::string("text\0more\n", 10), false}, // a NUL byte
        {"caf\xC3", false},                       // cut UTF-8
        {"\x01\x02\x03\x04\x05\x06 ab\n", false}, // control characters
    };
    for (const auto& c : cases) EXPECT_EQ(IsDocumentText(c.Utf8), c.Text) << c.Utf8;
}

// A damaged or empty document is a failure that names it; its old text file stays.
TEST_F(SuiteFailureTest, DocumentThatIsNoTextFails) {
    UseCopyingFake();
    fs::create_directory(root_ / "out");
    const std::string out = (root_ / "out").string();
    std::ofstream((root_ / "out" / "broken.txt").string(), std::ios::binary) << "old text\r\n";
    const std::vector<std::string> rows = {
        UserFile("good.doc", u8s(u8"\uFEFF本文です\n")),
        UserFile("broken.doc", u8s(u8"\uFEFF\u2055\uE807\uCA67\uEBF2\u4A1D\u4A7D\u0D3C\u06C0\uFE84\n")),
        UserFile("empty.docx", u8s(u8"\uFEFF\n")),
    };
    DocToTxtSettings s;
    s.MakeTXT = 1;
    s.MakePDF = 0;
    s.NoChange = 0; // the old text file may carry the document's time stamp
    DocToTxtJob job(s, out);
    std::vector<std::string> st(rows.size());
    job.ConvertListedFiles(rows, [&](size_t i, const char* status) { st[i] = status; });
    EXPECT_EQ(st, (std::vector<std::string>{"変換完了", "変換失敗", "変換失敗"}));
    EXPECT_EQ(job.Count, 1);
    EXPECT_EQ(job.NotMade, 2);
    EXPECT_EQ(ReadAll((root_ / "out" / "good.txt").string()), J(u8"本文です\r\n"));
    EXPECT_EQ(ReadAll((root_ / "out" / "broken.txt").string()), "old text\r\n");
    EXPECT_FALSE(fs::exists(root_ / "out" / "empty.txt"));
    EXPECT_TRUE(Ui().Saw(rows[1] + "\n") && Ui().Saw(rows[2] + "\n"));

    // A PDF that is no PDF is refused as well; the search tool's read names the file.
    t_.ui.Messages.clear();
    CDocSub word;
    EXPECT_EQ(word.ConvertWordDocument(rows[0], "", UserPath("good.pdf")), 0);
    EXPECT_FALSE(fs::exists(UserPath("good.pdf")));
    EXPECT_EQ(word.ReadWordDocumentText(rows[1]), "");
    EXPECT_TRUE(Ui().Saw(rows[1] + "\n"));
    EXPECT_TRUE(Shown(30015));

    // A text the suite made whose read fails (this process's memory, where nothing is
    // mapped at 0) is no short text: the document is named with the system's reason, and
    // the older text file stays.
    UseFake(ForEachInput(R"(      ln -s /proc/self/mem "$out/$b.$ext")"));
    t_.ui.Messages.clear();
    EXPECT_EQ(word.ReadWordDocumentText(rows[0]), "");
    const std::string unread = rows[0] + "\n" + std::generic_category().message(EIO) + "\n";
    EXPECT_TRUE(LastMessage().starts_with(unread)) << LastMessage();
    std::ofstream((root_ / "out" / "good.txt").string(), std::ios::binary) << "old text\r\n";
    job.ConvertListedFiles({rows[0]}, [&](size_t, const char* status) { st[0] = status; });
    EXPECT_EQ(st[0], "変換失敗");
    EXPECT_TRUE(LastMessage().starts_with(unread)) << LastMessage();
    EXPECT_EQ(ReadAll((root_ / "out" / "good.txt").string()), "old text\r\n");
}

// A suite that hangs over a document says it timed out.
TEST_F(SuiteFailureTest, DocumentTimeOutSaysSo) {
    UseFake("sleep 30\n", HangLimitMs);
    CDocSub word;
    EXPECT_EQ(word.ConvertWordDocument(UserFile("d.doc", "x"), UserPath("d.txt"), ""), 0);
    EXPECT_TRUE(Shown(30425));
    EXPECT_FALSE(Shown(30015));
    EXPECT_FALSE(fs::exists(UserPath("d.txt")));
}

} // namespace
} // namespace dv::test
