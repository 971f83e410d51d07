/*
 * Checks that a worksheet cut up and read on several threads gives the same reading as one reader
 * going through it from start to end. Sheets are assembled as text from a fixed opening, generated
 * rows and a fixed ending, some of them sound and others malformed or awkward to cut. Each goes
 * through ReadSheetWhole and ReadSheetInPieces, and the two SheetReading values are compared field
 * by field, refusal reason included. Since the two could agree on a wrong reading, the whole
 * readings of two sheets are also held to counts and results worked out by hand.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SheetReading.h"

namespace dv {
namespace {

using testing::ReadSheetInPieces;
using testing::ReadSheetWhole;
using Outcome = SheetSplit::Outcome;

// Cases drop or replace the XML declaration by searching for the first newline, so that newline
// must stay right after the declaration.
const std::string Head =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><dimension "
    "ref=\"A1:C40\"/><sheetData>";
const std::string Tail = "</sheetData><pageMargins left=\"0.7\"/></worksheet>";

// Rows 1..n: a shared string, an inline text, and a formula with its stored result
// (row 1 gives the shared formula the others name by its index).
std::string Rows(int n, const std::string& between = "") {
    // The shared formula's text stands in row 1 alone, so a later piece can name the function only
    // through what an earlier one read. Its ref stays C1:C40 whatever n is. Joining two calls
    // makes the row numbers start again at 1 and defines shared formula 0 a second time.
    std::string rows;
    for (int r = 1; r <= n; ++r) {
        const std::string at = std::to_string(r);
        // The index r % 3 stays within 0 to 2, so the test's list of strings needs three entries.
        rows += "<row r=\"" + at + "\"><c r=\"A" + at + "\" t=\"s\"><v>" + std::to_string(r % 3) +
                "</v></c><c r=\"B" + at + "\" t=\"inlineStr\"><is><t>名前" + at + "</t></is></c><c r=\"C" +
                at + "\">" +
                (r == 1 ? "<f t=\"shared\" ref=\"C1:C40\" si=\"0\">_xlfn.XLOOKUP(A1,B1:B2,B1:B2)</f>"
                        : "<f t=\"shared\" si=\"0\"/>") +
                "<v>" + at + "</v></c></row>" + between;
    }
    return rows;
}

struct Case {
    const char* Name;
    std::string Text;
    // True demands Outcome::Read for the larger pieces; false demands nothing of the outcome, only
    // that the readings are equal.
    bool InPieces; // read in pieces, not again whole
};

// Each sheet reads in pieces exactly as it reads whole, with every piece size from a few
// rows' worth to one byte and blocks of several sizes.
TEST(SheetSplitTest, ASheetReadInPiecesReadsAsItReadsWhole) {
    // Forty rows of roughly 140 bytes each make over 5000 bytes, so even the largest piece size,
    // 2000, is well short of the sheet.
    const std::string rows = Rows(40);
    // The byte 0xFF occurs nowhere in valid UTF-8. Its case puts 20 rows before it, so the fault
    // lies beyond the first 2000 bytes of the sheet.
    const std::string bad = "\xFF";
    // The checks after the loop take the first and last entries by position, so new cases belong
    // between them. The text with a zero byte is built with an explicit length, as a plain literal
    // would end at that byte.
    const std::vector<Case> cases = {
        {"plain rows", Head + rows + Tail, true},
        {"rows on lines of their own", Head + "\n" + Rows(40, "\n  ") + Tail, true},
        {"no declaration", Head.substr(Head.find('\n') + 1) + rows + Tail, true},
        {"rows without numbers before a formula",
         Head + "<row><c><f>SUM(1)</f><v>1</v></c></row>" + rows + Tail, false},
        {"a comment holding rows",
         Head + Rows(3) + "<!-- <row r=\"90\"><c><v>1</v></c></row> -->" + rows + Tail, false},
        {"a character section holding rows",
         Head + Rows(3) +
             "<row r=\"50\"><c t=\"inlineStr\"><is><t><![CDATA[</row><row r=\"91\">]]></t></is></c></row>" +
             rows + Tail,
         false},
        {"a row nested in a cell",
         Head + Rows(3) + "<row r=\"60\"><c><is><row r=\"92\"><v>1</v></row></is></c></row>" + rows + Tail,
         false},
        {"sheet data begun again",
         Head + Rows(5) + "</sheetData><sheetData xmlns=\"urn:other\">" + rows + Tail, false},
        {"a mismatched end tag", Head + Rows(20) + "<row r=\"70\"><c><v>1</v></row></c>" + Rows(20) + Tail,
         false},
        {"a byte that is not UTF-8",
         Head + Rows(20) + "<row r=\"71\"><c t=\"inlineStr\"><is><t>" + bad + "</t></is></c></row>" +
             Rows(20) + Tail,
         false},
        {"no end", Head + rows, false},
        {"a declaration naming another encoding",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + Head.substr(Head.find('\n')) + rows + Tail,
         false},
        {"UTF-16 without a mark, as its first bytes show",
         std::string("<\x00"
                     "\x3F"
                     "\x00"
                     "l v%rne=\x22"
                     "yes\x22"
                     "\x3F"
                     ">\x0A"
                     "<works\x97"
                     "\x8B"
                     "\x8B"
                     "p://]1<\xA3"
                     "\xA3"
                     "\xA3"
                     "\xA3"
                     "\xA3"
                     "\xA3"
                     "\xA3"
                     "\xA3"
                     "\xA3"
                     "\xA3"
                     "\xA3"
                     "\xA3"
                     "\xA3"
                     "\xA3"
                     "\xA3"
                     "\xA3"
                     "\xA3"
                     "\xA3"
                     "\xA3"
                     "\xA3"
                     "\xA3"
                     "'\xA3"
                     "\xA3"
                     "\xA3"
                     "\xA3"
                     "\xA3"
                     "\xA3"
                     "\xA3"
                     "\xA3"
                     "\xA3"
                     "\xA3"
                     "\xA3"
                     "\xA3"
                     "\xA3"
                     "\xA3"
                     "\xA3"
                     "\xA3"
                     "\xA3"
                     "\xA3"
                     "\xA3"
                     "\xA3"
                     "\xA3"
                     "\xA3"
                     "\xA3"
                     "\xA3"
                     "\xA3"
                     "\xA3"
                     "\xA3"
                     "\xA3"
                     "\xA3"
                     "\xA3"
                     "\xA3"
                     "\xA3"
                     "\xA3"
                     "\xA3"
                     "\xA3"
                     "\xA3"
                     "\xA3"
                     "\xA3"
                     "\xA3"
                     "\xA3"
                     "\xA3"
                     "\xA3"
                     "\xA3"
                     "\xA3"
                     "\xA3"
                     "\xA3"
                     "\xA3"
                     "/t></iOKUP/iOKUP\xD8"
                     "A1B1B,:2\x22"
                     "v0/>\x22"
                     "<>heet>",
                     143),
         false},
        {"a prefixed namespace",
         "<x:worksheet "
         "xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><x:sheetData><x:row "
         "r=\"1\"><x:c><x:v>1</x:v></x:c></x:row></x:sheetData></x:worksheet>",
         false},
        {"no rows", Head + Tail, false},
        // Array formulas: one over its own cell, and ranges whose cells follow on the next
        // rows (a range a cut falls in is read again whole).
        {"array formulas of one cell",
         Head + Rows(10) +
             "<row r=\"41\"><c r=\"D41\"><f t=\"array\" ref=\"D41\">SUM(A1:A2*2)</f><v>4</v></c></row>" +
             Rows(10) + Tail,
         true},
        {"array formulas' ranges",
         Head +
             [] {
                 std::string rows;
                 // Each step writes a formula over a block of two rows by two columns: for r = 39
                 // it covers A39:B40. The second row fills A40 inside the block and C40 outside
                 // it, and leaves B40 out.
                 for (int r = 1; r <= 40; r += 2) {
                     const std::string at = std::to_string(r), below = std::to_string(r + 1);
                     rows += "<row r=\"" + at + "\"><c r=\"A" + at +
                             "\" t=\"str\" cm=\"1\"><f t=\"array\" ref=\"A" + at + ":B" + below +
                             "\">_xlfn._xlws.FILTER(X1:Y9,Z1:Z9)</f><v>a" + at + "</v></c><c r=\"B" + at +
                             "\"><v>" + at + "</v></c></row><row r=\"" + below + "\"><c r=\"A" + below +
                             "\" t=\"str\"><v>b</v></c><c r=\"C" + below + "\"><v>9</v></c></row>";
                 }
                 return rows;
             }() +
             Tail,
         false},
    };
    // One flag for each shared string, zero where the string has no text.
    const std::vector<char> strings{1, 0, 1};
    for (const Case& c : cases)
        for (size_t block : {size_t{1}, size_t{8}, size_t{13}, size_t{4096}}) {
            // The parser may tell a fault by another name in blocks of another size.
            const auto whole = ReadSheetWhole(c.Text, strings, block);
            // Pieces of 1, 7 and 41 bytes are shorter than one row, 300 is about two rows and 2000
            // about fourteen.
            for (size_t piece : {size_t{1}, size_t{7}, size_t{41}, size_t{300}, size_t{2000}}) {
                Outcome outcome;
                const auto pieces = ReadSheetInPieces(c.Text, strings, piece, block, 3, outcome);
                EXPECT_EQ(pieces, whole) << c.Name << ", pieces of " << piece << ", blocks of " << block;
                // When the split asks for a second reading, the helper returns the whole reading,
                // and the comparison above holds by itself. Only the outcome shows that the pieces
                // were really used.
                if (c.InPieces && piece >= 300) {
                    EXPECT_EQ(outcome, Outcome::Read) << c.Name << ": not read in pieces";
                }
            }
        }
    // The plain sheet reads sound, its shared formula named in every row.
    const auto plain = ReadSheetWhole(cases[0].Text, strings, 4096);
    EXPECT_TRUE(plain.Refusal.empty());
    // Forty inline texts, forty formula cells, and the shared strings less the 14 rows (1, 4, ...
    // 40) where r % 3 is 1.
    EXPECT_EQ(plain.Cells, 40 + 40 + 26); // shared string 1 holds no text
    ASSERT_EQ(plain.Results.size(), 40u);
    // The fields run row, column, kind, external, uncomputable, style, function, range, value. The
    // name has lost its _xlfn. prefix, and range 0 goes with a formula that is not an array.
    EXPECT_EQ(plain.Results[39], "40,3,n,-,u,0,XLOOKUP,0,40");
    // The ranges' cells are kept with their results; C of each second row is outside.
    const auto ranges = ReadSheetWhole(cases[cases.size() - 1].Text, strings, 4096);
    ASSERT_EQ(ranges.Ranges.size(), 20u);
    EXPECT_EQ(ranges.Ranges[19], "39,1,40,2,FILTER");
    // Three results for each of the 20 ranges; this assertion also guards the indexing below.
    ASSERT_EQ(ranges.Results.size(), 60u);
    // The last range starts at result 19 * 3 = 57. Results number ranges from 1, so 20 here means
    // Ranges[19].
    EXPECT_EQ(ranges.Results[57], "39,1,s,-,u,0,FILTER,20,a39");
    EXPECT_EQ(ranges.Results[58], "39,2,n,-,u,0,FILTER,20,39");
    EXPECT_EQ(ranges.Results[59], "40,1,s,-,u,0,FILTER,20,b");
}

} // namespace
} // namespace dv
