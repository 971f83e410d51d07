// The check of a workbook someone else wrote, before the office suite reads it: what the
// file is by its bytes, the package's sheets as the suite resolves them, the cells with a
// value, the checked copy the suite is given, and a reader that stays bounded on a file
// made to slow it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "document/StoreFixture.h"
#include "office/TestBiff.h"
#include "office/TestPackage.h"
#include "office/TestPage.h"
#include "office/bridge/WorkbookCheck.h"
#include "office/package/WorkbookCells.h"
#include "office/package/WorkbookParts.h"
#include "platform/CompoundFile.h"
#include "platform/ZipPackage.h"
#include "support/ResidentMemory.h"
#include "support/SjisText.h"

namespace dv::test {
namespace {

std::string u8s(const char8_t* s) {
    return reinterpret_cast<const char*>(s);
}

void Replace(std::string& text, const std::string& what, const std::string& with) {
    const size_t at = text.find(what);
    ASSERT_NE(at, std::string::npos) << what;
    text.replace(at, what.size(), with);
}

// The part `name` of `zip` (of StoredPackage) with its flags and method changed in its
// local header and its directory entry alike.
std::string WithEntry(std::string zip, const std::string& name, unsigned flags, unsigned method) {
    for (const std::string& sig : {std::string("PK\x03\x04"), std::string("PK\x01\x02")}) {
        const size_t nameAt = sig[2] == 3 ? 30 : 46, field = sig[2] == 3 ? 6 : 8;
        for (size_t at = zip.find(sig); at != std::string::npos; at = zip.find(sig, at + 1))
            if (zip.compare(at + nameAt, name.size(), name) == 0) {
                SetLe(zip, at + field, flags, 2);
                SetLe(zip, at + field + 2, method, 2);
            }
    }
    return zip;
}

// A workbook stream: a BIFF8 start record, then filler.
std::string WorkbookStream() {
    return BiffBook({{"Sheet1"}}, 0);
}

// UTF-16 of an ASCII text, big-endian, without a byte-order mark.
std::string Utf16BeBare(const std::string& ascii) {
    std::string out;
    for (char c : ascii) out += std::string{'\0', c};
    return out;
}

const std::string Main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const std::string Rows = "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\" t=\"s\"><v>0</v></c>"
                         "<c r=\"C1\" s=\"1\"/></row><row r=\"2\"><c r=\"A2\"><v>2</v></c></row>";
const std::string Strings = "<si><t>abc</t></si>";

// The workbook of SmallWorkbook with a second sheet "B" (rId3) whose part is `name`
// holding `sheetData`; `target` is what the relationship says (name's tail when empty).
std::vector<StoredPart> TwoSheets(const std::string& name, const std::string& sheetData,
                                  const std::string& target = "", const std::string& strings = Strings) {
    std::vector<StoredPart> parts = SmallWorkbook(Rows, strings);
    Replace(parts[2].Text, "</sheets>", "<sheet name=\"B\" sheetId=\"2\" r:id=\"rId3\"/></sheets>");
    Replace(parts[3].Text, "</Relationships>",
            "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
            "relationships/worksheet\" Target=\"" +
                (target.empty() ? name.substr(3) : target) + "\"/></Relationships>");
    if (!name.empty())
        parts.emplace_back(name, "<?xml version=\"1.0\"?><worksheet xmlns=\"" + Main + "\"><sheetData>" +
                                     sheetData + "</sheetData></worksheet>");
    return parts;
}

class WorkbookCheckTest : public StoreTest {
protected:
    WorkbookCheck Check(const std::string& bytes, const std::string& name = "u.xls") {
        return CheckWorkbook(UserFile(name, bytes));
    }
    // The names of the parts of the checked copy.
    static std::vector<std::string> CopyParts(const WorkbookCheck& check) {
        std::vector<std::string> names;
        for (const WorkbookPart& p : WorkbookParts(check.Copy)) names.push_back(p.Name);
        return names;
    }
};

// The sheets a check tells of a book, each as "name:kind" with "(hidden)", and the one the
// book opens on after "@".
std::string SheetsTold(const WorkbookCheck& check) {
    std::string told;
    for (const SheetInfo& sheet : check.Book.Sheets) {
        const char* kinds[] = {"worksheet", "chart", "dialog", "macro"};
        told +=
            sheet.Name + ":" + kinds[static_cast<int>(sheet.Kind)] + (sheet.Hidden ? "(hidden)" : "") + " ";
    }
    return told + "@" + std::to_string(check.Book.Active);
}

// Books the suite is not given, refused with a reason that names what they are.
TEST_F(WorkbookCheckTest, ReasonsNameTheFormOfABookNotRead) {
    // A BIFF8 start record, then the record of a password's encryption (FILEPASS).
    std::string filepass("\x09\x08\x10\x00\x00\x06\x05\x00", 8);
    filepass.resize(20, '\0');
    filepass += std::string("\x2F\x00\x06\x00\x01\x00\x01\x00\x01\x00", 10);
    filepass.resize(6000, 'x');
    const std::string ods = StoredPackage({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                                           {"content.xml", "<office:document-content/>"},
                                           {"META-INF/manifest.xml", "<manifest/>"}});
    const std::string xlsb = StoredPackage(
        {{"[Content_Types].xml",
          "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Override "
          "PartName=\"/xl/workbook.bin\" "
          "ContentType=\"application/vnd.ms-excel.sheet.binary.macroEnabled.main\"/>"
          "</Types>"},
         {"_rels/.rels",
          "<Relationships "
          "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
          "Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
          "officeDocument\" Target=\"xl/workbook.bin\"/></Relationships>"},
         {"xl/workbook.bin", std::string("\x83\x01\x00\x80\x01\x00", 6)}});
    std::string cutList = BiffBook({{"Hidden", 0, true}, {"Data", 0}}, 1);
    cutList[cutList.find("Data") - 2] = 60; // a name past its record
    const struct {
        const char* Name;
        std::string File, Bytes, Reason;
        FileKind Kind;
    } cases[] = {
        {"a package protected by a password", "p.xlsx", CompoundFile(WorkbookStream(), "EncryptedPackage"),
         ProtectedBook, FileKind::Compound},
        {"a binary workbook protected by a password", "p.xls", CompoundFile(filepass), ProtectedBook,
         FileKind::Compound},
        {"a binary workbook of BIFF 5 with a module, which the spreadsheet no longer numbers", "m.xls",
         CompoundFile(BiffBook({{"A"}, {"Module1", 6}, {"B"}}, 2, false)),
         u8s(u8"モジュールシート「Module1」を含むブックです（読めません）"), FileKind::Compound},
        {"a binary workbook whose list is cut", "u.xls", CompoundFile(cutList),
         u8s(u8"シートの一覧のレコードを読めません（66 バイト目）"), FileKind::Compound},
        {"a binary workbook of globals without their end", "e.xls",
         CompoundFile(BiffBook({{"A"}}, 0).substr(0, 60) + std::string(5000, '\xFF')),
         u8s(u8"ブック全体のレコードがストリームを超えています（61 バイト目）"), FileKind::Compound},
        {"an OpenDocument spreadsheet named .xlsx", "o.xlsx", ods,
         u8s(u8"OpenDocument のスプレッドシートです"), FileKind::Zip},
        {"the binary form of the package", "b.xlsb", xlsb, u8s(u8"バイナリ形式のブック（xlsb）です"),
         FileKind::Zip},
    };
    for (const auto& c : cases) {
        const WorkbookCheck check = Check(c.Bytes, c.File);
        EXPECT_FALSE(check.Sound) << c.Name;
        EXPECT_EQ(check.Reason, c.Reason) << c.Name;
        EXPECT_EQ(check.Kind, c.Kind) << c.Name;
    }
    // The binary workbook itself, without the encryption record, reads.
    EXPECT_TRUE(Check(CompoundFile(WorkbookStream())).Sound);
}

// The sheets of a book as the spreadsheet numbers them, hidden ones and chart sheets
// among them, with what each is and the one the book opens on, in each form: the package
// (its sheets' relationships, state and activeTab), the XML of 2003 (ActiveSheet,
// Visible) and the binary workbook (its sheet list, window record and a sheet's options);
// a book that says no sheet, or one past its sheets, opens on its first. Globals that do
// not read leave the sheets untold, the book read as before.
TEST_F(WorkbookCheckTest, TheSheetsAndTheOneTheBookOpensOnAreToldInEachForm) {
    const std::vector<BookSheet> five{{"H", "worksheet", true, "h"},
                                      {"A", "worksheet", false, "a"},
                                      {u8s(u8"グラフ1"), "chartsheet", false, ""},
                                      {"D", "dialogsheet", false, "d"},
                                      {"M", "xlMacrosheet", false, "m"}};
    const std::string ss = "urn:schemas-microsoft-com:office:spreadsheet";
    const std::string x = "urn:schemas-microsoft-com:office:excel";
    const std::string xml2003 =
        "<?xml version=\"1.0\"?><Workbook xmlns=\"" + ss + "\" xmlns:ss=\"" + ss + "\" xmlns:x=\"" + x +
        "\"><x:ExcelWorkbook><x:ActiveSheet> 1 </x:ActiveSheet></x:ExcelWorkbook>"
        "<Worksheet ss:Name=\"S1\"><Table/><x:WorksheetOptions><x:Visible>SheetHidden</x:Visible>"
        "</x:WorksheetOptions></Worksheet><Worksheet ss:Name=\"S2\"><Table/></Worksheet>"
        "<Worksheet ss:Name=\"S3\"><x:WorksheetOptions><x:Visible>SheetVisible</x:Visible>"
        "</x:WorksheetOptions></Worksheet></Workbook>";
    std::string pastSheets = xml2003;
    Replace(pastSheets, "> 1 <", ">3<");
    const std::string chart = u8s(u8"グラフ");
    std::string wide; // グラフ1 in UTF-16LE
    for (const char16_t c : std::u16string(u"グラフ1")) wide += std::string{char(c & 0xFF), char(c >> 8)};
    const std::vector<BiffSheet> biff{{"Hidden", 0, true},
                                      {"Data", 0},
                                      {wide, 2, false, false, true},
                                      {"Dialog1", 0, false, true},
                                      {"Mac", 1}};
    const struct {
        const char* Name;
        std::string File, Bytes, Told;
    } cases[] = {
        {"a package", "p.xlsx", StoredPackage(BookPackage(five, 2)),
         u8s(u8"H:worksheet(hidden) A:worksheet グラフ1:chart D:dialog M:macro @2")},
        {"a package that says no sheet", "n.xlsx", StoredPackage(BookPackage(five)),
         u8s(u8"H:worksheet(hidden) A:worksheet グラフ1:chart D:dialog M:macro @0")},
        {"a package opening past its sheets", "f.xlsx", StoredPackage(BookPackage(five, 5)),
         u8s(u8"H:worksheet(hidden) A:worksheet グラフ1:chart D:dialog M:macro @0")},
        {"the XML of 2003", "x.xml", xml2003, "S1:worksheet(hidden) S2:worksheet S3:worksheet @1"},
        {"the XML of 2003 opening past its sheets", "y.xml", pastSheets,
         "S1:worksheet(hidden) S2:worksheet S3:worksheet @0"},
        {"a binary workbook", "b.xls", CompoundFile(BiffBook(biff, 1)),
         u8s(u8"Hidden:worksheet(hidden) Data:worksheet グラフ1:chart Dialog1:dialog Mac:macro @1")},
        {"a binary workbook of BIFF 5 in CP932", "c.xls",
         CompoundFile(BiffBook({{"A"}, {Sjis(u8"グラフ"), 2}}, 1, false, 932)),
         "A:worksheet " + chart + ":chart @1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const WorkbookCheck check = Check(c.Bytes, c.File);
        EXPECT_TRUE(check.Sound) << check.Reason;
        EXPECT_EQ(SheetsTold(check), c.Told);
    }
    // What a reading of a sheet without cells is told.
    const WorkbookCheck check = Check(StoredPackage(BookPackage(five, 2)), "p.xlsx");
    EXPECT_EQ(SheetWithoutCells(check.Book, 2), u8s(u8"シート「グラフ1」はグラフのシートです"));
    EXPECT_EQ(SheetWithoutCells(check.Book, 3), u8s(u8"シート「D」はダイアログのシートです"));
    for (const size_t i : {0, 1, 4, 5}) EXPECT_EQ(SheetWithoutCells(check.Book, i), std::nullopt) << i;
}

// A part of cells is read only where its root is what the part is in the spreadsheet's
// namespaces, transitional or strict: a sheet whose root is of another namespace, however
// the workbook reaches it (a %-escaped target, a markup-compatibility choice, the first of
// two relationships of one id), refuses the book naming the part, as do shared strings,
// styles and a workbook of another root.
TEST_F(WorkbookCheckTest, APartOfAnotherRootRefusesTheBookNamingIt) {
    const std::string bogus =
        "<worksheet xmlns=\"urn:bogus\"><sheetData><row r=\"1\"><c r=\"A1\"><v>7</v></c></row></sheetData>"
        "</worksheet>";
    const std::string sheetRefused = u8s(
        u8"xl/worksheets/bogus.xml: シートではありません（ルート要素「worksheet」、名前空間「urn:bogus」）");
    auto withBogusSheet = [&](std::vector<StoredPart> parts) {
        parts.emplace_back("xl/worksheets/bogus.xml", bogus);
        return parts;
    };
    std::vector<StoredPart> escaped = withBogusSheet(SmallWorkbook(Rows, Strings));
    Replace(escaped[3].Text, "worksheets/sheet1.xml", "worksheets/bogu%73.xml");
    std::vector<StoredPart> choice = withBogusSheet(SmallWorkbook(Rows, Strings));
    Replace(
        choice[2].Text, "<sheets>",
        "<mc:AlternateContent xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">"
        "<mc:Choice Requires=\"x15\"><sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId9\"/></sheets>"
        "</mc:Choice><mc:Fallback><sheets>");
    Replace(choice[2].Text, "</sheets></workbook>",
            "</sheets></mc:Fallback></mc:AlternateContent></workbook>");
    Replace(choice[3].Text, "</Relationships>",
            "<Relationship Id=\"rId9\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
            "relationships/worksheet\" Target=\"worksheets/bogus.xml\"/></Relationships>");
    std::vector<StoredPart> twoIds = withBogusSheet(SmallWorkbook(Rows, Strings));
    Replace(twoIds[3].Text, "<Relationship Id=\"rId1\"",
            "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
            "relationships/worksheet\" Target=\"worksheets/bogus.xml\"/><Relationship Id=\"rId1\"");
    std::vector<StoredPart> strings = SmallWorkbook(Rows, Strings), styles = WithStyles(strings, "", {0}),
                            book = strings, strict = strings;
    Replace(strings[5].Text, "<sst xmlns=\"" + Main, "<sst xmlns=\"urn:bogus");
    Replace(styles[6].Text, "<styleSheet xmlns=\"" + Main, "<styleSheet xmlns=\"urn:bogus");
    Replace(book[2].Text, "<workbook", "<book");
    Replace(book[2].Text, "</workbook>", "</book>");
    for (size_t i = 2; i < strict.size(); ++i)
        while (strict[i].Text.find(Main) != std::string::npos)
            Replace(strict[i].Text, Main, "http://purl.oclc.org/ooxml/spreadsheetml/main");
    const struct {
        const char* Name;
        std::vector<StoredPart> Parts;
        std::string Reason;
    } cases[] = {
        {"a sheet reached by a %-escaped target", escaped, sheetRefused},
        {"a sheet reached by a markup-compatibility choice", choice, sheetRefused},
        {"a sheet reached by the first of two relationships of one id", twoIds, sheetRefused},
        {"shared strings of another namespace", strings,
         u8s(u8"xl/sharedStrings.xml: "
             u8"共有文字列の部品ではありません（ルート要素「sst」、名前空間「urn:bogus」）")},
        {"styles of another namespace", styles,
         u8s(u8"xl/styles.xml: "
             u8"スタイルの部品ではありません（ルート要素「styleSheet」、名前空間「urn:bogus」）")},
        {"a workbook of another root", book,
         u8s(u8"xl/workbook.xml: ブックではありません（ルート要素「book」、名前空間「") + Main + "」）"},
        {"a strict book", strict, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const WorkbookCheck check = Check(StoredPackage(c.Parts), "r.xlsx");
        EXPECT_EQ(check.Sound, c.Reason.empty());
        EXPECT_EQ(check.Reason, c.Reason);
    }
}

// Files of every kind and every fault of a package, built here: each is read as its kind
// with its cells, or refused with the reason naming the part.
TEST_F(WorkbookCheckTest, EachFileIsReadAsItsKindOrRefusedWithAReason) {
    const std::string external = "<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/hostname\">]>";
    std::string deep = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is>";
    for (int i = 0; i < 1'000'000; ++i) deep += "<r>";
    for (int i = 0; i < 1'000'000; ++i) deep += "</r>";
    deep += "</is></c></row>";
    std::vector<StoredPart> crc = SmallWorkbook(Rows, Strings), changed = crc;
    crc[4].CrcXor = 0x100;
    changed[4].Stored = changed[4].Text;
    changed[4].Stored[changed[4].Stored.find("<v>2</v>") + 3] = '9';
    // Two sheets listed in the order opposite their parts' names.
    std::vector<StoredPart> reversed = TwoSheets("xl/worksheets/sheet0.xml", "");
    Replace(reversed[2].Text, "<sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"B\"",
            "<sheet name=\"B\"");
    Replace(reversed[2].Text, "</sheets>", "<sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets>");
    // Two relationships of one id: the suite takes the first, the hidden second is never read.
    std::vector<StoredPart> twoIds = SmallWorkbook(Rows, Strings);
    Replace(twoIds[3].Text, "</Relationships>",
            "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
            "relationships/worksheet\" Target=\"worksheets/hidden.xml\"/></Relationships>");
    twoIds.emplace_back("xl/worksheets/hidden.xml", "<!DOCTYPE w><worksheet>CANARY</worksheet>");
    // <sheets> inside mc:AlternateContent.
    std::vector<StoredPart> alternate = SmallWorkbook(Rows, Strings);
    Replace(alternate[2].Text, "<sheets>",
            "<mc:AlternateContent xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">"
            "<mc:Choice Requires=\"x15\"><sheets>");
    Replace(alternate[2].Text, "</sheets>", "</sheets></mc:Choice></mc:AlternateContent>");
    // Targets %-escaped.
    std::vector<StoredPart> spaced = SmallWorkbook(Rows, Strings), escaped = spaced;
    Replace(spaced[3].Text, "worksheets/sheet1.xml", "worksheets/sheet%201.xml");
    spaced[4].Name = "xl/worksheets/sheet 1.xml";
    Replace(escaped[3].Text, "worksheets/sheet1.xml", "worksheets/sheet%31.xml");
    // A sheet target naming no part, beside a sheet part no relationship names.
    std::vector<StoredPart> missing = SmallWorkbook(Rows, Strings);
    Replace(missing[3].Text, "worksheets/sheet1.xml", "worksheets/sheet9.xml");
    // The shared strings typed as no XML: read all the same.
    std::vector<StoredPart> untyped = SmallWorkbook(Rows, Strings);
    Replace(untyped[0].Text,
            "sharedStrings.xml\" ContentType=\"application/vnd.openxmlformats-officedocument."
            "spreadsheetml.sharedStrings+xml",
            "sharedStrings.xml\" ContentType=\"application/octet-stream");
    // A UTF-32 sheet with a DTD, typed as no XML.
    std::vector<StoredPart> utf32 = SmallWorkbook(Rows, Strings);
    {
        const std::string text =
            "<?xml version=\"1.0\" encoding=\"UTF-32\"?><!DOCTYPE w [<!ENTITY a \"aaaa\">]>"
            "<worksheet xmlns=\"" +
            Main + "\"><sheetData/></worksheet>";
        std::string wide;
        for (char c : text) wide += std::string{'\0', '\0', '\0', c};
        utf32[4].Text = wide;
        Replace(utf32[0].Text,
                "sheet1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument."
                "spreadsheetml.worksheet+xml",
                "sheet1.xml\" ContentType=\"application/octet-stream");
    }
    // A sheet in an encoding the reader does not know.
    std::vector<StoredPart> unknown = SmallWorkbook(Rows, Strings);
    Replace(unknown[4].Text, "encoding=\"UTF-8\"", "encoding=\"X-NO-SUCH-SET\"");
    // Empty values: a formula's result "" and a shared string "" hold no value.
    const std::string emptyRows =
        "<row r=\"1\"><c r=\"A1\" t=\"str\"><f>\"\"</f><v></v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
        "<c r=\"C1\" t=\"inlineStr\"><is><t></t></is></c><c r=\"D1\" t=\"s\"><v>7</v></c></row>";
    const std::string emptyStrings = "<si><t>abc</t></si><si><t/><rPh><t>x</t></rPh></si>";
    const std::vector<StoredPart> emptyValues =
        TwoSheets("xl/worksheets/sheet2.xml", emptyRows, "", emptyStrings);
    // A comment drawing (VML) the data does not need, broken as real files carry it.
    std::vector<StoredPart> vml = SmallWorkbook(Rows, Strings);
    vml.emplace_back("xl/drawings/vmlDrawing1.vml", "<xml><v:shape a=\"1\" a=\"2\"><br></v:shape></xml>");
    vml.emplace_back("xl/worksheets/_rels/sheet1.xml.rels",
                     "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                     "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                     "relationships/vmlDrawing\" Target=\"../drawings/vmlDrawing1.vml\"/></Relationships>");
    vml.emplace_back("xl/vbaProject.bin", std::string("\xD0\xCF\x11\xE0 macros", 11));
    Replace(vml[4].Text, "</sheetData>", "</sheetData><legacyDrawing r:id=\"rId1\" xmlns:r=\"x\"/>");
    // Sheets in their namespace only: cells of another namespace are not the sheet's.
    std::vector<StoredPart> foreign =
        SmallWorkbook(Rows + "<x:row xmlns:x=\"urn:x\"><x:c><x:v>1</x:v></x:c></x:row>", Strings);
    // The zip64 end records: the plain one as its own (not deferring), or disagreeing.
    const std::string zip64 = StoredPackage(SmallWorkbook(Rows, Strings), 0, true);
    const size_t endAt = zip64.size() - 22, locatorAt = endAt - 20, recordAt = locatorAt - 56;
    auto patched = [&](size_t at, uint64_t v, int count) {
        std::string z = zip64;
        SetLe(z, at, v, count);
        return z;
    };
    std::string plainAgrees = zip64;
    SetLe(plainAgrees, endAt + 8, 6, 2), SetLe(plainAgrees, endAt + 10, 6, 2);
    SetLe(plainAgrees, endAt + 12, zip64.size() - 98 - (zip64.find("PK\x01\x02")), 4);
    SetLe(plainAgrees, endAt + 16, zip64.find("PK\x01\x02"), 4);
    std::string plainDisagrees = plainAgrees;
    SetLe(plainDisagrees, endAt + 16, zip64.find("PK\x01\x02") - 1, 4);
    const std::string stored = StoredPackage(SmallWorkbook(Rows, Strings));
    std::string twoDisks = stored;
    SetLe(twoDisks, twoDisks.size() - 22 + 4, 1, 2);
    const std::string bad = "ZIP として読めません";
    const std::string decl = "<?xml version=\"1.0\"?>\n";
    const std::string ss = "urn:schemas-microsoft-com:office:spreadsheet";
    const std::string xml2003 =
        "<Workbook xmlns=\"" + ss + "\" xmlns:ss=\"" + ss +
        "\"><Worksheet ss:Name=\"A\"><Table><Row><Cell><Data ss:Type=\"String\">x</Data>"
        "</Cell><Cell><Data ss:Type=\"String\"></Data></Cell><Cell><Data ss:Type=\"Number\">1"
        "</Data></Cell></Row></Table></Worksheet><Worksheet ss:Name=\"B\"/></Workbook>";
    const std::string compound = CompoundFile(WorkbookStream());
    std::string junk = compound;
    for (size_t i = 8; i < junk.size(); ++i) junk[i] = static_cast<char>(i * 7 + 3);
    std::string zeroed(compound.size(), '\0');
    zeroed.replace(0, 8, compound.substr(0, 8));
    std::string streamZeroed = compound;
    std::fill(streamZeroed.begin() + 1536, streamZeroed.end(), '\0');
    const std::string html = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"></head><body><table>"
                             "<tr><td>名前</td><td>&nbsp;</td><td>3</td></tr><tr><th>a</th><td></td></tr>"
                             "</table></body></html>";
    using K = FileKind;
    const char* const cut = "複合ファイル（.xls）の先頭の数バイトだけです（ファイルが切れています）";
    const struct {
        const char* Name;
        std::string Bytes;
        const char* Reason; // the refusal's reason (nullptr when sound)
        K Kind;
        std::vector<int64_t> Cells = {};
    } cases[] = {
        // Packages.
        {"sound", stored, nullptr, K::Zip, {3}},
        {"two sheets in the workbook's order", StoredPackage(reversed), nullptr, K::Zip, {0, 3}},
        {"zip64", zip64, nullptr, K::Zip, {3}},
        {"zip64, the plain end record agreeing", plainAgrees, nullptr, K::Zip, {3}},
        {"zip64, the plain end record disagreeing", plainDisagrees, bad.c_str(), K::Zip},
        {"zip64 record's size short of the locator", patched(recordAt + 4, 40, 8), bad.c_str(), K::Zip},
        {"zip64 record on another disk", patched(recordAt + 16, 1, 4), bad.c_str(), K::Zip},
        {"zip64 locator of two disks", patched(locatorAt + 16, 2, 4), bad.c_str(), K::Zip},
        {"an end record of another disk", twoDisks, bad.c_str(), K::Zip},
        {"a wrong CRC", StoredPackage(crc),
         "xl/worksheets/sheet1.xml: 記録されたサイズまたは CRC と内容が一致しません", K::Zip},
        {"a byte changed, the CRC stale", StoredPackage(changed),
         "xl/worksheets/sheet1.xml: 記録されたサイズまたは CRC と内容が一致しません", K::Zip},
        {"parts shorter than recorded", StoredPackage(SmallWorkbook(Rows, Strings), 1),
         "[Content_Types].xml: 記録されたサイズまたは CRC と内容が一致しません", K::Zip},
        {"an external entity in the shared strings",
         StoredPackage(SmallWorkbook(Rows, "<si><t>&x;</t></si>", "", external)),
         "xl/sharedStrings.xml: DTD を宣言しています", K::Zip},
        {"a DTD in a sheet", StoredPackage(SmallWorkbook(Rows, Strings, "<!DOCTYPE worksheet>")),
         "xl/worksheets/sheet1.xml: DTD を宣言しています", K::Zip},
        {"an entity never declared", StoredPackage(SmallWorkbook(Rows, "<si><t>&lol;</t></si>")),
         "xl/sharedStrings.xml: XML として正しくありません", K::Zip},
        {"a cell nested 10^6 deep", StoredPackage(SmallWorkbook(deep, Strings)),
         "xl/worksheets/sheet1.xml: 要素の入れ子が深すぎます", K::Zip},
        {"a local header naming another part",
         WithOtherLocalName(StoredPackage(SmallWorkbook(Rows, Strings)), "xl/worksheets/sheet1.xml"),
         "xl/worksheets/sheet1.xml: ローカルヘッダーがディレクトリの記録と一致しません", K::Zip},
        {"the end record's signature in the zip comment",
         WithZipComment(stored, std::string("PK\x05\x06", 4) + std::string(30, 'x')),
         nullptr,
         K::Zip,
         {3}},
        {"a zip signature, no package", "PK\x03\x04 and no more", bad.c_str(), K::Zip},
        {"no map", StoredPackage({{"xl/custom.bin", "  <a>&x;</a>"}}), "[Content_Types].xml がありません",
         K::Zip},
        // The sheet map as the suite resolves it.
        {"a sheet target naming no part", StoredPackage(missing),
         "xl/_rels/workbook.xml.rels: 指す部品 xl/worksheets/sheet9.xml がありません", K::Zip},
        {"only the second sheet's target missing", StoredPackage(TwoSheets("", "", "worksheets/sheet2.xml")),
         "xl/_rels/workbook.xml.rels: 指す部品 xl/worksheets/sheet2.xml がありません", K::Zip},
        {"a target %-escaped, a blank", StoredPackage(spaced), nullptr, K::Zip, {3}},
        {"a target %-escaped, a digit", StoredPackage(escaped), nullptr, K::Zip, {3}},
        {"sheets inside AlternateContent", StoredPackage(alternate), nullptr, K::Zip, {3}},
        {"two relationships of one id", StoredPackage(twoIds), nullptr, K::Zip, {3}},
        {"shared strings typed as no XML", StoredPackage(untyped), nullptr, K::Zip, {3}},
        {"a UTF-32 sheet with a DTD, typed as no XML", StoredPackage(utf32),
         "xl/worksheets/sheet1.xml: 文字コードが読めません", K::Zip},
        {"a sheet in an encoding not known", StoredPackage(unknown),
         "xl/worksheets/sheet1.xml: 文字コードが読めません", K::Zip},
        {"cells of another namespace", StoredPackage(foreign), nullptr, K::Zip, {3}},
        // What holds a value.
        {"empty formula results and strings", StoredPackage(emptyValues), nullptr, K::Zip, {3, 0}},
        {"a broken comment drawing the data does not need", StoredPackage(vml), nullptr, K::Zip, {3}},
        // Parts that cannot be read at all.
        {"an encrypted sheet", WithEntry(stored, "xl/worksheets/sheet1.xml", 1, 0),
         "xl/worksheets/sheet1.xml: 暗号化されています", K::Zip},
        {"a sheet packed otherwise", WithEntry(stored, "xl/worksheets/sheet1.xml", 0, 12),
         "xl/worksheets/sheet1.xml: 対応していない圧縮方式です（方式 12）", K::Zip},
        // Compound files.
        {"a compound file", compound, nullptr, K::Compound},
        {"a compound file cut at 60 %", compound.substr(0, compound.size() * 6 / 10),
         "ブックのストリームがファイルの外を指しています（ファイルが切れています）", K::Compound},
        {"a compound file zeroed", zeroed, "複合ファイルのヘッダーが正しくありません", K::Compound},
        {"a compound file's stream zeroed", streamZeroed, "ブックのストリームの始まりが正しくありません",
         K::Compound},
        {"junk after the signature", junk, "複合ファイルのヘッダーが正しくありません", K::Compound},
        {"only the signature", compound.substr(0, 8) + "&x;<", "複合ファイルのヘッダーが正しくありません",
         K::Compound},
        // One XML document.
        {"XML 2003", decl + xml2003, nullptr, K::Xml, {2, 0}},
        {"XML 2003 in UTF-16BE without a mark",
         Utf16BeBare("<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + xml2003),
         nullptr,
         K::Xml,
         {2, 0}},
        {"XML 2003 in UTF-16LE with a mark", Utf16(xml2003), nullptr, K::Xml, {2, 0}},
        {"XML 2003 in another namespace", decl + "<Workbook xmlns=\"urn:other\"><Worksheet/></Workbook>",
         "Excel 2003 XML のブックではありません（Workbook）", K::Xml},
        {"a plain XML data file", decl + "<records><record>1</record></records>",
         "Excel 2003 XML のブックではありません（records）", K::Xml},
        {"one XML document with a DTD", decl + external + "<Workbook>&x;</Workbook>", "DTD を宣言しています",
         K::Xml},
        {"a DTD without a declaration, UTF-16",
         Utf16("<!DOCTYPE Workbook SYSTEM \"file:///etc/hostname\">\n<Workbook>&x;5</Workbook>"),
         "DTD を宣言しています", K::Xml},
        // HTML.
        {"an HTML document with a DOCTYPE", html, nullptr, K::Html, {4}},
        {"HTML without a DOCTYPE",
         "<HTML><body><table><tr><td>1</td></tr></table></body></HTML>",
         nullptr,
         K::Html,
         {1}},
        // Pages of business systems: a meta element, a comment or a bare table first.
        {"HTML that starts with a meta element",
         "\xEF\xBB\xBF <meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
         "<table><tr><td>1</td><td>2</td></tr></table>",
         nullptr,
         K::Html,
         {2}},
        {"a bare table after a comment",
         "<!-- export -->\r\n<TABLE border=1><tr><th>a</th></tr></TABLE>",
         nullptr,
         K::Html,
         {1}},
        // Texts.
        {"an empty file", "", "空のファイルです", K::None},
        {"bytes that are no text", std::string("\x01\x00\x02 x", 5), "ブックとして読めません", K::Text},
        {"bytes of no character set", "a,\xFF\xFE\xFD\r\n", "文字コードが読めません", K::Text},
        // The first bytes of a compound file's signature: a text while a text can hold
        // them (ﾐ, ﾐﾏ in CP932), a book cut short from the control character on.
        {"one byte of the signature, a text's ﾐ", "\xD0", nullptr, K::Text},
        {"two bytes of the signature, a text's ﾐﾏ (or EUC-JP's 佻)", "\xD0\xCF",
         "文字コードを決められません（CP932 または EUC-JP）", K::Text},
        {"three bytes of the signature", "\xD0\xCF\x11", cut, K::Text},
        {"seven bytes of the signature", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A", 7), cut, K::Text},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const WorkbookCheck check = Check(c.Bytes);
        EXPECT_EQ(check.Sound, c.Reason == nullptr);
        EXPECT_EQ(check.Reason, c.Reason ? u8s(reinterpret_cast<const char8_t*>(c.Reason)) : "");
        EXPECT_EQ(check.Kind, c.Kind);
        EXPECT_EQ(check.SheetCells, c.Cells);
        EXPECT_EQ(check.Sound, !check.Copy.empty());
        if (check.Sound && check.Kind != K::Zip && check.Kind != K::Html) {
            EXPECT_EQ(ReadAll(check.Copy), c.Bytes);
        }
        if (check.Sound && check.Kind == K::Zip) {
            // The copy reads as the original did, and holds only what the data is read from.
            const WorkbookCheck again = CheckWorkbook(check.Copy);
            EXPECT_TRUE(again.Sound) << again.Reason;
            EXPECT_EQ(again.SheetCells, check.SheetCells);
            EXPECT_EQ(again.SheetNames, check.SheetNames);
            EXPECT_EQ(ReadAll(check.Copy).find("CANARY"), std::string::npos);
            for (const std::string& part : CopyParts(check))
                EXPECT_TRUE(part == "[Content_Types].xml" || part == "_rels/.rels" ||
                            part.starts_with("xl/worksheets/") || part == "xl/workbook.xml" ||
                            part == "xl/_rels/workbook.xml.rels" || part == "xl/sharedStrings.xml" ||
                            part == "xl/styles.xml")
                    << part;
        }
    }
    // Every copy went with its check.
    EXPECT_TRUE(std::filesystem::is_empty(WorkFolder() + "/" + CheckedFolder));
}

// The parts beyond the data that change what the suite shows are copied as the package's
// relationships reach them, and checked as the data's parts: the document properties
// (naming the program that saved the book) and the links to other workbooks, with the
// link's own relationship to the workbook outside. A part no relationship names is not
// copied whatever its name, a relationship that names no part gives none, and a broken
// part refuses the book naming it.
TEST_F(WorkbookCheckTest, TheCopyKeepsThePartsThatChangeWhatTheSuiteShows) {
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    const std::string app = "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                            "extended-properties\"><Application>Microsoft Excel</Application></Properties>";
    const std::string linkPath =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"" +
        rel +
        "/externalLinkPath\" Target=\"file:///other/a%20b.xlsx\" TargetMode=\"External\"/></Relationships>";
    // `propertiesTarget` as the package's relationship names the properties (none: empty).
    auto book = [&](const std::string& properties, const std::string& propertiesTarget,
                    const std::string& link) {
        std::vector<StoredPart> parts = SmallWorkbook(Rows, Strings);
        if (!propertiesTarget.empty())
            Replace(parts[1].Text, "</Relationships>",
                    "<Relationship Id=\"rId2\" Type=\"" + rel + "/extended-properties\" Target=\"" +
                        propertiesTarget + "\"/></Relationships>");
        Replace(parts[2].Text, "</sheets>",
                "</sheets><externalReferences><externalReference r:id=\"rId9\"/></externalReferences>");
        Replace(parts[3].Text, "</Relationships>",
                "<Relationship Id=\"rId9\" Type=\"" + rel +
                    "/externalLink\" Target=\"externalLinks/externalLink1.xml\"/></Relationships>");
        parts.emplace_back("docProps/app.xml", properties);
        parts.emplace_back("xl/externalLinks/externalLink1.xml", link);
        parts.emplace_back("xl/externalLinks/_rels/externalLink1.xml.rels", linkPath);
        return parts;
    };
    const std::string link = "<externalLink xmlns=\"" + Main + "\"><externalBook xmlns:r=\"" + rel +
                             "\" r:id=\"rId1\"><sheetNames><sheetName val=\"S\"/></sheetNames>"
                             "</externalBook></externalLink>";
    {
        const WorkbookCheck check = Check(StoredPackage(book(app, "docProps/app.xml", link)));
        ASSERT_TRUE(check.Sound) << check.Reason;
        const std::vector<std::string> parts = CopyParts(check);
        for (const char* part : {"docProps/app.xml", "xl/externalLinks/externalLink1.xml",
                                 "xl/externalLinks/_rels/externalLink1.xml.rels"})
            EXPECT_NE(std::find(parts.begin(), parts.end(), part), parts.end()) << part;
        const std::string copy = ReadAll(check.Copy);
        EXPECT_NE(copy.find("<Application>Microsoft Excel</Application>"), std::string::npos);
        EXPECT_NE(
            copy.find("Id=\"rId1\" Type=\"" + rel +
                      "/externalLinkPath\" Target=\"file:///other/a%20b.xlsx\" TargetMode=\"External\"/>"),
            std::string::npos);
        EXPECT_NE(copy.find("Id=\"rId9\" Type=\"" + rel +
                            "/externalLink\" Target=\"externalLinks/externalLink1.xml\""),
                  std::string::npos);
        const WorkbookCheck again = CheckWorkbook(check.Copy);
        ASSERT_TRUE(again.Sound) << again.Reason;
        EXPECT_EQ(CopyParts(again).size(), parts.size());
    }
    {
        // Properties no relationship names, or a relationship naming no part: none copied.
        for (const std::string& target : {std::string(), std::string("docProps/none.xml")}) {
            const WorkbookCheck check =
                Check(StoredPackage(book("<Properties>CANARY</Properties>", target, link)));
            ASSERT_TRUE(check.Sound) << check.Reason;
            EXPECT_EQ(ReadAll(check.Copy).find("CANARY"), std::string::npos);
            const std::vector<std::string> parts = CopyParts(check);
            EXPECT_EQ(std::find(parts.begin(), parts.end(), "docProps/app.xml"), parts.end());
        }
    }
    std::vector<StoredPart> crc = book(app, "docProps/app.xml", link);
    crc[crc.size() - 2].CrcXor = 1;
    const struct {
        const char* Name;
        std::string Bytes;
        const char* Reason;
    } refused[] = {
        {"properties declaring a DTD",
         StoredPackage(
             book("<!DOCTYPE p [<!ENTITY e \"x\">]><Properties>&e;</Properties>", "docProps/app.xml", link)),
         "docProps/app.xml: DTD を宣言しています"},
        {"properties that are no XML", StoredPackage(book("<Properties>", "docProps/app.xml", link)),
         "docProps/app.xml: XML として正しくありません"},
        {"a link whose CRC is wrong", StoredPackage(crc),
         "xl/externalLinks/externalLink1.xml: 記録されたサイズまたは CRC と内容が一致しません"},
        {"a link's relationships that are no XML",
         [&] {
             std::vector<StoredPart> parts = book(app, "docProps/app.xml", link);
             parts.back().Text = "<Relationships>";
             return StoredPackage(parts);
         }(),
         "xl/externalLinks/_rels/externalLink1.xml.rels: XML として正しくありません"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.Name);
        const WorkbookCheck check = Check(c.Bytes);
        EXPECT_FALSE(check.Sound);
        EXPECT_EQ(check.Reason, c.Reason);
    }
    EXPECT_TRUE(std::filesystem::is_empty(WorkFolder() + "/" + CheckedFolder));
}

// A text is told by its bytes: its character set and its separator. The suite's copy is
// the text as it stands where the suite decodes its set as the program does (CP932,
// UTF-8), else the text decoded into UTF-8; either way it decodes in its set into the
// text's characters.
TEST_F(WorkbookCheckTest, ATextIsReadInItsCharacterSetAndSeparator) {
    const std::string utf8 = u8s(u8"名前,数量\r\nりんご,3\r\n"), tab = u8s(u8"名前\t数量\r\n表示\t3\r\n");
    std::string be = "\xFE\xFF", le = "\xFF\xFE";
    for (char c : std::string("a\tb\r\n1\t2\r\n")) be += std::string{'\0', c}, le += std::string{c, '\0'};
    const struct {
        const char* Name;
        std::string Bytes;
        std::string Text;
        char Separator;
        TextCode Charset; // of the copy
        bool AsItStands;
        const char* Lead = ""; // before the text in a decoded copy
    } cases[] = {
        {"CP932 CSV", J(u8"名前,数量\r\nりんご,3\r\n"), utf8, ',', TextCode::Cp932, true},
        {"CP932 TSV", J(u8"名前\t数量\r\n表示\t3\r\n"), tab, '\t', TextCode::Cp932, true},
        {"ASCII", "a,b\r\n", "a,b\r\n", ',', TextCode::Utf8, true},
        {"UTF-8", utf8, utf8, ',', TextCode::Utf8, true},
        {"UTF-8 with a mark", "\xEF\xBB\xBF" + utf8, utf8, ',', TextCode::Utf8, true},
        {"UTF-16BE", be, "a\tb\r\n1\t2\r\n", '\t', TextCode::Utf8, false},
        {"UTF-16LE", le, "a\tb\r\n1\t2\r\n", '\t', TextCode::Utf8, false},
        // A first character U+FEFF after the mark is data: the copy's own mark keeps it.
        {"UTF-16BE opening with U+FEFF", "\xFE\xFF" + be,
         "\xEF\xBB\xBF"
         "a\tb\r\n1\t2\r\n",
         '\t', TextCode::Utf8, false, "\xEF\xBB\xBF"},
        {"commas inside quotes", "\"a,b,c\"\tx\r\n", "\"a,b,c\"\tx\r\n", '\t', TextCode::Utf8, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const WorkbookCheck check = Check(c.Bytes);
        ASSERT_TRUE(check.Sound) << check.Reason;
        EXPECT_EQ(check.Kind, FileKind::Text);
        EXPECT_EQ(check.Separator, c.Separator);
        EXPECT_TRUE(check.SheetCells.empty());
        EXPECT_EQ(check.Charset, c.Charset);
        EXPECT_EQ(ReadAll(check.Copy), c.AsItStands ? c.Bytes : c.Lead + c.Text);
        std::string decoded;
        EXPECT_TRUE(DecodeText(ReadAll(check.Copy), check.Charset, decoded));
        EXPECT_EQ(decoded, c.Text);
    }
    // A text whose code is not decided is refused naming the candidates, without a copy.
    const WorkbookCheck refused = Check(J(u8"ﾅｶ,ﾆｼ\r\nﾃｽ,ﾏｽ\r\n"));
    EXPECT_FALSE(refused.Sound);
    EXPECT_EQ(refused.Reason, u8s(u8"文字コードを決められません（CP932 または UTF-8 または EUC-JP）"));
    EXPECT_TRUE(refused.Copy.empty());
    EXPECT_TRUE(std::filesystem::is_empty(WorkFolder() + "/" + CheckedFolder));
}

// A web page is read in the character set its meta element names where its bytes decode
// in it, else in the one its bytes show; the suite's copy is the reading of its tables,
// in UTF-8, whatever set its own meta elements name.
TEST_F(WorkbookCheckTest, AWebPageIsReadInItsCharacterSet) {
    const std::u8string merged =
        u8"<html><body><table><tr><td rowspan=\"2\">縦結合</td><td colspan=\"2\">横結合"
        u8"</td></tr><tr><td>りんご</td><td>3</td></tr></table></body></html>";
    const auto named = [](const std::string& charset, const std::string& cells) {
        return "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=" + charset +
               "\"></head><body><table><tr><td>" + cells + "</td></tr></table></body></html>";
    };
    // 名前 in EUC-JP, whose bytes read as four half-width katakana in CP932 too.
    const std::string euc = "\xCC\xBE\xC1\xB0", name = u8s(u8"名前");
    const struct {
        const char* Name;
        std::string Bytes;
        std::string Copy; // the reading of its tables
        std::vector<int64_t> Cells;
    } cases[] = {
        {"CP932 without a charset, cells merged", J(merged), u8s(u8"縦結合,横結合\r\n,りんご,3\r\n"), {4}},
        {"EUC-JP named", named("EUC-JP", euc), name + "\r\n", {1}},
        {"a name in quotes and another case",
         "<META CHARSET='Shift_JIS'><table><td>" + J(u8"名前") + "</table>",
         name + "\r\n",
         {1}},
        {"a stale charset the bytes do not decode in", named("Shift_JIS", u8s(u8"あ")), u8s(u8"あ\r\n"), {1}},
        {"a charset the decoder does not know",
         named("iso-8859-1", J(u8"縦結合と横結合")),
         u8s(u8"縦結合と横結合\r\n"),
         {1}},
        {"a byte-order mark over the meta element",
         "\xEF\xBB\xBF" + named("EUC-JP", name),
         name + "\r\n",
         {1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const WorkbookCheck check = Check(c.Bytes);
        ASSERT_TRUE(check.Sound) << check.Reason;
        EXPECT_EQ(check.Kind, FileKind::Html);
        EXPECT_TRUE(check.Copy.ends_with(".csv"));
        EXPECT_EQ(check.SheetCells, c.Cells);
        EXPECT_EQ(ReadAll(check.Copy), c.Copy);
    }
    // A page whose code is not decided is refused naming the candidates, without a copy.
    const WorkbookCheck refused = Check(J(u8"<table><tr><td>ﾅｶ</td><td>ﾆｼ</td></tr></table>"));
    EXPECT_FALSE(refused.Sound);
    EXPECT_EQ(refused.Kind, FileKind::Html);
    EXPECT_EQ(refused.Reason, u8s(u8"文字コードを決められません（CP932 または UTF-8 または EUC-JP）"));
    EXPECT_TRUE(std::filesystem::is_empty(WorkFolder() + "/" + CheckedFolder));
}

// A single-file web page is read from its first page part, decoded from its transfer
// encoding and in the set its part names, its meta or its bytes; one without a page that
// decodes is refused, never read as a text of its source.
TEST_F(WorkbookCheckTest, ASingleFileWebPageIsReadFromItsPage) {
    const auto quoted = [](const std::string& bytes) {
        std::string out;
        for (unsigned char c : bytes) {
            if (out.size() - out.rfind('\n') > 70) out += "=\r\n"; // soft line breaks
            static const char hex[] = "0123456789ABCDEF";
            if (c >= 0x80 || c == '=')
                out += {'=', hex[c >> 4], hex[c & 15]};
            else
                out += static_cast<char>(c);
        }
        return out;
    };
    const auto base64 = [](const std::string& bytes) {
        static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string out;
        for (size_t i = 0; i < bytes.size(); i += 3) {
            unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
            if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
            if (i + 2 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 2]);
            for (size_t k = 0; k < 4; ++k)
                out += i + k <= bytes.size() ? digits[(v >> (18 - 6 * k)) & 63] : '=';
            if (i % 57 == 54) out += "\r\n";
        }
        return out;
    };
    const auto message = [](const std::string& parts) {
        return "MIME-Version: 1.0\r\nX-Document-Type: Workbook\r\nContent-Type: multipart/related;\r\n"
               "\tboundary=\"----=_NextPart_01\"\r\n\r\nThis document is a single-file web page.\r\n\r\n" +
               parts + "------=_NextPart_01--\r\n";
    };
    const auto part = [](const std::string& type, const std::string& encoding, const std::string& body) {
        return "------=_NextPart_01\r\nContent-Location: "
               "file:///C:/x/book.htm\r\nContent-Transfer-Encoding: " +
               encoding + "\r\nContent-Type: " + type + "\r\n\r\n" + body + "\r\n";
    };
    const std::u8string table = u8"<table><tr><td rowspan=2>縦結合</td><td colspan=2>横結合=</td></tr>"
                                u8"<tr><td>りんご</td><td>3</td></tr></table>";
    const std::string named = "<html><head><meta http-equiv=Content-Type content=\"text/html; charset=";
    const std::string sheet = u8s(u8"縦結合,横結合=\r\n,りんご,3\r\n");
    const struct {
        const char* Name;
        std::string Bytes;
        std::string Copy; // the copy (nullptr: refused)
        std::vector<int64_t> Cells = {};
    } cases[] = {
        {"quoted-printable, CP932 named by its meta",
         message(part("image/png", "base64", "AAAA") +
                 part("text/html; charset=\"us-ascii\"", "quoted-printable",
                      quoted(named + "shift_jis\"></head><body>" + J(table) + "</body></html>"))),
         sheet,
         {4}},
        {"base64, UTF-8 named by its part",
         message(
             part("text/html; charset=utf-8", "base64", base64("<body>" + u8s(table.c_str()) + "</body>"))),
         sheet,
         {4}},
        {"a browser's header order, LF line ends",
         "From: <Saved by a browser>\nSnapshot-Content-Location: file:///C:/x/book.htm\nSubject: book\n"
         "MIME-Version: 1.0\nContent-Type: "
         "multipart/related;\n\ttype=\"text/html\";\n\tboundary=\"--b--\"\n\n"
         "----b--\nContent-Type: text/html\nContent-Transfer-Encoding: quoted-printable\n\n"
         "<body><table><tr><td>=E5=90=8D</td></tr></table></body>\n----b----\n",
         u8s(u8"名\r\n"),
         {1}},
        {"no page part", message(part("image/png", "base64", "AAAA")), {}},
        {"a page part in an encoding it does not name",
         message(part("text/html", "quoted-printable", "a=ZZb")),
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const WorkbookCheck check = Check(c.Bytes);
        EXPECT_EQ(check.Sound, !c.Copy.empty()) << check.Reason;
        if (c.Copy.empty()) {
            EXPECT_EQ(check.Reason, u8s(u8"単一ファイルの Web ページとして読めません"));
            EXPECT_TRUE(check.Copy.empty());
            continue;
        }
        EXPECT_EQ(check.Kind, FileKind::Html);
        EXPECT_EQ(check.SheetCells, c.Cells);
        EXPECT_EQ(ReadAll(check.Copy), c.Copy);
    }
    EXPECT_TRUE(std::filesystem::is_empty(WorkFolder() + "/" + CheckedFolder));
}

// A workbook of several sheets saved as a single-file page is read as the sheets its
// frameset names, in their order and under their names: from the list in the frameset's
// head, else from the tab strip's links. One that names none, or a sheet not there, is
// refused; the frameset's own text is never a sheet, nor is a frameset page's elsewhere.
TEST_F(WorkbookCheckTest, AWorkbookSavedAsASingleFilePageIsReadAsItsSheets) {
    const std::vector<PageSheet> sheets = {
        {u8s(u8"売上"),
         u8s(u8"<table><tr><td>品名</td><td>数量</td></tr><tr><td>りんご</td><td>3</td></tr></table>")},
        {"A&amp;B", J(u8"<table><tr><td>在庫</td><td>12</td></tr></table>")},
        {"Sheet3", "<table><tr><td>x</td></tr><tr><td></td></tr><tr><td>y</td></tr></table>"}};
    const std::vector<std::string> names = {u8s(u8"売上"), "A&B", "Sheet3"};
    const std::vector<std::string> csvs = {u8s(u8"品名,数量\r\nりんご,3\r\n"), u8s(u8"在庫,12\r\n"),
                                           "x\r\n\r\ny\r\n"};
    const std::string listed = FramesetBook(sheets, true, false, 1, {1});
    std::string missing = FramesetBook(sheets, false, true, 0, {1});
    const size_t at = missing.find("Content-Location: file:///C:/6A1B2C3D/book.files/sheet002.htm");
    missing.replace(at, 60, "Content-Location: file:///C:/6A1B2C3D/book.files/sheet009.htm");
    std::vector<PageSheet> twice = sheets;
    twice[2].Name = u8s(u8"売上");
    const std::string frameset =
        "<html><head><title>t</title></head><frameset rows=\"*,39\"><frame src=\"a.htm\" "
        "name=\"frSheet\"><noframes><body><p>This page uses frames</p></body></noframes>"
        "</frameset></html>";
    const struct {
        const char* Name;
        std::string Bytes;
        const char8_t* Reason; // nullptr: read as the three sheets
    } cases[] = {
        {"the frameset's list, the frame showing the second sheet", listed, nullptr},
        {"the tab strip's links", FramesetBook(sheets, false, true, 0, {1}), nullptr},
        {"no list of sheets", FramesetBook(sheets, false, false, 0, {1}),
         u8"フレームのページに、シートの一覧がありません"},
        {"a sheet not in the message", missing, u8"シート「A&B」のページ（sheet002.htm）がありません"},
        {"two sheets of one name", FramesetBook(twice), u8"シート名「売上」が重なっています"},
        {"a sheet that is a frameset", FramesetBook({{"S", "<frameset><frame src=x.htm></frameset>"}}),
         u8"シート「S」：フレームのページです（表は別のページにあります）"},
        {"a frameset page alone", frameset, u8"フレームのページです（表は別のページにあります）"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const WorkbookCheck check = Check(c.Bytes);
        if (c.Reason) {
            EXPECT_FALSE(check.Sound);
            EXPECT_EQ(check.Reason, u8s(c.Reason));
            EXPECT_TRUE(check.Copy.empty());
            EXPECT_TRUE(check.SheetCopies.empty());
            continue;
        }
        ASSERT_TRUE(check.Sound) << check.Reason;
        EXPECT_EQ(check.Kind, FileKind::Html);
        EXPECT_EQ(check.SheetNames, names);
        EXPECT_EQ(check.SheetCells, (std::vector<int64_t>{4, 2, 2}));
        ASSERT_EQ(check.SheetCopies.size(), 3u);
        EXPECT_EQ(check.Copy, check.SheetCopies[0]);
        for (size_t k = 0; k < 3; ++k) EXPECT_EQ(ReadAll(check.SheetCopies[k]), csvs[k]);
    }
    EXPECT_TRUE(std::filesystem::is_empty(WorkFolder() + "/" + CheckedFolder));
}

// The suite reads the copy the check made: a file swapped for another after the check
// does not reach it, and the copy goes with its last holder.
TEST_F(WorkbookCheckTest, TheCopyHoldsTheBytesThatWereChecked) {
    const std::string path = UserFile("u.xlsx", StoredPackage(SmallWorkbook(Rows, Strings)));
    WorkbookCheck check = CheckWorkbook(path);
    ASSERT_TRUE(check.Sound) << check.Reason;
    EXPECT_TRUE(check.Copy.ends_with(".xlsx"));
    EXPECT_EQ(check.SheetNames, std::vector<std::string>{"Sheet1"});
    UserFile("u.xlsx", "CANARY,1\r\n");
    EXPECT_EQ(ReadAll(check.Copy).find("CANARY"), std::string::npos);
    const std::string copy = check.Copy;
    std::shared_ptr<void> kept = check.CopyHold;
    check = WorkbookCheck();
    EXPECT_TRUE(std::filesystem::exists(copy));
    kept.reset();
    EXPECT_FALSE(std::filesystem::exists(copy));
}

// A file of some 3,000 false end records in its last 64 KiB, each naming a directory of
// the whole file, is refused in little time, and a stop asked for at once is honoured.
TEST_F(WorkbookCheckTest, AFileOfManyEndRecordsIsRefusedSoon) {
    const size_t size = 32 << 20;
    std::string bytes(size, 'x');
    bytes.replace(0, 4, "PK\x03\x04");
    int candidates = 0;
    for (size_t at = size - 22; at >= size - 65535 - 22 + 22; at -= 22, ++candidates) {
        std::string e(22, '\0');
        e.replace(0, 4, std::string("PK\x05\x06", 4));
        SetLe(e, 8, 0xFFFF, 2), SetLe(e, 10, 0xFFFF, 2);
        SetLe(e, 12, at, 4), SetLe(e, 16, 0, 4); // the directory: all before the record
        SetLe(e, 20, size - at - 22, 2);         // its comment reaches the end
        bytes.replace(at, 22, e);
    }
    ASSERT_GE(candidates, 2900);
    const std::string path = UserFile("many.xlsx", bytes);
    // A search that reads the tail anew for each candidate takes far longer; the sanitizers make
    // every step some times slower, so their bounds are wider.
    const int slower = kUnderAddressSanitizer ? 5 : 1;
    auto start = std::chrono::steady_clock::now();
    const WorkbookCheck check = CheckWorkbook(path);
    EXPECT_FALSE(check.Sound);
    EXPECT_EQ(check.Reason, u8s(u8"ZIP として読めません"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5 * slower));
    start = std::chrono::steady_clock::now();
    const WorkbookCheck stopped = CheckWorkbook(path, [] { return true; });
    EXPECT_FALSE(stopped.Sound);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1 * slower));
}

// A sheet larger than a piece is read on several workers and gives what reading it whole
// gives: its cells and stored results, shared formulas named across pieces; where the
// pieces cannot be joined (the sheet data begun again in a piece) it is read again whole,
// and a fault far into it is refused as a fault of that part.
TEST_F(WorkbookCheckTest, ALargeSheetReadsAsWholeOnSeveralWorkers) {
    const int rows = 70'000; // some 10 MB of rows
    auto sheet = [&](const std::string& middle) {
        std::string data;
        for (int r = 1; r <= rows; ++r) {
            const std::string at = std::to_string(r);
            data += "<row r=\"" + at + "\"><c r=\"A" + at + "\" t=\"s\"><v>" + std::to_string(r % 2) +
                    "</v></c><c r=\"B" + at + "\" t=\"inlineStr\"><is><t>東京都千代田区" + at +
                    "</t></is></c><c r=\"C" + at + "\">" +
                    (r == 1 ? "<f t=\"shared\" ref=\"C1:C70000\" si=\"0\">_xlfn.XLOOKUP(A1,B1:B2,B1:B2)</f>"
                            : "<f t=\"shared\" si=\"0\"/>") +
                    "<v>" + at + "</v></c></row>";
            if (r == rows / 2) data += middle;
        }
        return data;
    };
    const std::string strings = "<si><t>a</t></si><si><t></t></si>";
    for (const std::string middle : {"", "</sheetData><sheetData>"}) {
        const WorkbookCheck check = Check(StoredPackage(SmallWorkbook(sheet(middle), strings)), "u.xlsx");
        ASSERT_TRUE(check.Sound) << check.Reason;
        EXPECT_EQ(check.SheetCells, std::vector<int64_t>{rows + rows + rows / 2}) << middle;
        ASSERT_TRUE(check.Stored);
        ASSERT_EQ(check.Stored->Sheets.at(0).size(), static_cast<size_t>(rows));
        const StoredResult& last = check.Stored->Sheets[0].back();
        EXPECT_EQ(last.Row, rows);
        EXPECT_EQ(last.Column, 3);
        EXPECT_EQ(check.Stored->Functions.at(last.Function), "XLOOKUP");
        EXPECT_FALSE(check.Recalculate);
    }
    const WorkbookCheck bad =
        Check(StoredPackage(SmallWorkbook(sheet("<row r=\"99\"><c><v>1</v></row></c>"), strings)), "u.xlsx");
    EXPECT_FALSE(bad.Sound);
    EXPECT_EQ(bad.Reason, "xl/worksheets/sheet1.xml: XML として正しくありません");
    // A stop asked for once a piece went to the workers ends the check there, the workers
    // with it.
    int asked = 0;
    const WorkbookCheck stopped = CheckWorkbook(
        UserFile("s.xlsx", StoredPackage(SmallWorkbook(sheet(""), strings))), [&] { return ++asked > 40; });
    EXPECT_FALSE(stopped.Sound);
    EXPECT_TRUE(stopped.Reason.empty()) << stopped.Reason;
    EXPECT_GT(asked, 40);
}

} // namespace
} // namespace dv::test
