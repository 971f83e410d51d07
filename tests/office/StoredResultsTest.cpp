// The results a package's formulas store: what the check keeps of them and whether it has
// the suite recalculate the workbook, and the stored results put where the suite's sheet
// shows an error, or the workbook refused naming the cell and the function.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include "document/StoreFixture.h"
#include "office/StdioFaults.h"
#include "office/TestBiff.h"
#include "office/TestPackage.h"
#include "office/bridge/BiffResults.h"
#include "office/bridge/WorkbookCheck.h"
#include "office/package/WorkbookCells.h"
#include "office/suite/SuiteCsv.h"
#include "platform/Cp932.h"

namespace dv::test {
namespace {

// Checks how the results stored with a workbook's formulas travel through the program. Most tests
// build a small workbook in memory (a zip package, the 2003 XML or a BIFF 8 or BIFF 5 stream),
// pass it to CheckWorkbook and compare the kept cells, ranges, formats and flags as short strings.
// Others fill a StoredResults by hand and pass it with a CSV sheet to ShowStoredResults, which
// either rewrites that file or returns a reason and leaves it as it was. The helpers between the
// tests build the globals that the binary books share and turn results into comparable text.
// Styles, functions and ranges are linked by index, so the order in which the fixtures list them
// matters.
std::string u8s(const char8_t* s) {
    // A u8 literal is made of char8_t in C++20, which does not convert to std::string; the bytes
    // are the same UTF-8, so only the pointer type changes.
    return reinterpret_cast<const char*>(s);
}

using StoredResultsTest = StoreTest;

// The package check decides per workbook whether the suite recalculates it, and keeps
// each formula's place, type, function and stored result.
TEST_F(StoredResultsTest, TheCheckKeepsTheResultsAndWhetherTheBookAsksForRecalculation) {
    // A sheet without a formula: the check is expected to keep no results for it, which is a null
    // Stored and not an empty one.
    const std::string values = "<row r=\"1\"><c r=\"A1\"><v>10</v></c></row>";
    // C2 holds only the shared index 0 and must take its function from C1. The cells after C2 give
    // no address and fall at D2 and E2; the row without a number is row 3, where AB3 is followed
    // by AC3. The opening parenthesis inside the quoted "(" must not upset the reading of the
    // formula's names.
    const std::string stored =
        "<row r=\"1\"><c r=\"A1\"><v>10</v></c><c r=\"C1\" t=\"str\"><f t=\"shared\" si=\"0\" ref=\"C1:C2\">"
        "IFERROR(_xlfn.XLOOKUP(\"(\",A1:A2,B1:B2),\"\")</f><v>" +
        u8s(u8"みかん") +
        "</v></c></row><row r=\"2\"><c r=\"C2\" t=\"str\"><f t=\"shared\" si=\"0\"/><v/></c>"
        "<c s=\"2\"><f>_xlfn.LET(_xlpm.x,2,_xlpm.x*3)</f><v>6</v></c><c t=\"e\"><f>1/0</f><v>#DIV/0!</v></c>"
        "</row><row><c r=\"AB3\"><f>[1]Sheet1!$A$1</f><v>42</v></c><c "
        "t=\"b\"><f>TRUE()</f><v>1</v></c></row>";
    // Adds A4 with no v element and B4 with an empty one; both count as storing no result. C2
    // above differs: its type is str, so its empty v is a stored empty text and does not by itself
    // ask for recalculation.
    const std::string missing =
        stored + "<row><c><f>A1*2</f></c><c><f>_xlfn.XLOOKUP(1,A1,A1)</f><v></v></c></row>";
    struct Case {
        const char* Name;
        std::string Rows, Calc;
        // Recalculate is compared with the check's own flag and Placeholders with the flag in the
        // kept results. They part in the last case: formulas without a result ask for
        // recalculation, yet the results beside them still count as real.
        bool Recalculate, Placeholders = false;
    };
    const std::vector<Case> cases{
        {"values alone", values, "", false},
        {"every formula with its result", stored, "", false},
        {"a request to recalculate", stored, "<calcPr calcId=\"0\" fullCalcOnLoad=\"1\"/>", true, true},
        {"a request given as true", stored, "<calcPr fullCalcOnLoad=\"true\"/>", true, true},
        {"formulas without a result", missing, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<StoredPart> parts = SmallWorkbook(c.Rows, "");
        // The third part is the workbook's XML. The calcPr element goes just before the closing
        // tag, and an empty Calc leaves the text as it was; should the tag not be found, replace
        // would throw and the test fail.
        parts[2].Text.replace(parts[2].Text.find("</workbook>"), 0, c.Calc);
        const WorkbookCheck check = CheckWorkbook(UserFile("f.xlsx", StoredPackage(parts)));
        ASSERT_TRUE(check.Sound) << check.Reason;
        EXPECT_EQ(check.Recalculate, c.Recalculate);
        // The rows with values alone end here, because the lines below dereference Stored.
        if (c.Rows == values) {
            EXPECT_FALSE(check.Stored);
            continue;
        }
        ASSERT_TRUE(check.Stored);
        EXPECT_EQ(check.Stored->Placeholders, c.Placeholders);
        ASSERT_EQ(check.Stored->Sheets.size(), 1u);
        std::vector<std::string> shown;
        // Each result becomes one line such as "D2 n uncomputable LET 6": address, kind, flags,
        // function and value. Function is an index into the book's list of names, and a kind of 0
        // is printed as "none".
        for (const StoredResult& r : check.Stored->Sheets[0])
            shown.push_back(CellAddress(r.Column, r.Row) + " " + (r.Kind ? std::string(1, r.Kind) : "none") +
                            (r.External ? " external" : "") + (r.Uncomputable ? " uncomputable " : " ") +
                            check.Stored->Functions[r.Function] + " " + r.Value);
        // The name is the function the suite lacks even when another encloses it, so C1 gives
        // XLOOKUP and not IFERROR. A formula without a function is named by its own text, as 1/0
        // is.
        std::vector<std::string> expected{u8s(u8"C1 s uncomputable XLOOKUP みかん"),
                                          "C2 s uncomputable XLOOKUP ",
                                          "D2 n uncomputable LET 6",
                                          "E2 e 1/0 #DIV/0!",
                                          "AB3 n external [1]Sheet1!$A$1 42",
                                          "AC3 b TRUE 1"};
        // Only the last case has the fourth row, whose two formulas are kept although they store
        // nothing.
        if (c.Rows == missing)
            expected.insert(expected.end(), {"A4 none A1*2 ", "B4 none uncomputable XLOOKUP "});
        EXPECT_EQ(shown, expected);
        // The third result is D2, the only cell with an s attribute; its 2 is kept as the index of
        // the cell's format.
        EXPECT_EQ(check.Stored->Sheets[0][2].Style, 2u);
    }
}

// The cells of an array formula's range (a dynamic array's spill range too), which hold
// only their results, are kept with the range and its formula's function, as are the
// codes of the number formats the styles define.
TEST_F(StoredResultsTest, TheCheckKeepsArrayRangesAndFormatCodes) {
    // C1:D2 and F1:F3 are array ranges whose other cells carry a value but no formula. D2 is not
    // written at all, F3 is written without a value, and G1 is an array formula of one cell. E1,
    // D3 and F4 lie just outside the ranges and hold plain numbers, so they show that a range's
    // borders are kept exactly.
    const std::string rows =
        "<row r=\"1\"><c r=\"C1\" t=\"str\"><f t=\"array\" ref=\"C1:D2\">_xlfn.XLOOKUP(A1:A2,A1:A2,B1:C2)</f>"
        "<v>x</v></c><c r=\"D1\" t=\"str\" s=\"1\"><v>y</v></c><c r=\"E1\"><v>5</v></c><c r=\"F1\" t=\"str\" "
        "cm=\"1\"><f t=\"array\" ref=\"F1:F3\" aca=\"false\">_xlfn._xlws.SORT(A1:A3)</f><v>a</v></c><c "
        "r=\"G1\"><f t=\"array\" ref=\"G1\">SUM(A1:A2*2)</f><v>4</v></c></row><row r=\"2\"><c "
        "r=\"C2\"><v>7</v></c>"
        "<c r=\"F2\" t=\"str\"><v>b</v></c></row><row r=\"3\"><c r=\"D3\"><v>8</v></c><c r=\"F3\"/></row>"
        "<row r=\"4\"><c r=\"F4\"><v>9</v></c></row>";
    // Two cell formats: index 0 uses the built-in format 0, index 1 the defined format 164. The
    // quotes and angle brackets of the code are escaped as XML entities and must come back as
    // characters.
    const std::string styles =
        "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><numFmts "
        "count=\"1\">"
        "<numFmt numFmtId=\"164\" formatCode=\"General;General;General;&quot;&lt;&quot;@&quot;&gt;&quot;\"/>"
        "</numFmts><cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/></cellXfs></styleSheet>";
    std::vector<StoredPart> parts = SmallWorkbook(rows, "");
    // The fourth part holds the workbook's relationships. The styles part is reached through the
    // entry added here, so adding the part alone would not link it to the workbook.
    parts[3].Text.replace(
        parts[3].Text.find("</Relationships>"), 0,
        "<Relationship Id=\"rId3\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
        "Target=\"styles.xml\"/>");
    parts.emplace_back("xl/styles.xml", styles);
    const WorkbookCheck check = CheckWorkbook(UserFile("a.xlsx", StoredPackage(parts)));
    ASSERT_TRUE(check.Sound) << check.Reason;
    ASSERT_TRUE(check.Stored);
    EXPECT_FALSE(check.Recalculate); // a range's cell without a result asks for nothing
    std::vector<std::string> shown;
    for (const StoredResult& r : check.Stored->Sheets.at(0))
        shown.push_back(CellAddress(r.Column, r.Row) + " " + (r.Kind ? std::string(1, r.Kind) : "none") +
                        " " + check.Stored->Functions[r.Function] + " " + std::to_string(r.Range) + " " +
                        r.Value);
    // The number after the function is the cell's range, counted from 1, with 0 for a formula that
    // stands alone: D1 belongs to range 1 and takes XLOOKUP from it, while G1, an array of a
    // single cell, has 0. F3 is kept with no result, and D2, which the sheet does not write, has
    // no entry.
    EXPECT_EQ(shown, (std::vector<std::string>{"C1 s XLOOKUP 1 x", "D1 s XLOOKUP 1 y", "F1 s SORT 2 a",
                                               "G1 n SUM 0 4", "C2 n XLOOKUP 1 7", "F2 s SORT 2 b",
                                               "F3 none SORT 2 "}));
    std::vector<std::string> ranges;
    for (const ArrayRange& r : check.Stored->Ranges.at(0))
        ranges.push_back(CellAddress(r.Left, r.Top) + ":" + CellAddress(r.Right, r.Bottom) + " " +
                         check.Stored->Functions[r.Function]);
    // A result's range number less one is its index here: range 1 is C1:D2 and range 2 is F1:F3.
    // G1's one-cell array adds no range.
    EXPECT_EQ(ranges, (std::vector<std::string>{"C1:D2 XLOOKUP", "F1:F3 SORT"}));
    // The list is indexed by cell format and gives the number format's id, so a cell of style 1,
    // as D1 is, leads to 164 and from there to the code checked below.
    EXPECT_EQ(check.Stored->NumberFormats, (std::vector<uint32_t>{0, 164}));
    EXPECT_EQ(check.Stored->FormatCodes.at(164), "General;General;General;\"<\"@\">\"");
}

// What a formula names: the function the suite lacks, another workbook, else its newest
// function or its first.
TEST_F(StoredResultsTest, AFormulaIsReadForWhatTheSuiteCannotCompute) {
    struct Case {
        std::string Formula, Name;
        bool Uncomputable, External;
    };
    // STDEV.S is named before SUM because it carries the newer prefix, though the suite can
    // compute it; in the IFS formula the lacking LET wins over IFS. A formula without a function
    // is named by its text, cut after 20 characters: the one with Book2.xls ends in an ellipsis,
    // while RC[-1]+R[2]C*R1C[10] has exactly 20 and stays whole. Brackets alone prove nothing:
    // R1C1 offsets are no table reference, and a [1] inside quotes is no other workbook.
    const std::vector<Case> cases{
        {u8s(u8"IFERROR(_xlfn.XLOOKUP(\"a\",A1:A2,B1:B2),\"なし\")"), "XLOOKUP", true, false},
        {"SUM(A1:A9)+_xlfn.STDEV.S(A1:A9)", "STDEV.S", false, false},
        {"_xlfn._xlws.FILTER(A1:A9,B1:B9>1)", "FILTER", true, false},
        {"_xlfn.IFS(A1>1,1,TRUE,_xlfn.LET(_xlpm.x,2,_xlpm.x))", "LET", true, false},
        {"PHONETIC(A1)", "PHONETIC", true, false},
        {"_xll.ADDIN(A1)", "_xll.ADDIN", true, false},
        {"IFERROR([1]Sheet1!$A$2,0)", "IFERROR", false, true},
        {"'[2]My sheet'!A1*2", "'[2]My sheet'!A1*2", false, true},
        {"SUM([1]!Total)", "SUM", false, true},
        {"[Book2.xls]Sheet1!R1C1+RC[-1]", "[Book2.xls]Sheet1!R1…", false, true},
        // A table's structured reference: the suite's copy keeps no table.
        {"SUM(Table1[[#This Row],[A]:[B]])+RC[-1]+R[2]C", "SUM", true, false},
        {u8s(u8"[@数量]*[@単価]"), u8s(u8"[@数量]*[@単価]"), true, false},
        {"RC[-1]+R[2]C*R1C[10]", "RC[-1]+R[2]C*R1C[10]", false, false},
        {"\"[1]Sheet1!A1\"&A1", u8s(u8"\"[1]Sheet1!A1\"&A1"), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Formula);
        const FormulaRead read = ReadFormula(c.Formula);
        EXPECT_EQ(read.Name, c.Name);
        EXPECT_EQ(read.Uncomputable, c.Uncomputable);
        EXPECT_EQ(read.External, c.External);
    }
}

// A text under a format is shown through the format's text section, bare where it has
// none; a section the program cannot show gives nothing.
TEST_F(StoredResultsTest, ATextIsShownThroughItsFormatsTextSection) {
    // The fourth section is the one for text, and a single section holding @ serves as well. A
    // colour is dropped, quoted or escaped characters stay, and 円 may stand bare while a bare x
    // may not. Fills, padding, a locale tag, a fifth section and an unclosed quote give nothing.
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases{
        {"General;General;General;\"<\"@\">\"", u8s(u8"<みかん>")},
        {"@", u8s(u8"みかん")},
        {"\"pre \"@", u8s(u8"pre みかん")},
        {"[Red]\\<@\\>", u8s(u8"<みかん>")},
        {u8s(u8"0;-0;0;[Color10]@\" 様\""), u8s(u8"みかん 様")},
        {u8s(u8"0;-0;0;円@"), u8s(u8"円みかん")},
        {"0.00", u8s(u8"みかん")},
        {"yyyy/m/d;@", std::nullopt},
        {";;;", ""},
        {"0;-0;0;@*-", std::nullopt},
        {"0;-0;0;_(@_)", std::nullopt},
        {"0;-0;0;[$-411]@", std::nullopt},
        {"0;-0;0;x@", std::nullopt},
        {"0;-0;0;@;@", std::nullopt},
        {"\"open", std::nullopt},
    };
    for (const auto& [code, shown] : cases) {
        SCOPED_TRACE(code);
        // The comparison is between optionals, so an empty text, as ";;;" gives, is told apart
        // from no answer. The first means the cell shows nothing, the second that the program
        // cannot tell what it shows.
        EXPECT_EQ(TextThroughFormat(code, u8s(u8"みかん")), shown);
    }
}

// The XML of 2003 keeps its formulas' results where its cells fall (Index, MergeAcross)
// with whether their format is General; its import always recalculates.
TEST_F(StoredResultsTest, TheXmlOf2003KeepsItsResults) {
    // A1 is merged across one more column, so the next cell is C1. The second row's Index puts it
    // at row 4 and its first cell's Index at column 2, giving B4, after which C4 and D4 follow in
    // turn. The formulas are written in R1C1 style with a leading equals sign, and D4 has no Data.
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
    // The second worksheet has no table but still takes a place, so an index into Sheets agrees
    // with the sheet's position in the book.
    ASSERT_EQ(check.Stored->Sheets.size(), 2u);
    std::vector<std::string> shown;
    // Style leads through NumberFormats to a format id, and 0 is printed as General. Another id is
    // looked up in FormatCodes, where this kind of file keeps the format's name as written, here
    // Short Date.
    for (const StoredResult& r : check.Stored->Sheets[0])
        shown.push_back(CellAddress(r.Column, r.Row) + " " + (r.Kind ? std::string(1, r.Kind) : "none") +
                        " " + check.Stored->Functions[r.Function] + " " + r.Value + " " +
                        (check.Stored->NumberFormats.at(r.Style) == 0
                             ? "General"
                             : check.Stored->FormatCodes.at(check.Stored->NumberFormats[r.Style])));
    // C4 and D4 have no function, so their text stands as the name, equals sign included. D4 is
    // kept with no kind and an empty value, which accounts for the two spaces before General.
    EXPECT_EQ(shown, (std::vector<std::string>{"C1 s XLOOKUP x General", "B4 n LET 6 Short Date",
                                               "C4 n =RC[-1]*2 12 General", "D4 none =1  General"}));
    EXPECT_TRUE(check.Stored->Sheets[1].empty());
}

// The suite's sheet of a workbook as stored results replace its errors, or the reason
// the workbook is refused.
TEST_F(StoredResultsTest, AStoredResultStandsWhereTheSuiteShowsAnError) {
    // The first row fills A1 to C1 and the second A2 to E2. The errors are C1, C2 and D2 in quotes
    // and E2 bare, so both ways of writing an error in the CSV are met.
    const std::string sheet =
        u8s(u8"\"A1\",\"りんご\",\"#NAME?\"\n\"B2\",\"みかん\",\"#NAME?\",\"#DIV/0!\",Err:504\n");
    // Row and column count from 1, so (1, 3) is C1. Style 0 is General in the formats set below,
    // and a kind of 0 stands for a formula that stores no result.
    auto result = [](int32_t row, int32_t column, char kind, std::string value, uint32_t function,
                     uint32_t style = 0, bool external = false) {
        StoredResult r;
        r.Row = row, r.Column = column, r.Kind = kind, r.Value = std::move(value), r.Function = function;
        r.Style = style, r.External = external;
        return r;
    };
    // A cell of the array formula's range 1 (C1:C2), and a formula naming a function the
    // suite lacks.
    auto inRange = [](StoredResult r) {
        r.Range = 1;
        return r;
    };
    auto lacking = [](StoredResult r) {
        r.Uncomputable = true;
        return r;
    };
    // The cases refer to these by index: 0 is XLOOKUP, 1 LET, 2 a division, 3 a reference to
    // another workbook, 4 HSTACK and 5 COUNTIF. The name is what a refusal shows in brackets after
    // the cell.
    const std::vector<std::string> functions{"XLOOKUP", "LET", "/", "[1]Sheet1!$A$1", "HSTACK", "COUNTIF"};
    struct Case {
        const char* Name;
        std::vector<StoredResult> Cells;
        bool Recalculate;
        std::string Expected; // the sheet afterwards, or the reason
        // Decides how Expected is read: true makes it the reason returned, false the text of the
        // file afterwards.
        bool Refused = false;
        bool Placeholders = false;
        std::vector<ArrayRange> Ranges = {};
        std::vector<StoredResult> Second = {}; // of a second sheet, which the suite did not write
    };
    const std::string unchanged = sheet;
    // Rows 1 to 2 of column 3, which is C1:C2, with function 0. A refusal over one of its cells
    // names the whole range and not the cell.
    const std::vector<ArrayRange> range{{1, 3, 2, 3, 0}};
    // Without recalculation a stored result replaces an error only if its display is known: 45292
    // under a date format or a truth value refuses the book. One refusal undoes the rest, as C1's
    // "x" is not written when C2 is refused. With real results in a recalculated book D2's 0
    // replaces #DIV/0!. With placeholders the stored 0 proves nothing: #DIV/0! stays as a computed
    // error, while #NAME?, a lacking function or another workbook refuses the book, even where
    // IFERROR or the like hides the error.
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
        {"a number General shows with an exponent",
         {result(2, 3, 'n', "1E+20", 1)},
         false,
         u8s(u8"\"A1\",\"りんご\",\"#NAME?\"\n\"B2\",\"みかん\",1E+20,\"#DIV/0!\",Err:504\n")},
        {"a truth value",
         {result(1, 3, 'b', "1", 0)},
         false,
         u8s(u8"Sheet1!C1 の数式（XLOOKUP）をオフィススイートが計算できません"),
         true},
        {"a text through its format's text section",
         {result(1, 3, 's', u8s(u8"みかん"), 0, 2)},
         false,
         u8s(u8"\"A1\",\"りんご\",\"<みかん>\"\n\"B2\",\"みかん\",\"#NAME?\",\"#DIV/0!\",Err:504\n")},
        {"a text under a format the program does not show",
         {result(1, 3, 's', u8s(u8"みかん"), 0, 3)},
         false,
         u8s(u8"Sheet1!C1 の数式（XLOOKUP）をオフィススイートが計算できません"),
         true},
        // The cells of an array formula's range.
        {"a range's cells",
         {inRange(result(1, 3, 's', "x", 0)), inRange(result(2, 3, 's', "y", 0))},
         false,
         u8s(u8"\"A1\",\"りんご\",\"x\"\n\"B2\",\"みかん\",\"y\",\"#DIV/0!\",Err:504\n"),
         false,
         false,
         range},
        {"a range's cell under a date format",
         {inRange(result(1, 3, 's', "x", 0)), inRange(result(2, 3, 'n', "45292", 0, 1))},
         false,
         u8s(u8"Sheet1!C1:C2 の数式（XLOOKUP）をオフィススイートが計算できません"),
         true,
         false,
         range},
        {"a range's cell that stores nothing",
         {inRange(result(1, 3, 's', "x", 0))},
         false,
         u8s(u8"Sheet1!C1:C2 の数式（XLOOKUP）をオフィススイートが計算できません"),
         true,
         false,
         range},
        // Recalculated books holding a formula the suite cannot compute.
        {"recalculated, results stored: each formula shows its own",
         {result(1, 3, 's', "x", 0), result(2, 4, 'n', "0", 2), result(2, 5, 'n', "7", 4)},
         true,
         u8s(u8"\"A1\",\"りんご\",\"x\"\n\"B2\",\"みかん\",\"#NAME?\",0,7\n")},
        {"recalculated, results stored: another workbook's value",
         {result(2, 4, 'n', "42", 3, 0, true)},
         true,
         u8s(u8"\"A1\",\"りんご\",\"#NAME?\"\n\"B2\",\"みかん\",\"#NAME?\",42,Err:504\n")},
        {"recalculated, results stored: a formula storing none",
         {result(1, 3, 's', "x", 0), result(2, 4, 0, "", 1)},
         true,
         u8s(u8"Sheet1!D2 の数式（LET）をオフィススイートが計算できません"),
         true},
        {"recalculated, every formula computed: its errors stay",
         {result(2, 4, 'n', "0", 2), result(1, 2, 'n', "1", 5)},
         true,
         unchanged,
         false,
         true},
        {"placeholders: the first formula the suite cannot compute",
         {result(1, 2, 'n', "0", 5), result(1, 3, 'n', "0", 0), result(2, 4, 'n', "0", 2)},
         true,
         u8s(u8"Sheet1!C1 の数式（XLOOKUP）をオフィススイートが計算できません"),
         true,
         true},
        {"placeholders: a function the suite lacks, its error hidden",
         {result(1, 1, 'n', "0", 2), lacking(result(2, 2, 's', "0", 0))},
         true,
         u8s(u8"Sheet1!B2 の数式（XLOOKUP）をオフィススイートが計算できません"),
         true,
         true},
        {"placeholders: another workbook's value, its error hidden",
         {result(2, 2, 'n', "0", 3, 0, true)},
         true,
         u8s(u8"Sheet1!B2 の数式（[1]Sheet1!$A$1）をオフィススイートが計算できません"),
         true,
         true},
        {"placeholders: a sheet the suite did not write",
         {result(2, 4, 'n', "0", 2)},
         true,
         u8s(u8"Sheet2!A1 の数式（HSTACK）をオフィススイートが計算できません"),
         true,
         true,
         {},
         {lacking(result(1, 1, 'n', "0", 4))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The file is written anew for each case, since ShowStoredResults changes it in place and
        // the next case must start from the suite's errors.
        const std::string csv = UserFile("in-Sheet1.csv", sheet);
        StoredResults stored;
        stored.Recalculate = c.Recalculate;
        stored.Placeholders = c.Placeholders;
        stored.Functions = functions;
        // Indexed by a result's Style: 0 is General, 1 the built-in date format 14, 2 and 3 the
        // formats defined on the next line.
        stored.NumberFormats = {0, 14, 164, 165};
        // Format 164 puts a text between angle brackets, so みかん becomes <みかん>. Format 165 has a
        // fill in its text section, which the program does not show, so a text under it refuses
        // the book.
        stored.FormatCodes = {{164, "General;General;General;\"<\"@\">\""}, {165, "0;0;0;@*-"}};
        stored.Sheets = {c.Cells, c.Second};
        stored.Ranges = {c.Ranges};
        // One file is given for two sheets, matched by position: the second sheet has results and
        // a name but no CSV. Its lacking formula must still be found and named Sheet2!A1.
        const auto reason = ShowStoredResults({csv}, stored, {"Sheet1", "Sheet2"});
        if (c.Refused) {
            ASSERT_TRUE(reason);
            EXPECT_EQ(*reason, c.Expected);
            // A refused workbook leaves the suite's file byte for byte as it was, with no part of
            // the results written.
            EXPECT_EQ(ReadAll(csv), sheet);
        } else {
            // The message is evaluated only when the expectation fails, which is when reason holds
            // a value, so the dereference does not meet an empty optional.
            EXPECT_FALSE(reason) << *reason;
            EXPECT_EQ(ReadAll(csv), c.Expected);
        }
    }
    // A sheet read that fails, the first or the rewrite's, refuses with the reason: the
    // suite's errors never go out as data for want of a whole reading.
    const std::string eio = std::generic_category().message(EIO);
    // The number is that of the fread to fail in the CSV's folder. Each round fails exactly one,
    // so a reading that simply went on after the error would be caught by the checks below.
    for (int failing : {1, 2}) {
        SCOPED_TRACE(failing);
        const std::string csv = UserFile("in-Sheet1.csv", sheet);
        StoredResults stored;
        stored.Functions = functions;
        stored.NumberFormats = {0, 14};
        // These are the cells of the first case, which succeed when the sheet can be read, so a
        // refusal here can come only from the failed read.
        stored.Sheets = {cases[0].Cells};
        // Declared outside the block so that the fault ends before the file is read again to be
        // compared.
        std::optional<std::string> reason;
        {
            // The fault takes a folder, so the file's name is cut off at the last slash.
            StdioReadFault fault(csv.substr(0, csv.rfind('/')), failing, 1);
            reason = ShowStoredResults({csv}, stored, {"Sheet1"});
            // Shows that the numbered read really took place; otherwise the second round could
            // pass without having met a failure.
            EXPECT_EQ(fault.Failed(), 1);
        }
        ASSERT_TRUE(reason);
        EXPECT_EQ(*reason, SheetUnreadReason(eio));
        EXPECT_EQ(ReadAll(csv), sheet);
    }
}

// The globals of a binary workbook whose formulas the tests read: the cell formats 0 to
// 15 of General and 16 of the format 164; this book, another one and an add-in's
// functions, with a reference to each.
std::string BiffGlobals() {
    // The order gives the indexes: sixteen General formats take 0 to 15, so the next one, of
    // format 164, is 16, the style the formulas' records name.
    std::string globals = FormatRecord(164, "General;General;General;\"<\"@\">\"");
    for (int i = 0; i < 16; ++i) globals += XfRecord(0);
    globals += XfRecord(164);
    // The books are numbered 0, 1 and 2 as their records follow one another, and the last record's
    // entries point at them in that order; the external name belongs to the add-in's record before
    // it. Tokens refer to the entries, so PtgRef3d(1, ...) reaches the other book and PtgNameX(2,
    // 1) the add-in's first name. The path's literal is split after \x01 because the C that
    // follows would be read as a further hex digit.
    return globals + OwnBookRecord(1) +
           OtherBookRecord("\x01"
                           "C:\\other.xls") +
           AddInRecord() + ExternNameRecord("_xlfn.XLOOKUP") +
           ExternSheetRecord({{0, 0, 0}, {1, 0, 0}, {2, 0xFFFE, 0xFFFE}});
}

// Each stored result of a sheet of the book: its cell, kind, what its tokens name, its
// array's range, its value and its TEXT call.
std::vector<std::string> ShownResults(const StoredResults& stored, size_t sheet) {
    std::vector<std::string> shown;
    for (const StoredResult& r : stored.Sheets.at(sheet)) {
        // A TEXT call is printed only for results that have one. An argument of kind r is a
        // reference, shown as sheet!cell with an empty sheet name for the formula's own sheet, as
        // in !A2; another kind is shown with its letter before the value, as in n123.
        std::string call;
        if (r.Text)
            call = " TEXT(" +
                   (r.Text->Argument == 'r' ? r.Text->Sheet + "!" + CellAddress(r.Text->Column, r.Text->Row)
                                            : std::string(1, r.Text->Argument) + r.Text->Value) +
                   "," + r.Text->Code + ")";
        shown.push_back(CellAddress(r.Column, r.Row) + " " + (r.Kind ? std::string(1, r.Kind) : "none") +
                        (r.External ? " external" : "") + (r.Uncomputable ? " uncomputable " : " ") +
                        stored.Functions[r.Function] + " " + std::to_string(r.Range) + " " + r.Value + call);
    }
    return shown;
}

// The globals of a binary workbook of BIFF 5 whose formulas the tests read: the cell
// formats 0 to 15 of General and 16 of the format 164; this book's sheet, another
// workbook's and an add-in's functions.
std::string Biff5Globals() {
    // BIFF 5 has its own record layouts, but the cell formats keep the same indexes as in
    // BiffGlobals, so formulas of both versions can name 15 and 16.
    std::string globals = biff5::FormatRecord(164, "General;General;General;\"<\"@\">\"");
    for (int i = 0; i < 16; ++i) globals += biff5::XfRecord(0);
    globals += biff5::XfRecord(164);
    // Here each EXTERNSHEET record is one entry, counted from 1: this book's Data, the other
    // workbook's sheet, then the add-in with its name after it. The tokens of BIFF 5 use these
    // numbers, as in PtgNameX(3, 1). The literals are split after the hex escapes so that the
    // letters D and C are not taken as hex digits.
    return globals +
           biff5::ExternSheetRecord("\x03"
                                    "Data") +
           biff5::ExternSheetRecord("\x01"
                                    "C:\\other.xls"
                                    "\x03"
                                    "Sheet1") +
           biff5::ExternSheetRecord(":") + biff5::ExternNameRecord("_xlfn.XLOOKUP");
}

// The stored results of a binary workbook's formulas as the check keeps them: each
// formula's cell, result and what its tokens name, as a package's are kept.
TEST_F(StoredResultsTest, TheCheckKeepsTheResultsOfABinaryWorkbook) {
    const std::string number = u8s(u8"百二十三");
    // Eight bytes for four characters. The STRING record announces all four but holds the first
    // two, and the CONTINUE record brings the others after a flag byte of its own, which must not
    // be taken for text.
    const std::string wide = Utf16Le(number);
    // 百二十三 in a STRING record continued in a CONTINUE record.
    const std::string continued =
        Record(0x0207, Le(4, 2) + "\x01" + wide.substr(0, 4)) + Record(0x003C, "\x01" + wide.substr(4));
    const std::string text = PtgStr("ggge");
    // Rows and columns count from 0, and tokens come operands first: A1, 2 and \x05 make A1*2. A
    // text result has its STRING record after the formula, and after the shared formula's record
    // where there is one. C2 and C3 only point at cell (1, 2); the shared reference is an offset,
    // column 2 plus 0xFE wrapping to 0 in eight bits, so C2 reads A2 and C3 reads A3.
    const std::string cells =
        NumberRecord(0, 0, 10) +
        FormulaRecord(0, 1, 15, NumberResult(20), PtgRef(0, 0) + PtgInt(2) + "\x05") +
        FormulaRecord(0, 2, 16, TextResult(), PtgInt(123) + PtgStr("[DBNum1]General") + PtgFunc(48)) +
        continued + FormulaRecord(0, 3, 15, SpecialResult(1, 1), PtgFunc(34)) +
        FormulaRecord(0, 4, 15, SpecialResult(2, 0x07), PtgInt(1) + PtgInt(0) + "\x06") +
        FormulaRecord(0, 5, 15, SpecialResult(3), PtgStr("")) +
        FormulaRecord(0, 6, 15, NumberResult(42), PtgRef3d(1, 0, 0)) +
        FormulaRecord(0, 7, 15, TextResult(),
                      PtgNameX(2, 1) + PtgInt(1) + PtgRef(0, 0) + PtgRef(0, 0) + PtgFuncVar(4, 255)) +
        StringRecord("x", false) + FormulaRecord(0, 8, 15, TextResult(), PtgInt(5) + PtgFuncVar(1, 204)) +
        StringRecord("$5.00") +
        // C2:C3 share TEXT(A2,"ggge") and E2:E3 hold an array formula; C4 reads another
        // sheet.
        FormulaRecord(1, 2, 15, TextResult(), PtgExp(1, 2)) +
        SharedRecord(1, 2, 2, PtgRef(0, 0xFE, false, false, true) + text + PtgFunc(48)) +
        StringRecord(u8s(u8"令和")) + FormulaRecord(1, 4, 15, NumberResult(7), PtgExp(1, 4)) +
        ArrayRecord(1, 2, 4, 4, PtgRef(0, 0) + PtgInt(2) + "\x05" + PtgFuncVar(1, 4)) +
        FormulaRecord(2, 2, 15, TextResult(), PtgExp(1, 2)) + StringRecord(u8s(u8"平成")) +
        FormulaRecord(2, 4, 15, NumberResult(8), PtgExp(1, 4)) + NumberRecord(3, 1, 0) +
        FormulaRecord(3, 2, 15, NumberResult(1), PtgRef3d(0, 0, 0) + text + PtgFunc(48));
    // The chart sheet has no cells but stands in the list, so it must appear among the names and
    // take an empty place in Sheets.
    const WorkbookCheck check = CheckWorkbook(
        UserFile("b.xls", CompoundFile(BiffBook({{"Data", 0, false, false, false, cells}, {"Chart", 2}}, 0,
                                                true, 1200, BiffGlobals()))));
    ASSERT_TRUE(check.Sound) << check.Reason;
    ASSERT_TRUE(check.Stored);
    // A binary book is one the suite recalculates, yet its results count as real, since nothing in
    // it marks them as placeholders.
    EXPECT_TRUE(check.Stored->Recalculate);
    EXPECT_FALSE(check.Stored->Placeholders);
    EXPECT_EQ(check.SheetNames, (std::vector<std::string>{"Data", "Chart"}));
    ASSERT_EQ(check.Stored->Sheets.size(), 2u);
    EXPECT_TRUE(check.Stored->Sheets[1].empty());
    // C2 and C3 share a formula and have range 0, while E2 and E3 belong to one array formula and
    // have range 1. F1 is a stored empty text, so its kind is s and not none. The other workbook
    // appears by number as [2]S!A1, and a function's name loses its prefix.
    EXPECT_EQ(ShownResults(*check.Stored, 0), (std::vector<std::string>{
                                                  "B1 n A1*2 0 20",
                                                  "C1 s TEXT 0 " + number + " TEXT(n123,[DBNum1]General)",
                                                  "D1 b TRUE 0 1",
                                                  "E1 e 1/0 0 #DIV/0!",
                                                  "F1 s \"\" 0 ",
                                                  "G1 n external [2]S!A1 0 42",
                                                  "H1 s uncomputable XLOOKUP 0 x",
                                                  "I1 s uncomputable USDOLLAR 0 $5.00",
                                                  u8s(u8"C2 s TEXT 0 令和 TEXT(!A2,ggge)"),
                                                  "E2 n SUM 1 7",
                                                  u8s(u8"C3 s TEXT 0 平成 TEXT(!A3,ggge)"),
                                                  "E3 n SUM 1 8",
                                                  "C4 n TEXT 0 1 TEXT(Data!A1,ggge)",
                                              }));
    std::vector<std::string> ranges;
    for (const ArrayRange& r : check.Stored->Ranges.at(0))
        ranges.push_back(CellAddress(r.Left, r.Top) + ":" + CellAddress(r.Right, r.Bottom) + " " +
                         check.Stored->Functions[r.Function]);
    // Only the array formula gives a range; the shared formula of C2:C3 does not.
    EXPECT_EQ(ranges, (std::vector<std::string>{"E2:E3 SUM"}));
    // The second result is C1, written with cell format 16, which leads to format 164 and its
    // code.
    EXPECT_EQ(check.Stored->Sheets[0][1].Style, 16u);
    EXPECT_EQ(check.Stored->NumberFormats.at(16), 164u);
    EXPECT_EQ(check.Stored->FormatCodes.at(164), "General;General;General;\"<\"@\">\"");
}

// Whether a formula's value is a truth value is read from its last operation: a
// comparison or a function that gives one, through parentheses, never a sum of it.
TEST_F(StoredResultsTest, AFormulaOfATruthValueIsKnownByItsTokens) {
    // Tokens are in postfix order, so the last operation decides: \x0D and \x09 are comparisons,
    // \x15 is a pair of parentheses and \x12 a unary plus, which leave the value as it is, while
    // \x13, a unary minus, makes a number of it. The sum's token is built with an explicit length
    // of 4, because its zero bytes would otherwise end the string early.
    const struct {
        const char* Name;
        std::string Tokens;
        bool Logical;
    } cases[] = {
        {"a comparison", PtgRef(0, 0) + PtgInt(3) + "\x0D", true},
        {"a comparison in parentheses", PtgRef(0, 0) + PtgInt(3) + "\x09\x15", true},
        {"NOT", PtgRef(0, 0) + PtgFunc(38), true},
        {"AND of two", PtgRef(0, 0) + PtgRef(0, 0) + PtgFuncVar(2, 36), true},
        {"a sum", PtgRef(0, 0) + PtgInt(3) + "\x03", false},
        {"a sum of a comparison", PtgRef(0, 0) + PtgInt(3) + "\x0D" + std::string("\x19\x10\x00\x00", 4),
         false},
        {"a number of a comparison", PtgRef(0, 0) + PtgInt(3) + "\x0D" + PtgFunc(131), false},
        {"a comparison under a unary plus", PtgRef(0, 0) + PtgInt(3) + "\x0D\x15\x12", true},
        {"a comparison under a unary minus", PtgRef(0, 0) + PtgInt(3) + "\x0D\x15\x13", false},
        {"ISEVEN, an add-in's", PtgNameX(2, 2) + PtgRef(0, 0) + PtgFuncVar(2, 255), true},
        {"XLOOKUP, an add-in's",
         PtgNameX(2, 1) + PtgRef(0, 0) + PtgRef(0, 0) + PtgRef(0, 0) + PtgFuncVar(4, 255), false},
    };
    // The add-in's second name: ISEVEN.
    std::string globals = BiffGlobals();
    const std::string xlookup = ExternNameRecord("_xlfn.XLOOKUP");
    // The record goes right behind the first name, which makes it the add-in's name 2, as
    // PtgNameX(2, 2) expects. Put at the end of the globals, it would no longer follow the
    // add-in's record and name.
    globals.insert(globals.find(xlookup) + xlookup.size(), ExternNameRecord("ISEVEN"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const WorkbookCheck check = CheckWorkbook(UserFile(
            "l.xls", CompoundFile(BiffBook(
                         {{"Data", 0, false, false, false,
                           NumberRecord(0, 0, 5) + FormulaRecord(0, 1, 15, NumberResult(0), c.Tokens)}},
                         0, true, 1200, globals))));
        ASSERT_TRUE(check.Stored) << check.Reason;
        // The stored result is the number 0 in each case, so the flag can come only from the
        // tokens and not from the result's kind.
        EXPECT_EQ(check.Stored->Sheets.at(0).at(0).Logical, c.Logical);
    }
}

// A book of BIFF 5 (Excel 5 and 95, its stream "Book") keeps its results as one of BIFF 8:
// its texts in its code page (CP932 here), its references laid out as that version lays
// them out (a shared formula's offset above its cell, this book's sheet through a negative
// EXTERNSHEET, another book's, an add-in's function); a sheet's own list of books holds
// for its formulas.
TEST_F(StoredResultsTest, TheCheckKeepsTheResultsOfABinaryWorkbookOfBiff5) {
    namespace b5 = biff5;
    // BIFF 5 keeps its texts as bytes of the book's code page, so the Japanese texts are converted
    // before they go into records.
    auto sjis = [](const char8_t* text) { return Utf8ToCp932(u8s(text)); };
    const std::string era = b5::PtgStr("ggge");
    // Tokens with the b5 prefix have their own layout in this version; the others are shared with
    // BIFF 8. The shared reference has a row offset of 0x3FFF, which is -1 in 14 bits, and a
    // column offset of 0xFE, which is -2 in eight: from C2, row 1 and column 2 counted from 0, it
    // reaches A1, and from C3 it reaches A2.
    const std::string cells =
        NumberRecord(0, 0, 10) +
        FormulaRecord(0, 1, 15, NumberResult(20), b5::PtgRef(0, 0) + PtgInt(2) + "\x05") +
        FormulaRecord(0, 2, 16, TextResult(), PtgInt(123) + b5::PtgStr("[DBNum1]General") + PtgFunc(48)) +
        b5::StringRecord(sjis(u8"百二十三")) + FormulaRecord(0, 3, 15, SpecialResult(1, 1), PtgFunc(34)) +
        FormulaRecord(0, 4, 15, SpecialResult(2, 0x07), PtgInt(1) + PtgInt(0) + "\x06") +
        FormulaRecord(0, 5, 15, SpecialResult(3), b5::PtgStr(sjis(u8"全角"))) +
        FormulaRecord(0, 6, 15, NumberResult(42), b5::PtgRef3d(2, 0, 0, 0, 0)) +
        FormulaRecord(0, 7, 15, TextResult(),
                      b5::PtgNameX(3, 1) + PtgInt(1) + b5::PtgRef(0, 0) + b5::PtgRef(0, 0) +
                          PtgFuncVar(4, 255)) +
        b5::StringRecord("x") +
        // C2:C3 share TEXT of the cell above and the cell left of it two columns: A1, A2.
        FormulaRecord(1, 2, 15, TextResult(), PtgExp(1, 2)) +
        SharedRecord(1, 2, 2, b5::PtgRef(0x3FFF, 0xFE, true) + era + PtgFunc(48)) +
        b5::StringRecord(sjis(u8"令和")) + FormulaRecord(2, 2, 15, TextResult(), PtgExp(1, 2)) +
        b5::StringRecord(sjis(u8"平成")) +
        FormulaRecord(3, 2, 15, NumberResult(1), b5::PtgRef3d(-1, 0, 0, 0, 0) + era + PtgFunc(48));
    // This sheet brings a count record and a list of one entry ahead of its formula. Its reference
    // to entry 1 must therefore mean D:\b.xls; read against the globals' list, entry 1 would be
    // this book's own Data sheet.
    const std::string local = Record(0x0016, Le(1, 2)) +
                              b5::ExternSheetRecord("\x01"
                                                    "D:\\b.xls"
                                                    "\x03"
                                                    "S") +
                              FormulaRecord(0, 0, 15, NumberResult(42), b5::PtgRef3d(1, 0, 0, 0, 0));
    // The version's flag, the code page 932 and the stream name "Book" go together here; without
    // the right code page the texts below would not come out as Japanese.
    const WorkbookCheck check =
        CheckWorkbook(UserFile("b5.xls", CompoundFile(BiffBook({{"Data", 0, false, false, false, cells},
                                                                {"Local", 0, false, false, false, local}},
                                                               0, false, 932, Biff5Globals()),
                                                      "Book")));
    ASSERT_TRUE(check.Sound) << check.Reason;
    ASSERT_TRUE(check.Stored);
    EXPECT_TRUE(check.Stored->Recalculate);
    EXPECT_FALSE(check.Stored->Placeholders);
    // The results match the BIFF 8 test's where the formulas do. The other workbook's sheet is
    // called Sheet1 in the globals and still shows as S in [2]S!A1: the number tells the book, and
    // the sheet's own name is not kept.
    EXPECT_EQ(ShownResults(*check.Stored, 0), (std::vector<std::string>{
                                                  "B1 n A1*2 0 20",
                                                  u8s(u8"C1 s TEXT 0 百二十三 TEXT(n123,[DBNum1]General)"),
                                                  "D1 b TRUE 0 1",
                                                  "E1 e 1/0 0 #DIV/0!",
                                                  u8s(u8"F1 s \"全角\" 0 "),
                                                  "G1 n external [2]S!A1 0 42",
                                                  "H1 s uncomputable XLOOKUP 0 x",
                                                  u8s(u8"C2 s TEXT 0 令和 TEXT(!A1,ggge)"),
                                                  u8s(u8"C3 s TEXT 0 平成 TEXT(!A2,ggge)"),
                                                  "C4 n TEXT 0 1 TEXT(Data!A1,ggge)",
                                              }));
    // Shown as external and as book 1, which proves that the sheet's own list was used.
    EXPECT_EQ(ShownResults(*check.Stored, 1), (std::vector<std::string>{"A1 n external [1]S!A1 0 42"}));
    EXPECT_EQ(check.Stored->Sheets[0][1].Style, 16u);
    EXPECT_EQ(check.Stored->NumberFormats.at(16), 164u);
    EXPECT_EQ(check.Stored->FormatCodes.at(164), "General;General;General;\"<\"@\">\"");
}

// The stored results of a book another writer saved (its start record tells no version of
// the spreadsheet saving it), of a sheet saved uncalculated, or of a book with a formula
// asking to be calculated on opening, may be placeholders.
TEST_F(StoredResultsTest, TheResultsOfABinaryWorkbookMayBePlaceholders) {
    // The stored 0 is not what 1+2 gives, on purpose: the same wrong value is in each case, so the
    // flag must follow from the book's records and not from comparing the result.
    const std::string formula = FormulaRecord(0, 1, 15, NumberResult(0), PtgInt(1) + PtgInt(2) + "\x03");
    std::string onOpening = formula;
    // The record has a 4-byte header, then row, column and cell format of 2 bytes each and an
    // 8-byte result, so the formula's option flags begin at 4 + 14.
    SetLe(onOpening, 4 + 14, 0x0003, 2); // always calculated, and on opening
    const struct {
        const char* Name;
        std::string Stream;
        bool Placeholders;
    } cases[] = {
        {"the spreadsheet's", BiffBook({{"Data", 0, false, false, false, formula}}, 0), false},
        {"another writer's", BiffBook({{"Data", 0, false, false, false, formula}}, 0, true, 1200, "", 0),
         true},
        {"saved uncalculated",
         BiffBook({{"Data", 0, false, false, false, Record(0x005E, Le(0, 2)) + formula}}, 0), true},
        {"a formula asking to be calculated on opening",
         BiffBook({{"Data", 0, false, false, false, onOpening}}, 0), true},
        {"the spreadsheet's of BIFF 5", BiffBook({{"Data", 0, false, false, false, formula}}, 0, false, 932),
         false},
        {"another writer's of BIFF 5",
         BiffBook({{"Data", 0, false, false, false, formula}}, 0, false, 932, "", 0), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const WorkbookCheck check = CheckWorkbook(UserFile("p.xls", CompoundFile(c.Stream)));
        ASSERT_TRUE(check.Stored) << check.Reason;
        // The expectation covers both versions: the same formula is a real result in the
        // spreadsheet's own book and may be a placeholder in another writer's.
        EXPECT_EQ(check.Stored->Placeholders, c.Placeholders);
    }
}

// A formula whose record does not read refuses the book naming its cell, and a sheet
// whose records do not read names the sheet; a book without formulas keeps none. The
// same for BIFF 5, its tokens of its own sizes. No stream cut short anywhere is read past
// its end.
TEST_F(StoredResultsTest, ABinaryWorkbookWhoseFormulasDoNotReadIsRefused) {
    const std::string good = FormulaRecord(1, 1, 15, NumberResult(3), PtgInt(1) + PtgInt(2) + "\x03");
    // The length of the tokens stands at byte 24, after the 4-byte header and 20 bytes of fields.
    // It is 7 in the sound record (two integers of 3 bytes and an addition), so 40 points far
    // beyond the record's end.
    std::string cut = good;
    SetLe(cut, 24, 40, 2); // its tokens past the record
    // The code page and the globals must fit the version, since the records and tokens of BIFF 5
    // have other sizes.
    auto book = [](const std::string& cells, bool biff8 = true) {
        return BiffBook({{"Data", 0, false, false, false, cells}}, 0, biff8, biff8 ? 1200 : 932,
                        biff8 ? BiffGlobals() : Biff5Globals());
    };
    // BIFF 5's reference to a sheet: 17 bytes after its token; 16 do not read.
    const std::string ref3d = biff5::PtgRef3d(-1, 0, 0, 0, 0);
    std::string unended = book(good);
    // The last record of type 0x0A is the sheet's end. With another type in its place the reader
    // finds no end and runs out of records, which must name the sheet and the byte and not a cell.
    unended[unended.rfind(std::string("\x0A\x00\x00\x00", 4))] = '\x01'; // its end record another
    // An empty Reason means the book is sound. A text cut short must not be completed from a
    // CONTINUE record that follows another STRING record. A shared formula is blamed on the cell
    // that brought it, so B1 is named although B2 uses it. References that do not read matter only
    // to formulas: the same broken list is refused with a formula in the sheet and accepted
    // without one.
    const struct {
        const char* Name;
        std::string Stream, Reason;
        bool Stored;
    } cases[] = {
        {"a sound formula", book(good), "", true},
        {"tokens past their record", book(cut), "Data!B2 の数式を読み取れません", false},
        {"a token of no formula", book(FormulaRecord(1, 1, 15, NumberResult(3), "\x18\x01")),
         "Data!B2 の数式を読み取れません", false},
        {"a record shorter than a formula's", book(Record(0x0006, Le(1, 2) + Le(1, 2) + Le(15, 2))),
         "Data!B2 の数式を読み取れません", false},
        {"a sheet without its end", unended, u8s(u8"シート「Data」のレコードを読めません（734 バイト目）"),
         false},
        {"a text result without its record",
         book(FormulaRecord(1, 1, 15, TextResult(), PtgStr("a")) + NumberRecord(1, 2, 0)),
         u8s(u8"Data!B2 の数式の文字列の結果を読み取れません"), false},
        {"a text result shorter than it says, another after it",
         book(FormulaRecord(1, 1, 15, TextResult(), PtgStr("a")) +
              Record(0x0207, Le(5, 2) + std::string("\0abc", 4)) + StringRecord("de") +
              Record(0x003C, std::string("\0fg", 3))),
         u8s(u8"Data!B2 の数式の文字列の結果を読み取れません"), false},
        {"a text result's record longer than its text",
         book(FormulaRecord(1, 1, 15, TextResult(), PtgStr("a")) +
              Record(0x0207, Le(2, 2) + std::string("\0abc", 4))),
         u8s(u8"Data!B2 の数式の文字列の結果を読み取れません"), false},
        {"a text record no formula asks for", book(good + StringRecord("x")),
         u8s(u8"Data!B2 の数式の文字列の結果を読み取れません"), false},
        {"a shared formula whose first cell's formula has no tokens",
         book(FormulaRecord(0, 1, 15, NumberResult(3), "") + SharedRecord(0, 2, 1, PtgInt(1)) +
              FormulaRecord(1, 1, 15, NumberResult(3), PtgExp(0, 1))),
         "Data!B1 の数式を読み取れません", false},
        {"a shared formula whose first cell is not given",
         book(FormulaRecord(1, 1, 15, NumberResult(3), PtgExp(5, 5))), "Data!B2 の数式を読み取れません",
         false},
        {"references past their record",
         BiffBook({{"Data", 0, false, false, false, good}}, 0, true, 1200, Record(0x0017, Le(9, 2))),
         u8s(u8"ブックの外部参照の一覧を読み取れません"), false},
        {"references past their record without a formula",
         BiffBook({{"Data", 0, false, false, false, NumberRecord(0, 0, 1)}}, 0, true, 1200,
                  Record(0x0017, Le(9, 2))),
         "", false},
        {"no formula", book(NumberRecord(0, 0, 1)), "", false},
        {"BIFF 5", book(good, false), "", true},
        {"BIFF 5's cell and sheet",
         book(FormulaRecord(1, 1, 15, NumberResult(3), biff5::PtgRef(0, 0) + ref3d + "\x03"), false), "",
         true},
        {"BIFF 5's sheet cut short",
         book(FormulaRecord(1, 1, 15, NumberResult(3), biff5::PtgRef(0, 0) + ref3d.substr(0, 17)), false),
         "Data!B2 の数式を読み取れません", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const WorkbookCheck check = CheckWorkbook(UserFile("r.xls", CompoundFile(c.Stream)));
        EXPECT_EQ(check.Sound, c.Reason.empty()) << check.Reason;
        EXPECT_EQ(check.Reason, u8s(reinterpret_cast<const char8_t*>(c.Reason.c_str())));
        // A sound book can still keep nothing, as the one without a formula does, so this is
        // checked apart from Sound.
        EXPECT_EQ(bool(check.Stored), c.Stored);
    }
    // Every cut of a book's stream reads or is refused, never past its end.
    for (const bool biff8 : {true, false}) {
        SCOPED_TRACE(biff8 ? "BIFF 8" : "BIFF 5");
        // Two formulas, the second with a text result in a record of its own, so that cuts fall
        // within headers, tokens and the text as well as between records.
        const std::string whole =
            biff8 ? book(good + FormulaRecord(2, 1, 15, TextResult(), PtgStr("abc")) +
                         StringRecord(u8s(u8"みかん")))
                  : book(good + FormulaRecord(2, 1, 15, TextResult(), biff5::PtgStr("abc") + ref3d + "\x08") +
                             biff5::StringRecord(Utf8ToCp932(u8s(u8"みかん"))),
                         false);
        // The offset just behind the sheet's end record, whose 4 bytes are its header alone; this
        // is the shortest length at which the whole sheet can be read.
        const size_t end = whole.rfind(std::string("\x0A\x00\x00\x00", 4)) + 4;
        for (size_t size = 0; size <= end; ++size) {
            const std::string stream = whole.substr(0, size);
            // Answers false for a range outside the cut stream. The size is compared by
            // subtraction, since at + n could wrap around for a large offset and seem to fit.
            const StreamRead read = [&](uint64_t at, void* out, size_t n) {
                if (at > stream.size() || n > stream.size() - at) return false;
                std::memcpy(out, stream.data() + at, n);
                return true;
            };
            // The sheets found are handed on even when the cut hides some or all of them. A very
            // short stream may therefore list no sheet and be accepted with empty results, which
            // the check below allows for.
            BookSheets sheets;
            ReadBiffSheets(read, stream.size(), sheets);
            StoredResults stored;
            const auto refused = ReadBiffResults(read, stream.size(), sheets, stored);
            // Any shorter length must be refused or give no sheets, so that a part of a sheet's
            // results is not taken for the whole. At the full length both formulas must be there.
            if (size < end)
                EXPECT_TRUE(refused || stored.Sheets.empty()) << size;
            else
                EXPECT_TRUE(!refused && stored.Sheets.at(0).size() == 2) << size;
        }
    }
}

// A book the suite recalculates (the XML of 2003) shows each formula's stored result
// where the suite shows an error the book does not store (#VALUE!, #REF!: the spreadsheet
// computed otherwise) or a TEXT of a literal code comes out otherwise than the book
// stores it; an error the book stores stays, and a formula storing none is refused.
TEST_F(StoredResultsTest, AnUnprovenValueOfTheSuiteGivesWayToTheStoredResult) {
    // B1 and C1 are errors written bare, and D1 is an ordinary text, the suite's rendering of an
    // era date.
    const std::string sheet = u8s(u8"\"A1\",#VALUE!,#REF!,\"R1.5.1\"\n");
    auto result = [](int32_t column, char kind, std::string value, bool text = false) {
        StoredResult r;
        r.Row = 1, r.Column = column, r.Kind = kind, r.Value = std::move(value);
        // The TEXT call is taken from the formula reader itself, so the result carries the same
        // structure that a checked workbook's would. Function is left at its default, which the
        // refusal case expects to name LET.
        if (text) r.Text = ReadFormula("TEXT(RC[-1],\"ggge\")").Text;
        return r;
    };
    // The first case holds the three outcomes together: B1's error gives way to 5, C1 stays
    // because the book stores #REF! too, and D1 is replaced though it shows no error, since its
    // TEXT came out as R1.5.1 and the book stores 令和元年. In the last case there is nothing to put
    // in place of #VALUE!, so the book is refused.
    const struct {
        const char* Name;
        std::vector<StoredResult> Cells;
        std::string Expected;
        bool Refused;
    } cases[] = {
        {"stored results in the places of the suite's",
         {result(2, 'n', "5"), result(3, 'e', "#REF!"), result(4, 's', u8s(u8"令和元年"), true)},
         u8s(u8"\"A1\",5,#REF!,\"令和元年\"\n"),
         false},
        {"a TEXT the suite shows as stored", {result(4, 's', "R1.5.1", true)}, sheet, false},
        {"a formula storing none",
         {result(2, 0, "")},
         u8s(u8"Sheet1!B1 の数式（LET）をオフィススイートが計算できません"),
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string csv = UserFile("in-Sheet1.csv", sheet);
        StoredResults stored;
        // Placeholders is not set, so the stored results count as computed values that may replace
        // the suite's.
        stored.Recalculate = true;
        stored.Functions = {"LET"};
        stored.NumberFormats = {0};
        stored.Sheets = {c.Cells};
        const auto reason = ShowStoredResults({csv}, stored, {"Sheet1"});
        if (c.Refused) {
            ASSERT_TRUE(reason);
            EXPECT_EQ(*reason, c.Expected);
        } else {
            EXPECT_FALSE(reason) << *reason;
            EXPECT_EQ(ReadAll(csv), c.Expected);
        }
    }
}

} // namespace
} // namespace dv::test
