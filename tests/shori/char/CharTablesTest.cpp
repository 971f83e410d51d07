// The character tables: every row's bytes against the codes they must hold.
#include <gtest/gtest.h>

#include <string>

#include "shori/char/Barcode.h"
#include "shori/char/CharTables.h"
#include "shori/char/GoNinsiki.h"
#include "support/SjisText.h"

namespace dv::test {
namespace {

// Narrows each int to one byte, so Shift_JIS codes above 0x7F can be written as plain hex numbers
// and computed from a row index.
std::string Bytes(std::initializer_list<int> b) {
    std::string s;
    for (int c : b) s += static_cast<char>(c);
    return s;
}

TEST(CharTables, PairTablesHoldTheirCodes) {
    const PairTable alpha = AlphaWidthTable();
    ASSERT_EQ(alpha.Rows.size(), 52u);
    // Lowercase fills rows 0 to 25 and uppercase rows 26 to 51, so one index checks both halves: r
    // = 25 expects 'z' with 0x829A and, in row 51, 'Z' with 0x8279.
    for (int r = 0; r < 26; ++r) {
        EXPECT_EQ(alpha.Rows[r], Bytes({'a' + r, 0x82, 0x81 + r}));
        EXPECT_EQ(alpha.Rows[26 + r], Bytes({'A' + r, 0x82, 0x60 + r}));
    }
    const PairTable width = DigitWidthTable(), kanji = DigitKanjiTable();
    ASSERT_EQ(width.Rows.size(), 10u);
    ASSERT_EQ(kanji.Rows.size(), 10u);
    const int kanjiCodes[10][2] = {{0x88, 0xEA}, {0x93, 0xF1}, {0x8E, 0x4F}, {0x8E, 0x6C}, {0x8C, 0xDC},
                                   {0x98, 0x5A}, {0x8E, 0xB5}, {0x94, 0xAA}, {0x8B, 0xE3}, {0x81, 0x5A}};
    for (int r = 0; r < 10; ++r) {
        // Zero comes last although its full-width code 0x824F is the lowest: r = 8 gives d = 9 and
        // 0x8258, r = 9 gives d = 0 and 0x824F. kanjiCodes follows the row order, so it is indexed
        // by r and not by d.
        const int d = r == 9 ? 0 : r + 1; // 1..9, then 0
        EXPECT_EQ(width.Rows[r], Bytes({'0' + d, 0x82, 0x4F + d}));
        EXPECT_EQ(kanji.Rows[r], Bytes({'0' + d, kanjiCodes[r][0], kanjiCodes[r][1]}));
    }
    const PairTable sym = SymbolWidthTable();
    // Runs parallel to trails, entry by entry, so a change to one needs the same change in the
    // other. The order is the table's own: the comma has no row, and ';' stands before ':'.
    const std::string half = "!\"#$%&'()*+-./;:<=>?@[\\]^_`{|}~";
    const int trails[] = {0x49, 0x68, 0x94, 0x90, 0x93, 0x95, 0x66, 0x69, 0x6A, 0x96, 0x7B,
                          0x7C, 0x44, 0x5E, 0x47, 0x46, 0x83, 0x81, 0x84, 0x48, 0x97, 0x6D,
                          0x8F, 0x6E, 0x4F, 0x51, 0x65, 0x6F, 0x62, 0x70, 0x60};
    ASSERT_EQ(sym.Rows.size(), 31u);
    for (size_t r = 0; r < 31; ++r) EXPECT_EQ(sym.Rows[r], Bytes({half[r], 0x81, trails[r]})) << r;

    // ぁ..ん with ァ..ン in code order; the katakana skip 0x837F and stop before ヴ ヵ ヶ.
    const PairTable hk = HiraKataTable();
    ASSERT_EQ(hk.Rows.size(), 83u);
    for (int r = 0, k = 0x40; r < 83; ++r, ++k) {
        // 0x7F is not a valid Shift_JIS trail byte. The extra step stays in k, so later rows run
        // one ahead of r: row 62 is 0x837E, row 63 is 0x8380 and row 82 ends at 0x8393, beside
        // hiragana 0x82F1.
        if (k == 0x7F) ++k;
        EXPECT_EQ(hk.Rows[r], Bytes({0x82, 0x9F + r, 0x83, k})) << r;
    }
}

TEST(CharTables, RomajiRowsSplitAtTheirKana) {
    struct Case {
        PairTable table;
        size_t rows, row;
        const char8_t* kana;
        const char* romaji;
    };
    // The last row of each table is among the samples (21 of 22, 47 of 48, 72 of 73), so a row
    // lost or inserted earlier shows up as a shift.
    const Case cases[] = {
        {RomajiYouonLongTable(), 22, 16, u8"じゅう", "JU"},
        {RomajiYouonLongTable(), 22, 21, u8"ぴょう", "PYO"},
        {RomajiLongVowelTable(), 48, 1, u8"おお", "O"},
        {RomajiLongVowelTable(), 48, 47, u8"じょ", "JO"},
        {RomajiKanaTable(), 73, 50, u8"ぢ", "JI"},
        {RomajiKanaTable(), 73, 72, u8"ん", "N"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(c.table.Rows.size(), c.rows);
        EXPECT_EQ(c.table.Source(c.row), J(c.kana));
        EXPECT_EQ(c.table.Target(c.row), c.romaji);
    }
}

TEST(CharTables, LookalikeLookups) {
    EXPECT_EQ(LookalikeRowCount(0), 8u);
    EXPECT_EQ(LookalikeRowCount(1), 7u);
    EXPECT_EQ(LookalikeRowCount(2), 40u);
    struct Case {
        int type;
        const char8_t* lookalike;
        const char8_t* correct;
    };
    // The type decides the direction: O becomes 0 under type 0, while 0 becomes O under type 1. An
    // empty result means no replacement, as for エ, which is already correct, or for the
    // two-character てい.
    const Case cases[] = {
        {0, u8"|", u8"1"},   {1, u8"|", u8"1"},   {0, u8"O", u8"0"},   {1, u8"0", u8"O"},
        {2, u8"工", u8"エ"}, {2, u8"士", u8"エ"}, {2, u8"土", u8"エ"}, {2, u8"口", u8"ロ"},
        {2, u8"□", u8"ロ"},  {2, u8"一", u8"ー"}, {2, u8"エ", u8""},   {0, u8"0", u8""},
        {2, u8"てい", u8""},
    };
    for (const Case& c : cases) EXPECT_EQ(FindLookalikeReplacement(c.type, J(c.lookalike)), J(c.correct));
    EXPECT_EQ(U(LookalikeListText(OcrDigitLookalikeTable()[0])), "O(オー)");
}

TEST(CharTables, BarcodeValues) {
    // NW-7 values ignore case, Code 39 values do not; -1 marks a character outside the set.
    EXPECT_EQ(CBarcode::Nw7CharValue('d'), 19);
    EXPECT_EQ(CBarcode::Nw7CharValue('D'), 19);
    EXPECT_EQ(CBarcode::Code39CharValue('d'), -1);
    EXPECT_EQ(CBarcode::Code39CharValue(' '), 38);
    EXPECT_EQ(CBarcode::Code39CharValue('%'), 42);
    EXPECT_EQ(CBarcode::Nw7CharValue(','), -1);
    EXPECT_EQ(CBarcode::Code39CharValue(','), -1);
    // An empty text sums to 0, which is the character "0", so a caller that wants empty input
    // refused must test for it first.
    EXPECT_EQ(CBarcode::Code39CheckCharacter(""), "0");
    EXPECT_EQ(CBarcode::Nw7CheckCharacter("A#"), "");
}

} // namespace
} // namespace dv::test
