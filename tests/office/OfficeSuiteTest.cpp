// The bridges with the real office suite: workbooks written by the bridge are read
// back through the suite, and documents made by the bridge are converted again.
// Each suite start costs a second or more, so the cases share their runs; the test run
// starts the suite once ahead of them (tests/office/warm-suite.sh).
#include <gtest/gtest.h>

#include <filesystem>

#include "document/StoreFixture.h"
#include "office/DocSub.h"
#include "office/OfficeSuite.h"
#include "office/XlsSub.h"
#include "office/XlsToCsv.h"

namespace dv::test {
namespace {

const char* Chars(const char8_t* utf8) {
    return reinterpret_cast<const char*>(utf8);
}

// Each test meets the warmed suite with a long time limit (WarmSuite.cpp).
using OfficeSuiteTest = StoreTest;

TEST_F(OfficeSuiteTest, WorkbooksWrittenAndReadBack) {
    // One sheet per CSV file; texts that look like numbers but would not read back
    // the same stay text.
    const std::string sales = UserFile(Chars(u8"売上.csv"), J(u8"001,0120-12-3456,12,1.50,-3\r\n名前,x\r\n"));
    const std::string single = UserFile("a[1].csv", "only\r\n");
    const std::string gaps = UserFile("b.csv", "p,q\r\n\r\nr,s\r\n");
    CXlsSub xls;
    ASSERT_EQ(xls.WriteCsvFilesToWorkbook(2, 3, {sales, single, gaps}, UserPath("book.xls"), 1), 1);
    const std::string book = UserPath("book.xlsx");
    ASSERT_TRUE(std::filesystem::exists(book));
    EXPECT_FALSE(std::filesystem::exists(UserPath("book.xls")));

    // The loaded data as a workbook.
    ASSERT_EQ(Open("data.csv", "007,abc\r\n2,3\r\n"), 1);
    AppObj().MainView = &S();
    ASSERT_EQ(xls.ExportToExcel(xls::SaveData, UserPath("data.xls"), 1, nullptr, 1, nullptr), 1);

    // One file per sheet: the one-cell sheet is skipped, the blank row ends a sheet.
    std::filesystem::create_directory(root_ / "out");
    const std::string out = (root_ / "out" / "book.csv").string();
    ASSERT_EQ(xls.ReadWorkbookToFiles(book, out, 1, xls::ToEnd, 1, xls::ToEnd, 1, xls::ToEnd, 1, 1, ","), 1);
    EXPECT_EQ(ReadAll((root_ / "out" / Chars(u8"book(売上).csv")).string()),
              J(u8"001,0120-12-3456,12,1.50,-3\r\n名前,x,,,\r\n"));
    EXPECT_EQ(ReadAll((root_ / "out" / "book(b).csv").string()), "p,q\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root_ / "out"), {}), 2);

    // Several workbooks in one run; one that is no workbook is reported and passed over.
    const std::string junk = UserFile("junk.xlsx", "not a workbook");
    const std::string all = UserPath("all.csv");
    ASSERT_EQ(xls.ReadWorkbooksToOneFile(3, {UserPath("data.xlsx"), junk, book}, all, 1, 1, 1, xls::ToEnd, 1,
                                         2, 0, "\t"),
              1);
    EXPECT_TRUE(Shown(30092));
    EXPECT_EQ(ReadAll(all), J(u8"007\tabc\r\n2\t3\r\n001\t0120-12-3456\r\n名前\tx\r\n"));
}

TEST_F(OfficeSuiteTest, FastJobOverSeveralWorkbooks) {
    CXlsSub xls;
    ASSERT_EQ(
        xls.WriteCsvFilesToWorkbook(1, 1, {UserFile("s1.csv", "1,x\r\n2,y\r\n")}, UserPath("a.b.xls"), 0), 1);
    ASSERT_EQ(
        xls.WriteCsvFilesToWorkbook(1, 1, {UserFile("s2.csv", J(u8"名前,001\r\n"))}, UserPath("c.xls"), 0),
        1);
    UserFile("a.b.csv", "untouched");
    XlsToCsvSettings s;
    s.FileType = 1;
    XlsToCsvJob job(nullptr, s, "");
    ASSERT_TRUE(job.Run({UserPath("a.b.xlsx"), UserPath("c.xlsx")}));
    EXPECT_EQ(ReadAll(UserPath("a.b.tsv")), "1\tx\r\n2\ty\r\n");
    EXPECT_EQ(ReadAll(UserPath("c.tsv")), J(u8"名前\t001\r\n"));
    EXPECT_EQ(ReadAll(UserPath("a.b.csv")), "untouched");
}

// A workbook named in CP932 bytes whose second byte is 0x5C (ソ) is converted beside
// itself under its own bytes.
TEST_F(OfficeSuiteTest, WorkbookNamedInCp932Converted) {
    CXlsSub xls;
    ASSERT_EQ(xls.WriteCsvFilesToWorkbook(1, 1, {UserFile("s.csv", "1,x\r\n")}, UserPath("s.xls"), 0), 1);
    const std::string name = J(u8"ソフト");
    std::filesystem::rename(UserPath("s.xlsx"), UserPath(name + ".xlsx"));
    XlsToCsvSettings s;
    XlsToCsvJob job(nullptr, s, "");
    ASSERT_TRUE(job.Run({UserPath(name + ".xlsx")})) << LastMessage();
    EXPECT_EQ(ReadAll(UserPath(name + ".csv")), "1,x\r\n");
}

TEST_F(OfficeSuiteTest, ListShownAndSavedAsCsv) {
    ExportList list;
    list.Rows = {{"1", "x,y"}, {"2", "q\"r"}, {"3", "0001"}};
    // Columns beyond Z are exported too.
    for (auto& row : list.Rows) row.resize(30, "");
    list.Rows[0][29] = "far";
    const std::vector<std::string> titles{"No", "Text"};
    CXlsSub xls;
    ASSERT_EQ(xls.ExportToExcel(xls::ShowListQuoted, "", 1, &list, 30, &titles), 1);
    ASSERT_EQ(Ui().OpenedWithDesktop.size(), 1u);
    EXPECT_EQ(Ui().OpenedWithDesktop[0], xls.ShownWorkbook());
    const std::string csv = UserPath("list.csv");
    ASSERT_TRUE(xls.SaveWorkbookAsCsv(xls.ShownWorkbook(), csv));
    const std::string gap(28, ',');
    EXPECT_EQ(ReadAll(csv), "No,Text" + gap + "\r\n1,\"x,y\"" + std::string(27, ',') +
                                ",far\r\n2,\"q\"\"r\"" + gap + "\r\n3,0001" + gap + "\r\n");
}

TEST_F(OfficeSuiteTest, DocumentMadeAndConverted) {
    const std::string text = J(u8"一行目 【語】 です\r\n二行目");
    const std::string doc = UserPath("made.doc");
    CDocSub word;
    ASSERT_EQ(word.SaveTextAsWordFile(doc, text, 1, 0x00FFFF, J(u8"語")), 1);
    ASSERT_TRUE(std::filesystem::exists(doc));

    ASSERT_EQ(word.ConvertWordDocument(doc, UserPath("made.txt"), UserPath("made.pdf")), 1);
    EXPECT_EQ(ReadAll(UserPath("made.txt")), J(u8"一行目 【語】 です\r\n二行目\r\n"));
    EXPECT_EQ(ReadAll(UserPath("made.pdf")).substr(0, 5), "%PDF-");
}

} // namespace
} // namespace dv::test
