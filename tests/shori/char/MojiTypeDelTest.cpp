// Character-type deletion: the class of each kind of character, replacement, and runs
// through the store.
#include <gtest/gtest.h>

#include "shori/FieldFixture.h"
#include "shori/char/MojiTypeDel.h"

namespace dv::test {
namespace {

// Shows which class a character belongs to by deleting one class at a time and looking at what is
// left, then tests replacement strings and whole runs over the store. This helper switches on the
// requested classes, replaces their characters by put, and falls back to the input when the
// deleter returns false. An unchanged field therefore looks the same to the tests whichever way it
// was reported. The store tests use RunCharacterTypeDeletion instead, where a replacement can also
// add fields or make a record too long.
std::string Delete(std::string_view field, std::initializer_list<int> classes, const std::string& put = "") {
    MojiTypeDelOptions o;
    for (int c : classes) o.Check[static_cast<size_t>(c)] = 1;
    o.SetMoji = 1;
    o.Moji = put;
    std::string out;
    return CharacterTypeDeleter(o).DeleteCharacterTypes(field, out) ? out : std::string(field);
}

TEST(MojiTypeDel, EachCharacterFallsInItsClass) {
    struct Case {
        const char* name;
        std::string ch;
        int cls;
    };
    const Case cases[] = {
        {"digit", "7", HalfDigit},
        {"upper", "Q", HalfUpper},
        {"lower", "q", HalfLower},
        {"half-width katakana ｰ", "\xB0", HalfKatakana},
        {"half-width ﾟ", "\xDF", HalfKatakana},
        {"half-width ｡", "\xA1", HalfOther},
        {"half-width ･", "\xA5", HalfOther},
        {"blank", " ", HalfOther},
        {"byte 0xFD", "\xFD", HalfOther},
        {"full-width digit", J(u8"７"), FullDigit},
        {"full-width upper", J(u8"Ｑ"), FullUpper},
        {"full-width lower", J(u8"ｑ"), FullLower},
        {"ア", J(u8"ア"), FullKatakana},
        {"ー", J(u8"ー"), FullKatakana},
        {"ヶ", J(u8"ヶ"), FullKatakana},
        {"ぁ is hiragana here", J(u8"ぁ"), Hiragana},
        {"ん", J(u8"ん"), Hiragana},
        {"亜", J(u8"亜"), Kanji},
        {"、", J(u8"、"), FullOther},
        {"Greek", J(u8"α"), FullOther},
        {"box drawing", J(u8"─"), FullOther},
        {"lone lead below 0x88", "\x83", FullOther},
        {"lone lead from 0x88", "\x88", Kanji},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string field = "@" + c.ch + "@"; // '@' is in class 4 only
        // A lead byte followed by '@' (0x40) would form a valid double-byte character, so a lone
        // lead is tested at the end of the field. The casts matter because a plain char may be
        // signed and would then compare as negative.
        const bool lone = c.ch.size() == 1 && static_cast<unsigned char>(c.ch[0]) >= 0x81 &&
                          static_cast<unsigned char>(c.ch[0]) <= 0x9F;
        if (lone) {
            EXPECT_EQ(Delete("@" + c.ch, {c.cls}), "@");
            continue;
        }
        for (int k = 0; k < CharTypeCount; ++k) {
            // The '@' marks belong to this class and would vanish too. Characters of class
            // HalfOther are therefore tested by every other class leaving the field as it was.
            if (k == HalfOther) continue;
            // For the digit row the field is "@7@": only HalfDigit may turn it into "@@".
            EXPECT_EQ(Delete(field, {k}), k == c.cls ? "@@" : field) << "class " << k;
        }
    }
}

TEST(MojiTypeDel, ReplacementAndTrailBytes) {
    // ソ (0x83 0x5C) goes with the katakana only, never as a backslash.
    const std::string so = J(u8"ソ");
    // The field is the bytes 0x83 0x5C 0x5C, and only the last one is a character of its own.
    EXPECT_EQ(Delete(so + "\\", {HalfOther}), so);
    EXPECT_EQ(Delete(so + "\\", {FullKatakana}, "*"), "*\\");
    // The replacement is put in once for each character, not once for the whole run.
    EXPECT_EQ(Delete("abc", {HalfLower}, "*"), "***");
    EXPECT_EQ(Delete(J(u8"第12回"), {HalfDigit}), J(u8"第回"));
    EXPECT_EQ(Delete("", {HalfLower}, "*"), "");
    EXPECT_EQ(Delete("abc", {}), "abc");
}

class MojiTypeDelStore : public FieldTest {};

TEST_F(MojiTypeDelStore, TargetFieldsChangeAndTheDelimiterAddsFields) {
    Load({"a1,b2,c3", "a1,b2,c3", "a1,b2,c3"});
    Select(0, 1);
    Mark({1, 3});
    MojiTypeDelOptions o;
    o.Check[HalfDigit] = 1;
    o.SetMoji = 1;
    // The digit of a marked field turns into a delimiter, so a1 becomes "a," and three fields
    // become five. The marks still refer to the fields as read: b2 stays although a field now
    // precedes it.
    o.Moji = ",";
    ASSERT_EQ(Run([&] { return RunCharacterTypeDeletion(S(), nullptr, ViewRecordRange(S()), o); }), 1);
    EXPECT_EQ(Records(), (Recs{"a,,b2,c,", "a,,b2,c,", "a1,b2,c3"}));
}

TEST_F(MojiTypeDelStore, ALengthenedRecordOverTheLimitDropsTheOutput) {
    Load({std::string(100, 'a'), "b"});
    SelectAll();
    Mark({1});
    MojiTypeDelOptions o;
    o.Check[HalfLower] = 1;
    o.SetMoji = 1;
    o.Moji = std::string(301, 'X'); // 100 x 301 bytes
    // Kept to compare the whole working file afterwards, as the refused run must leave it byte for
    // byte the same.
    const std::string before = Working();
    EXPECT_EQ(Run([&] { return RunCharacterTypeDeletion(S(), nullptr, ViewRecordRange(S()), o); }), 0);
    EXPECT_TRUE(Shown(30136));
    EXPECT_EQ(Working(), before);
}

} // namespace
} // namespace dv::test
