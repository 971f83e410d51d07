/*
 * Checks the character tests, width conversions and removals that work on CP932 byte strings. J
 * turns UTF-8 literals into code-page bytes for the functions under test, and Cp932ToUtf8 turns
 * bytes back for readable failure messages. The lookup tables behind the kana conversion are
 * checked first, then the yes/no tests, and last the functions that return changed text. Many
 * inputs are picked because the trail byte of a double-byte character equals a letter, a symbol or
 * a half-width kana, so a scan byte by byte would give a wrong answer.
 */
#include <gtest/gtest.h>

#include <set>

#include "common/CharConv.h"
#include "common/KanaTables.h"
#include "platform/Cp932.h"
#include "support/SjisText.h"

namespace dv {
namespace {

using test::Chars;
using test::J;

// A row is three bytes: the half-width kana byte, then the two bytes of its full-width form. The
// voiced marks 0xDE and 0xDF have no row here.
TEST(CharConv, KanaTablesCoverEveryHalfWidthKanaButTheMarks) {
    std::set<unsigned char> seen;
    for (auto row : HankakuKanaTable) {
        ASSERT_EQ(row.size(), 3u);
        seen.insert(static_cast<unsigned char>(row[0]));
        // The full-width form is the same character as the half-width one.
        EXPECT_EQ(Cp932ToUtf8(row.substr(1)).size(), 3u);
    }
    // 0xA1 to 0xDD is 61 values. A set of 61 in which all of those values are found has no room
    // for a byte outside the range. The set hides a row that occurs twice.
    EXPECT_EQ(seen.size(), 61u);
    for (int b = 0xA1; b <= 0xDD; ++b) EXPECT_TRUE(seen.count(static_cast<unsigned char>(b))) << b;
    // Voiced rows are four bytes: the base kana, one of the two marks, then the two-byte
    // full-width form.
    for (auto row : HankakuDakuonTable) {
        ASSERT_EQ(row.size(), 4u);
        EXPECT_TRUE(row[1] == '\xDE' || row[1] == '\xDF');
    }
    // Fixed positions pin the order of the rows, from the first row to the sixty-first.
    EXPECT_EQ(Cp932ToUtf8(HankakuKanaTable[0]), "ｱア");
    EXPECT_EQ(Cp932ToUtf8(HankakuKanaTable[60]), "･・");
    EXPECT_EQ(Cp932ToUtf8(HankakuDakuonTable[24]), "ﾎﾟポ");
}

TEST(CharConv, TextTests) {
    // The "Half" columns belong to a second argument of 1, which accepts half-width characters
    // alone; 0 accepts both widths. So "１２3" is all digits with 0 but not with 1. An empty text
    // fails in each column, and a comma or a blank fails even where symbols are accepted.
    struct Case {
        std::string text;
        int startsDigit, allDigits, allDigitsHalf, digitsOrPoint, alnum, alnumHalf, alnumSym, alnumSymHalf;
    } cases[] = {
        {J(u8"7月"), 1, 0, 0, 0, 0, 0, 0, 0},
        {J(u8"７月"), 0, 0, 0, 0, 0, 0, 0, 0},
        {"", 0, 0, 0, 0, 0, 0, 0, 0},
        {J(u8"１２3"), 0, 1, 0, 0, 1, 0, 1, 0},
        {"-12", 0, 0, 0, 0, 0, 0, 1, 1},
        {".", 0, 0, 0, 1, 0, 0, 1, 1},
        {"1.2.3", 1, 0, 0, 1, 0, 0, 1, 1},
        {"1,2", 1, 0, 0, 0, 0, 0, 0, 0},
        {J(u8"Ａ－１"), 0, 0, 0, 0, 0, 0, 1, 0},
        {"A B", 0, 0, 0, 0, 0, 0, 0, 0},
        {J(u8"ア"), 0, 0, 0, 0, 0, 0, 0, 0}, // 0x83 0x41: the trail byte is "A"
        {J(u8"ａＺ9"), 0, 0, 0, 0, 1, 0, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Cp932ToUtf8(c.text));
        EXPECT_EQ(StartsWithDigit(c.text), c.startsDigit);
        EXPECT_EQ(IsAllDigits(c.text, 0), c.allDigits);
        EXPECT_EQ(IsAllDigits(c.text, 1), c.allDigitsHalf);
        // This is a test of the characters, not of a number: "." and "1.2.3" both pass.
        EXPECT_EQ(IsDigitsOrPoint(c.text), c.digitsOrPoint);
        EXPECT_EQ(IsAlphanumericText(c.text, 0), c.alnum);
        EXPECT_EQ(IsAlphanumericText(c.text, 1), c.alnumHalf);
        EXPECT_EQ(IsAlphanumericOrSymbolText(c.text, 0), c.alnumSym);
        EXPECT_EQ(IsAlphanumericOrSymbolText(c.text, 1), c.alnumSymHalf);
    }
    struct Kana {
        std::string text;
        int has;
    } kana[] = {
        {J(u8"ｱ"), 1}, {J(u8"｡"), 1}, {J(u8"漢字"), 0}, {"\x8A\xBF", 0}, // trail byte in 0xA1-0xDF
        {"abc", 0},    {"", 0},       {"\xFD\xB1", 1},                   // 0xFD is no code-page lead
    };
    for (const auto& c : kana) EXPECT_EQ(ContainsHalfWidthKana(c.text), c.has) << Cp932ToUtf8(c.text);
}

TEST(CharConv, CharKinds) {
    struct Case {
        std::u8string_view ch;
        int kind;
    } kinds[] = {
        {u8"5", 0},   {u8"Q", 1},  {u8"q", 2},  {u8"ｱ", 3},   {u8"ﾟ", 3},  {u8"ｦ", 3},
        {u8"｡", 4},   {u8"･", 4},  {u8"-", 4},  {u8"５", 5},  {u8"Ｑ", 6}, {u8"ｑ", 7},
        {u8"ー", 8},  {u8"ヶ", 8}, {u8"ァ", 8}, {u8"ぁ", 9},  {u8"ん", 9}, {u8"亜", 10},
        {u8"ヽ", 11}, {u8"①", 11}, {u8"α", 11}, {u8"　", 11},
    };
    for (const auto& c : kinds) {
        const std::string t = J(c.ch);
        SCOPED_TRACE(Cp932ToUtf8(t));
        // Trying all twelve kinds shows that a character belongs to one kind and to no other. For
        // "５" only k = 5 may give 1.
        for (int k = 0; k <= 11; ++k) EXPECT_EQ(TestCharKind(t, 3, k), k == c.kind ? 1 : 0) << k;
    }
    // Mode 0 wants the kind in all characters, 1 in the first, 2 in the last and 3 in at least
    // one. An empty text passes modes 0 and 1 and fails 2 and 3. A mode outside these, such as 7,
    // gives 1 whatever the text is.
    struct Mode {
        std::u8string_view text;
        int mode, kind, want;
    } modes[] = {
        {u8"あア", 1, 9, 1}, {u8"アあ", 1, 9, 0},  {u8"アあ", 2, 9, 1}, {u8"あア", 2, 9, 0},
        {u8"あい", 0, 9, 1}, {u8"あいA", 0, 9, 0}, {u8"ABあ", 3, 9, 1}, {u8"AB", 3, 9, 0},
        {u8"", 0, 9, 1},     {u8"", 1, 9, 1},      {u8"", 2, 9, 0},     {u8"", 3, 9, 0},
        {u8"AB", 7, 9, 1},
    };
    for (const auto& c : modes) {
        const std::string t = J(c.text);
        EXPECT_EQ(TestCharKind(t, c.mode, c.kind), c.want) << Cp932ToUtf8(t) << " mode " << c.mode;
    }
    EXPECT_EQ(TestCharKind("a\x88", 2, 10), 1); // a lone lead byte of the kanji rows at the end
}

TEST(CharConv, SingleCharacterSets) {
    EXPECT_EQ(IsFullWidthDigit(J(u8"５")), 1);
    EXPECT_EQ(IsFullWidthDigit("5"), 0);
    EXPECT_EQ(IsFullWidthDigit(J(u8"１２")), 1); // occurs in the set as a whole
    // The argument is looked up as a substring of the set, and an empty string occurs in any
    // string.
    EXPECT_EQ(IsFullWidthDigit(""), 1);
    EXPECT_EQ(IsFullWidthDigit("\x4F"), 0); // a trail byte of the set is no match
    EXPECT_EQ(IsFullWidthLetter(J(u8"ｚ")), 1);
    EXPECT_EQ(IsFullWidthLetter("z"), 0);
    EXPECT_EQ(IsSymbolChar("@", 0), 1);
    // The second argument picks the set: 0 for half-width symbols, 1 for full-width ones. The
    // comma is in neither the half-width set nor the symbols the text test accepts.
    EXPECT_EQ(IsSymbolChar(",", 0), 0);
    EXPECT_EQ(IsSymbolChar(J(u8"＠"), 1), 1);
    EXPECT_EQ(IsSymbolChar("@", 1), 0);
    EXPECT_EQ(IsSymbolChar(J(u8"￥"), 1), 0);
}

TEST(CharConv, ConversionsAndRemovals) {
    // Each conversion changes its own class and leaves the other two in full width. "Ａ－１ｂ"
    // therefore gives three different results, one for each function.
    struct Case {
        std::u8string_view text, digits, letters, symbols;
    } conv[] = {
        {u8"？＞", u8"？＞", u8"？＞", u8"?>"},
        {u8"Ａ－１ｂ", u8"Ａ－1ｂ", u8"A－１b", u8"Ａ-１ｂ"},
        {u8"！＃＄％＆（）＊＋－．／：；＜＝＞？＠", u8"！＃＄％＆（）＊＋－．／：；＜＝＞？＠",
         u8"！＃＄％＆（）＊＋－．／：；＜＝＞？＠", u8"!#$%&()*+-./:;<=>?@"},
        {u8"ア０", u8"ア0", u8"ア０", u8"ア０"},
    };
    for (const auto& c : conv) {
        const std::string t = J(c.text);
        SCOPED_TRACE(Cp932ToUtf8(t));
        EXPECT_EQ(FullWidthDigitsToHalf(t), J(c.digits));
        EXPECT_EQ(FullWidthLettersToHalf(t), J(c.letters));
        EXPECT_EQ(FullWidthSymbolsToHalf(t), J(c.symbols));
    }
    // With halfOnly 1 only half-width characters go; with 0 both widths go. "1１a@＠" loses "1" in
    // the first case and "1１" in the second. The half-width "|" and "\" are not among the symbols
    // removed, so the last row stays whole.
    struct Removal {
        std::u8string_view text;
        int halfOnly;
        std::u8string_view digits, letters, symbols;
    } rem[] = {
        {u8"アAａ", 1, u8"アAａ", u8"アａ", u8"アAａ"},
        {u8"アAａ", 0, u8"アAａ", u8"ア", u8"アAａ"},
        {u8"1１a@＠", 1, u8"１a@＠", u8"1１@＠", u8"1１a＠"},
        {u8"1１a@＠", 0, u8"a@＠", u8"1１@＠", u8"1１a"},
        {u8"ポ|ソ\\", 0, u8"ポ|ソ\\", u8"ポ|ソ\\", u8"ポ|ソ\\"}, // trail bytes 0x7C and 0x5C stay
    };
    for (const auto& c : rem) {
        const std::string t = J(c.text);
        SCOPED_TRACE(Cp932ToUtf8(t) + " halfOnly=" + std::to_string(c.halfOnly));
        EXPECT_EQ(RemoveDigits(t, c.halfOnly), J(c.digits));
        EXPECT_EQ(RemoveLetters(t, c.halfOnly), J(c.letters));
        EXPECT_EQ(RemoveSymbols(t, c.halfOnly), J(c.symbols));
    }
    // "ア" is 0x83 0x41 and "ヂ" 0x83 0x61: their trail bytes are letters but stay.
    EXPECT_EQ(RemoveLetters(J(u8"アヂx"), 1), J(u8"アヂ"));
}

TEST(CharConv, KanaWidthAppliesVoicedRowsFirst) {
    // A kana and its mark must be matched as a pair before single kana are. If "ｶ" were converted
    // first, "ｶﾞ" would end as "カ" with a loose mark instead of "ガ".
    struct Case {
        std::u8string_view half, full;
    } both[] = {
        {u8"ｶﾞ", u8"ガ"},         {u8"ﾊﾟ", u8"パ"},
        {u8"ﾎﾟﾎﾞﾎ", u8"ポボホ"},  {u8"ｰ･｢｣､｡", u8"ー・「」、。"},
        {u8"ｦﾝｧｯ", u8"ヲンァッ"}, {u8"abc漢", u8"abc漢"},
    };
    for (const auto& c : both) {
        // Chars gets a bare pointer, so the text must end in a null. data() of a string_view does
        // not promise that; it holds here because the views are made from literals.
        SCOPED_TRACE(Chars(c.half.data()));
        EXPECT_EQ(ConvertKanaWidth(1, J(c.half)), J(c.full));
        EXPECT_EQ(ConvertKanaWidth(0, J(c.full)), J(c.half));
    }
    // These texts do not convert back and forth. A mark that forms no voiced pair with the kana
    // before it stays half-width, as in "ｱﾞ" to "アﾞ". Going to half width, kana without a row,
    // such as "ヴ" and "ヶ", stay as they are.
    struct OneWay {
        int toFull;
        std::u8string_view text, want;
    } oneWay[] = {
        {1, u8"ｶﾞｷﾟｱﾞ", u8"ガキﾟアﾞ"}, {1, u8"ｳﾞ", u8"ウﾞ"}, // no voiced row for it
        {1, u8"ﾞﾟ", u8"ﾞﾟ"},           {0, u8"ヴヵヶヮヰヱ゛゜あ", u8"ヴヵヶヮヰヱ゛゜あ"},
        {1, u8"ヴあ", u8"ヴあ"},
    };
    for (const auto& c : oneWay) {
        SCOPED_TRACE(Chars(c.text.data()));
        EXPECT_EQ(ConvertKanaWidth(c.toFull, J(c.text)), J(c.want));
    }
    // A half-width kana byte that is the trail byte of a double-byte character
    // ("ｶ" is 0xB6; 0x82 0xB6 is one character) is not converted.
    EXPECT_EQ(ConvertKanaWidth(1, "\x82\xB6\xDE"), "\x82\xB6\xDE");
}

} // namespace
} // namespace dv
