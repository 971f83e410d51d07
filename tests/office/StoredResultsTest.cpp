// The results a package's formulas store: what the check keeps of them and whether it has
// the suite recalculate the workbook, and the stored results put where the suite's sheet
// shows an error, or the workbook refused naming the cell and the function.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <vector>

#include "document/StoreFixture.h"
#include "office/StdioFaults.h"
#include "office/SuiteCsv.h"
#include "office/TestPackage.h"
#include "office/WorkbookCells.h"
#include "office/WorkbookCheck.h"

namespace dv::test {
namespace {

std::string u8s(const char8_t* s) {
    return reinterpret_cast<const char*>(s);
}

using StoredResultsTest = StoreTest;

// The package check decides per workbook whether the suite recalculates it, and keeps
// each formula's place, type, function and stored result.
TEST_F(StoredResultsTest, TheCheckKeepsTheResultsAndWhetherTheBookAsksForRecalculation) {
    const std::string values = "<row r=\"1\"><c r=\"A1\"><v>10</v></c></row>";
    const std::string stored =
        "<row r=\"1\"><c r=\"A1\"><v>10</v></c><c r=\"C1\" t=\"str\"><f t=\"shared\" si=\"0\" ref=\"C1:C2\">"
        "IFERROR(_xlfn.XLOOKUP(\"(\",A1:A2,B1:B2),\"\")</f><v>" +
        u8s(u8"みかん") +
        "</v></c></row><row r=\"2\"><c r=\"C2\" t=\"str\"><f t=\"shared\" si=\"0\"/><v/></c>"
        "<c s=\"2\"><f>_xlfn.LET(_xlpm.x,2,_xlpm.x*3)</f><v>6</v></c><c t=\"e\"><f>1/0</f><v>#DIV/0!</v></c>"
        "</row><row><c r=\"AB3\"><f>[1]Sheet1!$A$1</f><v>42</v></c><c "
        "t=\"b\"><f>TRUE()</f><v>1</v></c></row>";
    struct Case {
        const char* Name;
        std::string Rows, Calc;
        bool Recalculate;
    };
    const std::vector<Case> cases{
        {"values alone", values, "", false},
        {"every formula with its result", stored, "", false},
        {"a request to recalculate", stored, "<calcPr calcId=\"0\" fullCalcOnLoad=\"1\"/>", true},
        {"a request given as true", stored, "<calcPr fullCalcOnLoad=\"true\"/>", true},
        {"a formula without a result", stored + "<row><c><f>A1*2</f></c></row>", "", true},
        {"a number formula with an empty result", stored + "<row><c><f>A1*2</f><v></v></c></row>", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<StoredPart> parts = SmallWorkbook(c.Rows, "");
        parts[2].Text.replace(parts[2].Text.find("</workbook>"), 0, c.Calc);
        const WorkbookCheck check = CheckWorkbook(UserFile("f.xlsx", StoredPackage(parts)));
        ASSERT_TRUE(check.Sound) << check.Reason;
        EXPECT_EQ(check.Recalculate, c.Recalculate);
        if (c.Rows == values) {
            EXPECT_FALSE(check.Stored);
            continue;
        }
        ASSERT_TRUE(check.Stored);
        ASSERT_EQ(check.Stored->Sheets.size(), 1u);
        const auto& cells = check.Stored->Sheets[0];
        ASSERT_EQ(cells.size(), 6u);
        auto shown = [&](const StoredResult& r) {
            return CellAddress(r.Column, r.Row) + " " + r.Kind + (r.External ? " external " : " ") +
                   check.Stored->Functions[r.Function] + " " + r.Value;
        };
        EXPECT_EQ(shown(cells[0]), u8s(u8"C1 s XLOOKUP みかん"));
        EXPECT_EQ(shown(cells[1]), "C2 s XLOOKUP ");
        EXPECT_EQ(shown(cells[2]), "D2 n LET 6");
        EXPECT_EQ(cells[2].Style, 2u);
        EXPECT_EQ(shown(cells[3]), "E2 e 1/0 #DIV/0!");
        EXPECT_EQ(shown(cells[4]), "AB3 n external [1]Sheet1!$A$1 42");
        EXPECT_EQ(shown(cells[5]), "AC3 b TRUE 1");
    }
}

// The XML of 2003 keeps its formulas' results where its cells fall (Index, MergeAcross)
// with whether their format is General; its import always recalculates.
TEST_F(StoredResultsTest, TheXmlOf2003KeepsItsResults) {
    const std::string xml =
        "<?xml version=\"1.0\"?>\n<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
        "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\"><Styles><Style ss:ID=\"d\"><NumberFormat "
        "ss:Format=\"Short Date\"/></Style><Style ss:ID=\"g\"><NumberFormat ss:Format=\"General\"/></Style>"
        "</Styles><Worksheet ss:Name=\"S1\"><Table><Row><Cell ss:MergeAcross=\"1\"><Data "
        "ss:Type=\"String\">a</Data></Cell><Cell ss:Formula=\"=XLOOKUP(&quot;B2&quot;,R1C1:R2C1,R1C2:R2C2)\">"
        "<Data ss:Type=\"String\">x</Data></Cell></Row><Row ss:Index=\"4\"><Cell ss:Index=\"2\" "
        "ss:StyleID=\"d\" ss:Formula=\"=LET(x,2,x*3)\"><Data ss:Type=\"Number\">6</Data></Cell><Cell "
        "ss:StyleID=\"g\" ss:Formula=\"=RC[-1]*2\"><Data ss:Type=\"Number\">12</Data></Cell><Cell "
        "ss:Formula=\"=1\"/></Row></Table></Worksheet><Worksheet ss:Name=\"S2\"/></Workbook>\n";
    const WorkbookCheck check = CheckWorkbook(UserFile("x.xls", xml));
    ASSERT_TRUE(check.Sound) << check.Reason;
    ASSERT_TRUE(check.Stored);
    EXPECT_TRUE(check.Stored->Recalculate);
    ASSERT_EQ(check.Stored->Sheets.size(), 2u);
    std::vector<std::string> shown;
    for (const StoredResult& r : check.Stored->Sheets[0])
        shown.push_back(CellAddress(r.Column, r.Row) + " " + r.Kind + " " +
                        check.Stored->Functions[r.Function] + " " + r.Value + " " +
                        (check.Stored->NumberFormats.at(r.Style) == 0 ? "General" : "other"));
    EXPECT_EQ(shown, (std::vector<std::string>{"C1 s XLOOKUP x General", "B4 n LET 6 other",
                                               "C4 n =RC[-1]*2 12 General"}));
    EXPECT_TRUE(check.Stored->Sheets[1].empty());
}

// The suite's sheet of a workbook as stored results replace its errors, or the reason
// the workbook is refused.
TEST_F(StoredResultsTest, AStoredResultStandsWhereTheSuiteShowsAnError) {
    const std::string sheet =
        u8s(u8"\"A1\",\"りんご\",\"#NAME?\"\n\"B2\",\"みかん\",\"#NAME?\",\"#DIV/0!\",Err:504\n");
    auto result = [](int32_t row, int32_t column, char kind, std::string value, uint32_t function,
                     uint32_t style = 0, bool external = false) {
        StoredResult r;
        r.Row = row, r.Column = column, r.Kind = kind, r.Value = std::move(value), r.Function = function;
        r.Style = style, r.External = external;
        return r;
    };
    const std::vector<std::string> functions{"XLOOKUP", "LET", "/", "[1]Sheet1!$A$1", "HSTACK"};
    struct Case {
        const char* Name;
        std::vector<StoredResult> Cells;
        bool Recalculate;
        std::string Expected; // the sheet afterwards, or the reason
        bool Refused = false;
    };
    const std::string unchanged = sheet;
    const std::vector<Case> cases{
        {"a text and a number under General",
         {result(1, 3, 's', u8s(u8"みかん"), 0), result(2, 3, 'n', "6", 1), result(2, 5, 'n', "-0.25", 4)},
         false,
         u8s(u8"\"A1\",\"りんご\",\"みかん\"\n\"B2\",\"みかん\",6,\"#DIV/0!\",-0.25\n")},
        {"a text holding quotes and a comma",
         {result(1, 3, 's', "say \"x\", y", 0)},
         false,
         u8s(u8"\"A1\",\"りんご\",\"say \"\"x\"\", y\"\n\"B2\",\"みかん\",\"#NAME?\",\"#DIV/0!\",Err:504\n")},
        {"the error the book stores itself", {result(2, 4, 'e', "#DIV/0!", 2)}, false, unchanged},
        {"a cell the suite shows no error in", {result(1, 2, 's', "other", 0)}, false, unchanged},
        {"a number under a date format",
         {result(1, 3, 's', "x", 0), result(2, 3, 'n', "45292", 1, 1)},
         false,
         u8s(u8"Sheet1!C2 の数式（LET）をオフィススイートが計算できません"),
         true},
        {"a number General shows otherwise",
         {result(2, 3, 'n', "0.30000000000000004", 1)},
         false,
         u8s(u8"Sheet1!C2 の数式（LET）をオフィススイートが計算できません"),
         true},
        {"a truth value",
         {result(1, 3, 'b', "1", 0)},
         false,
         u8s(u8"Sheet1!C1 の数式（XLOOKUP）をオフィススイートが計算できません"),
         true},
        {"a recalculated book: its computed errors stay, an uncomputed one is replaced",
         {result(1, 3, 's', "x", 0), result(2, 4, 'n', "0", 2), result(2, 5, 'n', "7", 4)},
         true,
         u8s(u8"\"A1\",\"りんご\",\"x\"\n\"B2\",\"みかん\",\"#NAME?\",\"#DIV/0!\",7\n")},
        {"a recalculated book: another workbook's value",
         {result(2, 4, 'n', "42", 3, 0, true)},
         true,
         u8s(u8"\"A1\",\"りんご\",\"#NAME?\"\n\"B2\",\"みかん\",\"#NAME?\",42,Err:504\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string csv = UserFile("in-Sheet1.csv", sheet);
        StoredResults stored;
        stored.Recalculate = c.Recalculate;
        stored.Functions = functions;
        stored.NumberFormats = {0, 14};
        stored.Sheets = {c.Cells};
        const auto reason = ShowStoredResults({csv}, stored, {"Sheet1"});
        if (c.Refused) {
            ASSERT_TRUE(reason);
            EXPECT_EQ(*reason, c.Expected);
            EXPECT_EQ(ReadAll(csv), sheet);
        } else {
            EXPECT_FALSE(reason) << *reason;
            EXPECT_EQ(ReadAll(csv), c.Expected);
        }
    }
    // A sheet read that fails, the first or the rewrite's, refuses with the reason: the
    // suite's errors never go out as data for want of a whole reading.
    const std::string eio = std::generic_category().message(EIO);
    for (int failing : {1, 2}) {
        SCOPED_TRACE(failing);
        const std::string csv = UserFile("in-Sheet1.csv", sheet);
        StoredResults stored;
        stored.Functions = functions;
        stored.NumberFormats = {0, 14};
        stored.Sheets = {cases[0].Cells};
        std::optional<std::string> reason;
        {
            StdioReadFault fault(csv.substr(0, csv.rfind('/')), failing, 1);
            reason = ShowStoredResults({csv}, stored, {"Sheet1"});
            EXPECT_EQ(fault.Failed(), 1);
        }
        ASSERT_TRUE(reason);
        EXPECT_EQ(*reason, SheetUnreadReason(eio));
        EXPECT_EQ(ReadAll(csv), sheet);
    }
}

} // namespace
} // namespace dv::test
