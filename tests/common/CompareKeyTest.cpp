/*
 * Checks how a text is normalised before it is compared, and the table of old and new kanji forms
 * that one of the options uses. The table is kept in the profile as one string of four-byte pairs,
 * two bytes for the old form and two for the new. LoadOldNewTable fills the pair arrays and the
 * lookup in the application state from it, and NormalizeForMatch then works from that state. A
 * test that changes the profile must therefore load again, and one that edits the arrays must
 * rebuild the lookup.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/CompareKey.h"
#include "common/OldNew.h"
#include "common/SjisPos.h"
#include "platform/Cp932.h"
#include "support/FakeUi.h"
#include "support/SjisText.h"

namespace dv {
namespace {

using test::Chars;
using test::J;
using test::U;

// The braces set all options to 0, so a test switches on just what it lists and an option added
// later stays off.
MatchOptions Only(std::initializer_list<MatchOption> on) {
    MatchOptions o{};
    for (MatchOption i : on) o[i] = 1;
    return o;
}

// Stores a table text and loads it as start-up does.
void UseTable(test::TestApp& t, const std::u8string& pairs) {
    // The text is stored in code-page bytes because the loader cuts it by byte count. The load
    // must follow the write, as matching uses the loaded table.
    t.profile.WriteString("Last", "OldNew", Sjis(pairs));
    LoadOldNewTable(t.app);
}

TEST(NormalizeForMatch, EachOptionOnCharacterBoundaries) {
    test::TestApp t;
    // The profile is empty here, so this loads the default table that the kanji cases rely on.
    LoadOldNewTable(t.app);
    using enum MatchOption;
    struct Case {
        MatchOptions options;
        const char8_t* in;
        const char8_t* out;
    } cases[] = {
        {Only({MatchIgnoreBlanks, MatchIgnoreCase, MatchIgnoreHyphens, MatchIgnoreParens}), u8"a-B (c) 　d",
         u8"ABCD"},
        {Only({MatchIgnoreCase}), u8"ａｂｃ xyz", u8"ＡＢＣ XYZ"},
        {Only({MatchIgnoreCase}), u8"αω яё ⅰ", u8"ΑΩ ЯЁ ⅰ"}, // Greek and Cyrillic too; numerals stay
        {Only({MatchIgnoreCase}), u8"Ｂｱ", u8"Ｂｱ"},         // Ｂ's trail byte is "a": not a letter
        {Only({MatchIgnoreParens}), u8"（株）(有)", u8"（株）有"},
        {Only({MatchIgnoreHyphens}), u8"1-2－3‐4", u8"12－3‐4"},
        {Only({MatchIgnoreBlanks}), u8" a　b ", u8"ab"},
        {Only({MatchOldNewKanji}), u8"國學", u8"国学"},
        {Only({MatchOldNewKanji}), u8"辨瓣辯", u8"弁弁弁"},
        {Only({MatchOldNewKanji}), u8"\uFA19神", u8"神神"},
        {Only({MatchOldNewKanji}), u8"ｘｱ", u8"ｘｱ"}, // bytes 98 B1 (亞) straddle two characters
        {MatchOptions{}, u8"a-B (c) 國", u8"a-B (c) 國"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(U(NormalizeForMatch(t.app, J(c.in), c.options)), Chars(c.out)) << Chars(c.in);
    // Bytes are compared without decoding. The code page has more than one code for some
    // characters, and decoded text would hide a change from one code to another.
    for (const char* numeral : {"\x87\x54", "\xEE\xEF", "\xFA\x40"})
        EXPECT_EQ(NormalizeForMatch(t.app, numeral, Only({MatchIgnoreCase})), numeral);
    // 髙 under its other code (0xEEE0) is the same old form as the table's 0xFBFC.
    EXPECT_EQ(NormalizeForMatch(t.app, "\xEE\xE0", Only({MatchOldNewKanji})), J(u8"高"));
}

// Options run in the order blanks, hyphens, parentheses, case, kanji forms.
TEST(NormalizeForMatch, KanjiFormsComeAfterBlanksAndCase) {
    test::TestApp t;
    // Two pairs: 亞 becomes a full-width blank and ａ becomes ｂ. "亞 亞" first loses its blank, then
    // turns into two blanks, which stay because blanks are not removed again.
    UseTable(t, u8"亞　ａｂ");
    // Blanks are removed before the pairs make one.
    EXPECT_EQ(U(NormalizeForMatch(t.app, J(u8"亞 亞"), Only({MatchIgnoreBlanks, MatchOldNewKanji}))),
              U(J(u8"　　")));
    // Upper-casing comes first, so the pair for ａ no longer applies.
    EXPECT_EQ(U(NormalizeForMatch(t.app, J(u8"ａ"), Only({MatchIgnoreCase, MatchOldNewKanji}))),
              U(J(u8"Ａ")));
    EXPECT_EQ(U(NormalizeForMatch(t.app, J(u8"ａ"), Only({MatchOldNewKanji}))), U(J(u8"ｂ")));
}

TEST(NormalizeForMatch, PairsApplyInTableOrder) {
    test::TestApp t;
    UseTable(t, u8"亞亜亜阿"); // 亞→亜, then 亜→阿: 亞 ends as 阿
    // Pair one turns "亞亜" into "亜亜", and pair two turns that into "阿阿".
    EXPECT_EQ(U(NormalizeForMatch(t.app, J(u8"亞亜"), Only({MatchOldNewKanji}))), U(J(u8"阿阿")));
    UseTable(t, u8"亜阿亞亜"); // 亜→阿 first, then 亞→亜
    // Pair one gives "亞阿", then pair two gives "亜阿". The new 亜 is not taken back to the first
    // pair.
    EXPECT_EQ(U(NormalizeForMatch(t.app, J(u8"亞亜"), Only({MatchOldNewKanji}))), U(J(u8"亜阿")));
}

TEST(NormalizeForMatch, TheLookupGivesWhatReplacingPairByPairGives) {
    test::TestApp t;
    LoadOldNewTable(t.app);
    // The default table itself serves as input, so each old and new form occurs in the text. It
    // stands on both sides of single-byte and half-width kana text to test the switch between
    // character widths.
    std::string text = DefaultOldNewText() + J(u8"abc　ｱｲ漢字") + DefaultOldNewText();
    std::string expected = text;
    // The slow reference way: one pass over the whole text for each pair, in table order. The
    // lookup must give the same bytes.
    for (int i = 0; i < t.app.OldNewPairCount; ++i)
        ReplaceAtCharStarts(expected, t.app.OldKanjiForms[i], t.app.NewKanjiForms[i]);
    EXPECT_EQ(NormalizeForMatch(t.app, text, Only({MatchOldNewKanji})), expected);
}

TEST(NormalizeForMatch, PairsOfOtherShapesAreReplacedOneByOne) {
    test::TestApp t;
    // Four bytes make one pair, here "ab" to "-x", so a form can also be two single-byte
    // characters. The hyphen in the result stays because hyphens are removed before the pairs are
    // applied.
    t.profile.WriteString("Last", "OldNew", "ab-x");
    LoadOldNewTable(t.app);
    EXPECT_EQ(NormalizeForMatch(t.app, "abcab", Only({MatchOldNewKanji, MatchIgnoreHyphens})), "-xc-x");
}

TEST(NormalizeForMatch, DirectChangesToThePairsNeedARebuild) {
    test::TestApp t;
    LoadOldNewTable(t.app);
    t.app.OldKanjiForms[0] = J(u8"阿");
    t.app.NewKanjiForms[0] = J(u8"亜");
    // With the count cut to 1, the default pair for 國 no longer applies and 國 stays. The rebuild
    // has to come after both the forms and the count are set.
    t.app.OldNewPairCount = 1;
    RebuildOldNewLookup(t.app);
    EXPECT_EQ(U(NormalizeForMatch(t.app, J(u8"阿國"), Only({MatchOldNewKanji}))), U(J(u8"亜國")));
}

TEST(OldNewTable, DefaultHas306PairsAndKeepsTheCompatibilityIdeographs) {
    const std::string& text = DefaultOldNewText();
    // 306 pairs of four bytes.
    ASSERT_EQ(text.size(), 1224u);
    bool lossless = false;
    Cp932ToUtf8(text, "?", &lossless);
    EXPECT_TRUE(lossless);
    // Each of the nine must stay another character than its new form.
    for (char32_t c : {0xFA1B, 0xF929, 0xFA22, 0xFA1A, 0xFA19, 0xFA10, 0xFA26, 0xF9DC, 0xFA16}) {
        // Builds the three UTF-8 bytes by hand, which fits code points from 0x800 to 0xFFFF.
        // 0xFA19 gives 0xEF, 0xA8, 0x99.
        std::u8string u;
        u += static_cast<char8_t>(0xE0 | (c >> 12));
        u += static_cast<char8_t>(0x80 | ((c >> 6) & 0x3F));
        u += static_cast<char8_t>(0x80 | (c & 0x3F));
        const std::string form = Sjis(u);
        // Only an offset divisible by 4 is the start of an old form. Other hits are a new form or
        // bytes that straddle two characters, so the search goes on behind them.
        size_t pos = text.find(form);
        while (pos != std::string::npos && pos % 4 != 0) pos = text.find(form, pos + 1);
        ASSERT_NE(pos, std::string::npos) << std::hex << static_cast<int>(c);
        EXPECT_NE(text.substr(pos, 2), text.substr(pos + 2, 2)) << std::hex << static_cast<int>(c);
    }
    // No old form occurs twice, and no character is both an old and a new form.
    std::set<std::string> olds, news;
    for (size_t i = 0; i < text.size(); i += 4) {
        EXPECT_TRUE(olds.insert(text.substr(i, 2)).second);
        // Repeats are allowed among the new forms: 辨, 瓣 and 辯 all become 弁.
        news.insert(text.substr(i + 2, 2));
    }
    // As no result of a default pair is the old form of another, no character of the default table
    // is replaced twice.
    for (const auto& o : olds) EXPECT_FALSE(news.count(o)) << U(o);
}

TEST(OldNewTable, ReadStoresTheDefaultWhenEmpty) {
    test::TestApp t;
    std::string text;
    // Reading has a side effect: with nothing stored, the default is also written to the profile,
    // as the last check shows.
    EXPECT_EQ(ReadOldNewText(text), 306);
    EXPECT_EQ(text, DefaultOldNewText());
    EXPECT_EQ(t.profile.GetString("Last", "OldNew", ""), DefaultOldNewText());

    t.profile.WriteString("Last", "OldNew", J(u8"亞亜圍囲") + "xy"); // 10 bytes: the rest is ignored
    // 10 / 4 gives two whole pairs; the two bytes left over form none.
    EXPECT_EQ(ReadOldNewText(text), 2);
    LoadOldNewTable(t.app);
    EXPECT_EQ(t.app.OldNewPairCount, 2);
    EXPECT_EQ(U(t.app.OldKanjiForms[1]), U(J(u8"圍")));
    EXPECT_EQ(U(t.app.NewKanjiForms[1]), U(J(u8"囲")));
}

TEST(OldNewTable, LoadTakesAtMost400Pairs) {
    test::TestApp t;
    std::string text;
    // 450 pairs are stored, and the 50 past the limit are dropped without an error.
    for (int i = 0; i < 450; ++i) text += J(u8"亞亜");
    t.profile.WriteString("Last", "OldNew", text);
    LoadOldNewTable(t.app);
    EXPECT_EQ(t.app.OldNewPairCount, 400);
}

TEST(OldNewTable, PairArraysAreFilledUpToTheirSize) {
    test::TestApp t;
    std::vector<std::string> olds(400), news(400);
    // The result is the number of pairs copied, the smaller of the table's count and the array
    // size: 306 of 400 here, 10 of 10 below. Elements past the count stay empty.
    EXPECT_EQ(GetOldNewPairsToArrays(olds, news), 306);
    EXPECT_EQ(U(olds[0]), U(J(u8"亞")));
    EXPECT_EQ(U(news[305]), U(J(u8"柳")));
    EXPECT_TRUE(olds[306].empty());

    std::vector<std::string> small(10), smallNew(10);
    EXPECT_EQ(GetOldNewPairsToArrays(small, smallNew), 10);
    std::string plainOld[3], plainNew[3];
    EXPECT_EQ(GetOldNewPairs(plainOld, plainNew), 3);
    EXPECT_EQ(U(plainOld[2] + plainNew[2]), U(J(u8"壹壱")));
}

} // namespace
} // namespace dv
