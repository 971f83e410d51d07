// Character-type conversion: each kind on the texts that show its rules, the
// per-character maps against the tables applied row by row, and runs through the store.
#include <gtest/gtest.h>

#include <random>

#include "shori/FieldFixture.h"
#include "shori/char/ChangeType.h"
#include "shori/char/CharTables.h"
#include "support/SjisText.h"

namespace dv::test {
namespace {

std::string Convert(int kind, const std::string& text) {
    std::string out;
    return ConvertCharType(kind, text, out) ? out : text;
}

TEST(ChangeType, KindsOnTheirTexts) {
    struct Case {
        int kind;
        const char8_t* in;
        const char8_t* out;
    };
    const Case cases[] = {
        {0, u8"a,b c", u8"ａ,ｂ ｃ"},
        {0, u8"123", u8"１２３"},
        {0, u8"ｶﾞｷﾞ!", u8"ガギ！"},
        {0, u8"､｡｢｣･ｰ", u8"、。「」・ー"},
        {1, u8"ＡＢＣ１２３（）", u8"ABC123()"},
        {1, u8"三丁目", u8"3丁目"},
        {1, u8"十百", u8"十百"},
        {1, u8"　", u8"　"},
        {1, u8"、。「」・ー", u8"､｡｢｣･ｰ"},
        {1, u8"ガパ", u8"ｶﾞﾊﾟ"},
        {2, u8"aZ1", u8"ａＺ1"},
        {3, u8"ａＺ１", u8"aZ１"},
        {4, u8"ｶﾞｷﾞ", u8"ガギ"},
        {4, u8"ｳﾞ", u8"ウﾞ"}, // no voiced pair for ｳﾞ
        {5, u8"ガ、", u8"ｶﾞ､"},
        {6, u8"a1", u8"a１"},
        {7, u8"１０", u8"10"},
        {8, u8"C:\\", u8"C：￥"},
        {8, u8"a, b", u8"a, b"},
        {8, u8"\"'`~", u8"”’‘～"},
        {9, u8"C：￥", u8"C:\\"},
        {10, u8"ひらがな", u8"ヒラガナ"},
        {10, u8"う゛ぁゎ", u8"ヴァヮ"},
        {10, u8"゛", u8"゛"},
        {11, u8"ヴァヵヶ", u8"う゛ぁヵヶ"},
        {12, u8"ABCＡＢＣΑБⅠ", u8"abcａｂｃαбⅠ"}, // roman numerals keep their case
        {13, u8"abcａｂｃαб", u8"ABCＡＢＣΑБ"},
        {16, u8"2024年", u8"二〇二四年"},
        {17, u8"三丁目十", u8"3丁目十"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Chars(c.in));
        EXPECT_EQ(U(Convert(c.kind, J(c.in))), Chars(c.out)) << "kind " << c.kind;
    }
}

TEST(ChangeType, TrailBytesAndLoneLeadBytesAreNoCharacters) {
    const std::string dji = J(u8"ヂ"); // 0x83 0x61: the trail byte is "a"
    ASSERT_EQ(dji, "\x83\x61");
    for (int kind : {0, 2, 12, 13}) EXPECT_EQ(Convert(kind, dji), dji) << kind;
    EXPECT_EQ(Convert(12, J(u8"ア")), J(u8"ア")); // 0x83 0x41: trail "A"
    // A lead byte at the end of a field is a character of its own.
    EXPECT_EQ(Convert(2, "a\x82"), J(u8"ａ") + "\x82");
    EXPECT_EQ(Convert(7, J(u8"１") + "\x82"), "1\x82");
}

// Only letters change case: the roman numerals keep their codes, whichever row they
// come from (0x8754 capitals, 0xEEEF NEC-selected and 0xFA40 IBM small ones).
TEST(ChangeType, CaseKindsKeepRomanNumeralCodes) {
    for (const char* numeral : {"\x87\x54", "\x87\x5D", "\xEE\xEF", "\xEE\xF8", "\xFA\x40", "\xFA\x49"})
        for (int kind : {12, 13}) EXPECT_EQ(Convert(kind, numeral), numeral) << kind;
    EXPECT_EQ(Convert(13, Convert(12, "\x87\x54"
                                      "A\xEE\xEF")),
              "\x87\x54"
              "A\xEE\xEF");
}

TEST(ChangeType, HiraganaToRomaji) {
    struct Case {
        const char8_t* in;
        const char* out;
    };
    const Case cases[] = {
        {u8"しんぶん", "SHIMBUN"}, {u8"きょうと", "KYOTO"},     {u8"まっちゃ", "MATCHA"},
        {u8"がっこう", "GAKKO"},   {u8"らーめん", "RAMEN"},     {u8"とうきょう", "TOKYO"},
        {u8"おおさか", "OSAKA"},   {u8"ぢづをゐゑ", "JIZUOIE"}, {u8"NBA", "MBA"},
        {u8"あっ", "A"},           {u8"じゅうい", "JUI"},       {u8"きゅうり", "KYURI"},
    };
    for (const Case& c : cases) EXPECT_EQ(HiraganaToRomaji(J(c.in)), c.out) << Chars(c.in);
    EXPECT_EQ(U(HiraganaToRomaji(J(u8"コーヒー"))), "コヒ");
    EXPECT_EQ(U(HiraganaToRomaji(J(u8"あっ漢"))), "Aっ漢"); // っ before a double-byte character stays
}

TEST(ChangeType, RomajiBackToHiraganaUndoesKind14) {
    const char8_t* words[] = {u8"しんぶん", u8"がっこ", u8"まっちゃ", u8"こんにちは", u8"きゃく",
                              u8"さんぽ",   u8"ちず",   u8"ふじさん", u8"てんぷら"};
    for (const char8_t* w : words) EXPECT_EQ(U(RomajiToHiragana(HiraganaToRomaji(J(w)))), Chars(w));
    EXPECT_EQ(U(RomajiToHiragana("kyoto")), "きょと");
    EXPECT_EQ(U(RomajiToHiragana(J(u8"ｓｈｉ ＯＫ"))), "ＳＨＩ ＯＫ"); // upper-cased, but no romaji
}

// The maps of the single-character kinds equal the tables applied row by row.
TEST(ChangeType, MapsEqualTheTablesRowByRow) {
    struct Kind {
        int kind;
        std::vector<std::pair<PairTable, bool>> steps;
    };
    const Kind kinds[] = {
        {2, {{AlphaWidthTable(), true}}},  {3, {{AlphaWidthTable(), false}}},
        {6, {{DigitWidthTable(), true}}},  {7, {{DigitWidthTable(), false}}},
        {8, {{SymbolWidthTable(), true}}}, {9, {{SymbolWidthTable(), false}}},
        {10, {{HiraKataTable(), true}}},   {11, {{HiraKataTable(), false}}},
        {16, {{DigitKanjiTable(), true}}}, {17, {{DigitKanjiTable(), false}}},
    };
    // Characters of every table side, trail-byte look-alikes and a lone lead byte.
    std::vector<std::string> alphabet = {"\x83\x61", "\x82\x61", "\x81\x5C", "\x88", ",", " ", J(u8"漢")};
    for (PairTable t :
         {AlphaWidthTable(), DigitWidthTable(), DigitKanjiTable(), SymbolWidthTable(), HiraKataTable()})
        for (size_t r = 0; r < t.Rows.size(); ++r) {
            alphabet.emplace_back(t.Source(r));
            alphabet.emplace_back(t.Target(r));
        }
    std::mt19937 rng(27);
    for (int n = 0; n < 3000; ++n) {
        std::string text;
        const int len = static_cast<int>(rng() % 12);
        for (int k = 0; k < len; ++k) text += alphabet[rng() % alphabet.size()];
        for (const Kind& k : kinds) {
            std::string rows = text;
            for (const auto& [table, forward] : k.steps) ApplyPairTable(rows, table, forward);
            ASSERT_EQ(Convert(k.kind, text), rows) << "kind " << k.kind << " on " << U(text);
        }
    }
}

class ChangeTypeRun : public FieldTest {};

TEST_F(ChangeTypeRun, ConvertsTargetFieldsOfTargetRecordsOnly) {
    Load({J(u8"ｱｲ,abc,ｱｲ"), J(u8"ｶﾞ,xyz,ｷﾞ"), J(u8"ｳ,q")});
    Select(0, 1);
    Mark({1, 2});
    ASSERT_EQ(Run([&] { return ChangeCharType(S(), nullptr, ViewRecordRange(S()), 0); }), 1);
    EXPECT_EQ(Records(), (Recs{J(u8"アイ,ａｂｃ,ｱｲ"), J(u8"ガ,ｘｙｚ,ｷﾞ"), J(u8"ｳ,q")}));
}

TEST_F(ChangeTypeRun, ProfileKindOutsideTheRangeReadsAsZero) {
    ChangeTypeOptions o;
    for (int stored : {-1, 18, 99}) {
        Prof().WriteInt("ChangeType", "Shori", stored);
        o.Load(Prof());
        EXPECT_EQ(o.Shori, 0);
    }
    Prof().WriteInt("ChangeType", "Shori", 17);
    o.Load(Prof());
    EXPECT_EQ(o.Shori, 17);
}

} // namespace
} // namespace dv::test
