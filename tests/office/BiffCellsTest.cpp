// The program's own reading of a binary workbook's cells: every kind of cell record shown
// as the spreadsheet shows it, and a damaged book refused, never read in part.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "document/StoreFixture.h"
#include "office/TestBiff.h"
#include "office/bridge/BiffCells.h"
#include "office/bridge/WorkbookCheck.h"
#include "platform/Cp932.h"
#include "platform/LittleEndian.h"

namespace dv::test {
namespace {

std::string u8s(const char8_t* s) {
    return reinterpret_cast<const char*>(s);
}

class BiffCellsTest : public StoreTest {
protected:
    // The CSV of the book's sheet `sheet` as the program reads it, or why the book is
    // refused (by its check or its reading) after "refused: ".
    std::string Read(const std::string& stream, size_t sheet = 0) {
        const std::string number = std::to_string(++books_);
        std::string name = "b";
        name += number;
        name += ".xls";
        const std::string book = UserFile(name, CompoundFile(stream));
        const WorkbookCheck check = CheckWorkbook(book);
        if (!check) return "refused: " + check.Reason;
        if (!ReadsBiffCellsItself(check)) return "computed by the suite";
        const std::string folder = UserPath("out" + number);
        std::filesystem::create_directories(folder);
        const OwnSheets own = ReadBiffSheetsCsv(check, {sheet}, folder, "book");
        if (!own.Read) {
            EXPECT_FALSE(own.Reason.empty());
            EXPECT_TRUE(std::filesystem::is_empty(folder)) << "a refused sheet leaves no file";
            return "refused: " + own.Reason;
        }
        return ReadAll(own.Files.at(0));
    }

private:
    int books_ = 0;
};

// The cell formats 0 to 15 of General, 16 of "0.00" and 17 of a date, and the formats.
std::string Formats(bool biff8 = true) {
    std::string globals = biff8 ? FormatRecord(164, "0.00") + FormatRecord(165, "yyyy/mm/dd")
                                : biff5::FormatRecord(164, "0.00") + biff5::FormatRecord(165, "yyyy/mm/dd");
    for (int i = 0; i < 16; ++i) globals += biff8 ? XfRecord(0) : biff5::XfRecord(0);
    globals += biff8 ? XfRecord(164) + XfRecord(165) : biff5::XfRecord(164) + biff5::XfRecord(165);
    // Cell format 18: a format with a text section.
    return globals + (biff8 ? FormatRecord(166, "0.0;-0.0;0;\"<\"@\">\"") + XfRecord(166) : std::string());
}

std::string Cell(unsigned row, unsigned column, unsigned xf = 15) {
    return Le(row, 2) + Le(column, 2) + Le(xf, 2);
}

// A string of the shared strings: its count of characters, flags and characters.
std::string SstString(const std::string& utf8, bool wide) {
    return BiffText(utf8, 2, wide);
}

// The shared strings 名前, "山田, 太郎", "_x0041_" (no escape in this format), abcdef
// (its characters split between the SST record and a CONTINUE record, going on as
// UTF-16) and 最後.
std::string SharedStrings() {
    const std::string head = Le(5, 4) + Le(5, 4) + SstString(u8s(u8"名前"), true) +
                             SstString(u8s(u8"山田, 太郎"), true) + SstString("_x0041_", false) + Le(6, 2) +
                             std::string(1, '\0') + "abc";
    return Record(0x00FC, head) +
           Record(0x003C, std::string(1, '\1') + Utf16Le("def") + SstString(u8s(u8"最後"), true));
}

std::string Sheet(const std::string& cells, const std::string& globals, bool biff8 = true) {
    return BiffBook({{"Data", 0, false, false, false, cells}}, 0, biff8, biff8 ? 1200 : 932, globals);
}

// Every kind of cell a book of BIFF 8 stores, read in the order of rows and columns
// whatever the order of its records: shared strings (their characters going on in a
// CONTINUE record) and a text of its own, numbers of each record (a large one under
// General as the spreadsheet shows it), truth values and errors, a formula's truth value,
// number through its format and text, a date, the 1904 date system.
TEST_F(BiffCellsTest, EveryCellReadsAsTheSpreadsheetShowsIt) {
    const std::string cells =
        Record(0x0203, Cell(1, 0) + NumberResult(123456789012345678.0)) +
        Record(0x00FD, Cell(0, 0) + Le(0, 4)) + Record(0x00FD, Cell(0, 1) + Le(1, 4)) +
        Record(0x00FD, Cell(0, 2) + Le(2, 4)) + Record(0x00FD, Cell(0, 3) + Le(3, 4)) +
        Record(0x0201, Cell(0, 7)) + Record(0x027E, Cell(1, 1) + Le(static_cast<uint32_t>(-42 * 4) | 2, 4)) +
        Record(0x027E, Cell(1, 2) + Le(150 * 4 | 3, 4)) +
        Record(0x00BD,
               Le(1, 2) + Le(3, 2) + Le(15, 2) + Le(7 * 4 | 2, 4) + Le(15, 2) + Le(8 * 4 | 2, 4) + Le(4, 2)) +
        Record(0x0205, Cell(2, 0) + std::string("\x01\x00", 2)) +
        Record(0x0205, Cell(2, 1) + std::string("\x2A\x01", 2)) +
        FormulaRecord(2, 2, 15, SpecialResult(1, 1), PtgRef(0, 1) + PtgInt(100) + "\x0D") +
        FormulaRecord(2, 3, 16, NumberResult(20), PtgInt(20)) +
        FormulaRecord(2, 4, 15, TextResult(), PtgStr("abc")) + StringRecord(u8s(u8"あいう")) +
        Record(0x0204, Cell(2, 5) + BiffText("x\"y", 2, false)) + Record(0x00FD, Cell(2, 6) + Le(4, 4)) +
        Record(0x0203, Cell(4, 0, 17) + NumberResult(45000));
    const std::string expected = u8s(u8"\"名前\",\"山田, 太郎\",\"_x0041_\",\"abcdef\",,,\n"
                                     u8"1.23456789012346E+17,-42,1.5,7,8,,\n"
                                     u8"TRUE,#N/A,TRUE,20.00,\"あいう\",\"x\"\"y\",\"最後\"\n"
                                     u8",,,,,,\n"
                                     u8"2023/03/15,,,,,,\n");
    EXPECT_EQ(Read(Sheet(cells, Formats() + SharedStrings())), expected);
    // Texts of their own and shared go through a format's text section, numbers its first.
    EXPECT_EQ(Read(Sheet(Record(0x0204, Cell(0, 0, 18) + BiffText("a,b", 2, false)) +
                             Record(0x00FD, Cell(0, 1, 18) + Le(3, 4)) +
                             Record(0x0203, Cell(0, 2, 18) + NumberResult(2.5)),
                         Formats() + SharedStrings())),
              "\"<a,b>\",\"<abcdef>\",2.5\n");
    // The 1904 date system counts from 1904-01-01.
    EXPECT_EQ(Read(Sheet(Record(0x0203, Cell(0, 0, 17) + NumberResult(45000)),
                         Record(0x0022, Le(1, 2)) + Formats())),
              "2027/03/16\n");
}

// A formula's text result of 20,000 characters, continued over several records, is read
// whole.
TEST_F(BiffCellsTest, ALongTextResultIsReadWhole) {
    std::string text;
    for (int i = 0; i < 20000; ++i) text += u8s(u8"あ");
    const std::string wide = Utf16Le(text);
    std::string records = Record(0x0207, Le(20000, 2) + std::string(1, '\1') + wide.substr(0, 8220));
    for (size_t at = 8220; at < wide.size(); at += 8222)
        records += Record(0x003C, std::string(1, '\1') + wide.substr(at, 8222));
    const std::string cells =
        FormulaRecord(0, 0, 15, TextResult(), PtgStr(u8s(u8"あ")) + PtgInt(20000) + PtgFunc(30)) + records;
    std::string expected(1, '"');
    expected += text;
    expected += "\"\n";
    EXPECT_EQ(Read(Sheet(cells, Formats())), expected);
}

// A book of BIFF 5 reads its texts in its code page, its cells as one of BIFF 8.
TEST_F(BiffCellsTest, ABookOfBiff5ReadsItsTextsInItsCodePage) {
    const std::string cells = Record(0x0204, Cell(0, 0) + Le(4, 2) + Utf8ToCp932(u8s(u8"山田"))) +
                              Record(0x0203, Cell(0, 1, 16) + NumberResult(3)) +
                              Record(0x0205, Cell(0, 2) + std::string(2, '\0'));
    EXPECT_EQ(Read(Sheet(cells, Formats(false), false)), u8s(u8"\"山田\",3.00,FALSE\n"));
}

// A text of BIFF 7 past 255 characters, its bytes going on in CONTINUE records (as
// Gnumeric writes it), reads whole; of a book holding both a BIFF 5 copy ("Book") and
// the BIFF 8 one ("Workbook"), the BIFF 8 one is read, in whichever order they stand.
TEST_F(BiffCellsTest, ContinuedTextsAndTheNewerOfTwoStreamsRead) {
    const std::string text(600, 'x');
    const std::string label = Record(0x0204, Cell(0, 0) + Le(text.size(), 2) + text.substr(0, 250)) +
                              Record(0x003C, text.substr(250, 1)) + Record(0x003C, text.substr(251));
    EXPECT_EQ(Read(Sheet(label + Record(0x0203, Cell(0, 1, 16) + NumberResult(3)), Formats(false), false)),
              "\"" + text + "\",3.00\n");
    const std::string older =
        BiffBook({{"Old", 0, false, false, false, Record(0x0204, Cell(0, 0) + Le(3, 2) + "old")}}, 0, false,
                 1252, Formats(false));
    const std::string newer =
        Sheet(Record(0x0204, Cell(0, 0) + BiffText(u8s(u8"新しい"), 2, true)), Formats());
    for (const bool bookFirst : {true, false}) {
        SCOPED_TRACE(bookFirst ? "Book first" : "Workbook first");
        const std::string file = bookFirst ? CompoundFile({{"Book", older}, {"Workbook", newer}})
                                           : CompoundFile({{"Workbook", newer}, {"Book", older}});
        const WorkbookCheck check = CheckWorkbook(UserFile(bookFirst ? "two1.xls" : "two2.xls", file));
        ASSERT_TRUE(check.Sound) << check.Reason;
        EXPECT_EQ(check.SheetNames, std::vector<std::string>{"Data"});
        const std::string folder = UserPath(bookFirst ? "two1" : "two2");
        std::filesystem::create_directories(folder);
        const OwnSheets own = ReadBiffSheetsCsv(check, {0}, folder, "book");
        ASSERT_TRUE(own.Read) << own.Reason;
        EXPECT_EQ(ReadAll(own.Files.at(0)), u8s(u8"\"新しい\"\n"));
    }
}

// A text that does not read as one refuses the book naming where it stands, never shown
// as other characters nor read past its record: shared strings whose last part is an
// empty CONTINUE record, BIFF 5's texts in a code page the program does not read (a
// text of its own, a formula's text result, a sheet's name, a format; Gnumeric writes
// UTF-16 in code page 1200, its bytes all below 0x80 for some), a text result in
// UTF-16 with a surrogate unpaired (big-endian characters read as little-endian).
TEST_F(BiffCellsTest, ATextThatDoesNotReadRefusesTheBook) {
    const std::string number = Record(0x0203, Cell(0, 0) + NumberResult(1));
    const std::string emptyContinue =
        Record(0x00FC, Le(1, 4) + Le(1, 4) + Le(1000, 2) + '\0' + "abcdefghij") + Record(0x003C, "") +
        Record(0x003C, std::string("\0k", 2));
    const std::string chinese = "\xD6\xD0\xCE\xC4";
    auto biff5 = [&](const std::string& cells, const std::string& globals = Formats(false),
                     const std::string& name = "Data") {
        return BiffBook({{name, 0, false, false, false, cells}}, 0, false, 936, globals);
    };
    const struct {
        const char* Name;
        std::string Stream;
        const char8_t* Reason;
    } cases[] = {
        {"shared strings going on in an empty record", Sheet(number, Formats() + emptyContinue),
         u8"共有文字列の表（SST）を読めません"},
        {"a text of its own in another code page", biff5(Record(0x0204, Cell(0, 0) + Le(4, 2) + chinese)),
         u8"Data!A1 の文字列はコードページ 936 の文字で、このプログラムでは読めません"},
        {"a text result in another code page",
         biff5(FormulaRecord(0, 0, 15, TextResult(), biff5::PtgStr("a")) + biff5::StringRecord(chinese)),
         u8"Data!A1 の数式の文字列の結果はコードページ 936 の文字で、このプログラムでは読めません"},
        {"a sheet's name in another code page", biff5(number, Formats(false), chinese),
         u8"シート名はコードページ 936 の文字で、このプログラムでは読めません"},
        {"a format in another code page", biff5(number, Formats(false) + biff5::FormatRecord(166, chinese)),
         u8"表示形式（FORMAT）はコードページ 936 の文字で、このプログラムでは読めません"},
        {"a format in UTF-16 of code page 1200, its bytes below 0x80",
         BiffBook({{"Data", 0, false, false, false, number}}, 0, false, 1200,
                  Formats(false) + biff5::FormatRecord(166, Utf16Le(u8s(u8"0年")))),
         u8"表示形式（FORMAT）はコードページ 1200 の文字で、このプログラムでは読めません"},
        {"a text result with a surrogate unpaired",
         Sheet(FormulaRecord(0, 1, 15, TextResult(), PtgStr("a")) +
                   Record(0x0207, Le(2, 2) + '\1' + Le(0xD869, 2) + Le(0x0030, 2)),
               Formats()),
         u8"Data!B1 の数式の文字列の結果は UTF-16 の文字になっていません"},
        {"a text of its own with a surrogate unpaired",
         Sheet(Record(0x0204, Cell(0, 0) + Le(1, 2) + '\1' + Le(0xDC00, 2)), Formats()),
         u8"Data!A1 の文字列は UTF-16 の文字になっていません"},
        // A part a text goes on in starts with a flags byte that is no width (0x69: 'i'),
        // never read as a width and the rest as other characters.
        {"a text of its own going on after a flags byte of 0x69",
         Sheet(Record(0x0204, Cell(0, 0) + Le(3, 2) + '\0' + "x") +
                   Record(0x003C, std::string(1, '\x69') + Le(0xA2, 2) + Le('0', 2)),
               Formats()),
         u8"Data!A1 の文字列の続き（CONTINUE）が文字の幅を示すバイト（0 か 1）で始まっていません"},
        {"a shared string going on after a flags byte of 0x69",
         Sheet(number, Formats() + Record(0x00FC, Le(1, 4) + Le(1, 4) + Le(3, 2) + '\0' + "x") +
                           Record(0x003C, std::string(1, '\x69') + Le(0xA2, 2) + Le('0', 2))),
         u8"共有文字列の表（SST）の文字列の続き（CONTINUE）が文字の幅を示すバイト（0 か "
         u8"1）で始まっていません"},
        {"a text result going on after a flags byte of 0x69",
         Sheet(FormulaRecord(0, 0, 15, TextResult(), PtgStr("a")) + Record(0x0207, Le(3, 2) + '\0' + "x") +
                   Record(0x003C, std::string(1, '\x69') + Le(0xA2, 2) + Le('0', 2)),
               Formats()),
         u8"Data!A1 の数式の文字列の結果の続き（CONTINUE）が文字の幅を示すバイト（0 か "
         u8"1）で始まっていません"},
        {"a shared string with a surrogate unpaired",
         Sheet(Record(0x00FD, Cell(1, 0) + Le(0, 4)),
               Formats() + Record(0x00FC, Le(1, 4) + Le(1, 4) + Le(1, 2) + '\1' + Le(0xD800, 2))),
         u8"Data!A2 の文字列は UTF-16 の文字になっていません"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string read = Read(c.Stream);
        EXPECT_TRUE(read.starts_with("refused: " + u8s(c.Reason))) << read;
    }
    // The same characters in ASCII read.
    EXPECT_EQ(Read(biff5(Record(0x0204, Cell(0, 0) + Le(2, 2) + "ab"))), "\"ab\"\n");
}

// A book whose records do not read as what they are is refused naming the sheet and the
// place, never read in part: each bit of every record's length flipped, and the stream cut
// at every record, reads as the sound book or is refused; a bit flipped anywhere in the
// book never leaves an empty sheet read with success.
TEST_F(BiffCellsTest, ADamagedBookIsRefusedNeverReadInPart) {
    const std::string cells =
        Record(0x00FD, Cell(0, 0) + Le(0, 4)) + Record(0x0203, Cell(0, 1) + NumberResult(2.5)) +
        Record(0x027E, Cell(1, 0) + Le(7 * 4 | 2, 4)) +
        Record(0x00BD,
               Le(1, 2) + Le(1, 2) + Le(15, 2) + Le(8 * 4 | 2, 4) + Le(15, 2) + Le(9 * 4 | 2, 4) + Le(2, 2)) +
        Record(0x0205, Cell(2, 0) + std::string("\x01\x00", 2)) +
        Record(0x0204, Cell(2, 1) + BiffText("own", 2, false)) +
        FormulaRecord(2, 2, 15, TextResult(), PtgStr("abc")) + StringRecord("abc") +
        Record(0x0201, Cell(3, 0));
    const std::string sound = Sheet(cells, Formats() + SharedStrings());
    const std::string expected = u8s(u8"\"名前\",2.5,\n7,8,9\nTRUE,\"own\",\"abc\"\n");
    ASSERT_EQ(Read(sound), expected);
    // The places of the records, up to the end of the sheet.
    std::vector<size_t> records;
    const size_t end = sound.rfind(std::string("\x0A\x00\x00\x00", 4)) + 4;
    for (size_t at = 0; at < end;
         at += 4 + Le16(reinterpret_cast<const unsigned char*>(sound.data()) + at + 2))
        records.push_back(at);
    size_t refused = 0;
    for (const size_t at : records) {
        for (int bit = 0; bit < 16; ++bit) {
            std::string damaged = sound;
            damaged[at + 2 + bit / 8] = static_cast<char>(damaged[at + 2 + bit / 8] ^ (1 << (bit % 8)));
            const std::string read = Read(damaged);
            if (read.starts_with("refused: ")) {
                ++refused;
                continue;
            }
            EXPECT_EQ(read, expected) << "record at " << at << ", bit " << bit;
        }
        // Cut at the record: the sheet does not end.
        std::string cut = sound.substr(0, at);
        cut.resize(sound.size(), '\0');
        EXPECT_TRUE(Read(cut).starts_with("refused: ")) << "cut at " << at;
    }
    EXPECT_GT(refused, records.size() * 8);
    uint32_t seed = 7;
    for (int i = 0; i < 300; ++i) {
        seed = seed * 214013 + 2531011;
        const size_t bit = (seed >> 8) % (end * 8);
        std::string damaged = sound;
        damaged[bit / 8] = static_cast<char>(damaged[bit / 8] ^ (1 << (bit % 8)));
        const std::string read = Read(damaged);
        EXPECT_FALSE(read.empty() || read == "\n") << "bit " << bit;
    }
}

// Within a sheet only a chart's substream is passed over: the cells after it read; a
// substream of another kind (a sheet's start within the sheet) refuses the book naming
// the sheet, never hides the cells after it.
TEST_F(BiffCellsTest, OnlyAChartWithinASheetIsPassedOver) {
    auto bof = [](unsigned type) {
        std::string b(16, '\0');
        SetLe(b, 0, 0x0600, 2), SetLe(b, 2, type, 2);
        return Record(0x0809, b);
    };
    auto sheet = [&](unsigned inner) {
        return Sheet(Record(0x0203, Cell(0, 0) + NumberResult(1)) + bof(inner) +
                         Record(0x0203, Cell(1, 0) + NumberResult(2)) + Record(0x000A, "") +
                         Record(0x0203, Cell(2, 0) + NumberResult(3)),
                     Formats());
    };
    EXPECT_EQ(Read(sheet(0x0020)), "1\n\n3\n");
    for (const unsigned inner : {0x0010u, 0x0005u, 0x0040u}) {
        SCOPED_TRACE(inner);
        const std::string read = Read(sheet(inner));
        EXPECT_TRUE(read.starts_with(
            "refused: " + u8s(u8"シート「Data」の中にグラフでない部分（開始レコード）があります（")))
            << read;
    }
}

// Each damage the reading holds to what the book declares is refused, naming the cell
// or the place.
TEST_F(BiffCellsTest, WhatTheBookDoesNotDeclareRefusesIt) {
    const std::string globals = Formats() + SharedStrings();
    const std::string number = Record(0x0203, Cell(0, 0) + NumberResult(1));
    std::string twoEntries = Sheet(number, globals);
    {
        // A second sheet entry naming the same sheet.
        const size_t list = twoEntries.find(std::string("\x85\x00", 2));
        const std::string entry = twoEntries.substr(list, 4 + 6 + 2 + 4);
        twoEntries.insert(list + entry.size(), entry);
        std::string moved = twoEntries; // every place after the entry moves on
        const uint32_t place = Le32(reinterpret_cast<const unsigned char*>(twoEntries.data()) + list + 4);
        SetLe(moved, list + 4, place + entry.size(), 4);
        SetLe(moved, list + entry.size() + 4, place + entry.size(), 4);
        twoEntries = moved;
    }
    // A sheet that declares A1 alone, holding A1 and B1.
    std::string pastRange = Sheet(number + Record(0x0203, Cell(0, 1) + NumberResult(2)), globals);
    const size_t dimensions = pastRange.find(std::string("\x00\x02\x0E\x00", 4)) + 4;
    SetLe(pastRange, dimensions + 4, 1, 4), SetLe(pastRange, dimensions + 10, 1, 2);
    const struct {
        const char* Name;
        std::string Stream;
        const char8_t* Reason;
    } cases[] = {
        {"a cell format the book lacks", Sheet(Record(0x0203, Cell(0, 0, 40) + NumberResult(1)), globals),
         u8"Data!A1 の書式（番号 40）がありません"},
        {"a shared string the book lacks", Sheet(Record(0x00FD, Cell(0, 0) + Le(5, 4)), globals),
         u8"Data!A1 の共有文字列（番号 5）がありません"},
        {"a cell twice", Sheet(number + number, globals), u8"Data!A1 のセルが二度あります"},
        {"a number record of another length",
         Sheet(Record(0x0203, Cell(0, 0) + NumberResult(1) + "x"), globals),
         u8"シート「Data」のレコードを読めません（"},
        {"a cell past the declared range", pastRange, u8"Data!B1 がシートの範囲（DIMENSIONS）の外にあります"},
        {"a truth value neither true nor false",
         Sheet(Record(0x0205, Cell(0, 0) + std::string("\x02\x00", 2)), globals),
         u8"シート「Data」のレコード（種類 0x0205）を読めません（"},
        {"two entries naming one sheet", twoEntries,
         u8"シート「Data」の位置が他のシートかブック全体のレコードと重なっています（"},
        {"shared strings that do not hold their count",
         Sheet(number, Formats() + Record(0x00FC, Le(3, 4) + Le(3, 4) + SstString("a", false))),
         u8"共有文字列の表（SST）を読めません"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_TRUE(Read(c.Stream).starts_with("refused: " + u8s(c.Reason))) << Read(c.Stream);
    }
    // The first bytes of a book alone.
    const WorkbookCheck check = CheckWorkbook(UserFile("cut.xls", std::string("\xD0\xCF\x11", 3)));
    EXPECT_FALSE(check.Sound);
    EXPECT_EQ(check.Reason, u8s(u8"複合ファイル（.xls）の先頭の数バイトだけです（ファイルが切れています）"));
}

} // namespace
} // namespace dv::test
