// Matching files with a workbook source, read through the office suite.
#include <gtest/gtest.h>

#include "office/XlsSub.h"
#include "shori/otherfile/Matching.h"
#include "shori/otherfile/OtherFileFixture.h"

namespace dv::test {
namespace {

using MatchingWorkbookTest = OtherFileTest;

TEST_F(MatchingWorkbookTest, TheFirstSheetUpToItsFirstBlankRow) {
    Load({"k1,a", "k3,c"});
    const std::string csv = Other({"k1,x", "k2,y", "", "k3,z"}, "\r\n", "members.csv");
    CXlsSub xls;
    ASSERT_EQ(xls.WriteCsvFilesToWorkbook(1, 1, {csv}, UserPath("members.xls"), 0), 1);
    std::filesystem::remove(csv);
    std::filesystem::create_directories(UserPath("out"));
    MatchingParams p;
    p.SourcePath = UserPath("members.xlsx");
    p.SourceExt = "xlsx";
    p.SourceFieldCount = 2;
    p.DataPos = {1, 0, 0};
    p.SourcePos = {1, 0, 0};
    ASSERT_EQ(WriteMatchingFiles(S(), nullptr, p, UserPath("out"), nullptr), 1);
    EXPECT_EQ(ReadAll(UserPath("out/(新規)members.csv")), "k2,y\r\n");
    EXPECT_EQ(ReadAll(UserPath("out/(重複)members.csv")), "k1,x\r\n");
}

} // namespace
} // namespace dv::test
