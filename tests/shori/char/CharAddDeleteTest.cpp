// Adding characters to fields and deleting runs of one character, through the store.
#include <gtest/gtest.h>

#include "shori/FieldFixture.h"
#include "shori/char/FieldMoji.h"
#include "shori/char/FieldMojiDel.h"

namespace dv::test {
namespace {

// The trail byte equals ASCII "A", so a scan that goes byte by byte would take half of this
// character for a letter. The cases below use it to show that fields are walked by whole
// characters.
const std::string A_KATA = J(u8"ア"); // 0x83 0x41

// Gives back the field itself when AddCharactersToField returns false, so a case whose expected
// text equals its input passes whether the call reports no change or writes the same text. The
// longest length matters to the padding cases, which pass it explicitly.
std::string Add(const std::string& field, const FieldMojiOptions& o, int longest = 0) {
    std::string out;
    return AddCharactersToField(field, longest, o, out) ? out : field;
}

TEST(FieldMoji, AddingModes) {
    struct Case {
        const char* name;
        int houhou, addPos, byteMoji, offset, mojiType;
        const char* pattern;
        std::string field, out;
    };
    const std::string kanji = J(u8"漢字です");
    // The pattern is walked along the field: a letter A steps over one unit, a star inserts the
    // string. "AA*A*AA" on "ABCDEFG" steps over AB, inserts, steps over C, inserts, and the rest
    // follows unchanged: "AB-C-DEFG". On "AB" the field is used up when the first star comes, so
    // nothing is added, while a leading star inserts even into an empty field.
    const Case cases[] = {
        {"front", 1, 0, 0, 1, 0, "", "ab", "-ab"},
        {"back", 1, 1, 0, 1, 0, "", "ab", "ab-"},
        {"after 2 characters", 1, 2, 0, 2, 0, "", kanji, J(u8"漢字-です")},
        {"after 2 bytes", 1, 2, 1, 2, 0, "", "ABCD", "AB-CD"},
        {"a field shorter than the offset", 1, 2, 0, 2, 0, "", "A", "A-"},
        // In byte units a place inside a double-byte character moves past it.
        {"byte place inside a character", 1, 2, 1, 1, 0, "", A_KATA + "B", A_KATA + "-B"},
        {"pattern", 1, 3, 0, 1, 0, "AA*A*AA", "ABCDEFG", "AB-C-DEFG"},
        {"pattern past the field", 1, 3, 0, 1, 0, "AA*A*AA", "AB", "AB"},
        {"leading star on an empty field", 1, 3, 0, 1, 0, "*A", "", "-"},
        {"pattern in characters", 1, 3, 0, 1, 0, "A*", A_KATA + "B", A_KATA + "-B"},
        {"pattern in bytes inside a character", 1, 3, 1, 1, 0, "A*AA", A_KATA + "BC", A_KATA + "-BC"},
        {"enclosed in parentheses", 2, 0, 0, 1, 0, "", "12", "(12)"},
        {"enclosed for a formula", 2, 0, 0, 1, 4, "", "0123", "=\"0123\""},
        {"enclosed in user strings", 2, 0, 0, 1, 5, "", "x", "<<x>>"},
        {"letter then digit", 3, 0, 0, 1, 0, "", "ABC123", "ABC-123"},
        {"letter then digit later", 3, 0, 0, 1, 0, "", "12AB34", "12AB-34"},
        {"digit then letter", 4, 0, 0, 1, 0, "", "12AB34", "12-AB34"},
        {"a trail byte is no letter", 3, 0, 0, 1, 0, "", A_KATA + "1", A_KATA + "1"},
        {"no place", 3, 0, 0, 1, 0, "", "abc", "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FieldMojiOptions o;
        o.Houhou = c.houhou;
        o.AddPos = c.addPos;
        o.ByteMoji = c.byteMoji;
        o.Offset = c.offset;
        o.MojiType = c.mojiType;
        o.Asterisk = c.pattern;
        // The modes take their string from different members: AddMoji for adding at a place,
        // MaMoji for a letter-digit border. Both hold "-" so that one table serves them all. The
        // "<<" and ">>" set below must show up for MojiType 5 alone; the rows with 0 and 4 bring
        // their own enclosing characters.
        o.AddMoji = o.MaMoji = std::string("-");
        o.KakomiMae = std::string("<<");
        o.KakomiAto = std::string(">>");
        EXPECT_EQ(Add(c.field, o), c.out);
    }
}

TEST(FieldMoji, DigitsOnlyAndPadding) {
    FieldMojiOptions o;
    o.Houhou = 1;
    o.AddMoji = "-";
    o.OnlyNum = 1;
    EXPECT_EQ(Add("123", o), "-123");
    EXPECT_EQ(Add("12A", o), "12A");
    EXPECT_EQ(Add("", o), "");
    // Clears Houhou and OnlyNum from the checks above; the default mode is padding.
    o = {};
    o.UmeruMoji = "0";
    EXPECT_EQ(Add("12", o, 5), "00012");
    EXPECT_EQ(Add("12345", o, 5), "12345");
    // The width counts bytes: the two kanji take four, so a width of 5 leaves room for one "0".
    EXPECT_EQ(Add(J(u8"東京"), o, 5), "0" + J(u8"東京"));
    o.UmeruPos = 1;
    EXPECT_EQ(Add("12", o, 5), "12000");
}

// A message number of 0 with the box None means the options are accepted. Otherwise the box tells
// which input the message is about. A selected pattern is checked whatever the mode, as the rows
// with modes 0 and 2 show; one that is not selected may hold anything.
TEST(FieldMoji, StartChecks) {
    struct Case {
        const char* name;
        int houhou;
        bool patternSelected;
        const char* pattern;
        std::string text; // the box the mode reads
        int message;
        FieldMojiBox box;
    };
    const Case cases[] = {
        {"pattern without a star", 0, true, "AAA", "0", 30348, FieldMojiBox::Pattern},
        {"pattern with another character", 2, true, "A*B", "", 30349, FieldMojiBox::Pattern},
        {"pattern not selected", 0, false, "B", "0", 0, FieldMojiBox::None},
        {"empty pad", 0, false, "", "", 30008, FieldMojiBox::Pad},
        {"two-byte pad", 0, false, "", J(u8"０"), 30046, FieldMojiBox::Pad},
        {"delimiter as pad", 0, false, "", ",", 30031, FieldMojiBox::Pad},
        {"empty string to add", 1, false, "", "", 30008, FieldMojiBox::AddMoji},
        {"delimiter in the string to add", 1, false, "", "a,b", 30031, FieldMojiBox::AddMoji},
        {"empty user opening", 2, false, "", "", 30008, FieldMojiBox::KakomiMae},
        {"empty string between", 3, false, "", "", 30008, FieldMojiBox::MaMoji},
        {"delimiter between", 4, false, "", ",", 30031, FieldMojiBox::MaMoji},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FieldMojiOptions o;
        o.Houhou = c.houhou;
        o.Asterisk = c.pattern;
        // The same text goes into every box, so the box reported proves which one the mode reads.
        o.UmeruMoji = o.AddMoji = o.MaMoji = o.KakomiMae = c.text;
        // Mode 2 reads the user's opening string for this type, which the "empty user opening" row
        // needs.
        o.MojiType = 5;
        FieldMojiBox box = FieldMojiBox::None;
        EXPECT_EQ(CheckFieldMojiOptions(o, c.patternSelected, ",", box), c.message);
        EXPECT_EQ(box, c.box);
    }
}

class FieldMojiStore : public FieldTest {};

TEST_F(FieldMojiStore, PaddingUsesTheLongestValueOfTheWholeFile) {
    Load({"1,a", "22,b", "12345,c"});
    // Select counts records from 0, Mark counts fields from 1. The third record is left out, yet
    // its "12345" sets the width to 5; measured over the selected records alone it would be 2,
    // giving "01".
    Select(0, 1);
    Mark({1});
    FieldMojiOptions o;
    o.UmeruMoji = "0";
    ASSERT_EQ(Run([&] { return AddCharactersToFields(S(), nullptr, ViewRecordRange(S()), o); }), 1);
    EXPECT_EQ(Records(), (Recs{"00001,a", "00022,b", "12345,c"}));
}

TEST(FieldMojiDel, RunsAtStartEndAndFirstOccurrence) {
    struct Case {
        const char* name;
        const char* c;
        int pos;
        int set;
        std::string field, out;
    };
    // Positions are 0 for the start, 1 for the end and 2 for the first occurrence. A run that
    // fills the field is left alone, as is a first occurrence that reaches the end. With set 1 the
    // start position puts the replacement in front even when there is no run, but the
    // first-occurrence position needs one. In the last row the "A" inside ア is passed over and the
    // later "AA" becomes "X".
    const Case cases[] = {
        {"leading zeros", "0", 0, 0, "000123", "123"},
        {"none to delete", "0", 0, 0, "123", "123"},
        {"the whole field stays", "0", 0, 0, "000", "000"},
        {"replacement in front", "0", 0, 1, "00123", "X123"},
        {"replacement also without a run", "0", 0, 1, "123", "X123"},
        {"trailing blanks", " ", 1, 0, "ab   ", "ab"},
        {"blanks only stay", " ", 1, 0, "   ", "   "},
        {"first occurrence", "-", 2, 1, "AB--CD", "ABXCD"},
        {"no occurrence", "-", 2, 1, "ABCD", "ABCD"},
        {"run to the end stays", "-", 2, 1, "AB--", "AB--"},
        {"empty field", "0", 0, 1, "", ""},
        // The trail byte of ア is "A": it never belongs to the run.
        {"trail byte ends the run from the end", "A", 1, 0, A_KATA + "AA", A_KATA},
        {"trail byte alone is no run", "A", 1, 0, "x" + A_KATA, "x" + A_KATA},
        {"first occurrence skips trail bytes", "A", 2, 1, A_KATA + "BAAC", A_KATA + "BXC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FieldMojiDelOptions o;
        o.DelMoji = c.c;
        o.DelPos = c.pos;
        o.SetMoji = c.set;
        // Set for every row, so those with set 0 also show that the replacement is then ignored.
        o.Moji = "X";
        EXPECT_EQ(DeleteRunInField(c.field, o), c.out);
    }
    // A full-width character put for the run goes whole, at each position.
    for (const int pos : {0, 1, 2}) {
        FieldMojiDelOptions wide;
        wide.DelMoji = "-";
        wide.DelPos = pos;
        wide.SetMoji = 1;
        wide.Moji = J(u8"＊");
        EXPECT_EQ(DeleteRunInField(pos == 0   ? "--ab"
                                   : pos == 1 ? "ab--"
                                              : "a--b",
                                   wide),
                  pos == 0   ? J(u8"＊") + "ab"
                  : pos == 1 ? "ab" + J(u8"＊")
                             : "a" + J(u8"＊") + "b")
            << "position " << pos;
    }
    // Fresh options have no character to delete and are refused. The character must be a single
    // byte, although its replacement may be double-byte as above.
    FieldMojiDelOptions o;
    EXPECT_EQ(o.Refusal(), 30008);
    o.DelMoji = J(u8"ー");
    EXPECT_EQ(o.Refusal(), 30046);
}

TEST_F(FieldMojiStore, DeletingRunsLeavesOtherFieldsAsRead) {
    Load({"007,007", "0,00x", "007"});
    Select(0, 1);
    Mark({2});
    // The defaults delete at the start and put nothing in place of the run. Field 1 keeps its
    // zeros because it is not marked.
    FieldMojiDelOptions o;
    o.DelMoji = "0";
    ASSERT_EQ(Run([&] { return DeleteConsecutiveChars(S(), nullptr, ViewRecordRange(S()), o); }), 1);
    EXPECT_EQ(Records(), (Recs{"007,7", "0,x", "007"}));
}

} // namespace
} // namespace dv::test
