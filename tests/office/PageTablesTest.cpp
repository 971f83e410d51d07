// The program's own reading of a web page's tables: the sheet a spreadsheet makes of the
// page, as the text handed to the suite.
#include <gtest/gtest.h>

#include <string>

#include "office/text/PageTables.h"

namespace dv::test {
namespace {

std::string u8s(const char8_t* s) {
    return reinterpret_cast<const char*>(s);
}

// The page read in blocks of `block` bytes, as its copy is fed: in UTF-8, and saying so first.
std::string SheetOf(std::string page, size_t block = 7, std::string* refusal = nullptr) {
    page.insert(0, "<meta charset=\"utf-8\">\n");
    PageTablesReader reader;
    for (size_t at = 0; at < page.size(); at += block)
        reader.Feed(page.data() + at, std::min(block, page.size() - at));
    const bool read = reader.Finish();
    if (refusal) *refusal = read ? "" : reader.Reason();
    return read ? reader.Tables.Csv() : "";
}

TEST(PageTables, TablesAsASpreadsheetPlacesThem) {
    struct Case {
        const char* Name;
        const char8_t* Page;
        const char8_t* Sheet;
    };
    const Case cases[] = {
        // Each table from column A, the one below the other, never lined up.
        {"table before the data",
         u8"<table><tr><td>作成日</td><td>2024/01/01</td></tr></table>"
         u8"<table><tr><th>名前</th><th>数量</th><th>備考</th></tr>"
         u8"<tr><td>東京</td><td>10</td><td>ﾄｳｷｮｳ</td></tr></table>",
         u8"作成日,2024/01/01\r\n名前,数量,備考\r\n東京,10,ﾄｳｷｮｳ\r\n"},
        {"empty cells before the data",
         u8"<table><tr><td></td><td> \n </td></tr></table>"
         u8"<table><tr><th>名前</th><th>数量</th><th>備考</th></tr></table>",
         u8"\r\n名前,数量,備考\r\n"},
        // A no-break space is a space of its own, neither collapsed nor trimmed.
        {"no-break spaces",
         u8"<table><tr><td>a&nbsp;&nbsp;b</td><td> &nbsp;x &nbsp; </td><td>&nbsp;</td><td>&#160; "
         u8"\n</td></tr></table>",
         u8"a  b, x  , , \r\n"},
        // The first footer comes below the other rows; a span ends with its row group.
        {"footer first in the source",
         u8"<table><tfoot><tr><td>合計</td><td>30</td></tr></tfoot><tbody><tr><td rowspan=9>a</td><td>10</td>"
         u8"</tr><tr><td>20</td></tr></tbody><tr><td>b</td><td rowspan=0>5</td></tr><tr><td>c</td></tr>"
         u8"<tfoot><tr><td>二つめ</td></tr></tfoot></table>",
         u8"a,10\r\n,20\r\nb,5\r\nc\r\n二つめ\r\n合計,30\r\n"},
        {"footer of a nested table",
         u8"<table><tr><td><table><tfoot><tr><td>f</td></tr></tfoot><tr><td>x</td></tr></table></td>"
         u8"<td>y</td></tr><tfoot><tr><td>外</td></tr></tfoot><tr><td>z</td></tr></table>",
         u8"x,y\r\nf\r\nz\r\n外\r\n"},
        // Spans take their cells, the first holding the text.
        {"colspan and rowspan",
         u8"<table><tr><th colspan=2>氏名</th><th rowspan=\"2\">年齢</th></tr><tr><td>姓</td><td>名</td></tr>"
         u8"<tr><td "
         u8"rowspan=2>佐藤</td><td>花子</td><td>25</td></tr><tr><td>次郎</td><td>1,234</td></tr></table>",
         u8"氏名,,年齢\r\n姓,名\r\n佐藤,花子,25\r\n,次郎,\"1,234\"\r\n"},
        {"rowspan past the table's rows and zero",
         u8"<table><tr><td rowspan=9>a</td><td rowspan=0>b</td><td>c</td></tr><tr><td>d</td></tr></table>"
         u8"<table><tr><td>e</td></tr></table>",
         u8"a,b,c\r\n,,d\r\ne\r\n"},
        // A nested table widens its column and row; a <br> puts the rest a row down.
        {"nested table",
         u8"<table><tr><td>外1</td><td><table><tr><td>内A</td><td>内B</td></tr><tr><td>内C</td><td>内D</td>"
         u8"</tr></table></td><td>外3</td></tr><tr><td>外4</td><td>外5</td><td>外6</td></tr></table>",
         u8"外1,内A,内B,外3\r\n,内C,内D\r\n外4,外5,,外6\r\n"},
        {"br in a cell",
         u8"<table><tr><td>東京</td><td>千代田区<br>丸の内</td><td>x</td></tr>"
         u8"<tr><td>  大阪\n  北区 </td></tr></table>",
         u8"東京,千代田区,x\r\n,丸の内\r\n大阪 北区\r\n"},
        {"br kept in its cell",
         u8"<table><tr><td>千代田区<br style=\"mso-data-placement: Same-Cell\">  丸の内</td>"
         u8"<td>x</td></tr></table>",
         u8"\"千代田区\n丸の内\",x\r\n"},
        // Text outside tables takes rows of its own; hidden elements show nothing.
        {"text between tables",
         u8"<html><head><title>題</title><style>td{}</style></head><body><h1>見出し</h1>"
         u8"<table><tr><td>a</td><td>b,\"c\"</td></tr></table><p>説明<br>文</p><script>x=1</script>"
         u8"<table><tr><td>x</td></tr></table></body></html>",
         u8"見出し\r\na,\"b,\"\"c\"\"\"\r\n説明\r\n文\r\nx\r\n"},
        // Cells without their end tags, and a page of no table.
        {"unclosed cells", u8"<table><tr><td>a<td>b<tr><td>c</table>", u8"a,b\r\nc\r\n"},
        {"no table", u8"<p>ただの文</p>", u8"ただの文\r\n"},
        // An </html> ends no page: what follows reads as a browser shows it, in blocks of any size.
        {"text after the page's end", u8"<p>z</p></html>\r\nその後<p>段落</p>末尾</body></html>\r\n",
         u8"z\r\nその後\r\n段落\r\n末尾\r\n"},
        {"empty page", u8"<html><body></body></html>", u8""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(SheetOf(u8s(c.Page)), u8s(c.Sheet));
        EXPECT_EQ(SheetOf(u8s(c.Page), 1 << 20), u8s(c.Sheet));
    }
}

// The parser reads a tag once it finds a ">" past it, and a quoted value it then finds
// open runs to the end of what it has: the page reads alike however its blocks fall.
TEST(PageTables, PagesReadAlikeInBlocksOfAnySize) {
    const std::string pages[] = {
        "<p>a</p><a x\" b=\">T",                            // the value runs to the page's end
        "<table><tr><td>a<td x\" b=\">T</td><td>c</table>", // inside a table
        "<table><tr><td>a<td x\" b=\">T\">U</td><td>c</table>",
    };
    for (const std::string& page : pages) {
        SCOPED_TRACE(page);
        const std::string whole = SheetOf(page, 1 << 20);
        for (size_t block = 1; block <= page.size() + 24; ++block)
            EXPECT_EQ(SheetOf(page, block), whole) << block;
    }
    EXPECT_EQ(SheetOf(pages[0], 1 << 20), "a\r\n");
}

// A page placed past the sheet is refused, as the suite could not show it whole.
TEST(PageTables, PagesPastTheSheetAreRefused) {
    std::string refusal;
    EXPECT_EQ(SheetOf(
                  "<table><tr><td colspan=1000>a</td>" + std::string(16, ' ') +
                      [] {
                          std::string s;
                          for (int i = 0; i < 16; ++i) s += "<td colspan=1000>b</td>";
                          return s;
                      }() +
                      "</tr></table>",
                  1 << 20, &refusal),
              "");
    EXPECT_NE(refusal.find("16384"), std::string::npos) << refusal;
    std::string rows;
    for (int i = 0; i < 1'048'577; ++i) rows += "<br>";
    EXPECT_EQ(SheetOf("<p>a" + rows + "</p>", 1 << 20, &refusal), "");
    EXPECT_NE(refusal.find("1048576"), std::string::npos) << refusal;
}

} // namespace
} // namespace dv::test
