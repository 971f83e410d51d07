// The program's own sheet of a text named as a workbook: which cells it decides (text the
// suite keeps, whole numbers it shows as values) and which leave the text to the suite,
// the sheet it writes as the suite writes one, and the fast job that so writes the CSV
// without the suite (a suite that fails in its place is never started).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "document/StoreFixture.h"
#include "office/FakeSuite.h"
#include "office/TextSheet.h"
#include "office/WorkbookCheck.h"
#include "office/XlsToCsv.h"
#include "platform/Cp932.h"

namespace dv::test {
namespace {

std::string u8s(const char8_t* s) {
    return reinterpret_cast<const char*>(s);
}

TEST(TextSheet, DecidesOnlyCellsEveryLocaleReadsAlike) {
    const struct {
        const char8_t* Cell;
        TextCell Expected;
    } cases[] = {
        {u8"", TextCell::Empty},
        {u8"佐藤　太郎", TextCell::Text},
        {u8"サトウ タロウ", TextCell::Text},
        {u8"東京都中央区一丁目1-2", TextCell::Text}, // digits beside ideographs no date holds
        {u8"abc12@mail.example.jp", TextCell::Text},
        {u8"ＤＭ不要", TextCell::Text},
        {u8"a-b.c", TextCell::Text},
        {u8"00000001", TextCell::Number},
        {u8"0", TextCell::Number},
        {u8"123456789012345", TextCell::Number},
        {u8"1234567890123456", TextCell::Undecided}, // beyond the exact digits
        {u8"123-4567", TextCell::Undecided},         // a date in some locale?
        {u8"1955/03/12", TextCell::Undecided},
        {u8"2020-05-03", TextCell::Undecided},
        {u8"1.50", TextCell::Undecided},
        {u8"12:30", TextCell::Undecided},
        {u8"2024年1月5日", TextCell::Undecided}, // every ideograph a date's
        {u8"令和6年", TextCell::Undecided},
        {u8"１２", TextCell::Undecided}, // full-width digits
        {u8"TRUE", TextCell::Undecided}, // letters alone: a truth value
        {u8"Vrai", TextCell::Undecided},
        {u8"DOĞRU", TextCell::Undecided},
        {u8"참", TextCell::Undecided},
        {u8"ИСТИНА", TextCell::Undecided},
        {u8"真", TextCell::Undecided},
        {u8"=1+1", TextCell::Undecided},
        {u8"-5", TextCell::Undecided},
        {u8"+abc", TextCell::Undecided},
        {u8"'abc", TextCell::Undecided},
        {u8" abc", TextCell::Undecided},
        {u8"abc ", TextCell::Undecided},
        {u8"　全角", TextCell::Undecided},
        {u8"a\tb", TextCell::Undecided},
        {u8"a\"b", TextCell::Undecided},
        {u8"$5", TextCell::Undecided},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(u8s(c.Cell));
        EXPECT_EQ(DecideTextCell(u8s(c.Cell)), c.Expected);
    }
    EXPECT_EQ(ShownNumber("00000001"), "1");
    EXPECT_EQ(ShownNumber("000"), "0");
    EXPECT_EQ(ShownNumber("120"), "120");
}

class TextSheetTest : public FakeSuiteTest {
protected:
    // The own sheet of `text` (UTF-8 here, written as CP932 when `cp932`), or "" when the
    // program leaves it to the suite.
    std::string OwnSheet(const std::string& text, bool cp932 = true, const std::string& name = "t.xls") {
        const WorkbookCheck check = CheckWorkbook(UserFile(name, cp932 ? Utf8ToCp932(text) : text));
        EXPECT_TRUE(check) << check.Reason;
        const std::string folder = UserPath("own");
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        const OwnSheets sheets = ReadOwnTextSheet(check, folder, "in00001");
        if (!sheets.Read) {
            EXPECT_TRUE(std::filesystem::is_empty(folder)) << "a sheet left behind";
            return "";
        }
        EXPECT_EQ(sheets.Files.size(), 1u);
        return ReadAll(sheets.Files.at(0));
    }
};

// Rows up to the last that holds a cell, each as wide as the widest, text quoted and
// whole numbers as their values; a comma in a TAB-separated cell stays in its quotes.
TEST_F(TextSheetTest, SheetAsTheSuiteWritesIt) {
    EXPECT_EQ(OwnSheet(u8s(u8"001,名前,\r\n\r\n7,,x@y,,\r\n,\r\n\r\n")),
              u8s(u8"1,\"名前\",\n,,\n7,,\"x@y\"\n"));
    EXPECT_EQ(OwnSheet(u8s(u8"名前\ta,b\n0010\tカナ\n"), false), u8s(u8"\"名前\",\"a,b\"\n10,\"カナ\"\n"));
}

// One cell the program does not decide, a quoted field or a text without a cell leaves
// the whole text to the suite, and no sheet behind.
TEST_F(TextSheetTest, AnUndecidedCellLeavesTheTextToTheSuite) {
    for (const char8_t* text :
         {u8"名前,001\r\n山田,1955/03/12\r\n", u8"名前,\"a\"\r\n", u8",,\r\n\r\n", u8"名前,TRUE\r\n"}) {
        SCOPED_TRACE(u8s(text));
        EXPECT_EQ(OwnSheet(u8s(text)), "");
    }
}

// The fast job writes the CSV of a text whose cells it decides without the suite: a
// suite that would fail is never started. A text it does not decide still goes to it.
TEST_F(TextSheetTest, TheFastJobWritesADecidedTextWithoutTheSuite) {
    UseFake("exit 1\n");
    const std::string book = UserFile("members.xls", Sjis(u8"00012,佐藤,sato@example.jp\r\n7,鈴木,\r\n"));
    XlsToCsvSettings s;
    XlsToCsvJob job(nullptr, s, UserPath(""));
    ASSERT_TRUE(job.Run({book})) << LastMessage();
    EXPECT_EQ(ReadAll(UserPath("members.csv")), Sjis(u8"12,佐藤,sato@example.jp\r\n7,鈴木,\r\n"));
    const std::string dated = UserFile("dated.xls", Sjis(u8"佐藤,1955/03/12\r\n"));
    XlsToCsvJob suiteJob(nullptr, s, UserPath(""));
    EXPECT_FALSE(suiteJob.Run({dated}));
    EXPECT_FALSE(std::filesystem::exists(UserPath("dated.csv")));
}

} // namespace
} // namespace dv::test
