// Character deletion: the ten methods in both units, the start's checks, and a run
// through the store.
#include <gtest/gtest.h>

#include "shori/FieldFixture.h"
#include "shori/char/MojiDel.h"

namespace dv::test {
namespace {

using M = MojiDelOptions;

// Passes single fields with option sets to DeleteCharactersInField and compares the returned
// string, then tests which settings CheckMojiDelOptions refuses, and last runs
// RunCharacterDeletion over loaded records. The first two tests are tables: the loop turns a row
// into a fresh options object, so no row inherits a setting from the one before. The store test
// must load, select and mark before it runs, because the run works on the range and the marks held
// by the store.
TEST(MojiDel, MethodsInBothUnits) {
    struct Case {
        const char* name;
        // bytes is 1 for byte units and 0 for characters, and start counts from 0. On 本町, start 1
        // and length 2 in bytes drop the second and third of four bytes and leave half of each
        // character, while the same numbers in characters drop 町 whole.
        int method, bytes, start, length;
        std::string a, b;
        // With 0, A and B themselves survive: keeping between 3 and 1 gives 3丁目1. With 1 they go
        // as well, and the same search gives 丁目.
        int own;
        // One mark stands for one unit, and a star removes that unit. Units past the end of the
        // mask stay, and surplus marks have no effect: "*" turns abc into bc, "A*A*A*A" turns it
        // into ac.
        const char* mask;
        std::string field, out;
    };
    // The field has 12 characters but 17 bytes, since the kanji and の take two bytes and the
    // digits one. Hence the byte mask in the table has 17 marks and the character mask 12, and
    // both take out 3丁目 and の.
    const std::string addr = J(u8"本町3丁目123の456");
    const std::string hon = J(u8"本"), honcho = J(u8"本町");
    // The search for B begins behind A. With A and B both "3", A is the 3 before 丁目 and B the last
    // digit of 123, so 丁目12 lies between them.
    const Case cases[] = {
        {"(1) first three", M::DeleteRange, 0, 0, 3, "", "", 0, "", "abcdef", "def"},
        {"(1) length 0 keeps the first units", M::DeleteRange, 0, 2, 0, "", "", 0, "", honcho + "AB", honcho},
        {"(1) start beyond the end", M::DeleteRange, 0, 9, 2, "", "", 0, "", "abc", "abc"},
        {"(1) bytes cut both characters", M::DeleteRange, 1, 1, 2, "", "", 0, "", honcho,
         honcho.substr(0, 1) + honcho.substr(3)},
        {"(1) characters keep whole ones", M::DeleteRange, 0, 1, 2, "", "", 0, "", honcho, hon},
        {"(2) whole with 0 and 0", M::KeepRange, 0, 0, 0, "", "", 0, "", honcho, honcho},
        {"(2) start beyond the end empties", M::KeepRange, 1, 4, 1, "", "", 0, "", honcho, ""},
        {"(2) length beyond the end", M::KeepRange, 0, 1, 9, "", "", 0, "", honcho + "x", J(u8"町") + "x"},
        {"(3) from the end", M::DeleteFromEnd, 0, 5, 2, "", "", 0, "", honcho + "xy", honcho},
        {"(3) length = field empties (characters)", M::DeleteFromEnd, 0, 0, 2, "", "", 0, "", honcho, ""},
        {"(3) length > field empties (bytes)", M::DeleteFromEnd, 1, 0, 9, "", "", 0, "", honcho, ""},
        {"(4) keep from the end", M::KeepFromEnd, 0, 0, 1, "", "", 0, "", honcho, J(u8"町")},
        {"(4) length = field keeps it (bytes)", M::KeepFromEnd, 1, 0, 4, "", "", 0, "", honcho, honcho},
        {"(6) between A and B", M::KeepBetween, 0, 0, 0, "3", "1", 0, "", addr, J(u8"3丁目1")},
        {"(6) only what lies between", M::KeepBetween, 0, 0, 0, "3", "1", 1, "", addr, J(u8"丁目")},
        {"(6) A = B takes the next one", M::KeepBetween, 0, 0, 0, "3", "3", 1, "", addr, J(u8"丁目12")},
        {"(5) A = B", M::DeleteBetween, 0, 0, 0, "3", "3", 0, "", addr, J(u8"本町33の456")},
        {"(5) A and B go too", M::DeleteBetween, 0, 0, 0, "3", "1", 1, "", addr, J(u8"本町23の456")},
        {"(5) empty B keeps the field", M::DeleteBetween, 0, 0, 0, "3", "", 0, "", addr, addr},
        {"(5) empty B deletes A with it", M::DeleteBetween, 0, 0, 0, "3", "", 1, "", addr,
         J(u8"本町丁目123の456")},
        {"(6) empty B keeps A alone", M::KeepBetween, 0, 0, 0, "3", "", 0, "", addr, "3"},
        {"(6) empty B with A empties", M::KeepBetween, 0, 0, 0, "3", "", 1, "", addr, ""},
        {"(5) B not found after A", M::DeleteBetween, 0, 0, 0, "4", "1", 0, "", addr, addr},
        {"(7) after A", M::DeleteAfter, 0, 0, 0, J(u8"3丁目"), "", 0, "", addr, J(u8"本町3丁目")},
        {"(8) before A", M::DeleteBefore, 0, 0, 0, J(u8"3丁目"), "", 0, "", addr, J(u8"3丁目123の456")},
        {"(8) before A, A too", M::DeleteBefore, 0, 0, 0, "3", "", 1, "", addr, J(u8"丁目123の456")},
        {"(7) A not found", M::DeleteAfter, 0, 0, 0, "9", "", 0, "", addr, addr},
        // The trail byte of ソ (0x83 0x5C) is no backslash.
        {"(7) no match on a trail byte", M::DeleteAfter, 0, 0, 0, "\\", "", 1, "", J(u8"ソ\\x"), J(u8"ソ")},
        {"(9) byte mask", M::DeleteMasked, 1, 0, 0, "", "", 0, "AAAA*****AAA**AAA", addr, J(u8"本町123456")},
        {"(9) character mask", M::DeleteMasked, 0, 0, 0, "", "", 0, "AA***AAA*AAA", addr, J(u8"本町123456")},
        {"(9) short mask keeps the rest", M::DeleteMasked, 1, 0, 0, "", "", 0, "*", "abc", "bc"},
        {"(9) long mask", M::DeleteMasked, 1, 0, 0, "", "", 0, "A*A*A*A", "abc", "ac"},
        {"(10) padding zeros", M::StripLeadingZeros, 0, 0, 0, "", "", 0, "", J(u8"02月08日"), J(u8"2月8日")},
        {"(10) date", M::StripLeadingZeros, 0, 0, 0, "", "", 0, "", "2005/01/02", "2005/1/2"},
        {"(10) 1000 stays", M::StripLeadingZeros, 0, 0, 0, "", "", 0, "", "1000", "1000"},
        {"(10) 007", M::StripLeadingZeros, 0, 0, 0, "", "", 0, "", "007", "7"},
        {"(10) 00", M::StripLeadingZeros, 0, 0, 0, "", "", 0, "", "00", "0"},
        {"empty field", M::KeepFromEnd, 0, 0, 1, "", "", 0, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        M o;
        o.Houhou = c.method;
        o.ByteMoji = c.bytes;
        o.StartPos = c.start;
        o.DelLen = c.length;
        o.MojiA = c.a;
        o.MojiB = c.b;
        o.OwnDel = c.own;
        o.Asterisk = c.mask;
        // The result is returned directly, so a field that no rule touches must come back equal to
        // the input; the rows where A is not found rely on this.
        EXPECT_EQ(DeleteCharactersInField(c.field, o), c.out);
    }
}

// Message 0 goes with box None and means the settings may run; any other number goes with the
// input box it concerns. Length 0 is refused for methods 3 and 4 but accepted for method 1, where
// it deletes up to the end of the field.
TEST(MojiDel, StartChecks) {
    struct Case {
        const char* name;
        int method, length;
        const char *a, *mask;
        int message;
        MojiDelBox box;
    };
    const Case cases[] = {
        {"(3) length 0", M::DeleteFromEnd, 0, "", "", 30880, MojiDelBox::Length},
        {"(4) length 0", M::KeepFromEnd, 0, "", "", 30880, MojiDelBox::Length},
        {"(1) length 0 is fine", M::DeleteRange, 0, "", "", 0, MojiDelBox::None},
        {"(7) empty A", M::DeleteAfter, 2, "", "", 30008, MojiDelBox::MojiA},
        {"(9) empty mask", M::DeleteMasked, 2, "", "", 30008, MojiDelBox::Mask},
        {"(9) no star", M::DeleteMasked, 2, "", "AAA", 30348, MojiDelBox::Mask},
        {"(9) another byte", M::DeleteMasked, 2, "", "A*B", 30349, MojiDelBox::Mask},
        {"(9) good mask", M::DeleteMasked, 2, "", "A*", 0, MojiDelBox::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        M o;
        o.Houhou = c.method;
        o.DelLen = c.length;
        o.MojiA = c.a;
        o.Asterisk = c.mask;
        // Starts at a value other than None, so the rows that pass also prove that the check
        // writes the box on success.
        MojiDelBox box = MojiDelBox::Length;
        EXPECT_EQ(CheckMojiDelOptions(o, box), c.message);
        EXPECT_EQ(box, c.box);
    }
}

class MojiDelStore : public FieldTest {};

TEST_F(MojiDelStore, OnlyTargetFieldsOfTargetRecordsChange) {
    Load({"abc,abc,abc", "abc,,abc", "abc,abc"});
    // Records are counted from 0 and fields from 1: this takes the first two records, and the next
    // line marks their second and third fields.
    Select(0, 1);
    Mark({2, 3});
    M o;
    // Method and start keep their defaults, which here remove the first character: abc becomes bc,
    // and the empty second field of the second record stays empty.
    o.DelLen = 1;
    ASSERT_EQ(Run([&] { return RunCharacterDeletion(S(), nullptr, ViewRecordRange(S()), o); }), 1);
    EXPECT_EQ(Records(), (Recs{"abc,bc,bc", "abc,,bc", "abc,abc"}));
}

} // namespace
} // namespace dv::test
