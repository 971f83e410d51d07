// The workbook and document bridges without the office suite: names, cell types, the
// reading of sheets the suite writes, the text forms of documents, and the failures of
// a suite that is missing, writes nothing or hangs (a fake program in its place).
#include <gtest/gtest.h>

#include <zlib.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <system_error>

#include "document/StoreFixture.h"
#include "office/FakeSuite.h"
#include "office/StdioFaults.h"
#include "office/TestPackage.h"
#include "office/bridge/DocSub.h"
#include "office/bridge/WorkbookCheck.h"
#include "office/bridge/WorkbookWrite.h"
#include "office/bridge/XlsSub.h"
#include "office/commands/ExcelOutput.h"
#include "office/commands/XlsToCsv.h"
#include "office/package/WorkbookParts.h"
#include "office/suite/OfficeSuite.h"
#include "office/suite/SuiteCsv.h"
#include "office/suite/WorkbookProof.h"
#include "support/FileFaults.h"
#include "view/MainStore.h"

namespace dv::test {
namespace {

// A UTF-8 literal as a plain string (texts the suite writes or reads).
std::string u8s(const char8_t* s) {
    return reinterpret_cast<const char*>(s);
}

TEST(XlsSub, ExcelColumnName) {
    const std::pair<int, const char*> cases[] = {{0, "A"},       {25, "Z"},    {26, "AA"},
                                                 {701, "ZZ"},    {702, "AAA"}, {9998, "NTO"},
                                                 {16383, "XFD"}, {16384, ""},  {-1, ""}};
    for (const auto& [index, name] : cases) EXPECT_EQ(CXlsSub::ExcelColumnName(index), name) << index;
}

TEST(XlsSub, NumberOrText) {
    const std::pair<const char*, bool> cases[] = {
        {"0", true},
        {"10", true},
        {"-3", true},
        {"0.5", true},
        {"-0.25", true},
        {"123456789012345", true},
        {"1234567890123456", false},
        {"001", false},
        {"0120-123-456", false},
        {"1,234", false},
        {"1.50", false},
        {"5.", false},
        {".5", false},
        {"-0", false},
        {"+1", false},
        {"1e5", false},
        {" 1", false},
        {"", false},
        {"-", false},
        {"12345678901234.5", true},
        {"1234567890123.456", false},
    };
    for (const auto& [text, number] : cases) EXPECT_EQ(IsPlainNumberText(text), number) << text;
}

TEST(XlsSub, SheetNamesFollowTheWorkbookRules) {
    const std::string long40(40, 'x');
    struct Case {
        std::string Name;
        std::vector<std::string> Taken;
        std::string Expected;
    } cases[] = {
        {"売上[2024]/集計", {}, "売上2024集計"},
        {"'quoted'", {}, "quoted"},
        {"a:b*c?d\\e", {}, "abcde"},
        {long40, {}, std::string(31, 'x')},
        {"", {}, "Sheet3"},
        {"[]", {}, "Sheet3"},
        {"data", {"DATA"}, "data(2)"},
        {"data", {"data", "Data(2)"}, "data(3)"},
        {long40, {std::string(31, 'x')}, std::string(28, 'x') + "(2)"},
        // A file name's bytes as the screen shows them: CP932 (ソ, 表 and 十 end in 0x5C,
        // a backslash only in ASCII), bytes of no known code as marks; UTF-8 as it is.
        {"\x83\x5C\x81\x5B\x83\x67", {}, u8s(u8"ソート")},
        {"\x95\x5C[1]", {}, u8s(u8"表1")},
        {"\x8F\x5C" + std::string(40, 'x'), {}, u8s(u8"十") + std::string(30, 'x')},
        {"a\xFF", {}, u8s(u8"a\uFFFD")},
        {u8s(u8"売上"), {u8s(u8"売上")}, u8s(u8"売上(2)")},
        // No character that XML refuses: control characters, U+FFFE and U+FFFF.
        {"a\x01"
         "b\tc\x7F",
         {},
         "abc"},
        {u8s(u8"x\uFFFFy\uFFFE"), {}, "xy"},
        {"\x01", {}, "Sheet3"},
    };
    for (const auto& c : cases) EXPECT_EQ(ExcelSheetName(c.Name, c.Taken, 3), c.Expected) << c.Name;
}

TEST(DocSub, TextForms) {
    // The suite's text: byte-order mark dropped, paragraphs ended by CR, CP932.
    EXPECT_EQ(CDocSub::GetWordSelectionText("\xEF\xBB\xBF"
                                            "a\nb\r\nc\n"),
              "a\rb\rc\r");
    EXPECT_EQ(CDocSub::GetWordSelectionText(u8s(u8"本文\n")), J(u8"本文") + "\r");
    // The text file: CR becomes CR LF unless a CR LF pair is already there.
    EXPECT_EQ(DocumentTextFileBytes("a\rb\r"), "a\r\nb\r\n");
    EXPECT_EQ(DocumentTextFileBytes("a\r\nb\rc"), "a\r\nb\rc");
    EXPECT_EQ(DocumentTextFileBytes(""), "");
}

TEST(DocSub, MarkedTextShadesEachMarker) {
    const std::string text = J(u8"前【語】と【語】\r\n<語>&【他】");
    const std::string html = MarkedTextHtml(text, 0x0000FFFF, J(u8"語")); // yellow as 0x00BBGGRR
    const std::string span = "<span style=\"background:#FFFF00\">" + u8s(u8"【語】") + "</span>";
    size_t n = 0;
    for (size_t p = html.find(span); p != std::string::npos; p = html.find(span, p + 1)) ++n;
    EXPECT_EQ(n, 2u);
    EXPECT_NE(html.find("<p>&lt;" + u8s(u8"語") + "&gt;&amp;" + u8s(u8"【他】") + "</p>"), std::string::npos);
    // -1 marks nothing.
    EXPECT_EQ(MarkedTextHtml(text, -1, J(u8"語")).find("<span"), std::string::npos);
}

// Sheets as the suite writes them (UTF-8, LF, quoted where needed), read by range.
class SheetReadTest : public StoreTest {
protected:
    std::vector<std::string> Read(const std::string& csvText, SheetRange range, bool* read = nullptr) {
        const std::string csv = UserFile("sheet.csv", csvText);
        std::vector<std::string> lines;
        std::string error;
        const SheetLines r = ReadSheetLines(
            csv, range, [&](const std::string& l) { lines.push_back(l); }, error);
        EXPECT_NE(r, SheetLines::Failed) << error;
        if (read) *read = r == SheetLines::Read;
        return lines;
    }
    static SheetRange All(char delimiter = ',', bool stop = false) {
        return SheetRange{1, xls::ToEnd, 1, xls::ToEnd, 1, xls::ToEnd, stop, delimiter};
    }
};

TEST_F(SheetReadTest, RecordsOfTheSuitesCsv) {
    const std::string csv = UserFile("r.csv", "a,\"x,y\",\"q\"\"r\"\r\n\"line1\nline2\",,\"\"\nlast,b");
    SuiteCsvReader reader;
    ASSERT_TRUE(reader.Open(csv));
    std::vector<std::string> f;
    ASSERT_TRUE(reader.Next(f));
    EXPECT_EQ(f, (std::vector<std::string>{"a", "x,y", "q\"r"}));
    ASSERT_TRUE(reader.Next(f));
    EXPECT_EQ(f, (std::vector<std::string>{"line1\nline2", "", ""}));
    ASSERT_TRUE(reader.Next(f));
    EXPECT_EQ(f, (std::vector<std::string>{"last", "b"}));
    EXPECT_FALSE(reader.Next(f));
}

// A read that fails is no end of the sheet: the reader says so with the system's reason,
// gives no record cut by it, and every reading of sheets made of it fails with the reason.
TEST_F(SheetReadTest, AFailedReadIsNoEnd) {
    const std::string eisdir = std::generic_category().message(EISDIR);
    const std::string eio = std::generic_category().message(EIO);
    // A folder opens as a stream on this system, and its first read fails.
    const std::string folder = UserPath("");
    SuiteCsvReader reader;
    ASSERT_TRUE(reader.Open(folder));
    std::vector<std::string> f;
    EXPECT_FALSE(reader.Next(f));
    EXPECT_TRUE(reader.Failed());
    EXPECT_FALSE(reader.Valid());
    EXPECT_EQ(reader.Error(), eisdir);
    // A read failing after the first block: the records of that block, none after, and
    // not the one the failure cut.
    auto first = [](int64_t record) {
        std::string field = "r";
        field += std::to_string(record);
        return field;
    };
    std::string text;
    int64_t records = 0;
    while (text.size() <= TextStream::BufferSize) text.append(first(++records)).append(",\"x\ny\"\n");
    const std::string big = UserFile("big.csv", text);
    {
        StdioReadFault fault(UserPath(""), 2, 1);
        ASSERT_TRUE(reader.Open(big));
        int64_t read = 0;
        while (reader.Next(f)) {
            ++read;
            ASSERT_EQ(f, (std::vector<std::string>{first(read), "x\ny"}));
        }
        EXPECT_GT(read, 0);
        EXPECT_LT(read, records);
        EXPECT_EQ(reader.Error(), eio);
        EXPECT_EQ(fault.Failed(), 1);
    }
    // Read again unharmed: whole, the fault was one read.
    ASSERT_TRUE(reader.Open(big));
    int64_t read = 0;
    while (reader.Next(f)) ++read;
    EXPECT_EQ(read, records);
    EXPECT_FALSE(reader.Failed());

    const std::string sheetFailed =
        u8s(u8"オフィススイートが書き出したシートを読み込めませんでした（") + eisdir + u8s(u8"）");
    SuiteCsvShape shape;
    std::string error;
    EXPECT_FALSE(MeasureSuiteCsv(folder, shape, error));
    EXPECT_EQ(error, eisdir);
    EXPECT_EQ(SheetRangeUse(folder, All(), error), SheetLines::Failed);
    EXPECT_EQ(error, sheetFailed);
    std::vector<std::string> lines;
    EXPECT_EQ(ReadSheetLines(
                  folder, All(), [&](const std::string& l) { lines.push_back(l); }, error),
              SheetLines::Failed);
    EXPECT_EQ(error, sheetFailed);
    EXPECT_TRUE(lines.empty());
    const std::string sheet = UserFile("sheet.csv", "\"a\",\"b\"\n"), own = UserFile("own.csv", "a,b\n");
    EXPECT_EQ(TextSheetDifference(folder, own, ','), sheetFailed);
    // A sheet that cannot be opened is not let pass uncompared either.
    EXPECT_EQ(TextSheetDifference(UserPath("gone.csv"), own, ','),
              SheetUnreadReason(std::generic_category().message(ENOENT)));
    EXPECT_EQ(TextSheetDifference(sheet, folder, ','),
              u8s(u8"確認したブックの写しを読み込めませんでした（") + eisdir + u8s(u8"）"));
    EXPECT_EQ(TextSheetDifference(sheet, own, ','), std::nullopt);
    // A sheet whose one read fails at the second look (the first measured it) is no
    // whole sheet either.
    StdioReadFault second(UserPath(""), 2, 1);
    EXPECT_EQ(ReadSheetLines(
                  UserFile("two.csv", "a,b\nc,d\n"), All(), [&](const std::string& l) { lines.push_back(l); },
                  error),
              SheetLines::Failed);
}

TEST_F(SheetReadTest, RangesBlankRowsAndDelimiters) {
    const std::string ten =
        "r1,a,b\nr2,a,b\nr3,a,b\nr4,a,b\nr5,a,b\nr6,a,b\nr7,a,b\nr8,a,b\nr9,a,b\nr10,a,b\n";
    struct Case {
        const char* Name;
        std::string Csv;
        SheetRange Range;
        std::vector<std::string> Expected;
    } cases[] = {
        {"rows 2..5", ten, {1, 1, 2, 5, 1, xls::ToEnd, false, ','}, {"r2,a,b", "r3,a,b", "r4,a,b", "r5,a,b"}},
        {"columns 2..3", "x,y,z\n", {1, 1, 1, xls::ToEnd, 2, 3, false, ','}, {"y,z"}},
        {"last values beyond the sheet", "a,b\nc,d\n", All(), {"a,b", "c,d"}},
        {"blank row kept", "a,b,c\n,,\nd,e,f\n", All(), {"a,b,c", ",,", "d,e,f"}},
        {"blank row stops", "a,b,c\n,,\nd,e,f\n", All(',', true), {"a,b,c"}},
        {"comma removed", "\"1,234\",x\n", All(), {"1234,x"}},
        {"comma kept with TAB", "\"1,234\",x\n", All('\t'), {"1,234\tx"}},
        {"line break removed", "\"a\nb\",c\n", All(), {"ab,c"}},
        {"short row padded", "a,b,c\nd\n", All(), {"a,b,c", "d,,"}},
        {"delimiter never a trail byte", u8s(u8"表|ソ\n") + "x\n", All('|'), {J(u8"表ソ"), "x"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Read(c.Csv, c.Range), c.Expected) << c.Name;
}

// Only a sheet that holds no value is skipped: one whose only value is A1 is read.
TEST_F(SheetReadTest, EmptySheetsAreSkipped) {
    bool read = true;
    EXPECT_TRUE(Read("\n", All(), &read).empty());
    EXPECT_FALSE(read);
    EXPECT_TRUE(Read("\"\"\n", All(), &read).empty());
    EXPECT_FALSE(read);
    EXPECT_EQ(Read("only\n", All(), &read), std::vector<std::string>{"only"});
    EXPECT_TRUE(read);
    EXPECT_EQ(Read("\"x,y\"\n", All(), &read), std::vector<std::string>{"xy"});
    EXPECT_EQ(Read("0\n", All(',', true), &read), std::vector<std::string>{"0"});
    std::string error;
    EXPECT_EQ(SheetRangeUse(UserFile("one.csv", "only\n"), All(), error), SheetLines::Read);
    EXPECT_EQ(SheetRangeUse(UserFile("none.csv", "\n"), All(), error), SheetLines::Empty);
    // A column range beyond the sheet reads nothing of it.
    EXPECT_TRUE(Read("a,b\nc,d\n", {1, 1, 1, xls::ToEnd, 3, xls::ToEnd, false, ','}, &read).empty());
    EXPECT_FALSE(read);
}

// A text's sheet as the suite wrote it (every text quoted) against the program's own
// reading of the text: counts and cells of text compared, values the suite's to show.
TEST_F(SheetReadTest, TextSheetAgainstTheProgramsReading) {
    const std::string long29 = u8s(u8"あああああああああああああああああああああああああああああ");
    struct Case {
        const char* Name;
        std::string Sheet, Text;
        char Separator;
        std::string Reason; // empty: they agree
    } cases[] = {
        {"quotes, separators inside, kana, a leading zero taken as a number",
         u8s(u8"\"名前\",\"ｱｲｳ,商事\",1,\"q\"\"r\"\n"), u8s(u8"名前,\"ｱｲｳ,商事\",001,\"q\"\"r\"\r\n"), ',',
         ""},
        {"a number and a date shown the suite's way", "\"a\",1.00E+05,2024-01-05,TRUE\n",
         "a,1e5,2024/1/5,true\n", ',', ""},
        {"empty fields and rows at the ends, a blank row inside", "\"a\",\"b\",\n,,\n\"c\",,\n",
         "a,b\r\n\r\nc,,,\r\n\r\n\r\n", ',', ""},
        {"TAB, quoted line breaks as LF", "\"a\nb\",\"x\ty\",\"c\"\n", "\"a\r\nb\"\t\"x\ty\"\tc\r", '\t', ""},
        {"a cell the suite read as a formula", "\"a\",\"#NAME?\"\n\"b\",2\n", "a,=FOO()\r\nb,=1+1\r\n", ',',
         u8s(u8"1行目の2項目めが違います（テキストは「=FOO()」、オフィススイートは「#NAME?」）")},
        {"a quote before the end of a field", "\"a\",\"\"\"b\"\"c\"\n", "a,\"b\"c\n", ',',
         u8s(u8"1行目の2項目めが違います（テキストは「bc」、オフィススイートは「\"b\"c」）")},
        {"texts shown cut at 20 characters", std::string(1, '"').append(long29).append("\"\n"),
         std::string(long29, 0, 3 * 28).append(u8s(u8"い\n")), ',',
         u8s(u8"（テキストは「ああああああああああああああああああああ…」")},
        {"texts shown cut at their first line break", "\"ab\nce\"\n", "\"ab\r\ncd\"\n", ',',
         u8s(u8"（テキストは「ab…」、オフィススイートは「ab…」）")},
        {"a field the suite left empty", ",\"b\"\n", "a,b\n", ',', u8s(u8"1行目の1項目めが違います")},
        {"fields beyond the suite's", "\"a\",\"b\"\n\"c\",\n", "a,b\nc,d,e\n", ',',
         u8s(u8"2行目の項目数が違います（テキストは3、オフィススイートは1）")},
        {"rows beyond the suite's", "\"a\"\n\n", "a\n\nb\n\n", ',',
         u8s(u8"行数が違います（テキストは3行、オフィススイートは1行）")},
        {"rows beyond the text's", "\"a\"\n,\n\"b\",\n", "a\n", ',',
         u8s(u8"行数が違います（テキストは1行、オフィススイートは3行）")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto differs =
            TextSheetDifference(UserFile("sheet.csv", c.Sheet), UserFile("text.csv", c.Text), c.Separator);
        if (c.Reason.empty()) {
            EXPECT_FALSE(differs) << *differs;
        } else {
            ASSERT_TRUE(differs);
            EXPECT_NE(differs->find(c.Reason), std::string::npos) << *differs;
        }
    }
    // A copy in CP932 is decoded as read, across the reader's blocks (a character cut at
    // the first block's end), and a difference past them is named in UTF-8.
    const std::string row = u8s(u8"\"名前\",\"ｱｲｳ\"\n"), many = std::string((1 << 20) - 1, 'x');
    std::string sheet = "\"" + many + u8s(u8"表\"\n"), text = many + J(u8"表\r\n");
    for (int i = 0; i < 3000; ++i) sheet += row, text += J(u8"名前,ｱｲｳ\r\n");
    const std::string sheetPath = UserFile("sheet.csv", sheet);
    EXPECT_FALSE(
        TextSheetDifference(sheetPath, UserFile("text.txt", text), ',', "テキスト", TextCode::Cp932));
    const auto differs =
        TextSheetDifference(UserFile("sheet.csv", sheet + u8s(u8"\"ン\"\n")),
                            UserFile("text.txt", text + J(u8"ソ\r\n")), ',', "テキスト", TextCode::Cp932);
    ASSERT_TRUE(differs);
    EXPECT_NE(differs->find(u8s(u8"3002行目の1項目めが違います（テキストは「ソ」")), std::string::npos)
        << *differs;
}

// Export failures that are decided before anything is written.
class ExportTest : public StoreTest {};

TEST_F(ExportTest, DataBeyondAWorksheetIsRefusedBeforeWriting) {
    CXlsSub xls;
    ExportList list;
    list.Rows.push_back(std::vector<std::string>(xls::MaxColumns + 1, "v"));
    EXPECT_EQ(xls.ExportToExcel(xls::ShowResultList, "", 1, &list, xls::MaxColumns + 1, nullptr), 0);
    EXPECT_TRUE(Shown(30090));
    EXPECT_TRUE(Ui().OpenedWithDesktop.empty());

    std::string wide;
    for (int i = 0; i <= xls::MaxColumns; ++i) wide += i ? ",v" : "v";
    const std::string csv = UserFile("wide.csv", wide + "\r\n");
    const std::string book = UserPath("wide.xls");
    EXPECT_EQ(xls.WriteCsvFilesToWorkbook(1, 1, {csv}, book, 1), 0);
    EXPECT_FALSE(std::filesystem::exists(book + "x"));
}

TEST_F(ExportTest, OverwriteRefusedLeavesTheWorkbook) {
    const std::string csv = UserFile("a.csv", "1,2\r\n");
    const std::string existing = UserFile("a.xlsx", "old");
    Ui().QueueAnswer(mb::IdNo);
    CXlsSub xls;
    EXPECT_EQ(xls.WriteCsvFilesToWorkbook(1, 1, {csv}, UserPath("a.xls"), 1), 0);
    EXPECT_NE(LastMessage().find(existing), std::string::npos); // the question names the .xlsx
    EXPECT_EQ(ReadAll(existing), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root_ / "user"), {}), 2);
}

TEST_F(ExportTest, UnwritableFolderLeavesNothing) {
    const std::string csv = UserFile("a.csv", "1,2\r\n");
    CXlsSub xls;
    EXPECT_EQ(xls.WriteCsvFilesToWorkbook(1, 1, {csv}, UserPath("no/such/folder/a.xls"), 1), 0);
    EXPECT_TRUE(Shown(30091));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root_ / "user"), {}), 1);
}

// A workbook that does not fit the disk (a file-size limit stands in for a full disk)
// is not written, and the message names the system's reason and where the writing ran
// out of room: the work folder for the rows on their way to the writer's temporary files
// and the copy of a sheet's rows into its part before the packing, the workbook for the
// package itself. A small workbook is written under the same limit.
TEST_F(ExportTest, AWorkbookThatDoesNotFitIsNotWrittenAndTheSystemSaysWhy) {
    // Eight files of 3,000 rows of 200 letters that do not pack well: each sheet's part
    // takes about 0.8 MB, the package of all eight about 3.3 MB.
    std::mt19937 gen(5);
    std::vector<std::string> csvs;
    for (int f = 0; f < 8; ++f) {
        std::string csv;
        for (int i = 0; i < 3000; ++i) {
            for (int k = 0; k < 200; ++k) csv += static_cast<char>('a' + gen() % 26);
            csv += "\r\n";
        }
        csvs.push_back(UserFile("in" + std::to_string(f) + ".csv", csv));
    }
    ASSERT_EQ(Open("data.csv", ReadAll(csvs[0])), 1);
    S().DocumentPath = UserPath("data.csv");
    MainStore() = &S();
    const std::string book = UserPath("a.xlsx");
    // The sizes of the whole workbooks: the largest part of one sheet, and of eight
    // sheets the largest part and the package.
    CXlsSub first;
    ASSERT_EQ(first.WriteCsvFilesToWorkbook(1, 1, csvs, UserPath("a.xls"), 1), 1);
    uint64_t onePart = 0, largestPart = 0;
    for (const WorkbookPart& p : WorkbookParts(book)) onePart = std::max(onePart, p.Size);
    std::filesystem::remove(book);
    ASSERT_EQ(first.WriteCsvFilesToWorkbook(2, 8, csvs, UserPath("a.xls"), 1), 1);
    for (const WorkbookPart& p : WorkbookParts(book)) largestPart = std::max(largestPart, p.Size);
    const uint64_t package = std::filesystem::file_size(book);
    std::filesystem::remove(book);
    ASSERT_GT(package, largestPart + (64 << 10));

    const struct {
        const char* Name;
        rlim_t Limit;
        std::string Path; // the workbook, or the work folder, the message names
        std::function<int(CXlsSub&)> Run;
    } cases[] = {
        {"rows of the data saved", 256 << 10, WorkFolder(),
         [&](CXlsSub& x) {
             return x.ExportToExcel(xls::SaveData, UserPath("a.xls"), 1, nullptr, 1, nullptr);
         }},
        {"rows of the data shown", 256 << 10, WorkFolder(),
         [&](CXlsSub& x) { return x.ExportToExcel(xls::ShowData, "", 1, nullptr, 1, nullptr); }},
        // The rows fit, their part with its beginning and end does not.
        {"a sheet's part", static_cast<rlim_t>(onePart - 10), WorkFolder(),
         [&](CXlsSub& x) { return x.WriteCsvFilesToWorkbook(1, 1, csvs, UserPath("a.xls"), 1); }},
        {"the package", static_cast<rlim_t>(largestPart + (32 << 10)), book,
         [&](CXlsSub& x) { return x.WriteCsvFilesToWorkbook(2, 8, csvs, UserPath("a.xls"), 1); }},
    };
    const size_t userFiles = std::distance(std::filesystem::directory_iterator(root_ / "user"), {});
    const size_t workFiles = WorkFiles();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Ui().Messages.clear();
        CXlsSub xls;
        int result;
        {
            FileSizeLimit full(c.Limit);
            result = c.Run(xls);
        }
        EXPECT_EQ(result, 0);
        ASSERT_EQ(Ui().Messages.size(), 1u);
        const std::string text = u8s(c.Path == book ? u8"保存先に空き領域がない恐れがあります"
                                                    : u8"一時ファイルの作成に失敗しました");
        EXPECT_EQ(LastMessage(), c.Path + "\n" + std::generic_category().message(EFBIG) + "\n" + text);
        EXPECT_TRUE(Ui().OpenedWithDesktop.empty());
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root_ / "user"), {}), userFiles);
        EXPECT_EQ(WorkFiles(), workFiles);
    }
    // A small workbook is written under a small limit.
    const std::string small = UserFile("small.csv", "1,a\r\n2,b\r\n");
    CXlsSub xls;
    {
        FileSizeLimit full(64 << 10);
        EXPECT_EQ(xls.WriteCsvFilesToWorkbook(1, 1, {small}, UserPath("a.xls"), 1), 1);
    }
    EXPECT_TRUE(ProveWorkbook(book, {{2, 4}}));
}

// The proof of a package: each part unpacks to its recorded size and checksum, each XML
// part is well-formed, each sheet holds the rows and cells given. A package whose parts
// were packed as they were but lost bytes before (a hole, a row or a cell missing, the end
// still in place) is refused as a broken part; one that does not read as it records
// itself, as a broken package.
TEST_F(ExportTest, WorkbookProofReadsEveryPartWhole) {
    const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
    const std::string row1 =
        "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\" t=\"inlineStr\"><is><t>ab</t></is></c></row>";
    const std::string row2 = "<row r=\"2\"><c r=\"A2\"><v>2</v></c></row>";
    const std::string sheet = decl + "<worksheet xmlns=\"x\"><dimension ref=\"A1:B2\"/><sheetData>" + row1 +
                              row2 + "</sheetData><pageMargins left=\"0.7\"/></worksheet>\n";
    const std::vector<SheetCount> given = {{2, 3}};
    auto withSheet = [&](const std::string& text) {
        return StoredPackage(
            {{"[Content_Types].xml", decl + "<Types/>"}, {"xl/worksheets/sheet1.xml", text}});
    };
    auto without = [&](const std::string& cut) {
        std::string text = sheet;
        return text.erase(text.find(cut), cut.size());
    };
    // A sheet of about 2.5 MB, unpacked and parsed in many blocks.
    std::string manyRows;
    for (int r = 1; r <= 20000; ++r) {
        const std::string n = std::to_string(r);
        manyRows += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + n + "</v></c><c r=\"B" + n +
                    "\" t=\"inlineStr\"><is><t>" + u8s(u8"山田 &amp; 太郎 ") + n + "</t></is></c></row>";
    }
    const std::string large =
        decl + "<worksheet xmlns=\"x\"><sheetData>" + manyRows + "</sheetData></worksheet>";
    const size_t middle = large.find("<row r=\"14321\">");
    const size_t middleEnd = large.find("<row r=\"14322\">");
    std::string largeHole = large, largeRowMissing = large;
    largeHole.erase(large.find("<row r=\"3000\">") + 20, 7000);
    largeRowMissing.erase(middle, middleEnd - middle);
    std::string changed = withSheet(sheet);
    changed[changed.find("<v>2</v>") + 3] = '3'; // after the checksum was taken
    using P = WorkbookProof;
    const struct {
        const char* Name;
        std::string Bytes;
        std::vector<SheetCount> Sheets;
        P::Outcome Expected;
    } cases[] = {
        {"whole", withSheet(sheet), given, P::Whole},
        {"parts that are no XML are read, not parsed",
         StoredPackage({{"_rels/.rels", decl + "<Relationships/>"}, {"xl/media/image1.png", "PNG<"}}),
         {},
         P::Whole},
        {"a hole inside a row, the end in place", withSheet(without("<v>1</v></c><c r=\"B1\"")), given,
         P::PartBroken},
        {"a row missing", withSheet(without(row1)), given, P::PartBroken},
        {"a cell missing", withSheet(without("<c r=\"A2\"><v>2</v></c>")), given, P::PartBroken},
        {"more rows than given", withSheet(sheet), {{1, 3}}, P::PartBroken},
        {"a part cut before its end", withSheet(sheet.substr(0, sheet.size() - 14)), given, P::PartBroken},
        {"a part without a root", StoredPackage({{"xl/styles.xml", decl}}), {}, P::PartBroken},
        {"a part that declares a DTD",
         StoredPackage({{"xl/styles.xml", decl + "<!DOCTYPE s [<!ENTITY e \"x\">]><s>&e;</s>"}}),
         {},
         P::PartBroken},
        {"a sheet whose end is lost", withSheet(sheet.substr(0, sheet.find("<pageMargins"))), given,
         P::PartBroken},
        {"a byte changed after packing", changed, given, P::PackageBroken},
        {"a part shorter than recorded", StoredPackage({{"xl/worksheets/sheet1.xml", sheet}}, 1), given,
         P::PackageBroken},
        {"a sheet missing", withSheet(sheet), {{2, 3}, {0, 0}}, P::PackageBroken},
        // The form of a package past 4 GiB, its sizes and places in the zip64 fields.
        {"zip64",
         StoredPackage({{"[Content_Types].xml", decl + "<Types/>"}, {"xl/worksheets/sheet1.xml", sheet}}, 0,
                       true),
         given, P::Whole},
        {"zip64, a part shorter than recorded",
         StoredPackage({{"[Content_Types].xml", decl + "<Types/>"}, {"xl/worksheets/sheet1.xml", sheet}}, 1,
                       true),
         given, P::PackageBroken},
        {"a large sheet", withSheet(large), {{20000, 40000}}, P::Whole},
        {"a hole inside a large sheet", withSheet(largeHole), {{20000, 40000}}, P::PartBroken},
        {"a row missing in a large sheet", withSheet(largeRowMissing), {{20000, 40000}}, P::PartBroken},
        {"a large sheet not closed",
         withSheet(large.substr(0, large.size() - 12)),
         {{20000, 40000}},
         P::PartBroken},
        {"no package", "PK not really", {}, P::PackageBroken},
        {"an empty package", StoredPackage({}), {}, P::PackageBroken},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProveWorkbook(UserFile("p.xlsx", c.Bytes), c.Sheets).Result, c.Expected) << c.Name;
    EXPECT_EQ(ProveWorkbook(UserPath("missing.xlsx"), {}).Result, P::PackageBroken);
}

// The sheets the suite wrote of a sound workbook are refused when one holds no text
// while its sheet holds cells with a value: the older output stays. A sheet without
// such cells may come out empty.
TEST_F(FakeSuiteTest, ASheetWithCellsReadAsNothingIsAFailure) {
    UseFake(ForEachInput(R"(      printf '\n' > "$out/$b-Sheet1.csv")"));
    const std::string book = UserFile("b.xls", Xml2003Book({"1"}));
    const std::string empty = UserFile("e.xls", Xml2003Book({""}));
    const std::string older = UserFile("b.csv", "old\r\n");
    CXlsSub xls;
    EXPECT_EQ(xls.ReadWorkbookToFiles(book, older, 1, xls::ToEnd, 1, xls::ToEnd, 1, xls::ToEnd, 1, 0, ","),
              0);
    EXPECT_EQ(LastMessage(), book + "\n" + u8s(u8"シート1のセル1個から何も読み込めませんでした") + "\n" +
                                 LoadStringById(30092));
    EXPECT_EQ(ReadAll(older), "old\r\n");
    EXPECT_EQ(xls.ReadWorkbookToFiles(empty, UserPath("e.csv"), 1, xls::ToEnd, 1, xls::ToEnd, 1, xls::ToEnd,
                                      1, 0, ","),
              1);
    EXPECT_TRUE(OfficeFolderEmpty());
}

// The sheets the suite wrote are counted against those the check found: fewer refuse
// the workbook when all its sheets were read (not when the first alone was asked for),
// and so does a sheet with text beyond them; an empty one beyond them (a chart sheet)
// does not.
TEST_F(FakeSuiteTest, SheetsTheSuiteWroteAreCountedAgainstTheCheck) {
    // The fake writes one sheet of text for each input, and a second one, empty or with
    // text, for the workbooks that say so.
    UseFake(ForEachInput(R"(      printf 'a,1\n' > "$out/$b-Sheet1.csv"
      grep -q CHART "$a" && printf '' > "$out/$b-Sheet2.csv"
      grep -q EXTRA "$a" && printf 'x\n' > "$out/$b-Sheet2.csv"
      true)"));
    auto book = [&](const std::string& name, const std::string& text, bool twoSheets) {
        UserFile(name + ".csv", "old\r\n");
        return UserFile(name + ".xls", Xml2003Book(twoSheets ? std::vector<std::string>{text, text}
                                                             : std::vector<std::string>{text}));
    };
    const struct {
        const char* Name;
        const char* Text;
        bool TwoSheets;
        const char8_t* Reason; // empty: read
    } cases[] = {
        {"two", "TWO", true, u8"確認したシート2枚に対し、オフィススイートは1枚を読み込みました"},
        {"chart", "CHART", false, u8""},
        {"extra", "EXTRA", false, u8"確認したシート1枚に対し、オフィススイートは2枚を読み込みました"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string path = book(c.Name, c.Text, c.TwoSheets),
                          older = UserPath(std::string(c.Name) + ".csv");
        CXlsSub xls;
        const int read =
            xls.ReadWorkbookToFiles(path, older, 1, xls::ToEnd, 1, xls::ToEnd, 1, xls::ToEnd, 1, 0, ",");
        if (*c.Reason == 0) {
            EXPECT_EQ(read, 1) << LastMessage();
            EXPECT_EQ(ReadAll(older), "a,1\r\n");
            continue;
        }
        EXPECT_EQ(read, 0);
        EXPECT_EQ(LastMessage(), path + "\n" + u8s(c.Reason) + "\n" + LoadStringById(30092));
        EXPECT_EQ(ReadAll(older), "old\r\n");
    }
    // The first sheet alone of a workbook of two.
    XlsToCsvJob fast(nullptr, XlsToCsvSettings{}, "");
    EXPECT_TRUE(fast.Run({UserPath("two.xls")})) << LastMessage();
    EXPECT_EQ(ReadAll(UserPath("two.csv")), "a,1\r\n");
}

// The fast job's sheet is written as it is checked: a fault found once rows were written
// (a byte that is no text at the sheet's end, a second sheet with text the check did not
// find) refuses the workbook as before, the older file stays and nothing is left beside it.
TEST_F(FakeSuiteTest, ASheetRefusedAfterItsRowsKeepsTheOlderCsv) {
    UseFake(ForEachInput(R"(      printf 'a,1\nb,2\n' > "$out/$b-Sheet1.csv"
      grep -q NUL "$a" && printf 'c,\000\n' >> "$out/$b-Sheet1.csv"
      grep -q EXTRA "$a" && printf 'x\n' > "$out/$b-Sheet2.csv"
      true)"));
    const struct {
        const char* Text;
        const char8_t* Reason;
    } cases[] = {
        {"NUL", u8"シートの読込み結果がCSVのテキストではありません"},
        {"EXTRA", u8"確認したシート1枚に対し、オフィススイートは2枚を読み込みました"},
        {"SOUND", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        const std::string book = UserFile(std::string(c.Text) + ".xls", Xml2003Book({c.Text}));
        const std::string older = UserFile(std::string(c.Text) + ".csv", "old\r\n");
        const auto files = [&] {
            const auto entries =
                std::filesystem::directory_iterator(std::filesystem::path(older).parent_path());
            return std::distance(begin(entries), end(entries));
        };
        const auto before = files();
        CXlsSub xls;
        if (!c.Reason) {
            EXPECT_TRUE(xls.SaveWorkbookAsCsv(book, older)) << LastMessage();
            EXPECT_EQ(ReadAll(older), "a,1\r\nb,2\r\n");
        } else {
            EXPECT_FALSE(xls.SaveWorkbookAsCsv(book, older));
            EXPECT_TRUE(xls.ReadFailed());
            EXPECT_EQ(LastMessage(),
                      book + "\n" + (*c.Reason ? u8s(c.Reason) + "\n" : "") + LoadStringById(30092));
            EXPECT_EQ(ReadAll(older), "old\r\n");
        }
        EXPECT_EQ(files(), before);
    }
    EXPECT_TRUE(OfficeFolderEmpty());
}

// The fast job saves and rewrites each sheet in one pass: its output holds the bytes the
// sheet saved as CSV (SaveWorkbookAsCsv) and then rewritten (RewriteExcelCsv) holds, for
// texts with quotes, commas, line breaks, double-byte characters whose second byte is
// 0x5C, empty rows and fields, bytes with no CP932 form, and in a line longer than a
// read buffer.
TEST_F(FakeSuiteTest, TheFastJobSavesAndRewritesInOnePass) {
    const std::string wide(3u << 20, 'w');
    const std::string sheet = u8s(u8"\"名前\",\"a,b\",\"say \"\"hi\"\"\",123\n"
                                  u8"\"line\r\nbreak\",\"表ソ\",\"x\"\"\",\n"
                                  u8",,,\n"
                                  u8"\"\"\"a\",\"b\"\"\",\"😀,\",\"\",\"\"\"\"\n"
                                  u8"\"a,\"\"b\",c\"\"d,\"\",e\"\n") +
                              "\"" + wide + "\"," + wide + "\n";
    const std::string sheetFile = UserFile("sheet.csv", sheet);
    UseFake(ForEachInput("      cp '" + sheetFile + "' \"$out/$b-Sheet1.csv\""));
    const std::string book = UserFile("b.xls", Xml2003Book({"x"}));
    for (const int tsv : {0, 1}) {
        SCOPED_TRACE(tsv);
        XlsToCsvSettings s;
        s.FileType = tsv;
        XlsToCsvJob job(nullptr, s, "");
        ASSERT_TRUE(job.Run({book})) << LastMessage();
        CXlsSub xls;
        ASSERT_TRUE(xls.SaveWorkbookAsCsv(book, UserPath("saved.csv"))) << LastMessage();
        ASSERT_TRUE(RewriteExcelCsv(nullptr, UserPath("saved.csv"), UserPath("two.csv"), tsv));
        const std::string output = ReadAll(UserPath(tsv ? "b.tsv" : "b.csv"));
        EXPECT_EQ(output, ReadAll(UserPath("two.csv")));
        if (!tsv) {
            EXPECT_EQ(output.substr(0, output.find(wide)), J(u8"名前,ab,say \"\"hi\"\",123\r\n"
                                                             u8"linebreak,表ソ,x\"\",\r\n"
                                                             u8",,,\r\n"
                                                             u8"\"\"a,b\"\",?,,\"\"\r\n"
                                                             u8"a\"\"b,c\"\"\"\"d,,e\"\"\r\n"));
        }
    }
    EXPECT_TRUE(OfficeFolderEmpty());
}

// A moment of full disk in the work folder while the workbook is packed: the writer
// library copies each sheet's rows into the sheet's part there without checking those
// writes, and packs what reached the part (a hole inside, the end still in place). The
// workbook read back is refused: the old file stays, nothing is left behind, no success,
// and the message names the work folder, whose disk was the full one, not the workbook.
TEST_F(ExportTest, AMomentOfFullDiskWhilePackingKeepsTheOldWorkbook) {
    std::string rows;
    for (int i = 0; i < 6000; ++i) rows += std::to_string(i) + ",name" + std::to_string(i) + ",x\r\n";
    ASSERT_EQ(Open("data.csv", rows), 1);
    MainStore() = &S();
    const std::string csv = UserFile("a.csv", rows), small = UserFile("b.csv", "1,2\r\n");
    const std::string book = UserFile("a.xlsx", "old");
    const struct {
        const char* Name;
        std::function<int(CXlsSub&)> Run;
    } cases[] = {
        {"data saved",
         [&](CXlsSub& x) {
             return x.ExportToExcel(xls::SaveData, UserPath("a.xls"), 1, nullptr, 1, nullptr);
         }},
        {"files on one sheet",
         [&](CXlsSub& x) {
             return x.WriteCsvFilesToWorkbook(1, 2, {small, csv}, UserPath("a.xls"), 1);
         }},
        {"a sheet per file",
         [&](CXlsSub& x) {
             return x.WriteCsvFilesToWorkbook(2, 2, {small, csv}, UserPath("a.xls"), 1);
         }},
    };
    const size_t userFiles = std::distance(std::filesystem::directory_iterator(root_ / "user"), {});
    const size_t workFiles = WorkFiles();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Ui().Messages.clear();
        Ui().QueueAnswer(mb::IdYes); // replace a.xlsx
        CXlsSub xls;
        int result;
        {
            StdioWriteFault full(WorkFolder(), 5, 2);
            result = c.Run(xls);
            EXPECT_EQ(full.Failed(), 2);
        }
        EXPECT_EQ(result, 0);
        EXPECT_TRUE(ReadAll(book) == "old") << "the old workbook was replaced";
        // The work folder, a reason (the library keeps none: a failed write of its own
        // files counts as an input/output error) and the failure of the temporary file.
        const std::string message = LastMessage(), failed = u8s(u8"一時ファイルの作成に失敗しました");
        EXPECT_TRUE(message.starts_with(WorkFolder() + "\n")) << message;
        EXPECT_TRUE(message.ends_with("\n" + failed)) << message;
        EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 2) << message;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root_ / "user"), {}), userFiles);
        EXPECT_EQ(WorkFiles(), workFiles);
    }
    // The same workbooks are written whole when no write fails.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Ui().QueueAnswer(mb::IdYes);
        CXlsSub xls;
        EXPECT_EQ(c.Run(xls), 1);
    }
}

// Every writer of workbooks tells about the cells it had to change, naming the first by
// its record and field (and its file when several are written): the loaded data saved,
// a list shown, CSV files made sheets, and a workbook held for its caller, told once it
// is placed. A save with nothing changed tells nothing.
TEST_F(ExportTest, ChangedCellsAreToldByEveryWriter) {
    auto told = [&](const std::string& where) {
        const bool found = Shown(30426) && LastMessage().find(where) != std::string::npos;
        Ui().Messages.clear();
        return found;
    };
    const std::string replaced = u8s(u8"文字として保存できないバイトを「?」にしたセル 1個（最初は ");
    ASSERT_EQ(Open("data.csv", "1,a\r\n2,b\r\n3\x80,c\r\n"), 1);
    MainStore() = &S();
    CXlsSub xls;
    ASSERT_EQ(xls.ExportToExcel(xls::SaveData, UserPath("data.xls"), 1, nullptr, 1, nullptr), 1);
    EXPECT_TRUE(told(UserPath("data.xlsx") + "\n" + replaced + u8s(u8"3 レコード目の 1 フィールド目）")));

    ExportList list;
    list.Rows = {{"1", "x"}, {"2", std::string(33000, 'y')}};
    const std::vector<std::string> titles{"No", "Text"};
    ASSERT_EQ(xls.ExportToExcel(xls::ShowResultList, "", 1, &list, 2, &titles), 1);
    EXPECT_TRUE(
        told(u8s(u8"32,767文字を超えるため切り詰めたセル 1個（最初は 2 レコード目の 2 フィールド目）")));

    const std::string plain = UserFile("a.csv", "p,q\r\n"), bad = UserFile("b.csv", "r\r\ns,\xFF\r\n");
    ASSERT_EQ(xls.WriteCsvFilesToWorkbook(2, 2, {plain, bad}, UserPath("two.xls"), 1), 1);
    EXPECT_TRUE(told(replaced + u8s(u8"b.csv の 2 レコード目の 2 フィールド目）")));
    ASSERT_EQ(xls.WriteCsvFilesToWorkbook(1, 2, {plain, bad}, UserPath("one.xls"), 1), 1);
    EXPECT_TRUE(told(replaced + u8s(u8"b.csv の 2 レコード目の 2 フィールド目）")));

    HeldWorkbook held;
    ASSERT_EQ(xls.WriteCsvFilesToWorkbook(1, 1, {bad}, UserPath("held.xls"), 1, &held), 1);
    EXPECT_TRUE(Ui().Messages.empty());
    ASSERT_TRUE(held.Place());
    EXPECT_TRUE(told(replaced + u8s(u8"2 レコード目の 2 フィールド目）")));

    ASSERT_EQ(xls.WriteCsvFilesToWorkbook(1, 1, {plain}, UserPath("plain.xls"), 1), 1);
    EXPECT_TRUE(Ui().Messages.empty());
}

// The shown workbooks are handed to the desktop as workbooks, not as whatever its
// database of file types makes of the file.
TEST_F(ExportTest, AShownWorkbookIsOpenedAsAWorkbook) {
    ASSERT_EQ(Open("data.csv", "1,a\r\n2,b\r\n"), 1);
    MainStore() = &S();
    CXlsSub xls;
    ASSERT_EQ(xls.ExportToExcel(xls::ShowData, "", 1, nullptr, 1, nullptr), 1);
    ExportList list;
    list.Rows = {{"1", "x"}};
    const std::vector<std::string> titles{"No", "Text"};
    ASSERT_EQ(xls.ExportToExcel(xls::ShowResultList, "", 1, &list, 2, &titles), 1);
    EXPECT_EQ(Ui().OpenedKinds, (std::vector<std::string>{WorkbookKind, WorkbookKind}));
}

// The data saved as a workbook are the records the store indexed: a working copy cut
// under them fails naming the data and the records lost, with no workbook written; one
// grown behind the store's back adds nothing to the workbook.
TEST_F(ExportTest, TheDataSavedAreTheIndexedRecords) {
    ASSERT_EQ(Open("data.csv", "1,a\r\n2,b\r\n3,c\r\n"), 1);
    S().DocumentPath = UserPath("data.csv"); // as the window's open sets it
    MainStore() = &S();
    S().WorkingFile->Flush();
    std::filesystem::resize_file(S().WorkingPath, static_cast<uintmax_t>(S().GetRecordOffset(1) + 1));
    CXlsSub xls;
    EXPECT_EQ(xls.ExportToExcel(xls::SaveData, UserPath("cut.xls"), 1, nullptr, 1, nullptr), 0);
    EXPECT_EQ(LastMessage().rfind("data.csv\n", 0), 0u) << LastMessage();
    EXPECT_NE(LastMessage().find(u8s(u8"レコード 2 以降が失われました")), std::string::npos) << LastMessage();
    EXPECT_FALSE(std::filesystem::exists(UserPath("cut.xlsx")));

    ASSERT_EQ(Open("data.csv", "1,a\r\n2,b\r\n3,c\r\n"), 1);
    MainStore() = &S();
    S().WorkingFile->Flush();
    std::ofstream(S().WorkingPath, std::ios::binary | std::ios::app) << "4,d\r\n5,e\r\n";
    ASSERT_EQ(xls.ExportToExcel(xls::SaveData, UserPath("grown.xls"), 1, nullptr, 1, nullptr), 1);
    const WorkbookCheck check = CheckWorkbook(UserPath("grown.xlsx"));
    EXPECT_EQ(check.SheetCells, std::vector<int64_t>{6});
}

TEST_F(ExportTest, MissingCsvFileIsReported) {
    CXlsSub xls;
    EXPECT_EQ(xls.WriteCsvFilesToWorkbook(2, 1, {UserPath("none.csv")}, UserPath("b.xls"), 0), 0);
    EXPECT_TRUE(Shown(30003));
    EXPECT_FALSE(std::filesystem::exists(UserPath("b.xlsx")));
}

// 中止 while a workbook is written keeps nothing: the old workbook stays, no temporary
// is left, no message says saved or failed, and the bridge tells that it was stopped.
// `StopWait` is the wait the user stops (the CSV files are counted in a first one).
TEST_F(ExportTest, StoppedWriteKeepsTheOldWorkbook) {
    ASSERT_EQ(Open("data.csv", "1,a\r\n2,b\r\n"), 1);
    MainStore() = &S();
    const std::string csv = UserFile("a.csv", "1,2\r\n");
    const std::string book = UserFile("a.xlsx", "old");
    const struct {
        const char* Name;
        int StopWait;
        bool Asked; // whether the replace question comes before the stop
        std::function<int(CXlsSub&)> Run;
    } cases[] = {
        {"data", 1, true,
         [&](CXlsSub& x) {
             return x.ExportToExcel(xls::SaveData, UserPath("a.xls"), 1, nullptr, 1, nullptr);
         }},
        {"files counted", 1, false,
         [&](CXlsSub& x) { return x.WriteCsvFilesToWorkbook(2, 1, {csv}, UserPath("a.xls"), 1); }},
        {"files written", 2, true,
         [&](CXlsSub& x) { return x.WriteCsvFilesToWorkbook(1, 1, {csv}, UserPath("a.xls"), 1); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        int waits = 0;
        Ui().Waiter = [&](UiOwner, const std::function<bool(int)>& poll,
                          const std::function<std::string()>&) {
            if (++waits == c.StopWait) return false;
            while (!poll(100)) {
            }
            return true;
        };
        Ui().Messages.clear();
        if (c.Asked) Ui().QueueAnswer(mb::IdYes); // replace a.xlsx
        CXlsSub xls;
        EXPECT_EQ(c.Run(xls), 0);
        EXPECT_TRUE(xls.Cancelled());
        EXPECT_EQ(ReadAll(book), "old");
        EXPECT_FALSE(Shown(30090) || Shown(30091) || Shown(30003));
        EXPECT_EQ(Ui().StatusInfos.back(), u8s(u8"中止しました"));
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root_ / "user"), {}), 3);
    }

    // The Excel save of the data leaves the status bar saying so and asks nothing more.
    Ui().Waiter = [](UiOwner, const std::function<bool(int)>&, const std::function<std::string()>&) {
        return false;
    };
    S().DocumentPath = UserPath("data.csv");
    Ui().Messages.clear();
    Ui().QueuePath(UserPath("a.xls"));
    Ui().QueueAnswer(mb::IdYes); // replace a.xlsx
    SaveDataAsWorkbook(nullptr);
    Ui().Waiter = nullptr;
    EXPECT_EQ(ReadAll(book), "old");
    EXPECT_EQ(Ui().StatusInfos.back(), u8s(u8"中止しました"));
    EXPECT_EQ(Ui().Messages.size(), 1u); // the replace question only
}

// A workbook the suite itself cannot open is refused with what the suite reported of it
// ("Error: …", which names no file: told by the order the suite takes its inputs in).
TEST_F(FakeSuiteTest, AWorkbookTheSuiteRefusesIsToldWithItsReport) {
    UseFake(ForEachInput(
        R"(      if grep -q '^bad' "$a"; then echo "Error: source file could not be loaded"; continue; fi
      echo "convert $a -> $out/$b.$ext using filter : $filter"
      cp "$a" "$out/$b-Sheet1.csv")"));
    const std::vector<std::string> books = {UserFile("a.xlsx", "a,1\r\n"), UserFile("b.xlsx", "bad\r\n"),
                                            UserFile("c.xlsx", "c,1\r\n")};
    CXlsSub xls;
    EXPECT_EQ(xls.ReadWorkbooksToOneFile(3, books, UserPath("all.csv"), 1, xls::ToEnd, 1, xls::ToEnd, 1,
                                         xls::ToEnd, 1, ","),
              1);
    EXPECT_EQ(xls.WorkbooksPassedOver(), 1);
    EXPECT_EQ(LastMessage(),
              books[1] + "\n" +
                  u8s(u8"オフィススイートが読み込めませんでした（Error: source file could not be loaded）") +
                  "\n" + LoadStringById(30092));
    EXPECT_EQ(ReadAll(UserPath("all.csv")), "a,1\r\nc,1\r\n");
}

// Each workbook is opened with the import of the kind its check read from the bytes (a
// text decoded into UTF-8, whatever its own code), and the suite reads the checked copy:
// a file put in the workbook's place once the suite starts is not what it reads. Workbooks of one import
// share a run of the suite, each further import is a run of its own, and every workbook's sheets come back to
// it.
TEST_F(FakeSuiteTest, EachWorkbookIsOpenedWithTheImportOfItsKind) {
    const std::string swapped = UserPath("a.xlsx"), runs = UserPath("runs.txt");
    UseFake("printf 'CANARY' > '" + swapped + "'\n" + ForEachInput(R"sh(      import=""
      for x in "$@"; do case "$x" in --infilter=*) import="${x#--infilter=}";; esac; done
      case "$(readlink -f "$a")" in */user/*) place=user;; *) place=copy;; esac
      if [ "$ext" = xlsx ]; then
        [ "$import" = "Calc MS Excel 2007 XML" ] && [ $place = copy ] && ! grep -q CANARY "$a" && cp "$a" "$out/$b.xlsx"
        continue
      fi
      printf '"%s",%s,%s\n' "$import" "$place" "$(grep -c CANARY "$a")" > "$out/$b-Sheet1.csv")sh") +
            "for x in \"$@\"; do case \"$x\" in --infilter=*) echo \"${x#--infilter=}\" >> '" + runs +
            "';; esac; done\n");
    const std::string rows = "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><v>2</v></c></row>";
    const std::vector<std::string> books = {
        UserFile("a.xlsx", StoredPackage(Recalculated(SmallWorkbook(rows, "")))),
        // The texts hold the row the fake writes of them when they are read right, as the
        // sheet of a text must hold the program's own reading of it.
        UserFile("b.xls", "\"Text - txt - csv (StarCalc):44,34,76,1\",copy,0\r\n"),
        UserFile("c.xls", Utf16("\"Text - txt - csv (StarCalc):9,34,76,1\"\tcopy\t0\r\n")),
        UserFile("d.xlsx", StoredPackage(Recalculated(SmallWorkbook(rows, "")))),
        // A page is given as the program's reading of its tables, a text.
        UserFile("e.xls", "<!DOCTYPE html>\n<html><body><table><tr><td>Text - txt - csv "
                          "(StarCalc):44,34,76,1</td><td>copy</td><td>0</td></tr></table></body></html>\n"),
    };
    CXlsSub xls;
    ASSERT_EQ(xls.ReadWorkbooksToOneFile(5, books, UserPath("all.csv"), 1, xls::ToEnd, 1, xls::ToEnd, 1,
                                         xls::ToEnd, 1, "\t"),
              1)
        << LastMessage();
    EXPECT_EQ(xls.WorkbooksPassedOver(), 0) << LastMessage();
    // A package the suite computes comes back as the package it saved of the copy, which the
    // program reads: its cells.
    EXPECT_EQ(ReadAll(UserPath("all.csv")), "1\t2\r\n"
                                            "Text - txt - csv (StarCalc):44,34,76,1\tcopy\t0\r\n"
                                            "Text - txt - csv (StarCalc):9,34,76,1\tcopy\t0\r\n"
                                            "1\t2\r\n"
                                            "Text - txt - csv (StarCalc):44,34,76,1\tcopy\t0\r\n");
    EXPECT_EQ(ReadAll(runs), "Calc MS Excel 2007 XML\n"
                             "Text - txt - csv (StarCalc):44,34,76,1\n"
                             "Text - txt - csv (StarCalc):9,34,76,1\n");
}

// The check runs within the time the suite's run has for the same workbooks: past it the
// run ends as the suite's would, and the older output stays.
TEST_F(FakeSuiteTest, TheCheckEndsAtTheSuitesTimeLimit) {
    UseFake("exit 0\n", 1);
    std::vector<StoredPart> parts;
    for (int i = 0; i < 65535; ++i) parts.emplace_back(std::to_string(i), "");
    const std::string book = UserFile("many.xlsx", StoredPackage(parts));
    const std::string older = UserFile("many.csv", "old\r\n");
    CXlsSub xls;
    EXPECT_EQ(xls.ReadWorkbookToFiles(book, older, 1, xls::ToEnd, 1, xls::ToEnd, 1, xls::ToEnd, 1, 0, ","),
              0);
    EXPECT_TRUE(Shown(30424));
    EXPECT_EQ(ReadAll(older), "old\r\n");
}

TEST_F(FakeSuiteTest, SuiteThatWritesNothing) {
    UseFake("exit 0\n");
    const std::string book = UserFile("b.xlsx", "PK");
    CXlsSub xls;
    EXPECT_EQ(xls.ReadWorkbookToFiles(book, UserPath("b.csv"), 1, xls::ToEnd, 1, xls::ToEnd, 1, xls::ToEnd, 1,
                                      0, ","),
              0);
    EXPECT_TRUE(Shown(30092));
    EXPECT_FALSE(std::filesystem::exists(UserPath("b.csv")));
    EXPECT_FALSE(xls.SaveWorkbookAsCsv(book, UserPath("c.csv")));
    EXPECT_FALSE(std::filesystem::exists(UserPath("c.csv")));

    CDocSub doc;
    const std::string d = UserFile("d.docx", "PK");
    EXPECT_EQ(doc.ConvertWordDocument(d, UserPath("d.txt"), UserPath("d.pdf")), 0);
    EXPECT_TRUE(Shown(30015));
    EXPECT_FALSE(std::filesystem::exists(UserPath("d.pdf")));
    EXPECT_TRUE(OfficeFolderEmpty());
}

TEST_F(FakeSuiteTest, HangingSuiteIsKilledWithItsHelpers) {
    const std::string pidFile = UserPath("helper.pid");
    // Time enough for the script to start its helper on a loaded machine.
    UseFake("sleep 60 &\necho $! > '" + pidFile + "'\nsleep 60\n", 10'000);
    CDocSub doc;
    EXPECT_EQ(doc.ReadWordDocumentText(UserFile("d.doc", "x")), "");
    EXPECT_TRUE(Shown(30425));
    ExpectHelperEnded(pidFile);
    EXPECT_TRUE(OfficeFolderEmpty());

    // Nothing to convert: the suite is not started (it would wait for work).
    const std::string started = UserPath("started");
    UseFake("touch '" + started + "'\nsleep 60\n", HangLimitMs);
    CXlsSub xls;
    EXPECT_EQ(xls.ReadWorkbooksToOneFile(0, {}, UserPath("none.csv"), 1, 1, 1, 1, 1, 1, 0, ","), 1);
    EXPECT_FALSE(std::filesystem::exists(started));
}

// The suite's memory is bounded over its whole process group: a fake whose two helpers
// each hold less than the bound, but more together, is stopped with them. The workbook
// is reported as not read, with the reason; the older output stays.
TEST_F(FakeSuiteTest, SuiteOverItsMemoryIsStoppedWithItsHelpers) {
    const std::string pidFile = UserPath("helper.pid");
    // Each `tail` keeps the 40 MB it has read while it waits for the end of its input.
    const std::string holder = "{ head -c 40000000 /dev/zero; sleep 60; } | tail -c 50000000 > /dev/null &\n";
    UseFake(holder + holder + "echo $! > '" + pidFile + "'\nsleep 60\n");
    OfficeSuite::SetMemoryLimit(60 << 20);
    const std::string csv = UserFile("b.csv", "old\r\n");
    CXlsSub xls;
    EXPECT_EQ(xls.ReadWorkbookToFiles(UserFile("b.xlsx", "PK"), csv, 1, xls::ToEnd, 1, xls::ToEnd, 1,
                                      xls::ToEnd, 1, 0, ","),
              0);
    EXPECT_TRUE(Shown(30092));
    EXPECT_NE(LastMessage().find(u8s(u8"変換に使うメモリーが上限（60 MB）を超えたため、中止しました")),
              std::string::npos)
        << LastMessage();
    EXPECT_EQ(ReadAll(csv), "old\r\n");
    ExpectHelperEnded(pidFile);
    EXPECT_TRUE(OfficeFolderEmpty());
}

TEST_F(FakeSuiteTest, MissingSuite) {
    OfficeSuite::SetProgram(UserPath("no-such-suite"));
    CXlsSub xls;
    EXPECT_EQ(xls.ReadWorkbooksToOneFile(1, {UserFile("b.xlsx", "PK")}, UserPath("all.csv"), 1, xls::ToEnd, 1,
                                         xls::ToEnd, 1, xls::ToEnd, 1, ","),
              0);
    EXPECT_TRUE(Shown(30069));
    CDocSub doc;
    EXPECT_EQ(doc.SaveTextAsWordFile(UserPath("t.doc"), "text", 1, -1, ""), 0);
    EXPECT_TRUE(Shown(30340));
    EXPECT_FALSE(std::filesystem::exists(UserPath("t.doc")));
}

} // namespace
} // namespace dv::test
