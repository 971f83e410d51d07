/*
 * Runs the list exports on one small table and compares what each leaves behind: clipboard text, a
 * CSV file or a workbook. Paths and answers are queued on the fake UI before a call, which takes
 * them as its prompts come up, so the queue has to match the prompts in order. Shown messages and
 * files opened with the desktop are then read back from the same object.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "support/FakeUi.h"
#include "tools/ListOutput.h"

namespace dv {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

const ListRows kRows = {
    {"a,b.csv", "csv", "   ", "1,234 KB", "H"},
    {"my file", "", "  7", "    1 KB", ""},
};

TEST(ListOutput, ClipboardTextAndProposedNames) {
    // Only the first 3 of the 5 cells go out, with a tab between cells and a newline after each
    // row; the comma in a,b.csv stays, unlike in the CSV file.
    EXPECT_EQ(ListClipboardText(kRows, 3), "a,b.csv\tcsv\t   \nmy file\t\t  7\n");
    EXPECT_EQ(ProposedCsvListName("FileList", "2024"), "FileList(2024).csv");
    EXPECT_EQ(ProposedCsvListName("FileProp", ""), "FileProp.csv");
}

// The CSV list has no title line; cells lose their commas and keep their blanks.
TEST(ListOutput, CsvListAsksBeforeReplacingAndNamesAnUnwritableTarget) {
    test::TestApp t;
    const fs::path dir = fs::temp_directory_path() / ("dv_listout_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string path = (dir / "FileList.csv").string();

    t.ui.QueuePath(path);
    t.ui.QueueAnswer(mb::IdNo); // do not show the folder
    EXPECT_EQ(SaveFileListToCsv(nullptr, kRows, 5, "FileList", ""), 1);
    EXPECT_EQ(ReadAll(path), "ab.csv,csv,   ,1234 KB,H\r\nmy file,,  7,    1 KB,\r\n");

    t.ui.QueuePath(path);
    t.ui.QueueAnswer(mb::IdNo); // keep the existing file
    EXPECT_EQ(SaveFileListToCsv(nullptr, {{"x"}}, 1, "FileList", ""), 0);
    EXPECT_EQ(ReadAll(path).substr(0, 6), "ab.csv");
    EXPECT_TRUE(t.ui.Saw("同名のファイルが存在します"));

    // The parent folder does not exist, so creating the file fails with ENOENT; no answer is
    // queued because no question is expected on this path.
    const std::string bad = (dir / "missing" / "x.csv").string();
    t.ui.QueuePath(bad);
    t.ui.Messages.clear();
    EXPECT_EQ(SaveFileListToCsv(nullptr, kRows, 5, "FileList", ""), 0);
    ASSERT_EQ(t.ui.Messages.size(), 1u);
    EXPECT_EQ(t.ui.Messages[0].Text.rfind(
                  bad + "\n" + std::generic_category().message(ENOENT) + "\nファイルの作成に失敗", 0),
              0u);
    EXPECT_EQ(t.ui.PendingAnswers(), 0u);
    fs::remove_all(dir);
}

// A hash list (5 columns) and a file list (13) are shown as a workbook; any other
// list exports nothing.
TEST(ListOutput, WorkbookOnlyForTheTwoListShapes) {
    test::TestApp t;
    EXPECT_EQ(ExportFileListToExcel(nullptr, kRows, 7), 0);
    EXPECT_TRUE(t.ui.OpenedWithDesktop.empty());
    EXPECT_EQ(FileListExcelTitles(13).size(), 13u);
    ASSERT_EQ(ExportFileListToExcel(nullptr, kRows, 5), 1);
    ASSERT_EQ(t.ui.OpenedWithDesktop.size(), 1u);
    EXPECT_GT(fs::file_size(t.ui.OpenedWithDesktop[0]), 0u);
    EXPECT_TRUE(t.ui.Messages.empty());
}

} // namespace
} // namespace dv
