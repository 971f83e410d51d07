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
#include "office/bridge/WorkbookCheck.h"
#include "office/commands/XlsToCsv.h"
#include "office/text/TextSheet.h"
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
        // Digit groups whose last two no date takes for a day or a month: text.
        {u8"123-4567", TextCell::Text},
        {u8"012-3456-7890", TextCell::Text},
        {u8"0-0032-099", TextCell::Text},
        {u8"123-31", TextCell::Undecided},         // a day
        {u8"31-4567", TextCell::Undecided},        // D-Y?
        {u8"012-0031-7890", TextCell::Undecided},  // a day in the middle
        {u8"1234-5678-0012", TextCell::Undecided}, // Y-?-D
        {u8"12-345-678-90", TextCell::Undecided},  // four groups
        {u8"123-4567-", TextCell::Undecided},
        {u8"123--4567", TextCell::Undecided},
        {u8"１２３-４５６７", TextCell::Undecided},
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
        {u8"=1+1", TextCell::WholeText}, // a formula, which may refer to any cell
        {u8"-5", TextCell::Undecided},
        {u8"+abc", TextCell::Undecided},
        {u8"'abc", TextCell::Undecided},
        {u8" abc", TextCell::Undecided},
        {u8"abc ", TextCell::Undecided},
        {u8"　全角", TextCell::Undecided},
        {u8"a\tb", TextCell::WholeText},
        {u8"a\"b", TextCell::WholeText},
        {u8" a\"", TextCell::WholeText}, // the quote decides, not the blank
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

// The part of a text the suite is to read holds each cell the program leaves it once,
// where it is first met, a thousand to a line; the extent is the sheet's. A formula, a
// quoted field or a stray quote leaves the whole text to the suite: no part, no sheet,
// nothing left behind.
TEST_F(TextSheetTest, ThePartHoldsEachUndecidedCellOnce) {
    const struct {
        std::string Text;
        bool Cp932;
        const char8_t* Part; // nullptr: no part
        size_t Columns;
        int64_t Rows, Cells;
    } cases[] = {
        {u8s(u8"名前,001,x@y\r\n山田,1955/03/12,TRUE\r\n\r\n"), true, u8"1955/03/12,TRUE\n", 3, 2, 2},
        {u8s(u8"1.5,,\r\n,,\r\n-3\r\n"), true, u8"1.5,-3\n", 1, 3, 2},
        {u8s(u8"a@b\t1.5\t 7\n"), false, u8"1.5\t 7\n", 3, 1, 2},
        {u8s(u8"1.5,1.5\r\n名前,2.5,1.5\r\n"), true, u8"1.5,2.5\n", 3, 2, 2},
        {u8s(u8"名前,=A1\r\n1.5\r\n"), true, nullptr, 0, 0, 0},
        {u8s(u8"1955/03/12,\"a\"\r\n"), true, nullptr, 0, 0, 0},
        {u8s(u8"1955/03/12,a\"b\r\n"), true, nullptr, 0, 0, 0},
    };
    auto partOf = [&](const std::string& text, bool cp932) {
        const WorkbookCheck check = CheckWorkbook(UserFile("t.xls", cp932 ? Utf8ToCp932(text) : text));
        EXPECT_TRUE(check) << check.Reason;
        const std::string folder = UserPath("own");
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        TextPart part;
        EXPECT_FALSE(ReadOwnTextSheet(check, folder, "in00001", {}, &part).Read);
        if (!part) {
            EXPECT_TRUE(std::filesystem::is_empty(folder)) << "a file left behind";
        }
        return part;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        const TextPart part = partOf(c.Text, c.Cp932);
        ASSERT_EQ(static_cast<bool>(part), c.Part != nullptr);
        if (!part) continue;
        EXPECT_EQ(ReadAll(part.Path), u8s(c.Part));
        EXPECT_EQ(part.Columns, c.Columns);
        EXPECT_EQ(part.Rows, c.Rows);
        EXPECT_EQ(part.Cells, c.Cells);
    }
    std::string many, first;
    for (int i = 0; i < 1001; ++i) {
        const std::string cell = std::to_string(i) + ".5";
        many += cell + "\r\n";
        if (i < 1000) first += (i ? "," : "") + cell;
    }
    const TextPart part = partOf(many, true);
    ASSERT_TRUE(part);
    EXPECT_EQ(ReadAll(part.Path), first + "\n1000.5\n");
}

// The suite's sheet of a part is joined with the program's cells: each of its cells (text
// quoted again) in the places of the text's cells, every row as wide as the sheet. A
// sheet that differs from the part (a text changed, a cell read as nothing, a cell not
// given, one missing) is refused naming the place in the text, and no sheet is written.
TEST_F(TextSheetTest, TheSuitesSheetOfThePartIsJoinedOnlyWhereItHoldsThePart) {
    const std::string text =
        u8s(u8"名前,001,x@y\r\n山田,1955/03/12,TRUE\r\n,,\r\n,, 7\r\n,1955/03/12,\r\n\r\n");
    const WorkbookCheck check = CheckWorkbook(UserFile("t.xls", Utf8ToCp932(text)));
    ASSERT_TRUE(check) << check.Reason;
    const std::string folder = UserPath("own");
    std::filesystem::create_directories(folder);
    std::filesystem::create_directories(UserPath("out"));
    TextPart part;
    ReadOwnTextSheet(check, folder, "in00001", {}, &part);
    ASSERT_TRUE(part);
    ASSERT_EQ(ReadAll(part.Path), u8s(u8"1955/03/12,TRUE, 7\n"));
    const struct {
        const char8_t* Sheet;
        const char8_t* Joined; // nullptr: refused
        const char8_t* Reason;
    } cases[] = {
        {u8"19550312,TRUE,\" 7\"\n",
         u8"\"名前\",1,\"x@y\"\n\"山田\",19550312,TRUE\n,,\n,,\" 7\"\n,19550312,\n", u8""},
        {u8"\"1955/03/12\",\"TRUE\",7\n",
         u8"\"名前\",1,\"x@y\"\n\"山田\",\"1955/03/12\",\"TRUE\"\n,,\n,,7\n,\"1955/03/12\",\n", u8""},
        {u8"\"1955/3/12\",TRUE,7\n", nullptr, u8"2行目の2項目めが違います"},
        {u8"19550312,,7\n", nullptr, u8"2行目の3項目めが違います"},
        {u8"19550312,TRUE\n", nullptr, u8"4行目の3項目めが違います"},
        {u8"19550312,TRUE,7,8\n", nullptr, u8"渡していない値"},
        {u8"19550312,TRUE,7\n,a\n", nullptr, u8"渡していない値"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(u8s(c.Sheet));
        const std::string sheet = UserFile("out/in00001-in00001.csv", u8s(c.Sheet));
        const OwnSheets joined = JoinTextSheet(sheet, check, part);
        if (!c.Joined) {
            EXPECT_FALSE(joined.Read);
            EXPECT_NE(joined.Reason.find(u8s(c.Reason)), std::string::npos) << joined.Reason;
            EXPECT_FALSE(std::filesystem::exists(folder + "/in00001-in00001.csv"));
            continue;
        }
        ASSERT_TRUE(joined.Read) << joined.Reason;
        ASSERT_EQ(joined.Files.size(), 1u);
        EXPECT_EQ(joined.Files[0], folder + "/in00001-in00001.csv");
        EXPECT_EQ(ReadAll(joined.Files[0]), u8s(c.Joined));
        std::filesystem::remove(joined.Files[0]);
    }
}

// The fast job gives the suite only the cells the program leaves it, and writes what the
// suite read of them among the program's own cells. (The fake reads a date as a number.)
TEST_F(TextSheetTest, TheSuiteReadsOnlyTheCellsLeftToIt) {
    const std::string given = UserPath("given.csv");
    UseFake(ForEachInput("      cp \"$a\" '" + given + R"('
      printf '19550312\n' > "$out/$b-$b.csv")"));
    const std::string book =
        UserFile("members.xls", Sjis(u8"00012,佐藤,1955/03/12\r\n7,鈴木,\r\n3,山田,1955/03/12\r\n"));
    XlsToCsvJob job(nullptr, XlsToCsvSettings{}, UserPath(""));
    ASSERT_TRUE(job.Run({book})) << LastMessage();
    EXPECT_EQ(ReadAll(given), "1955/03/12\n");
    EXPECT_EQ(ReadAll(UserPath("members.csv")), Sjis(u8"12,佐藤,19550312\r\n7,鈴木,\r\n3,山田,19550312\r\n"));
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
