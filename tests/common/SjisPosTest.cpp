#include <gtest/gtest.h>

#include "common/SjisChar.h"
#include "common/SjisPos.h"
#include "platform/Cp932.h"
#include "support/SjisText.h"

namespace dv {
namespace {

using test::J;

TEST(TwinCode, NecSelectedRowsPairWithTheIbmExtension) {
    const struct {
        unsigned Nec, Ibm;
    } pairs[] = {
        {0xED40, 0xFA5C},                   // 纊, first of the kanji
        {0xED7E, 0xFA9B}, {0xED80, 0xFA9C}, // across the gap at trail 0x7F
        {0xEDFC, 0xFB5B}, {0xEE40, 0xFB5C}, // across the lead byte
        {0xEEE0, 0xFBFC},                   // 髙
        {0xEEEC, 0xFC4B},                   // last of the kanji
        {0xEEEF, 0xFA40}, {0xEEF8, 0xFA49}, // small roman numerals
        {0xEEF9, 0xFA54}, {0xEEFC, 0xFA57}, // ￢ ... ＂
    };
    for (const auto& p : pairs) {
        EXPECT_EQ(TwinCode(p.Nec), p.Ibm) << std::hex << p.Nec;
        EXPECT_EQ(TwinCode(p.Ibm), p.Nec) << std::hex << p.Ibm;
        // Both codes are one character for the code page.
        const std::string nec{static_cast<char>(p.Nec >> 8), static_cast<char>(p.Nec & 0xFF)};
        const std::string ibm{static_cast<char>(p.Ibm >> 8), static_cast<char>(p.Ibm & 0xFF)};
        EXPECT_EQ(Cp932ToUtf8(nec), Cp932ToUtf8(ibm)) << std::hex << p.Nec;
        EXPECT_EQ(TwinChar(nec), ibm);
    }
    for (unsigned none : {0x889Fu, 0xFA4Au, 0xFA53u, 0xFA58u, 0xFC4Cu, 0xED7Fu, 0xEEEDu, 0x41u})
        EXPECT_EQ(TwinCode(none), 0u) << std::hex << none;
    EXPECT_EQ(TwinChar(J(u8"高")), "");
}

TEST(SjisPos, ByteKindAndCharCounts) {
    const std::string abc = J(u8"ＡＢＣ");
    int kind = -1;
    struct {
        std::string text;
        int pos, kind;
    } kinds[] = {
        {abc, 2, 2},
        {abc, 3, 0},
        {abc, 4, 2},
        {abc, -1, 1},
        {abc, 9, 1},
        {"a\x82", 1, 2},
        {"a\x82", 2, 0}, // just past a lead byte that ends the text
        {"a\x82", 3, 1},
        {"\xFD"
         "a",
         1, 0}, // 0xFD is a lead byte of the byte test
    };
    for (const auto& c : kinds) {
        SCOPED_TRACE(c.pos);
        EXPECT_EQ(GetByteKind(c.text, c.pos, kind), 1);
        EXPECT_EQ(kind, c.kind);
    }
    struct {
        std::string text;
        int start, end, count;
    } counts[] = {
        {abc, 0, -1, 3},
        {abc, 0, 3, 2},
        {abc, 2, 4, 1},
        {abc, 4, 2, 0},
        {abc, 0, 100, 3},
        {"ab\x82", 0, -1, 3},       // a lone lead byte at the end is one character
        {"\xB1\xB2\xB3", 0, -1, 3}, // half-width katakana are single bytes
        {"", 0, -1, 0},
    };
    for (const auto& c : counts) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CountCharsInByteRange(c.text, c.start, c.end), c.count);
    }
}

TEST(SjisPos, SplitIntoCharsKeepsDoubleByteCharactersWhole) {
    const std::string text = J(u8"a漢ｱ");
    CharCell cells[3];
    ASSERT_EQ(SplitIntoChars(text, cells, 3), 1);
    EXPECT_EQ(std::string(cells[0].data()), "a");
    EXPECT_EQ(std::string(cells[1].data()), J(u8"漢"));
    EXPECT_EQ(std::string(cells[2].data()), "\xB1");
}

TEST(SjisPos, CodePageStepCutsAtWholeCharacters) {
    const std::string aBc = J(u8"aＢc");
    struct {
        std::string text;
        int index;
        std::string ch;
    } at[] = {
        {aBc, 1, J(u8"Ｂ")},
        {aBc, 0, "a"},
        {aBc, -5, "a"},
        {aBc, 2, "c"},
        {aBc, 3, ""},
        {"a\x82", 1, "\x82"}, // a lone lead byte at the end is a one-byte character
        {"\xFD"
         "a",
         0, "\xFD"}, // 0xFD is no code-page-932 lead byte
    };
    for (const auto& c : at) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(GetCharAt(c.text, c.index), c.ch);
    }
    struct {
        std::string text;
        int max;
        std::string left;
    } lefts[] = {
        {J(u8"ＡＢＣ"), 5, J(u8"ＡＢ")},
        {J(u8"aＡＢ"), 4, J(u8"aＡ")},
        {"abc", 0, ""},
        {"abc", -1, ""},
        {"abc", 10, "abc"},
    };
    for (const auto& c : lefts) EXPECT_EQ(LeftByByteLength(c.max, c.text), c.left) << c.max;
}

TEST(SjisPos, CharacterCountCuts) {
    const std::string aBc = J(u8"aＢc");
    struct {
        int n;
        std::string left, right;
    } splits[] = {
        {2, J(u8"aＢ"), "c"}, {3, aBc, ""}, {5, aBc, ""}, {0, "", aBc}, {-1, aBc, ""}, {1, "a", J(u8"Ｂc")},
    };
    for (const auto& c : splits) {
        SCOPED_TRACE(c.n);
        std::string left = "old", right = "old";
        SplitAtCharCount(aBc, c.n, left, right);
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(right, c.right);
        EXPECT_EQ(LeftChars(aBc, c.n), c.left);
        if (c.n >= 0) {
            EXPECT_EQ(MidFromChar(aBc, c.n), c.right);
        }
    }
    EXPECT_EQ(MidChars(J(u8"アイウエオ"), 1, 2), J(u8"イウ"));
    EXPECT_EQ(MidChars(J(u8"アイウエオ"), 4, 0), "");
    EXPECT_EQ(MidChars(J(u8"アイウエオ"), 5, 2), "");
    EXPECT_EQ(MidFromChar(J(u8"アイ"), 2), "");

    const std::string aiu = J(u8"アイウ");
    EXPECT_EQ(InsertAtCharPos(aiu, "-", 1), J(u8"ア-イウ"));
    for (int n : {3, 10, 0, -2}) EXPECT_EQ(InsertAtCharPos(aiu, "-", n), J(u8"アイウ-")) << n;
    EXPECT_EQ(InsertAtCharPos("", "-", 1), "-");

    std::string x = "x", y = "y";
    SwapStrings(x, y);
    EXPECT_EQ(x + y, "yx");
}

TEST(SjisPos, ReplaceOnlyWhereACharacterStarts) {
    struct Case {
        std::string text, from, to, want;
        int count;
    } cases[] = {
        {"aaa", "aa", "b", "ba", 1},                    // left to right, not overlapping
        {J(u8"ｘｱ亞"), J(u8"亞"), "X", J(u8"ｘｱX"), 1}, // ｘｱ holds the bytes of 亞 across two characters
        {J(u8"ポ|"), "|", "", J(u8"ポ"), 1},            // the trail byte of ポ is no "|"
        {"abc", "", "x", "abc", 0},
        {"abc", "d", "x", "abc", 0},
        {J(u8"年月年"), J(u8"年"), "/", J(u8"/月/"), 2},
    };
    for (auto c : cases) {
        EXPECT_EQ(ReplaceAtCharStarts(c.text, c.from, c.to), c.count);
        EXPECT_EQ(c.text, c.want);
    }
    std::string t = "a-b-";
    EXPECT_EQ(RemoveAtCharStarts(t, "-"), 2);
    EXPECT_EQ(t, "ab");
}

TEST(SjisPos, CharBoundaryKeepsWholeCharacters) {
    const std::string t = J(u8"a東京b"); // a, 2 + 2 bytes, b
    struct Case {
        size_t pos;
        size_t before, after;
    } cases[] = {{0, 0, 0}, {1, 1, 1}, {2, 1, 3}, {3, 3, 3}, {4, 3, 5}, {5, 5, 5}, {6, 6, 6}, {9, 6, 6}};
    for (const auto& c : cases) {
        EXPECT_EQ(CharBoundary(t, c.pos, CharSide::Before), c.before) << c.pos;
        EXPECT_EQ(CharBoundary(t, c.pos, CharSide::After), c.after) << c.pos;
    }
    // A run of lead-byte values pairs up from its start: "ー" (0x81 0x5B) after "京".
    const std::string run = J(u8"京ー");
    EXPECT_EQ(CharBoundary(run, 3, CharSide::Before), 2u);
}

} // namespace
} // namespace dv
