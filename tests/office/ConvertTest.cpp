// The conversion commands' engines: CSV to workbooks, workbooks to CSV (what does not
// need the suite), documents to text and PDF (with a fake suite that converts).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <system_error>
#include <vector>

#include "office/FakeSuite.h"
#include "office/bridge/WorkbookCheck.h"
#include "office/bridge/XlsSub.h"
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
