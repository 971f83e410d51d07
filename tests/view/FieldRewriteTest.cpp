#include <gtest/gtest.h>

#include <vector>

#include "platform/Cp932.h"
#include "support/FakeUi.h"
#include "view/FieldRewrite.h"

namespace dv {
namespace {

std::vector<int> Marks(std::initializer_list<int> fields) {
    std::vector<int> m(10, 0);
    for (int f : fields) m[static_cast<size_t>(f)] = 1;
    return m;
}

TEST(FieldRewrite, SplitNeverTakesATrailByteForTheDelimiter) {
    // "ポ" is 0x83 0x7C: its trail byte is the delimiter '|'.
    const std::string po = Sjis(u8"ポ");
    std::vector<std::string_view> f;
    const std::string first = po + "|x||"; // the fields are views into it
    SplitLineFields(first, '|', f);
    ASSERT_EQ(f.size(), 4u);
    EXPECT_EQ(f[0], po);
    EXPECT_EQ(f[1], "x");
    EXPECT_EQ(f[3], "");
    // "亜" is 0x88 0x9F: a trail byte with the value of a lead byte before "ポ".
    const std::string a = Sjis(u8"亜ポ");
    const std::string line = "y|" + a + "|" + a;
    SplitLineFields(line, '|', f);
    EXPECT_EQ(f, (std::vector<std::string_view>{"y", a, a}));
}

TEST(FieldRewrite, DeleteOrKeepMarkedFields) {
    struct Case {
        const char* line;
        std::vector<int> marks;
        int mode;
        const char* expected;
    } cases[] = {
        {"a,b,c", Marks({1, 2}), 1, "a"},
        {"a,b,c", Marks({1}), 1, "a,c"},
        {"a,,c", Marks({2}), 1, "a,"}, // the empty second field stays
        {"a,b,c", Marks({0, 2}), 2, "a,c"},
        {"a,b,c", Marks({0, 1, 2}), 1, ""},
        {"a", Marks({2}), 1, "a"}, // a mark beyond the record's fields
        // An empty last field is a field: the record keeps it, as records with text there do.
        {"x,y,", Marks({1}), 1, "x,"},
        {"x,y,", Marks({0, 2}), 2, "x,"},
    };
    std::string out;
    for (const auto& c : cases) {
        RecordWithoutFields(c.line, ',', c.marks.data(), 10, c.mode, out);
        EXPECT_EQ(out, c.expected) << c.line << " mode " << c.mode;
    }
}

TEST(FieldRewrite, PasteFieldsMovesOrCopiesWithoutLosingText) {
    struct Case {
        const char* line;
        std::vector<int> list;
        int moved, target, side;
        const char* expected;
    } cases[] = {
        {"a,b,c", {2, -1}, 1, 0, -1, "c,a,b"}, // no empty field left where c was
        {"a,b,c", {1, 2, -1}, 0, 0, 1, "a,b,c,b,c"},
        {"a,b,c", {0, -1}, 1, 2, 1, "b,c,a"},
        {"a,b,c", {0, -1}, 1, 0, 1, "a,b,c"}, // the target moved onto itself
        {"a,b,c,d", {0, 1, -1}, 1, 3, -1, "c,a,b,d"},
        {"p,q", {1, -1}, 1, 3, -1, "p,,q,"}, // shorter than the target: padded, q kept
        {"p", {0, -1}, 0, 2, 1, "p,,,p"},
    };
    std::string out;
    for (const auto& c : cases) {
        RecordWithPastedFields(c.line, ',', c.list.data(), c.moved, c.target, c.side, out);
        EXPECT_EQ(out, c.expected) << c.line << " target " << c.target;
    }
}

TEST(FieldRewrite, JoinFieldsKeepsTheTargetAndEveryJoinedText) {
    struct Case {
        const char* line;
        std::vector<int> marks;
        int target, before, keep;
        const char* expected;
    } cases[] = {
        {"a,b,c,d", Marks({1, 3}), 0, 0, 0, "abd,c"},
        {"a,b,c,d", Marks({1, 3}), 0, 1, 0, "bda,c"},
        {"a,b,c,d", Marks({1, 3}), 0, 0, 1, "abd,b,c,d"},
        {"a,b,c", Marks({0, 1}), 0, 0, 0, "ab,c"}, // the target is marked itself
        {"x", Marks({0}), 2, 0, 0, ",x"},          // shorter than the target: padded
    };
    std::string out;
    for (const auto& c : cases) {
        RecordWithJoinedFields(c.line, ',', c.marks.data(), 10, c.target, c.before, c.keep, out);
        EXPECT_EQ(out, c.expected) << c.line << " target " << c.target;
    }
}

TEST(FieldRewrite, ClickCutKeepsTheCutPart) {
    test::TestApp t;
    t.app.DelSpcType = 0; // half-width blanks
    t.app.DelSpcPos = 0;  // at the start
    const std::string a = Sjis(u8"あ"), i = Sjis(u8"い");
    struct Case {
        std::string line;
        int field, column, mode;
        std::string expected;
    } cases[] = {
        {"x,abcd,y", 1, 2, 1, "x,ab,cdy"},
        {"x,abcd,y", 1, 1, 0, "xab,cd,y"},
        {"x,ab cd,y", 1, 2, 1, "x,ab,cdy"},                       // the moved part loses its leading blank
        {"a,bcd", 1, 1, 1, "a,b,cd"},                             // last field: the cut part becomes a field
        {"abc,d", 0, 0, 0, "a,bc,d"},                             // first field: likewise
        {"abc,d", 0, 5, 1, "abc,d"},                              // nothing to cut
        {"x," + a + i + ",y", 1, 3, 1, "x," + a + "," + i + "y"}, // never inside a character
        {"x," + a + i + ",y", 1, 0, 0, "x," + a + i + ",y"},      // half a character: nothing moves
        {"x," + a + i + ",y", 1, 1, 0, "x" + a + "," + i + ",y"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RecordWithClickCut(t.app, c.line, ',', c.field, c.column, c.mode), c.expected) << c.line;
}

} // namespace
} // namespace dv
