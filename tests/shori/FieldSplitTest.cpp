// Field split through the store, and its transforms case by case.
#include <gtest/gtest.h>

#include "shori/FieldFixture.h"
#include "shori/field/Bunkatu.h"

namespace dv::test {
namespace {

using FieldSplit = FieldTest;

// CP932 of a UTF-8 text written as a plain literal.
std::string K(const char* utf8) {
    // J takes char8_t text while the tables hold plain literals; the cast changes the type only,
    // so the bytes must already be UTF-8.
    return J(std::u8string_view(reinterpret_cast<const char8_t*>(utf8)));
}

// Parts are written "first|second" (the delimiter "|" keeps the cut visible).
TEST(FieldSplitTransforms, MethodByOrderAndOption) {
    // Methods 3 to 6 cut where a run of the method's character class begins or ends. Order 0 puts
    // a leading run of the class first, so "FGHIJ9876" gives an empty first part for digits. Order
    // 1 puts the text before the first class character first. Order 2 cuts at the first change,
    // whichever kind leads; with no change, "123" goes to the second part under method 3, but
    // "abc" to the first under method 6. Method 2 cuts at the first run of blanks, half or full
    // width, and drops that run.
    struct Case {
        int method, order, option;
        const char* field; // UTF-8
        const char* want;
    } cases[] = {
        {3, 0, 1, "123ABCDE", "123|ABCDE"},
        {3, 0, 1, "FGHIJ9876", "|FGHIJ9876"},
        {3, 1, 1, "123ABCDE", "|123ABCDE"},
        {3, 1, 1, "FGHIJ9876", "FGHIJ|9876"},
        {3, 2, 1, "123ABCDE", "123|ABCDE"},
        {3, 2, 1, "FGHIJ9876", "FGHIJ|9876"},
        {3, 0, 1, "123", "123|"},
        {3, 1, 1, "123", "|123"},
        {3, 2, 1, "123", "|123"},
        {3, 0, 1, "ABC", "|ABC"},
        {3, 2, 1, "ABC", "ABC|"},
        {3, 0, 1, "", "|"},
        {3, 0, 1, "12A34", "12|A34"},
        {3, 0, 1, "１２3", "|１２3"},
        {3, 2, 1, "１２3", "１２|3"},
        {3, 0, 0, "１２3", "１２3|"},
        {4, 0, 1, "ＡＢＣ", "|ＡＢＣ"},
        {4, 0, 0, "ＡＢＣ", "ＡＢＣ|"},
        {5, 1, 1, "ＡＢ-C", "ＡＢ|-C"},
        {5, 0, 0, "ＡＢ＋あ", "ＡＢ＋|あ"},
        {6, 0, 0, "ABCあい", "ABC|あい"},
        {6, 0, 0, "あい", "|あい"},
        {6, 2, 0, "あい", "|あい"},
        {6, 1, 0, "あい", "あい|"},
        {6, 1, 0, "abc", "|abc"},
        {6, 2, 0, "abc", "abc|"},
        {6, 1, 0, "", "|"},
        {6, 2, 0, "ｱｲ漢", "ｱｲ|漢"}, // half-width katakana is single-byte
        {2, 0, 0, "A B", "A|B"},
        {2, 0, 0, "A 　 B C", "A|B C"},
        {2, 0, 0, " AB", "|AB"},
        {2, 0, 0, "AB ", "AB|"},
        {2, 0, 0, "AB", "AB|"},
        {2, 0, 0, "ソ B", "ソ|B"}, // "ソ" ends in the byte of "\"; only whole characters count
    };
    for (const auto& c : cases) {
        BunkatuOptions o;
        o.Houhou = c.method;
        o.ShoriJun = c.order;
        // One value sets all three flags, so a row need not say which flag its method reads. With
        // 1, full-width characters do not belong to the class: "１２3" is not cut after its digits
        // but before them.
        o.ZenNumNG = o.ZenAlphNumNG = o.ZenAlphNumSymNG = c.option;
        EXPECT_EQ(SplitField(K(c.field), "|", o), K(c.want))
            << "method " << c.method << " order " << c.order << " option " << c.option << ": " << c.field;
    }
}

// byteMoji 1 counts the offset in CP932 bytes, 0 in characters. "あいう" has two bytes per character,
// so byte 4 and character 2 cut at the same place, while byte 3 falls inside "い" and moves back to
// byte 2. An offset past the end leaves the second part empty.
TEST(FieldSplitTransforms, Position) {
    struct Case {
        int byteMoji, offset;
        const char* field;
        const char* want;
    } cases[] = {
        {1, 4, "ABCDEFG", "ABCD|EFG"}, {1, 4, "AB", "AB|"},         {1, 4, "あいう", "あい|う"},
        {0, 2, "あいう", "あい|う"},   {1, 3, "あいう", "あ|いう"}, // a character across the position goes to
                                                                    // the second part
        {1, 1, "あ", "|あ"},           {0, 1, "aあ", "a|あ"},
    };
    for (const auto& c : cases) {
        BunkatuOptions o;
        o.Houhou = 1;
        o.ByteMoji = c.byteMoji;
        o.Offset = c.offset;
        EXPECT_EQ(SplitField(K(c.field), "|", o), K(c.want)) << c.field << " at " << c.offset;
    }
}

TEST(FieldSplitTransforms, SplitStringChecks) {
    const struct {
        int method;
        const char* text;
        int message;
    } cases[] = {{0, "", 30008}, {0, "a,b", 30031}, {0, "/", 0}, {1, "", 0}, {3, ",", 0}};
    // The text matters only to method 0, where it may be neither empty nor contain the field
    // delimiter; 0 means accepted. Method 3 accepts "," because it does not split at a string.
    for (const auto& c : cases) {
        BunkatuOptions o;
        o.Houhou = c.method;
        o.BunkatuMoji = c.text;
        EXPECT_EQ(o.CheckSplitText(","), c.message) << c.method << " " << c.text;
    }
}

TEST_F(FieldSplit, SplitsTargetFieldsInPlaceOfTargetRecords) {
    Load({"a,x/y/z,b", J(u8"c,ソ/p,d"), "e,q,f", "g,r/s"});
    Select(0, 2);
    Mark({2});
    BunkatuOptions o;
    // The method keeps its default, which splits at this string. Each occurrence cuts, so "x/y/z"
    // becomes three fields, and "q", which lacks the string, gains none. Record 4 lies outside the
    // range and keeps "r/s".
    o.BunkatuMoji = "/";
    ASSERT_EQ(Run([&] { return SplitSelectedFields(S(), nullptr, ViewRecordRange(S()), o); }), 1);
    EXPECT_EQ(Records(), (Recs{"a,x,y,z,b", J(u8"c,ソ,p,d"), "e,q,f", "g,r/s"}));
}

TEST_F(FieldSplit, OtherMethodsAddOneFieldEvenToShortRecords) {
    Load({"a,12ab", "b"});
    SelectAll();
    Mark({2});
    BunkatuOptions o;
    o.Houhou = 3;
    ASSERT_EQ(Run([&] { return SplitSelectedFields(S(), nullptr, ViewRecordRange(S()), o); }), 1);
    // "12ab" is cut after its leading digits. Record "b" has no field 2 and stays as it is.
    EXPECT_EQ(Records(), (Recs{"a,12,ab", "b"}));
}

TEST_F(FieldSplit, ARecordPastTheFieldLimitStopsTheRun) {
    // 1999 delimiters make 2000 fields, the most a record may have. Method 2 adds a field even
    // where there is no blank to cut at, which makes 2001.
    std::string wide(1999, ',');
    Load({"a", wide});
    SelectAll();
    Mark({1});
    BunkatuOptions o;
    o.Houhou = 2;
    const std::string before = Working();
    const int undo = S().UndoAvailable;
    EXPECT_EQ(Run([&] { return SplitSelectedFields(S(), nullptr, ViewRecordRange(S()), o); }), 0);
    EXPECT_TRUE(Shown(30136));
    // Record 1 could be split without trouble, but it is not kept either: a stopped run leaves the
    // file as it was.
    EXPECT_EQ(Working(), before);
    EXPECT_EQ(S().UndoAvailable, undo);
}

} // namespace
} // namespace dv::test
