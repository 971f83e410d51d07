// The conversion commands' engines: CSV to workbooks, workbooks to CSV (what does not
// need the suite), documents to text and PDF (with a fake suite that converts).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "office/CsvToXls.h"
#include "office/DocToTxt.h"
#include "office/FakeSuite.h"
#include "office/XlsSub.h"
#include "office/XlsToCsv.h"

namespace dv::test {
namespace {

namespace fs = std::filesystem;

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
    AppObj().MainView = &S();
    S().DocumentPath = UserPath("list.csv");
    CsvToXlsJob data(nullptr, s, "");
    EXPECT_TRUE(data.ConvertCsvToWorkbooks(1, {}));
    EXPECT_TRUE(fs::exists(UserPath("list.xlsx")));
    EXPECT_EQ(data.OutputFolder + "/", UserPath(""));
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
