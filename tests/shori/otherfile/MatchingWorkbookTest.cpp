// Matching files with a workbook source, read through the office suite.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "office/bridge/XlsSub.h"
#include "shori/otherfile/Matching.h"
#include "shori/otherfile/OtherFileFixture.h"

namespace dv::test {
namespace {

class MatchingWorkbookTest : public OtherFileTest {
protected:
    // The source "members.xlsx", made of the lines, matched on field 1 of either side.
    MatchingParams MembersWorkbook(const Recs& lines) {
        const std::string csv = Other(lines, "\r\n", "members.csv");
        CXlsSub xls;
        EXPECT_EQ(xls.WriteCsvFilesToWorkbook(1, 1, {csv}, UserPath("members.xls"), 0), 1);
        std::filesystem::remove(csv);
        MatchingParams p;
        p.SourcePath = UserPath("members.xlsx");
        p.SourceExt = "xlsx";
        p.SourceFieldCount = 2;
        p.DataPos = {1, 0, 0};
        p.SourcePos = {1, 0, 0};
        return p;
    }
};

TEST_F(MatchingWorkbookTest, TheFirstSheetUpToItsFirstBlankRow) {
    Load({"k1,a", "k3,c"});
    const MatchingParams p = MembersWorkbook({"k1,x", "k2,y", "", "k3,z"});
    std::filesystem::create_directories(UserPath("out"));
    ASSERT_EQ(WriteMatchingFiles(S(), nullptr, p, UserPath("out"), nullptr), 1);
    EXPECT_EQ(ReadAll(UserPath("out/(新規)members.csv")), "k2,y\r\n");
    EXPECT_EQ(ReadAll(UserPath("out/(重複)members.csv")), "k1,x\r\n");
}

// The workbook source is read into a file of the run's own, gone afterwards: data that
// have no file of their own (their working copy the work folder's Untitled.csv) stay as
// they were.
TEST_F(MatchingWorkbookTest, TheSourceIsReadIntoAFileOfItsOwn) {
    const std::string untitled = GetWorkFolder(nullptr, "") + "/Untitled.csv";
    std::ofstream(untitled, std::ios::binary) << "k1,a\r\nk3,c\r\n";
    ASSERT_EQ(S().OpenWorkingFile(nullptr, untitled, 0, ""), 1);
    const std::string data = Working();
    const MatchingParams p = MembersWorkbook({"k1,x", "k2,y"});
    const size_t workFiles = WorkFiles();
    ASSERT_EQ(WriteMatchingFiles(S(), nullptr, p, UserPath(""), nullptr), 1);
    EXPECT_EQ(ReadAll(UserPath("(新規)members.csv")), "k2,y\r\n");
    EXPECT_EQ(ReadAll(UserPath("(重複)members.csv")), "k1,x\r\n");
    EXPECT_EQ(ReadAll(untitled), data);
    EXPECT_EQ(WorkFiles(), workFiles) << "an intermediate file is left in the work folder";
}

} // namespace
} // namespace dv::test
