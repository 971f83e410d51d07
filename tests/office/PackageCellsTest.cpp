// The program's own reading of a package's cells: the values its sheets store, shared
// and inline strings, the results of formulas of every kind, each shown through the
// book's number format, with the suite not started for a book that stores its results.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "document/StoreFixture.h"
#include "office/FakeSuite.h"
#include "office/TestPackage.h"
#include "office/bridge/WorkbookCheck.h"
#include "office/bridge/XlsSub.h"
#include "office/commands/XlsToCsv.h"
#include "office/package/PackageCells.h"
#include "office/package/WorkbookParts.h"
#include "support/FileFaults.h"
#include "support/SjisText.h"

namespace dv::test {
namespace {

std::string u8s(const char8_t* s) {
    return reinterpret_cast<const char*>(s);
}

const std::string MainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const std::string RelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

void Insert(std::string& text, const std::string& before, const std::string& what) {
    text.insert(text.find(before), what);
}

// The workbook `parts` (of SmallWorkbook) with a further sheet named `name` of kind
// `kind` ("worksheet", "chartsheet") and `state`, whose part holds `text`.
std::vector<StoredPart> WithSheet(std::vector<StoredPart> parts, const std::string& name,
                                  const std::string& kind, const std::string& state,
                                  const std::string& text) {
    const std::string id = std::to_string(parts.size() + 1);
    const std::string part = kind + "s/sheet" + id + ".xml";
    Insert(parts[0].Text, "</Types>",
           "<Override PartName=\"/xl/" + part +
               "\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml." +
               (kind == "worksheet" ? "worksheet" : "chartsheet") + "+xml\"/>");
    Insert(parts[2].Text, "</sheets>",
           "<sheet name=\"" + name + "\" sheetId=\"" + id + "\"" +
               (state.empty() ? "" : " state=\"" + state + "\"") + " r:id=\"rId" + id + "\"/>");
    Insert(parts[3].Text, "</Relationships>",
           "<Relationship Id=\"rId" + id + "\" Type=\"" + RelNs + "/" + kind + "\" Target=\"" + part +
               "\"/>");
    parts.emplace_back("xl/" + part, text);
    return parts;
}

std::string Inline(const std::string& at, const std::string& text) {
    return "<c r=\"" + at + "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">" + text + "</t></is></c>";
}

class PackageCellsTest : public FakeSuiteTest {
protected:
    // A suite that leaves a mark when it is started, and reads nothing.
    void UseMarkingFake() { UseFake("touch '" + UserPath("suite-started") + "'\nexit 1\n"); }
    bool SuiteStarted() { return std::filesystem::exists(UserPath("suite-started")); }
};

// The fast job on books that store every formula's result: each cell shows the value the
// book stores through its format, the suite never started. A data table's results, the
// shared strings' escapes and runs, truth values, errors, array and spill ranges, the
// rows and columns as the sheet places them, and texts as the job writes them (commas
// and line breaks dropped, quotes doubled, a character without a CP932 form as '?').
TEST_F(PackageCellsTest, TheFastJobShowsWhatABookStoresWithoutTheSuite) {
    UseMarkingFake();
    struct Case {
        const char* Name;
        std::string Rows, Strings;
        std::u8string Expected;
    };
    std::string longest; // the most characters a cell holds, three bytes each
    for (int i = 0; i < 32767; ++i) longest += u8s(u8"漢");
    const std::vector<Case> cases{
        {"a data table's results",
         "<row r=\"1\">" + Inline("A1", "x") +
             "</row><row r=\"2\"><c r=\"A2\"><v>1</v></c><c r=\"B2\"><f t=\"dataTable\" ref=\"B2:B4\" "
             "dt2D=\"0\" "
             "dtr=\"0\" r1=\"A1\"/><v>10</v></c></row><row r=\"3\"><c r=\"A3\"><v>2</v></c><c "
             "r=\"B3\"><v>20</v>"
             "</c></row><row r=\"4\"><c r=\"A4\"><v>3</v></c><c r=\"B4\"><v>30</v></c></row>",
         "", u8"x,\r\n1,10\r\n2,20\r\n3,30\r\n"},
        {"shared strings",
         "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c><c r=\"C1\" t=\"s\">"
         "<v>2</v></c><c r=\"D1\" t=\"s\"><v>3</v></c></row>",
         u8s(u8"<si><t>A_x0042_C</t></si><si><r><t>東</t></r><r><rPr><b/></rPr><t>京</t></r><rPh sb=\"0\" "
             u8"eb=\"2\"><t>トウキョウ</t></rPh></si><si><t>_x005F_x0041_</t></si><si><t>a_x000D__x000A_b</"
             u8"t></si>"),
         u8"ABC,東京,_x0041_,ab\r\n"},
        {"values of every kind",
         "<row r=\"1\"><c r=\"A1\" t=\"b\"><v>1</v></c><c r=\"B1\" t=\"b\"><f>FALSE()</f><v>0</v></c>"
         "<c r=\"C1\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c><c r=\"D1\" "
         "t=\"str\"><f>\"a\"&amp;\"b\"</f><v>ab</v>"
         "</c><c r=\"E1\" t=\"inlineStr\"><is><r><t>in</t></r><r><t>line</t></r></is></c><c "
         "r=\"F1\"><v>2.5</v>"
         "</c><c r=\"G1\" t=\"e\"><v>#N/A</v></c></row>",
         "", u8"TRUE,FALSE,#DIV/0!,ab,inline,2.5,#N/A\r\n"},
        {"array and spill ranges",
         "<row r=\"1\"><c r=\"A1\"><f t=\"array\" ref=\"A1:A2\">ROW(A1:A2)</f><v>1</v></c><c r=\"B1\" "
         "t=\"str\" cm=\"1\"><f t=\"array\" ref=\"B1:B2\">_xlfn._xlws.SORT(C1:C2)</f><v>a</v></c>" +
             Inline("C1", "b") +
             "</row><row r=\"2\"><c r=\"A2\"><v>2</v></c><c r=\"B2\" t=\"str\"><v>b</v></c>" +
             Inline("C2", "a") + "</row>",
         "", u8"1,a,b\r\n2,b,a\r\n"},
        {"rows and columns as the sheet places them",
         "<row r=\"2\"><c r=\"B2\"><v>5</v></c><c r=\"C2\" s=\"0\"/></row><row r=\"3\"/><row r=\"4\">" +
             Inline("D4", "x") + "</row><row r=\"5\"><c r=\"A5\" t=\"str\"><f>\"\"</f><v></v></c></row>",
         "", u8",,,\r\n,5,,\r\n,,,\r\n,,,x\r\n"},
        {"texts as the fast job writes them",
         "<row r=\"1\">" + Inline("A1", "a,b") + Inline("B1", "line&#10;break") + Inline("C1", "say \"hi\"") +
             Inline("D1", u8s(u8"😀表")) + "</row>",
         "", u8"ab,linebreak,say \"\"hi\"\",?表\r\n"},
        {"texts of 32,767 characters whole",
         Inline("A1", longest) + "<c r=\"B1\" t=\"str\"><f>A1</f><v>" + longest + "</v></c>", "",
         std::u8string(longest.begin(), longest.end()) + u8"," +
             std::u8string(longest.begin(), longest.end()) + u8"\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string rows = c.Rows.starts_with("<row") ? c.Rows : "<row r=\"1\">" + c.Rows + "</row>";
        const std::string book = UserFile("b.xlsx", StoredPackage(SmallWorkbook(rows, c.Strings)));
        XlsToCsvJob job(nullptr, XlsToCsvSettings{}, "");
        ASSERT_TRUE(job.Run({book})) << LastMessage();
        EXPECT_EQ(ReadAll(UserPath("b.csv")), J(c.Expected));
    }
    EXPECT_FALSE(SuiteStarted());
    EXPECT_TRUE(OfficeFolderEmpty());
}

// The fast job shows each number through the book's own format as the spreadsheet of the
// Japanese locale shows it: the first year of an era as 元年, the built-in ids' dates
// without padded months and days, the 大字 of [DBNum2].
TEST_F(PackageCellsTest, NumbersShowThroughTheBooksOwnFormats) {
    UseMarkingFake();
    std::string cells = "<c r=\"A1\" s=\"1\"><v>43586</v></c>";
    const std::vector<int> ids{31, 55, 56, 57, 58};
    for (size_t i = 0; i < ids.size(); ++i)
        cells += "<c r=\"" + std::string(1, static_cast<char>('B' + i)) + "1\" s=\"" + std::to_string(i + 2) +
                 "\"><v>45306</v></c>";
    cells += "<c r=\"G1\" s=\"7\"><v>123</v></c>";
    std::vector<int> xfs{0, 164};
    xfs.insert(xfs.end(), ids.begin(), ids.end());
    xfs.push_back(165);
    const std::string book = UserFile(
        "n.xlsx", StoredPackage(WithStyles(
                      SmallWorkbook("<row r=\"1\">" + cells + "</row>", ""),
                      u8s(u8"<numFmt numFmtId=\"164\" "
                          u8"formatCode=\"[$-ja-JP-x-gannen]ggge&quot;年&quot;m&quot;月&quot;d&quot;日"
                          u8"&quot;\"/><numFmt numFmtId=\"165\" formatCode=\"[DBNum2][$-411]General\"/>"),
                      xfs)));
    XlsToCsvJob job(nullptr, XlsToCsvSettings{}, "");
    ASSERT_TRUE(job.Run({book})) << LastMessage();
    EXPECT_EQ(ReadAll(UserPath("n.csv")),
              J(u8"令和元年5月1日,2024年1月15日,2024年1月,1月15日,R6.1.15,令和6年1月15日,壱百弐拾参\r\n"));
    EXPECT_FALSE(SuiteStarted());
}

// A format the formatter cannot render refuses the book with 30092 naming the cell and
// the code, and the older output stays; so does a cell that cannot be read.
TEST_F(PackageCellsTest, WhatCannotBeShownRefusesTheBookByName) {
    UseMarkingFake();
    struct Case {
        const char* Name;
        std::string Rows;
        std::u8string Reason;
    };
    const std::vector<Case> cases{
        {"a format of five sections", "<c r=\"A1\"><v>1</v></c><c r=\"B1\" s=\"1\"><v>2</v></c>",
         u8"Sheet1!B1 の表示形式「0;0;0;0;0」を表示できません"},
        {"a number that is none", "<c r=\"C1\"><v>1..2</v></c>", u8"Sheet1!C1 の数値「1..2」を読めません"},
        {"a shared string not there", "<c r=\"A1\" t=\"s\"><v>7</v></c>",
         u8"Sheet1!A1 の共有文字列（7）がありません"},
        {"cells out of order", "<c r=\"B1\"><v>1</v></c><c r=\"A1\"><v>2</v></c>",
         u8"Sheet1!A1 が前のセルより前にあります"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string book = UserFile(
            "r.xlsx",
            StoredPackage(WithStyles(SmallWorkbook("<row r=\"1\">" + c.Rows + "</row>", ""),
                                     "<numFmt numFmtId=\"164\" formatCode=\"0;0;0;0;0\"/>", {0, 164})));
        const std::string older = UserFile("r.csv", "old\r\n");
        CXlsSub xls;
        EXPECT_FALSE(xls.SaveWorkbookAsCsv(book, older));
        EXPECT_TRUE(Shown(30092));
        EXPECT_NE(LastMessage().find(u8s(c.Reason.c_str())), std::string::npos) << LastMessage();
        EXPECT_EQ(ReadAll(older), "old\r\n");
    }
    EXPECT_FALSE(SuiteStarted());
    EXPECT_TRUE(OfficeFolderEmpty());
}

// The check keeps what the workbook tells of the book (its sheets' kinds and states, the
// sheet it opens on, its date system), and a read of the sheets takes each as the program
// reads it, a hidden one too.
TEST_F(PackageCellsTest, EverySheetIsReadWithTheBooksFacts) {
    UseMarkingFake();
    std::vector<StoredPart> parts = SmallWorkbook(
        "<row r=\"1\">" + Inline("A1", "one") + "<c r=\"B1\" t=\"d\"><v>1904-01-03</v></c></row>", "");
    parts = WithSheet(parts, "Hidden", "worksheet", "hidden",
                      "<worksheet xmlns=\"" + MainNs + "\"><sheetData><row r=\"1\">" + Inline("A1", "two") +
                          "<c r=\"B1\"><v>3</v></c></row></sheetData></worksheet>");
    parts = WithSheet(parts, "Chart", "chartsheet", "", "<chartsheet xmlns=\"" + MainNs + "\"/>");
    Insert(parts[2].Text, "<sheets>",
           "<workbookPr date1904=\"1\"/><bookViews><workbookView activeTab=\"2\"/></bookViews>");
    const std::string book = UserFile("f.xlsx", StoredPackage(parts));
    const WorkbookCheck check = CheckWorkbook(book);
    ASSERT_TRUE(check.Sound) << check.Reason;
    EXPECT_TRUE(check.Book.Date1904);
    EXPECT_EQ(check.Book.Active, 2u);
    ASSERT_EQ(check.Book.Sheets.size(), 3u);
    std::vector<std::string> sheets;
    for (const SheetInfo& s : check.Book.Sheets)
        sheets.push_back(s.Name + (s.Hidden ? " hidden" : "") + (s.Kind == SheetKind::Chart ? " chart" : "") +
                         " " + std::to_string(s.Columns));
    EXPECT_EQ(sheets, (std::vector<std::string>{"Sheet1 2", "Hidden hidden 2", "Chart chart 0"}));

    CXlsSub xls;
    ASSERT_EQ(xls.ReadWorkbookToFiles(book, UserPath("f.csv"), 1, 2, 1, xls::ToEnd, 1, xls::ToEnd, 1, 1, ","),
              1)
        << LastMessage();
    EXPECT_EQ(ReadAll(UserPath("f(Sheet1).csv")), "one,2\r\n");
    EXPECT_EQ(ReadAll(UserPath("f(Hidden).csv")), "two,3\r\n");
    EXPECT_FALSE(SuiteStarted());
}

// A sheet read in pieces on several workers writes what it writes read whole, byte for
// byte, or refuses it with the same reason: empty rows between pieces as wide as the row
// after them, rows told by their own number, their cells' or neither, a refusal in a
// later piece. The sheets span several of the blocks a part is unpacked in.
TEST_F(PackageCellsTest, ASheetReadInPiecesWritesWhatItWritesWhole) {
    UseMarkingFake();
    // Row r: a shared string, a text with a comma and a quote, and a number under General;
    // every fifth row empty of values, every seventh missing, every third one cell wider.
    // Rows numbered by `told`: 'r' the row, 'c' its cells, 0 neither (none missing then);
    // `inserted` goes before row `at`; after every 40th row, `jump` rows more are left out.
    auto rows = [](char told, int at = 0, const std::string& inserted = "", int count = 12000, int jump = 0) {
        std::string text;
        for (int r = 1; r <= count; ++r) {
            const std::string row = std::to_string(r + r / 40 * jump);
            if (r == at) text += inserted;
            if (r % 7 == 0 && told != 0) continue;
            const std::string rowAt = told == 'r' ? " r=\"" + row + "\"" : "";
            auto cell = [&](const char* column) { return told != 0 ? " r=\"" + (column + row) + "\"" : ""; };
            if (r % 5 == 0) {
                text += "<row" + rowAt + "><c" + cell("B") + "/></row>";
                continue;
            }
            text += "<row" + rowAt + "><c" + cell("A") + " t=\"s\"><v>" + std::to_string(r % 2) +
                    "</v></c><c" + cell("B") + " t=\"inlineStr\"><is><t>名,\"" + row + "</t></is></c><c" +
                    cell("C") + "><v>" + row + ".5</v></c>" +
                    (r % 3 == 0 ? "<c" + cell("D") + "/><c" + cell("E") + "><v>1</v></c>" : "") + "</row>";
        }
        return text;
    };
    // The rows with the row `inserted` (its end tag left out) before the last row begun
    // in the part's first block, reaching past the block: the second piece's first row.
    auto atSecondPiece = [](std::string text, const std::string& inserted) {
        const size_t end = PartBlock::Size - std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" "
                                                         "standalone=\"yes\"?>\n<worksheet xmlns=\"" +
                                                         MainNs + "\"><sheetData>")
                                                 .size();
        const size_t at = text.rfind("<row", end - 1);
        text.insert(at, inserted + std::string(end - at + 8, ' ') + "</row>");
        return text;
    };
    struct Case {
        const char* Name;
        std::string Rows;
        rlim_t Disk = RLIM_INFINITY; // the room for the CSV written
    };
    const std::vector<Case> cases{
        {"numbered rows with gaps", rows('r')},
        {"gaps of thousands of empty rows", rows('r', 0, "", 12000, 2000)},
        {"gaps of thousands of empty rows, told by cells", rows('c', 0, "", 12000, 2000)},
        {"a second piece begun by a row before the last",
         atSecondPiece(rows('r'), "<row r=\"90\"><c r=\"A90\"><v>1</v></c>")},
        {"a second piece begun by a cell of a row before the last",
         atSecondPiece(rows('c'), "<row><c r=\"A90\"><v>1</v></c>")},
        {"rows told by their cells", rows('c')},
        {"rows told by nothing", rows(0)},
        {"a row before the last", rows('r', 9001, "<row r=\"90\"><c r=\"A90\"><v>1</v></c></row>")},
        {"a number that is none", rows('r', 9001, "<row r=\"9000\"><c r=\"C9000\"><v>x</v></c></row>")},
        {"a cell of another row", rows('c', 9001, "<row><c r=\"A8990\"><v>1</v></c></row>")},
        {"a disk full while the pieces are joined", rows('r', 0, "", 60000), 1 << 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::filesystem::remove_all(UserPath("whole"));
        const std::string book =
            UserFile("p.xlsx", StoredPackage(SmallWorkbook(c.Rows, "<si><t>偶</t></si><si><t>奇</t></si>")));
        const WorkbookCheck check = CheckWorkbook(book);
        ASSERT_TRUE(check.Sound) << check.Reason;
        auto read = [&](const std::string& folder, size_t piece) {
            std::filesystem::create_directories(UserPath(folder));
            const FileSizeLimit disk(c.Disk);
            const OwnSheets own =
                ReadPackageSheets(check, {0}, UserPath(folder), "p", {}, nullptr, nullptr, piece);
            return std::pair(own.Read ? ReadAll(own.Files.at(0)) : std::string(), own.Reason);
        };
        const auto whole = read("whole", SIZE_MAX);
        if (c.Disk != RLIM_INFINITY) {
            EXPECT_EQ(whole.second, "書き込めません");
            for (const auto& e : std::filesystem::directory_iterator(UserPath("whole")))
                ADD_FAILURE() << e.path();
        }
        for (size_t piece : {1, 100'000, 300'000}) {
            SCOPED_TRACE(piece);
            EXPECT_EQ(read("piece" + std::to_string(piece), piece), whole);
        }
    }
    EXPECT_FALSE(SuiteStarted());
}

// The empty rows of a gap go to the sheet's file as they are written, whatever the
// pieces: never held whole in a piece's text or in the file's buffer. A gap of 2 GB of
// text (a million rows of 2,000 columns), the file limited to 1 MiB, read in pieces in
// an address space that cannot hold the gap: refused for the full disk, as read whole.
TEST_F(PackageCellsTest, AGapReadInPiecesIsWrittenAsItGoes) {
    UseMarkingFake();
    std::string rows;
    for (int r : {1, 1'000'201})
        for (int k = r; k < r + 200; ++k) {
            const std::string n = std::to_string(k);
            rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + n + "</v></c><c r=\"BXX" + n +
                    "\"><v>1</v></c></row>";
        }
    const WorkbookCheck check = CheckWorkbook(UserFile("gap.xlsx", StoredPackage(SmallWorkbook(rows, ""))));
    ASSERT_TRUE(check.Sound) << check.Reason;
    auto read = [&](size_t piece) {
        const std::string folder = UserPath("piece" + std::to_string(piece));
        std::filesystem::create_directories(folder);
        const FileSizeLimit disk(1 << 20);
        return ReadPackageSheets(check, {0}, folder, "g", {}, nullptr, nullptr, piece);
    };
    const OwnSheets whole = read(SIZE_MAX);
    ASSERT_FALSE(whole.Read);
    ASSERT_EQ(whole.Reason, "書き込めません");
    // Read in pieces in an address space of 1 GiB more than the process holds; the
    // process ends with 0 when that refused the sheet as read whole.
    auto readInLittleSpace = [&](size_t piece) {
        long pages = 0;
        if (FILE* f = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
            std::fclose(f);
        }
        const rlim_t room = static_cast<rlim_t>(pages) * ::sysconf(_SC_PAGESIZE) + (rlim_t{1} << 30);
        const rlimit space{room, room};
        if (pages == 0 || ::setrlimit(RLIMIT_AS, &space) != 0) std::_Exit(2);
        const OwnSheets own = read(piece);
        std::_Exit(!own.Read && own.Reason == whole.Reason ? 0 : 1);
    };
    // Pieces of one row (the gap before a piece) and of 4 KiB (the gap inside one).
    for (size_t piece : {1, 4096})
        EXPECT_EXIT(readInLittleSpace(piece), ::testing::ExitedWithCode(0), "") << piece;
    EXPECT_FALSE(SuiteStarted());
}

// A book that asks for a recalculation, or holds a formula without a result, is still the
// suite's to compute; one without a formula has nothing to compute, whatever it asks for.
TEST_F(PackageCellsTest, ABookToBeComputedGoesToTheSuite) {
    UseMarkingFake();
    const struct {
        const char* Name;
        std::string Rows;
        bool AsksForRecalculation, ReadItself;
    } cases[] = {
        {"a formula without a result", "<c r=\"A1\"><f>1+1</f></c>", false, false},
        {"a recalculation asked for", "<c r=\"A1\"><f>1+1</f><v>2</v></c>", true, false},
        {"no formula", "<c r=\"A1\"><v>1</v></c><c r=\"B1\"><v>2</v></c>", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<StoredPart> parts = SmallWorkbook("<row r=\"1\">" + c.Rows + "</row>", "");
        if (c.AsksForRecalculation) Insert(parts[2].Text, "</workbook>", "<calcPr fullCalcOnLoad=\"1\"/>");
        const WorkbookCheck check = CheckWorkbook(UserFile("c.xlsx", StoredPackage(parts)));
        EXPECT_TRUE(check.Sound);
        EXPECT_EQ(ReadsCellsItself(check), c.ReadItself);
        XlsToCsvJob job(nullptr, XlsToCsvSettings{}, "");
        EXPECT_EQ(job.Run({UserPath("c.xlsx")}), c.ReadItself);
        EXPECT_EQ(SuiteStarted(), !c.ReadItself);
        if (c.ReadItself) {
            EXPECT_EQ(ReadAll(UserPath("c.csv")), "1,2\r\n");
        }
        std::filesystem::remove(UserPath("suite-started"));
    }
}

// What the suite computed of a book is shown only where it is proven: a TEXT of a literal
// code is computed by the program's own formatter from the value of its first argument
// (a number, a text, a cell of the book or one the suite computed, a shared formula's
// cell moved as the formula is), else refused naming the cell; an error the suite shows
// where the spreadsheet computes otherwise (#VALUE!, #REF!, Err:5xx) refuses the book
// naming the cell and the formula unless the book stores that error itself (an error the
// book types as a value is no formula, whatever the suite keeps it as); a table's
// structured reference, which the suite cannot resolve, refuses naming the cell. The book
// is read as the suite saved it (`Computed`: its formulas' values, "" for a cell it left
// out), each formula without a stored result.
TEST_F(PackageCellsTest, OnlyWhatIsProvenOfTheSuitesValuesIsShown) {
    struct Case {
        const char* Name;
        std::string Rows, Computed;
        std::u8string Expected; // the sheet's text, or the reason it is refused
        bool Refused = false;
    };
    const std::string a2 = "<row r=\"1\"><c r=\"A1\"><v>43586</v></c>";
    auto text = [](const std::string& at, const std::u8string& formula, const std::string& value = "x") {
        return "<c r=\"" + at + "\" t=\"str\"><f>" + u8s(formula.c_str()) + "</f>" +
               (value.empty() ? std::string() : "<v>" + value + "</v>") + "</c>";
    };
    const std::vector<Case> cases{
        {"a date through an era of its own",
         a2 +
             text("B1",
                  u8"TEXT(A1,&quot;[$-ja-JP-x-gannen]ggge&quot;&quot;年&quot;&quot;m&quot;&quot;月&quot;&"
                  u8"quot;d&quot;&quot;日&quot;&quot;&quot;)",
                  "") +
             "</row>",
         a2 + text("B1", u8"TEXT(A1,&quot;x&quot;)", "R1") + "</row>", u8"43586,\"令和元年5月1日\"\n"},
        {"the era and kanji numerals of the Japanese locale",
         a2 + text("B1", u8"TEXT(A1,&quot;[$-ja-JP-x-gannen]ggge年m月d日&quot;)", "") +
             text("C1", u8"TEXT(123,&quot;[DBNum1]General&quot;)", "") + "</row>",
         a2 + text("B1", u8"T", "#VALUE!") + text("C1", u8"T", "") + "</row>",
         u8"43586,\"令和元年5月1日\",\"百二十三\"\n"},
        {"a number, a text and a cell the suite computed",
         "<row r=\"1\"><c r=\"A1\"><f>1+2</f></c>" + text("B1", u8"TEXT(123,&quot;0.0&quot;)", "") +
             text("C1", u8"TEXT(&quot;abc&quot;,&quot;@&quot;&quot;様&quot;&quot;&quot;)", "") +
             text("D1", u8"TEXT($A$1,&quot;000&quot;)", "") + "</row>",
         "<row r=\"1\"><c r=\"A1\"><f>1+2</f><v>3</v></c>" + text("B1", u8"T") + text("C1", u8"T") +
             text("D1", u8"T") + "</row>",
         u8"3,\"123.0\",\"abc様\",\"003\"\n"},
        {"a shared formula's cells, each of its own row",
         "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\" t=\"str\"><f t=\"shared\" si=\"0\" "
         "ref=\"B1:B2\">TEXT(A1,&quot;0.00&quot;)</f></c></row><row r=\"2\"><c r=\"A2\"><v>2</v></c><c "
         "r=\"B2\" t=\"str\"><f t=\"shared\" si=\"0\"/></c></row>",
         "<row r=\"1\"><c r=\"A1\"><v>1</v></c>" + text("B1", u8"T") +
             "</row><row r=\"2\"><c r=\"A2\"><v>2</v></c>" + text("B2", u8"T") + "</row>",
         u8"1,\"1.00\"\n2,\"2.00\"\n"},
        {"a TEXT inside a formula",
         a2 + text("B1", u8"&quot;x&quot;&amp;TEXT(A1,&quot;0&quot;)", "") + "</row>",
         a2 + text("B1", u8"T", "x43586") + "</row>",
         u8"Sheet1!B1 の数式（TEXT）の1つめの引数の値が分からず、書式「0」で表示できません", true},
        {"a TEXT whose format the formatter does not render",
         a2 + text("B1", u8"TEXT(A1,&quot;0;0;0;0;0&quot;)", "") + "</row>",
         a2 + text("B1", u8"T") + "</row>", u8"Sheet1!B1 の数式（TEXT）の書式「0;0;0;0;0」を表示できません",
         true},
        {"#VALUE! the book does not store", "<row r=\"1\"><c r=\"A1\"><f>&quot;a&quot;+1</f></c></row>",
         "<row r=\"1\"><c r=\"A1\" t=\"e\"><f>1</f><v>#VALUE!</v></c></row>",
         u8"Sheet1!A1 の数式（\"a\"+1）をオフィススイートが計算できません（#VALUE!）", true},
        {"#REF! of a range's cell the book does not know", "<row r=\"1\"><c r=\"A1\"><f>1</f></c></row>",
         "<row r=\"1\"><c r=\"A1\"><f t=\"array\" ref=\"A1:A2\">1</f><v>1</v></c></row><row r=\"2\"><c "
         "r=\"A2\" t=\"e\"><v>#REF!</v></c></row>",
         u8"Sheet1!A2 の数式をオフィススイートが計算できません（#REF!）", true},
        {"the error the book stores, and one the suite computes as the spreadsheet does",
         "<row r=\"1\"><c r=\"A1\" t=\"e\"><f>&quot;a&quot;+1</f><v>#VALUE!</v></c><c r=\"B1\"><f>1/0</f></c>"
         "</row>",
         "<row r=\"1\"><c r=\"A1\" t=\"e\"><f>1</f><v>#VALUE!</v></c><c r=\"B1\" t=\"e\"><f>1</f>"
         "<v>#DIV/0!</v></c></row>",
         u8"#VALUE!,#DIV/0!\n"},
        {"errors typed as values, which the suite keeps as formulas of them",
         "<row r=\"1\"><c r=\"A1\"><f>1+1</f></c></row><row r=\"2\"><c r=\"A2\" t=\"e\"><v>#VALUE!</v></c>"
         "<c r=\"B2\" t=\"e\"><v>#REF!</v></c><c r=\"C2\" t=\"e\"><v>#NAME?</v></c></row>",
         "<row r=\"1\"><c r=\"A1\"><f>1+1</f><v>2</v></c></row><row r=\"2\"><c r=\"A2\" t=\"e\">"
         "<f>#VALUE!</f><v>#VALUE!</v></c><c r=\"B2\" t=\"e\"><f>#REF!</f><v>#REF!</v></c><c r=\"C2\" "
         "t=\"e\"><f>#NAME?</f><v>#NAME?</v></c></row>",
         u8"2,,\n#VALUE!,#REF!,#NAME?\n"},
        {"a table's structured reference",
         "<row r=\"2\"><c r=\"C2\"><v>2</v></c><c r=\"D2\"><v>3</v></c><c r=\"E2\"><f>[@数量]*[@単価]</f></c>"
         "</row>",
         "<row r=\"2\"><c r=\"E2\"><f>1</f><v>6</v></c></row>",
         u8"Sheet1!E2 の数式（[@数量]*[@単価]）をオフィススイートが計算できません", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const WorkbookCheck check =
            CheckWorkbook(UserFile("b.xlsx", StoredPackage(SmallWorkbook(c.Rows, ""))));
        ASSERT_TRUE(check.Sound) << check.Reason;
        ASSERT_FALSE(ReadsCellsItself(check));
        const ComputedBook values =
            ReadComputedCells(check, UserFile("c.xlsx", StoredPackage(SmallWorkbook(c.Computed, ""))));
        const std::string expected = u8s(c.Expected.c_str());
        if (c.Refused) {
            EXPECT_FALSE(values.Read);
            EXPECT_TRUE(values.Reason.starts_with(expected)) << values.Reason;
            continue;
        }
        ASSERT_TRUE(values.Read) << values.Reason;
        const std::string folder = UserPath("own");
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        const OwnSheets own = ReadPackageSheets(check, {0}, folder, "b", {}, nullptr, &values);
        ASSERT_TRUE(own.Read) << own.Reason;
        EXPECT_EQ(ReadAll(own.Files.at(0)), expected);
    }
}

// The escapes of a package's texts and its ISO 8601 dates.
TEST(PackageCells, EscapesAndDatesReadAsTheSpreadsheetReadsThem) {
    const std::vector<std::pair<std::string, std::string>> escapes{
        {"A_x0042_C", "ABC"},
        {"_x005F_x0042_", "_x0042_"},
        {"_xD83D__xDE00_", u8s(u8"😀")},
        {"_xD83D_x", u8s(u8"\uFFFD") + "x"},
        {"_x00e9_ _x12_ _xZZZZ_", u8s(u8"é _x12_ _xZZZZ_")},
        {"plain", "plain"},
    };
    for (const auto& [text, decoded] : escapes) EXPECT_EQ(DecodeXmlEscapes(text), decoded) << text;
    const struct {
        const char* Text;
        bool Date1904;
        double Serial; // -1: none
    } dates[] = {
        {"2024-01-15", false, 45306}, {"2024-01-15T12:00:00", false, 45306.5},
        {"1900-01-01", false, 1},     {"1900-02-28", false, 59},
        {"1900-03-01", false, 61},    {"1904-01-02", true, 1},
        {"T06:00:00", false, 0.25},   {"2024-13-01", false, -1},
        {"15/01/2024", false, -1},    {"2024-01-15T25", false, -1},
    };
    for (const auto& d : dates) {
        double serial = -1;
        const bool read = IsoDateSerial(d.Text, d.Date1904, serial);
        EXPECT_EQ(read, d.Serial >= 0) << d.Text;
        if (read) {
            EXPECT_DOUBLE_EQ(serial, d.Serial) << d.Text;
        }
    }
}

} // namespace
} // namespace dv::test
