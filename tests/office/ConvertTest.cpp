// The conversion commands' engines: CSV to workbooks, workbooks to CSV (what does not
// need the suite), documents to text and PDF (with a fake suite that converts).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <system_error>
#include <vector>

#include "common/StringTable.h"
#include "office/FakeSuite.h"
#include "office/TestBiff.h"
#include "office/TestPackage.h"
#include "office/bridge/WorkbookCheck.h"
#include "office/bridge/XlsSub.h"
#include "office/commands/BatchOpen.h"
#include "office/commands/CsvToXls.h"
#include "office/commands/DocToTxt.h"
#include "office/commands/XlsToCsv.h"
#include "office/suite/WorkbookProof.h"
#include "platform/ZipPackage.h"
#include "view/MainStore.h"

namespace dv::test {
namespace {

namespace fs = std::filesystem;

std::string u8s(const char8_t* s) {
    return reinterpret_cast<const char*>(s);
}

TEST_F(StoreTest, RewriteExcelCsvLines) {
    const struct {
        std::string In;
        int Tsv;
        std::string Out;
    } cases[] = {
        {"a,\"x,y\",b", 0, "a,xy,b"},
        {"\"say \"\"hi\"\"\",z", 0, "say \"\"hi\"\",z"}, // a doubled quote stays doubled
        {"plain,line", 0, "plain,line"},
        {"a,\"x,y\",b", 1, "a\txy\tb"}, // commas inside quotes go first
        {J(u8"表,ソ"), 1, J(u8"表\tソ")},
    };
    for (const auto& c : cases) {
        const std::string src = UserFile("excel.csv", c.In + "\r\n");
        const std::string dst = UserPath("out.txt");
        ASSERT_TRUE(RewriteExcelCsv(nullptr, src, dst, c.Tsv));
        EXPECT_EQ(ReadAll(dst), c.Out + "\r\n") << c.In;
    }
    EXPECT_FALSE(RewriteExcelCsv(nullptr, UserPath("none.csv"), UserPath("x.csv"), 0));
    EXPECT_TRUE(Shown(30003));
    EXPECT_FALSE(fs::exists(UserPath("x.csv")));
    // A source whose read fails (this process's memory, where nothing is mapped at 0) is
    // named with the system's reason, and the older output stays.
    UserFile("x.csv", "old\r\n");
    EXPECT_FALSE(RewriteExcelCsv(nullptr, "/proc/self/mem", UserPath("x.csv"), 0));
    EXPECT_EQ(LastMessage().substr(0, LastMessage().rfind('\n') + 1),
              "/proc/self/mem\n" + std::generic_category().message(EIO) + "\n");
    EXPECT_EQ(ReadAll(UserPath("x.csv")), "old\r\n");
}

TEST_F(StoreTest, RangeJobOneFileAskedBeforeReplacing) {
    UserFile("a.csv", "keep\r\n");
    XlsToCsvSettings s;
    s.Job = 1;
    s.MakeType = 2;
    XlsToCsvJob job(nullptr, s, "");
    Ui().QueueAnswer(mb::IdNo);
    EXPECT_FALSE(job.Run({UserFile("a.xlsx", "PK"), UserFile("b.xlsx", "PK")}));
    EXPECT_EQ(ReadAll(UserPath("a.csv")), "keep\r\n");
    EXPECT_EQ(job.OutputFolder, UserPath(""));
}

// The range job's file per sheet gives each sheet of a book a file of its own, .xls and
// .xlsx alike: a name loses the characters no file name holds (a NUL among them), and where
// names meet so, or are alike (as this system compares names), the first keeps the name and each
// later one takes the first of "(2)", "(3)" ... that no other sheet's is; the run names each
// file whose name is not its sheet's. A "?" (written for a character outside a code page)
// reads too.
TEST_F(StoreTest, EverySheetOfABookReachesAFileOfItsOwn) {
    struct Case {
        const char* Name;
        std::vector<std::string> Sheets, Parts; // the sheets' names, and their files' parts
        bool InPackage = true;                  // a package's XML can hold the names
    };
    const std::string nx("n\0x", 3), ny("n\0y", 3);
    const std::vector<Case> cases{
        {"characters no file name holds", {"a<", "a>", "a(2)"}, {"a", "a(3)", "a(2)"}},
        {"names alike", {"same", "same", "Same"}, {"same", "same(2)", "Same"}},
        {"a NUL", {nx, ny, "nx"}, {"nx", "ny", "nx(2)"}, false},
        {"characters CP932 holds as one", {u8s(u8"～－∥"), u8s(u8"〜−‖")}, {u8s(u8"～－∥"), u8s(u8"〜−‖")}},
        {"a question mark", {u8s(u8"Ελληνικ?"), "b"}, {u8s(u8"Ελληνικ"), "b"}},
    };
    auto xml = [](const std::string& text) {
        std::string out;
        for (const char c : text)
            out += c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '&' ? "&amp;" : std::string(1, c);
        return out;
    };
    std::string xfs;
    for (int i = 0; i < 16; ++i) xfs += XfRecord(0);
    XlsToCsvSettings settings;
    settings.Job = 1;
    settings.MakeType = 0; // a file per sheet
    settings.FileType = 1;
    int n = 0;
    for (const Case& c : cases) {
        for (const bool package : {false, true}) {
            if (package && !c.InPackage) continue;
            SCOPED_TRACE(std::string(c.Name) + (package ? " (.xlsx)" : " (.xls)"));
            const std::string base = "k" + std::to_string(++n);
            std::vector<BiffSheet> biff;
            std::vector<BookSheet> sheets;
            for (size_t k = 0; k < c.Sheets.size(); ++k) {
                const std::string text = "s" + std::to_string(k + 1);
                sheets.push_back({xml(c.Sheets[k]), "worksheet", false, text});
                biff.push_back({Utf16Le(c.Sheets[k]), 0, false, false, true,
                                Record(0x0204, Le(0, 2) + Le(0, 2) + Le(15, 2) + BiffText(text, 2, false)) +
                                    NumberRecord(0, 1, 1)});
            }
            const std::string book =
                package ? UserFile(base + ".xlsx", StoredPackage(BookPackage(sheets)))
                        : UserFile(base + ".xls", CompoundFile(BiffBook(biff, 0, true, 1200, xfs)));
            XlsToCsvJob job(nullptr, settings, "");
            ASSERT_TRUE(job.Run({book})) << LastMessage();
            std::string renamed;
            for (size_t k = 0; k < c.Sheets.size(); ++k) {
                const std::string file = base + "(" + c.Parts[k] + ").tsv";
                EXPECT_EQ(ReadAll(UserPath(file)), "s" + std::to_string(k + 1) + "\t1\r\n") << file;
                if (c.Parts[k] == c.Sheets[k]) continue;
                std::string shown = c.Sheets[k];
                if (const size_t nul = shown.find('\0'); nul != std::string::npos)
                    shown.replace(nul, 1, u8s(u8"\uFFFD"));
                renamed += u8s(u8"シート「") + shown + u8s(u8"」→ ") + file + "\n";
            }
            size_t files = 0;
            for (const auto& entry : fs::directory_iterator(UserPath("")))
                files += entry.path().filename().string().starts_with(base + "(");
            EXPECT_EQ(files, c.Sheets.size());
            if (renamed.empty())
                EXPECT_FALSE(Shown(30427));
            else
                EXPECT_EQ(LastMessage(), book + "\n" + renamed + LoadStringById(30427));
            t_.ui.Messages.clear();
        }
    }
}

// Books of one run whose names meet without their extensions (x.xls, x.xlsx, and a book
// named x(2)) each reach outputs of their own, in every job that writes a file per book or
// per sheet: the first in the run's order keeps the name, a later one takes the first of
// "(2)", "(3)" ... no other book's is, and the run names it. A file there from before the run
// is replaced by the output of its name, as it always is.
TEST_F(StoreTest, BooksOfOneNameReachFilesOfTheirOwn) {
    struct Case {
        const char* Name;
        int Job, MakeType, FileType;
        std::string Sheet; // "(S)" where each sheet has a file
    };
    const std::vector<Case> cases{
        {"fast job", 0, 1, 0, ""},
        {"a file per book", 1, 1, 1, ""},
        {"a file per sheet", 1, 0, 1, "(S)"},
    };
    std::string xfs;
    for (int i = 0; i < 16; ++i) xfs += XfRecord(0);
    auto xls = [&](const std::string& name, const std::string& text) {
        const std::string cells = Record(0x0204, Le(0, 2) + Le(0, 2) + Le(15, 2) + BiffText(text, 2, false)) +
                                  NumberRecord(0, 1, 1);
        return UserFile(name,
                        CompoundFile(BiffBook({{"S", 0, false, false, false, cells}}, 0, true, 1200, xfs)));
    };
    auto xlsx = [&](const std::string& name, const std::string& text) {
        return UserFile(name, StoredPackage(BookPackage({{"S", "worksheet", false, text}})));
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string base = "x" + std::to_string(++n);
        const std::string ext = c.FileType ? ".tsv" : ".csv", sep = c.FileType ? "\t" : ",";
        const std::vector<std::string> books{xls(base + ".xls", "a"), xlsx(base + ".xlsx", "b"),
                                             xlsx(base + "(2).xlsx", "c")};
        // Each book's output and what it holds.
        const std::vector<std::pair<std::string, std::string>> outputs{{base + c.Sheet + ext, "a"},
                                                                       {base + "(3)" + c.Sheet + ext, "b"},
                                                                       {base + "(2)" + c.Sheet + ext, "c"}};
        UserFile(outputs[0].first, "old\r\n");
        XlsToCsvSettings settings;
        settings.Job = c.Job;
        settings.MakeType = c.MakeType;
        settings.FileType = c.FileType;
        XlsToCsvJob job(nullptr, settings, "");
        ASSERT_TRUE(job.Run(books)) << LastMessage();
        EXPECT_EQ(job.Books.Read, 3);
        for (const auto& [file, text] : outputs)
            EXPECT_EQ(ReadAll(UserPath(file)), text + sep + "1\r\n") << file;
        size_t files = 0;
        for (const auto& entry : fs::directory_iterator(UserPath("")))
            files += entry.path().filename().string().starts_with(base) && entry.path().extension() == ext;
        EXPECT_EQ(files, outputs.size());
        EXPECT_EQ(LastMessage(), u8s(u8"ブック「") + books[1] + u8s(u8"」→ ") + base + "(3)" +
                                     (c.Sheet.empty() ? "" : u8s(u8"(…)")) + ext + "\n" +
                                     LoadStringById(30428));
        t_.ui.Messages.clear();
    }
}

// The batch open making a CSV beside each workbook writes over no file of its own run: not
// a text read after the book (x.csv, which a book x.xls would make) nor another book's CSV
// (x.xls and x.xlsx); such a book takes the next name and the run names it.
TEST_F(StoreTest, TheBatchOpensCsvOfABookReplacesNoFileOfItsRun) {
    std::string xfs;
    for (int i = 0; i < 16; ++i) xfs += XfRecord(0);
    const std::string cells =
        Record(0x0204, Le(0, 2) + Le(0, 2) + Le(15, 2) + BiffText("a", 2, false)) + NumberRecord(0, 1, 1);
    const std::string xls =
        UserFile("x.xls", CompoundFile(BiffBook({{"S", 0, false, false, false, cells}}, 0, true, 1200, xfs)));
    UserFile("x.xlsx", StoredPackage(BookPackage({{"S", "worksheet", false, "b"}})));
    UserFile("x.csv", "mine,0\r\n");
    MainStore() = &S();
    BatchOptions o;
    o.OpenJun = 0;
    CXlsSub sub;
    ASSERT_EQ(OpenFilesAsOne(S(), nullptr, o, UserPath("").substr(0, UserPath("").size() - 1),
                             {"x.xls", "x.xlsx", "x.csv"}, sub),
              1)
        << LastMessage();
    MainStore() = nullptr;
    EXPECT_EQ(ReadAll(UserPath("x.csv")), "mine,0\r\n");
    EXPECT_EQ(ReadAll(UserPath("x(2).csv")), "a,1\r\n");
    EXPECT_EQ(ReadAll(UserPath("x(3).csv")), "b,1\r\n");
    const std::vector<std::string> records = Records();
    EXPECT_NE(std::find(records.begin(), records.end(), "mine,0"), records.end());
    EXPECT_NE(std::find(records.begin(), records.end(), "b,1"), records.end());
    EXPECT_NE(LastMessage().find(u8s(u8"ブック「") + xls + u8s(u8"」→ x(2).csv\n")), std::string::npos)
        << LastMessage();
}

// A text cell holding a NUL reads as the book holds it (a NUL is one of its characters), in
// the range job and the fast job alike, .xls and .xlsx (its escape _x0000_).
TEST_F(StoreTest, ATextHoldingANulReads) {
    std::string xfs;
    for (int i = 0; i < 16; ++i) xfs += XfRecord(0);
    const std::string text("a\0b", 3);
    const std::string cells =
        Record(0x0204, Le(0, 2) + Le(0, 2) + Le(15, 2) + BiffText(text, 2, false)) + NumberRecord(0, 1, 1);
    const std::vector<std::string> books{
        UserFile("nul.xls",
                 CompoundFile(BiffBook({{"S", 0, false, false, false, cells}}, 0, true, 1200, xfs))),
        UserFile("nul2.xlsx",
                 StoredPackage(SmallWorkbook(
                     "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a_x0000_b</t></is></c><c r=\"B1\">"
                     "<v>1</v></c></row>",
                     "")))};
    XlsToCsvSettings range;
    range.Job = 1;
    range.MakeType = 1;
    range.FileType = 1;
    XlsToCsvJob job(nullptr, range, "");
    ASSERT_TRUE(job.Run(books)) << LastMessage();
    XlsToCsvJob fast(nullptr, XlsToCsvSettings{}, "");
    ASSERT_TRUE(fast.Run(books)) << LastMessage();
    for (const char* base : {"nul", "nul2"}) {
        SCOPED_TRACE(base);
        EXPECT_EQ(ReadAll(UserPath(std::string(base) + ".tsv")), text + "\t1\r\n");
        EXPECT_EQ(ReadAll(UserPath(std::string(base) + ".csv")), text + ",1\r\n");
    }
}

TEST_F(StoreTest, CsvToWorkbooks) {
    CsvToXlsSettings s;
    // One workbook per file: a failed file does not stop the others, but the run is
    // not reported as saved.
    s.MakeType = 1;
    CsvToXlsJob perFile(nullptr, s, "");
    EXPECT_FALSE(perFile.ConvertCsvToWorkbooks(
        0, {UserFile("a.csv", "1,2\r\n"), UserPath("gone.csv"), UserFile("c.csv", "x\r\n")}));
    EXPECT_TRUE(fs::exists(UserPath("a.xlsx")));
    EXPECT_TRUE(fs::exists(UserPath("c.xlsx")));
    EXPECT_TRUE(Shown(30003));
    EXPECT_EQ(perFile.OutputFolder, UserPath("").substr(0, UserPath("").size() - 1));

    s.MakeType = 3;
    CsvToXlsJob sheets(nullptr, s, (root_ / "out").string());
    fs::create_directory(root_ / "out");
    EXPECT_TRUE(sheets.ConvertCsvToWorkbooks(0, {UserPath("a.csv"), UserPath("c.csv")}));
    EXPECT_TRUE(fs::exists(root_ / "out" / "a.xlsx"));

    // 中止 while the first of several workbooks is written ends the run there.
    s.MakeType = 1;
    CsvToXlsJob stopped(nullptr, s, (root_ / "stop").string());
    fs::create_directory(root_ / "stop");
    int waits = 0;
    Ui().Waiter = [&](UiOwner, const std::function<bool(int)>& poll, const std::function<std::string()>&) {
        if (++waits == 2) return false; // the first wait counts the file's lines
        while (!poll(100)) {
        }
        return true;
    };
    EXPECT_FALSE(stopped.ConvertCsvToWorkbooks(0, {UserPath("a.csv"), UserPath("c.csv")}));
    Ui().Waiter = nullptr;
    EXPECT_TRUE(stopped.Stopped);
    EXPECT_TRUE(fs::is_empty(root_ / "stop"));

    // The loaded data beside their file.
    ASSERT_EQ(Open("list.csv", "k,v\r\n"), 1);
    MainStore() = &S();
    S().DocumentPath = UserPath("list.csv");
    CsvToXlsJob data(nullptr, s, "");
    EXPECT_TRUE(data.ConvertCsvToWorkbooks(1, {}));
    EXPECT_TRUE(fs::exists(UserPath("list.xlsx")));
    EXPECT_EQ(data.OutputFolder + "/", UserPath(""));
}

// The status bar's progress of a workbook written on a worker thread, looked at while its
// rows are being written and not again until the work has ended, as on a loaded machine:
// the bar shows its end before it is emptied, not where it was last looked at.
TEST_F(StoreTest, AWorkbooksProgressShowsItsEndBeforeItIsEmptied) {
    std::string csv;
    for (int i = 0; i < 20000; ++i) csv += std::to_string(i) + ",name" + std::to_string(i) + ",town\r\n";
    const std::string path = UserFile("rows.csv", csv);
    std::vector<int> shown;
    Ui().OnProgressPos = [&](int pos) { shown.push_back(pos); };
    size_t lastLook = 0; // the positions shown until the last look midway
    Ui().Waiter = [&](UiOwner, const std::function<bool(int)>& poll,
                      const std::function<std::string()>& text) {
        while (!poll(0)) {
            text();
            if (Ui().ProgressPos > 0 && Ui().ProgressPos < 100) {
                lastLook = shown.size();
                break;
            }
        }
        while (!poll(100)) {
        }
        return true;
    };
    CsvToXlsSettings s;
    s.MakeType = 1;
    CsvToXlsJob job(nullptr, s, "");
    const bool saved = job.ConvertCsvToWorkbooks(0, {path});
    Ui().Waiter = nullptr;
    Ui().OnProgressPos = nullptr;
    EXPECT_TRUE(saved);
    ASSERT_GT(lastLook, 0u) << "the bar was never looked at midway";
    const auto emptied = std::find(shown.begin() + static_cast<long>(lastLook), shown.end(), 0);
    EXPECT_NE(std::find(shown.begin() + static_cast<long>(lastLook), emptied, 100), emptied)
        << "the bar went from " << shown[lastLook - 1] << " to empty";
    EXPECT_EQ(Ui().ProgressPos, 0);
}

// The names of a workbook's sheets, from its "xl/workbook.xml".
std::vector<std::string> SheetNames(const std::string& workbook) {
    ZipPackage zip;
    if (!zip.Open(workbook)) return {};
    std::string xml;
    for (size_t e = 0; e < zip.Entries().size(); ++e) {
        if (zip.Entries()[e].Name != "xl/workbook.xml") continue;
        ZipPart part(zip, e);
        char buf[4096];
        for (int n; (n = part.Read(buf, sizeof buf)) > 0;) xml.append(buf, static_cast<size_t>(n));
    }
    std::vector<std::string> names;
    const std::string tag = "<sheet name=\"";
    for (size_t at = xml.find(tag); at != std::string::npos; at = xml.find(tag, at + 1)) {
        const size_t from = at + tag.size();
        names.push_back(xml.substr(from, xml.find('"', from) - from));
    }
    return names;
}

// A sheet per file takes each sheet's name from its file's name as the screen shows it:
// CP932 names (ソ and 表 end in a 0x5C byte) as their characters, other bytes as marks.
// A workbook that cannot be made names itself, in its own bytes, and the system's reason.
TEST_F(StoreTest, SheetPerFileNamesEachSheetAfterItsFile) {
    const std::string hyo = J(u8"表"), sort = J(u8"ソート");
    const std::vector<std::string> files = {UserFile(hyo + ".csv", J(u8"表,1\r\n")),
                                            UserFile(sort + ".csv", "2\r\n"), UserFile("\xFF.csv", "3\r\n"),
                                            UserFile(u8s(u8"名前.csv"), "4\r\n")};
    CsvToXlsSettings s;
    s.MakeType = 3;
    CsvToXlsJob job(nullptr, s, "");
    ASSERT_TRUE(job.ConvertCsvToWorkbooks(0, files)) << LastMessage();
    const std::string book = UserPath(hyo + ".xlsx");
    EXPECT_EQ(SheetNames(book),
              (std::vector<std::string>{u8s(u8"表"), u8s(u8"ソート"), u8s(u8"\uFFFD"), u8s(u8"名前")}));
    EXPECT_TRUE(ProveWorkbook(book, {{1, 2}, {1, 1}, {1, 1}, {1, 1}}));

    CsvToXlsJob nowhere(nullptr, s, UserPath("gone"));
    EXPECT_FALSE(nowhere.ConvertCsvToWorkbooks(0, files));
    EXPECT_EQ(LastMessage().rfind(UserPath("gone/" + hyo + ".xlsx") + "\n" +
                                      std::generic_category().message(ENOENT) + "\n",
                                  0),
              0u)
        << LastMessage();
}

class DocToTxtTest : public FakeSuiteTest {};

TEST_F(DocToTxtTest, StatusesCountAndUpToDateOutputs) {
    UseConvertingFake();
    fs::create_directory(root_ / "out");
    const std::vector<std::string> rows = {UserFile("a.doc", "doc"),   UserFile("REPORT.DOCX", "doc"),
                                           UserFile("x.rtf", "doc"),   UserFile("a.docx", "doc"),
                                           UserFile("bad.doc", "bad"), "nofolder.doc"};
    DocToTxtSettings s;
    s.MakeTXT = s.MakePDF = 1;
    int notMade = 0;
    auto run = [&](std::vector<std::string>& statuses) {
        DocToTxtJob job(s, (root_ / "out").string());
        statuses.assign(rows.size(), "");
        job.ConvertListedFiles(rows, [&](size_t i, const char* st) { statuses[i] = st; });
        notMade = job.NotMade;
        return job.Count;
    };
    std::vector<std::string> st;
    EXPECT_EQ(run(st), 4);
    EXPECT_EQ(notMade, 4) << "the outputs of a.docx (a.doc's names) and of bad.doc";
    EXPECT_EQ(
        st, (std::vector<std::string>{"変換完了", "変換完了", "対象外", "変換失敗", "変換失敗", "パス異常"}));
    EXPECT_TRUE(fs::exists(root_ / "out" / "REPORT.txt"));
    EXPECT_EQ(ReadAll((root_ / "out" / "a.txt").string()), "text\r\n");
    EXPECT_EQ(fs::last_write_time(root_ / "out" / "a.pdf"), fs::last_write_time(rows[0]));
    EXPECT_TRUE(Shown(30015));

    // Nothing changed: nothing is made again.
    EXPECT_EQ(run(st), 0);
    EXPECT_EQ(st[0], "変換完了");
    // A document changed since: made again.
    fs::last_write_time(rows[1], fs::last_write_time(rows[1]) + std::chrono::seconds(5));
    EXPECT_EQ(run(st), 2);
    EXPECT_TRUE(OfficeFolderEmpty());
}

} // namespace
} // namespace dv::test
