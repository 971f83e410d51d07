#include <gtest/gtest.h>

#include <stdexcept>

#include "common/SjisChar.h"
#include "common/Tokens.h"
#include "platform/Cp932.h"
#include "support/FakeUi.h"
#include "support/SjisText.h"

namespace dv {
namespace {

using test::J;

// "ポ" is 0x83 0x7C: its trail byte is "|". "ァ" is 0x83 0x40: its trail byte is "@".
const std::string& Po() {
    static const std::string s = J(u8"ポ");
    return s;
}

TEST(Tokens, SplitFieldsFillsAtMostFillCountSlotsAfterClearing) {
    struct Case {
        std::string line;
        int clear, fill;
        std::string delim;
        std::vector<std::string> want; // all five slots afterwards
    } cases[] = {
        {"a,b,c", 5, 3, ",", {"a", "b", "c", "", ""}},
        {"a,b,c", 5, 2, ",", {"a", "b", "", "", ""}}, // the rest of the line is not stored
        {"a,,c", 5, 3, ",", {"a", "", "c", "", ""}},
        {"", 5, 1, ",", {"", "", "", "", ""}},
        {"a,b", 0, 0, ",", {"x", "x", "x", "x", "x"}}, // nothing cleared, nothing filled
        {"a,b", 1, 5, ",", {"a", "b", "x", "x", "x"}}, // slots past the line's fields keep their text
        {"a,b,", 5, 3, ",", {"a", "b", "", "", ""}},
        {"x" + Po() + "|y", 5, 2, "|", {"x" + Po(), "y", "", "", ""}},    // trail byte "|" is no delimiter
        {"a" + J(u8"、") + "b", 5, 2, J(u8"、"), {"a", "b", "", "", ""}}, // a double-byte delimiter text
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<std::string> slots = {"x", "x", "x", "x", "x"};
        SplitFields(c.line, slots, c.clear, c.fill, c.delim);
        EXPECT_EQ(slots, c.want);
    }
    std::vector<std::string> two(2, "x");
    SplitFields("a,b,c,d", two, 9, 9, ","); // counts are clipped to the slots given
    EXPECT_EQ(two, (std::vector<std::string>{"a", "b"}));
}

TEST(Tokens, SplitFieldsAgreesWithTheFieldCountOnEveryByte) {
    // The fields filled for the counted number of fields always rebuild the line,
    // also for bytes that are lead bytes of the byte test only (0xFD, 0xFE) and for
    // a lead byte at the end of the line.
    const std::string lines[] = {"a,\xFD,b", "\xFE,,x", "a,b\x82", "\x81,\x81,", "," + Po() + ",", ""};
    for (const auto& line : lines) {
        SCOPED_TRACE(line);
        const int n = CountDelimitedFields(line, ',');
        std::vector<std::string> slots(static_cast<size_t>(n) + 1, "x");
        SplitFields(line, slots, n + 1, n, ",");
        std::string rebuilt = slots[0];
        for (int k = 1; k < n; ++k) rebuilt += "," + slots[static_cast<size_t>(k)];
        EXPECT_EQ(rebuilt, line);
        EXPECT_EQ(slots[static_cast<size_t>(n)], "");
        for (int k = 1; k <= n; ++k)
            EXPECT_EQ(GetToken(line, k, ','), slots[static_cast<size_t>(k - 1)]) << k;
    }
}

TEST(Tokens, FieldsMatchACharacterWalkOnRandomBytes) {
    // Lead bytes, lead-valued trail bytes, the delimiter and plain bytes in random
    // order: the fields found must be the ones a walk by characters (byte test) finds.
    const char alphabet[] = {',', 'a', '\x81', '\x9F', '\xE0', '\xFE', '\x40', '\xB1'};
    unsigned seed = 7;
    for (int round = 0; round < 2000; ++round) {
        std::string line;
        const int len = static_cast<int>(seed % 24);
        for (int k = 0; k < len; ++k) {
            seed = seed * 214013u + 2531011u;
            line.push_back(alphabet[(seed >> 16) % sizeof alphabet]);
        }
        seed = seed * 214013u + 2531011u;
        std::vector<std::string> want(1);
        for (size_t i = 0; i < line.size(); ++i) {
            if (IsLeadByte(static_cast<unsigned char>(line[i]))) {
                want.back() += line.substr(i, 2);
                ++i;
            } else if (line[i] == ',') {
                want.emplace_back();
            } else {
                want.back() += line[i];
            }
        }
        SCOPED_TRACE(round);
        const int n = static_cast<int>(want.size());
        ASSERT_EQ(CountDelimitedFields(line, ','), n);
        std::vector<std::string> slots(want.size());
        SplitFields(line, slots, n, n, ",");
        EXPECT_EQ(slots, want);
        std::string head, field, tail;
        SplitAroundField(line, n, head, field, tail, ",");
        EXPECT_EQ(field, n > 1 ? want.back() : "");
    }
}

TEST(Tokens, SplittingASlotIntoItsOwnArray) {
    std::vector<std::string> slots = {"a,b,c", "x", "x"};
    SplitFields(slots[0], slots, 3, 3, ",");
    EXPECT_EQ(slots, (std::vector<std::string>{"a", "b", "c"}));
    std::vector<std::string> arr = {"x", "p|q"};
    SplitToArray(std::string_view(arr[1]).substr(0, 3), arr, 2, "|");
    EXPECT_EQ(arr, (std::vector<std::string>{"p", "q"}));
}

TEST(Tokens, SplitToArrayLeavesOtherSlotsAndRejectsASlotOutsideTheArray) {
    std::vector<std::string> arr = {"x", "x", "x", "x"};
    SplitToArray("a|b", arr, 3, "|");
    EXPECT_EQ(arr, (std::vector<std::string>{"a", "b", "x", "x"}));
    std::vector<std::string> small(1);
    EXPECT_THROW(SplitToArray("a|b", small, 2, "|"), std::out_of_range);
}

TEST(Tokens, TokensAndDelimitedCounts) {
    struct Case {
        std::string text;
        int n;
        char delim;
        int start;
        std::string token;
    } cases[] = {
        {"a,b,c", 1, ',', 0, "a"},
        {"a,b,c", 2, ',', 2, "b"},
        {"a,b,c", 3, ',', 4, "c"},
        {"a,b,c", 4, ',', -1, ""},
        {"a,b,", 3, ',', 4, ""},
        {"", 1, ',', 0, ""},
        {"", 2, ',', -1, ""},
        {Po() + "|z", 2, '|', 3, "z"}, // the trail byte "|" is stepped over
        {Po() + "|z", 1, '|', 0, Po()},
        {"a\xA0"
         "b",
         2, '\xA0', -1, ""}, // a delimiter of 0x80 or more never matches
        {"a\xA0"
         "b",
         1, '\xA0', 0,
         "a\xA0"
         "b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + " n=" + std::to_string(c.n));
        EXPECT_EQ(FindTokenStart(c.text, c.n, c.delim), c.start);
        EXPECT_EQ(GetToken(c.text, c.n, c.delim), c.token);
    }
    struct Count {
        std::string text;
        char delim;
        int fields;
    } counts[] = {
        {"", ',', 1},
        {"a,b,", ',', 3},
        {Po() + "|" + Po(), '|', 2},
        {"\xFE|x", '|', 1},
        {"a,b\x81", ',', 2},
        {"a\x81"
         "b",
         '\x81', 1}, // a lead byte is never a delimiter
    };
    for (const auto& c : counts) EXPECT_EQ(CountDelimitedFields(c.text, c.delim), c.fields) << c.text;

    EXPECT_EQ(GetFirstWord("ab cd"), "ab");
    EXPECT_EQ(GetFirstWord(" ab"), "");
    EXPECT_EQ(GetFirstWord("abc"), "abc");
    EXPECT_EQ(GetFirstWord(J(u8"山田 太郎")), J(u8"山田"));
}

TEST(Tokens, SplitAroundField) {
    struct Case {
        std::string line;
        int n;
        std::string head, field, tail;
    } cases[] = {
        {"a,b,c,d", 2, "a,", "b", ",c,d"},
        {"a,b,c,d", 1, "", "", ",b,c,d"},
        {"a,b,c,d", 4, "a,b,c,", "d", ""},
        {"a,b,c,d", 6, "a,b,c,", "d", ""},
        {"abc", 1, "", "", ""},
        {"abc", 3, "", "", ""},
        {"a," + Po() + ",c", 2, "a,", Po(), ",c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line + " n=" + std::to_string(c.n));
        std::string head = "x", field = "x", tail = "x";
        SplitAroundField(c.line, c.n, head, field, tail, ",");
        EXPECT_EQ(head, c.head);
        EXPECT_EQ(field, c.field);
        EXPECT_EQ(tail, c.tail);
    }
    std::string head, field, tail;
    SplitAroundField("x" + Po() + "|y|z", 2, head, field, tail, "|"); // trail byte "|" is no delimiter
    EXPECT_EQ(head, "x" + Po() + "|");
    EXPECT_EQ(field, "y");
    EXPECT_EQ(tail, "|z");
}

TEST(Tokens, UnquoteCsvLine) {
    struct Case {
        std::string line, want;
    } cases[] = {
        {"\"1,234\",abc,\"x,y\"", "1234,abc,xy"},
        {"a,b,c", "a,b,c"},
        {"\"a\"\"b\",c", "a\"\"b,c"},        // a doubled quote stays doubled
        {"ab\"c,d\",e", "ab\"c,d\",e"},      // a quote inside an unquoted field opens nothing
        {"a,\"x", "a,\"x"},                  // a field cut by a line end keeps its quote
        {"x\",y", "x\",y"},                  // a closing quote without an opening one
        {"\"a\tb,c\",d\x0B", "a\tbc,d\x0B"}, // TAB and VT bytes of the data are kept
        {"\"" + J(u8"山,田") + "\",x", J(u8"山田") + ",x"},
    };
    for (const auto& c : cases) EXPECT_EQ(UnquoteCsvLine(c.line), c.want) << c.line;
}

// Each line in the three treatments: 0 removes the span's marks, 1 keeps them, 2
// replaces them by "[" and "]". Whatever the line, treatment 2 with empty new texts
// equals treatment 0, and with the old texts as new ones equals treatment 1.
TEST(Tokens, JoinEnclosedFields) {
    struct Case {
        const char* name;
        std::string line, open, close, delim;
        std::string removed, kept, replaced;
    };
    const std::string paren = J(u8"（"), closeParen = J(u8"）"), so = J(u8"ソ"); // ソ is 83 5C
    const std::string dict = J(u8"（,6,6,2008,記号,括弧開,*,*,*,*,（,（,（");
    const std::string company = J(u8"(株)山田,東京都,03-1234");
    const std::string ya = J(u8"や"), i = J(u8"い"), yabo = J(u8"やぼったい");
    const Case cases[] = {
        {"one span", "x,(a,b),y", "(", ")", ",", "x,ab,y", "x,(ab),y", "x,[ab],y"},
        {"at the line's ends", "(a,b),c", "(", ")", ",", "ab,c", "(ab),c", "[ab],c"},
        {"several spans", "(5,6),(7,8)", "(", ")", ",", "56,78", "(56),(78)", "[56],[78]"},
        {"one field", "(a),b", "(", ")", ",", "a,b", "(a),b", "[a],b"},
        {"no opening text", "x,a,b", "(", ")", ",", "x,a,b", "x,a,b", "x,a,b"},
        {"unclosed", "(a,b", "(", ")", ",", "(a,b", "(a,b", "(a,b"},
        {"closing text inside a field", company, "(", ")", ",", company, company, company},
        {"unclosed double-byte", dict, paren, closeParen, ",", dict, dict, dict},
        {"double-byte span", paren + "1,234" + closeParen + ",x", paren, closeParen, ",", "1234,x",
         paren + "1234" + closeParen + ",x", "[1234],x"},
        {"nested opening", "(a,(b),c", "(", ")", ",", "a(b,c", "(a(b),c", "[a(b],c"},
        {"nested pair", "((a,b),c)", "(", ")", ",", "(ab,c)", "((ab),c)", "[(ab],c)"},
        {"opening inside a span", ya + "x," + ya + J(u8"ぼ,ったい"), ya, i, ",", "x" + J(u8"やぼった"),
         ya + "x" + yabo, "[x" + J(u8"やぼった") + "]"},
        {"own span", "a," + yabo + ",b", ya, i, ",", "a," + J(u8"ぼった") + ",b", "a," + yabo + ",b",
         "a,[" + J(u8"ぼった") + "],b"},
        {"stray closing", "x,y\",z", "\"", "\"", ",", "x,y\",z", "x,y\",z", "x,y\",z"},
        {"quoted", "x,\"1,234\",y", "\"", "\"", ",", "x,1234,y", "x,\"1234\",y", "x,[1234],y"},
        {"quote cut by the line end", "a,\"x", "\"", "\"", ",", "a,\"x", "a,\"x", "a,\"x"},
        {"lone quote", "\"", "\"", "\"", ",", "\"", "\"", "\""},
        {"empty quoted", "x,\"\",y", "\"", "\"", ",", "x,,y", "x,\"\",y", "x,[],y"},
        {"closed by a lone quote", "\"a,\",b", "\"", "\"", ",", "a,b", "\"a\",b", "[a],b"},
        {"trail byte as delimiter", "x|(" + Po() + "|b)|y", "(", ")", "|", "x|" + Po() + "b|y",
         "x|(" + Po() + "b)|y", "x|[" + Po() + "b]|y"},
        {"trail byte as closing text", "[a,b" + so, "[", "\\", ",", "[a,b" + so, "[a,b" + so, "[a,b" + so},
        {"TAB and VT of the data", "x\t1,(a\x0B,b)", "(", ")", ",",
         "x\t1,a\x0B"
         "b",
         "x\t1,(a\x0B"
         "b)",
         "x\t1,[a\x0B"
         "b]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto join = [&](int keep, int replace, std::string_view newOpen, std::string_view newClose) {
            return JoinEnclosedFields(c.line, c.open, c.close, c.delim, keep, replace, newOpen, newClose);
        };
        EXPECT_EQ(join(0, 0, "[", "]"), c.removed);
        EXPECT_EQ(join(1, 0, "[", "]"), c.kept);
        EXPECT_EQ(join(0, 1, "[", "]"), c.replaced);
        EXPECT_EQ(join(1, 1, "[", "]"), c.kept); // keep is tested first
        EXPECT_EQ(join(0, 1, "", ""), c.removed);
        EXPECT_EQ(join(0, 1, c.open, c.close), c.kept);
    }
}

TEST(Tokens, PaddingAndZeros) {
    const std::string fb = J(u8"　");
    EXPECT_EQ(PadLeft("7", 3, "0"), "007");
    EXPECT_EQ(PadLeft("1234", 3, "0"), "1234");
    EXPECT_EQ(PadLeft("7", 3, fb), fb + fb + "7"); // two bytes per step
    EXPECT_EQ(PadIntegerPart("3.5", 3, " "), "  3.5");
    EXPECT_EQ(PadIntegerPart("12", 3, "0"), "012");
    EXPECT_EQ(PadIntegerPart("1234.5", 3, "0"), "1234.5");
    struct Case {
        std::string text, stripped, trimmed;
    } zeros[] = {
        {"0012", "12", "0012"}, {"1.50", "1.50", "1.5"}, {"1.00", "1.00", "1."},
        {"100", "100", "1"},    {"000", "", ""},         {"", "", ""},
    };
    for (const auto& c : zeros) {
        EXPECT_EQ(StripLeadingZeros(c.text), c.stripped) << c.text;
        EXPECT_EQ(TrimTrailingZeros(c.text), c.trimmed) << c.text;
    }
}

TEST(Tokens, TrimTrailingBlanksHalfWidthFirst) {
    const std::string fb = J(u8"　");
    const std::string a81 = J(u8"ａ") + "@"; // 0x82 0x81 0x40: no full-width blank in it
    struct Case {
        std::string text, want;
    } cases[] = {
        {"x" + fb + " ", "x"},
        {"x " + fb, "x "},
        {"x" + fb + " " + fb, "x" + fb + " "},
        {"  ", ""},
        {fb + fb, ""},
        {"", ""},
        {a81, a81},
        {a81 + fb, a81},
        {"x\x82 ", "x\x82 "}, // a blank that is the trail byte of a lead byte stays
        // Trail bytes just before the blanks: in the lead-byte range (亜), a blank byte
        // itself (ァ is 0x83 0x40), and neither (ポ).
        {J(u8"亜") + fb + " ", J(u8"亜")},
        {J(u8"ァ") + fb + " ", J(u8"ァ")},
        {J(u8"ァ"), J(u8"ァ")},
        {J(u8"ポ") + " " + fb, J(u8"ポ") + " "},
        {"@ @" + fb, "@ @"},
    };
    for (const auto& c : cases) EXPECT_EQ(TrimTrailingBlanks(c.text), c.want) << c.text;
}

TEST(Tokens, TrimBlanksBySettings) {
    const std::string fb = J(u8"　");
    const std::string a81 = J(u8"ａ") + "@";
    struct Case {
        int type, pos;
        std::string text, want;
    } cases[] = {
        {2, 1, J(u8"山田 太郎 　"), J(u8"山田 太郎")},
        {1, 1, "a" + fb, "a"},
        {0, 2, "   ", "   "},       // blanks only: unchanged for half-width
        {1, 2, fb + fb, fb + fb},   // ... and for full-width
        {2, 2, " " + fb + " ", ""}, // the end step of both kinds empties it
        {2, 0, " " + fb + " ", " " + fb + " "},
        {0, 0, "  a b  ", "a b  "},
        {0, 1, "  a b  ", "  a b"},
        {0, 2, " " + fb + "a" + fb + " ", fb + "a" + fb},
        {1, 2, fb + " a " + fb, " a "},
        {1, 0, fb + fb + "a", "a"},
        {2, 2, fb + " a" + fb + " b " + fb, "a" + fb + " b"},
        {7, 2, " " + fb + "a", "a"}, // other types count as both
        {1, 1, a81, a81},            // a trail byte 0x81 before "@" is no blank
        {2, 2, a81 + " ", a81},
        {2, 2, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + " type=" + std::to_string(c.type) + " pos=" + std::to_string(c.pos));
        test::TestApp t;
        t.app.DelSpcType = c.type;
        t.app.DelSpcPos = c.pos;
        EXPECT_EQ(TrimBlanks(t.app, c.text), c.want);
    }
}

TEST(Tokens, HitContext) {
    const std::string s = "0123456789abcdefghijABCDEFGHIJ";
    const std::string k = "012345678" + J(u8"漢") + "bcdefghijABCDEFGHIJ"; // "漢" at bytes 9-10
    struct Before {
        std::string text;
        int hit, max;
        std::string want;
    } before[] = {
        {s, 20, 10, "...abcdefghij"},
        {k, 20, 10, "..." + k.substr(9, 11)},
        {s, 9, 10, "012345678"},
        {s, 10, 10, "...0123456789"},
    };
    for (const auto& c : before) EXPECT_EQ(HitContextBefore(c.text, c.hit, c.max), c.want) << c.hit;
    struct After {
        std::string text;
        int pos, max;
        std::string want;
    } after[] = {
        {"abcde", 0, 5, "abcde..."},
        {"abcd", 0, 5, "abcd"},
        {s, 25, 5, "FGHIJ..."},
        {"ab" + J(u8"漢字"), 0, 3, "ab..."}, // a double-byte character at the cut is left out whole
    };
    for (const auto& c : after) EXPECT_EQ(HitContextAfter(c.text, c.pos, c.max), c.want) << c.pos;
}

} // namespace
} // namespace dv
