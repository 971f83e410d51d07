#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/SjisText.h"
#include "tools/TextCompare.h"

namespace dv {
namespace {

using test::J;
using test::U;

std::vector<std::string> Words(const std::string& cp932, int minLength) {
    TextComparer c;
    c.MinWordLength = minLength;
    std::vector<std::string> words;
    c.CutWords(0, cp932, words);
    for (auto& w : words) w = U(w);
    return words;
}

TEST(TextCompare, WordsByCharacterClass) {
    struct Case {
        std::string Text; // CP932
        int MinLength;
        std::vector<std::string> Words; // UTF-8
    } cases[] = {
        {J(u8"カード"), 1, {"カード"}},
        {J(u8"東京タワー"), 1, {"東京", "タワー"}},
        {"ABC123", 1, {"ABC", "123"}},
        {"abc\tdef", 1, {"abcdef"}},                 // TAB neither belongs to a word nor ends one
        {"abc\ndef", 1, {"abcdef"}},                 // nor does a lone LF
        {"abc\r\ndef", 1, {"abc", "def"}},           // a CR ends it
        {J(u8"すもも、ＡＢＣ。x-y"), 1, {"x", "y"}}, // hiragana, full-width letters: no class
        {J(u8"東京 abc"), 4, {"東京"}},              // two kanji are 4 bytes; three letters are too short
        {J(u8"ｱｲｳ abc"), 1, {"abc"}},                // half-width katakana has no class
        {"", 1, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(Words(c.Text, c.MinLength), c.Words) << U(c.Text);
}

TEST(TextCompare, SimilarityOfSharedWords) {
    struct Case {
        std::vector<std::string> A, B;
        std::string Text;
    } cases[] = {
        {{"a", "b"}, {"a", "c", "d"}, "40.00000%"}, {{"a", "c", "d"}, {"a", "b"}, "40.00000%"},
        {{"x", "x"}, {"x"}, "66.66667%"}, // a repeated word matches only as often as the other has it
        {{"Word"}, {"word"}, "0.00000%"}, // case decides
        {{"ab", "cd"}, {"cd", "ab"}, "100.00000%"}, {{}, {}, "0.00000%"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SimilarityText(WordSimilarityPercent(static_cast<int>(c.A.size()),
                                                       static_cast<int>(c.B.size()), c.A, c.B)),
                  c.Text);
}

TEST(TextCompare, WordListCountsAndPrefixRule) {
    // The first occurrence carries the total; a later word that an entry already begins
    // with (case ignored) is not listed; the list is in order without regard to case.
    const std::vector<std::string> words = {"beta", "Alpha", "beta", "alpha", "al", "gamma"};
    EXPECT_EQ(WordListEntries(words), (std::vector<std::string>{"Alpha (1)", "beta (2)", "gamma (1)"}));
    EXPECT_TRUE(WordListEntries({}).empty());
}

TEST(TextCompare, WordsBeyondTheLimitSetTheOverflow) {
    TextComparer c;
    c.MinWordLength = 1;
    std::string text;
    for (int i = 0; i < 5003; ++i) text += "w ";
    std::vector<std::string> words;
    c.CutWords(1, text, words);
    EXPECT_EQ(words.size(), 5000u);
    EXPECT_EQ(c.Overflow[1], 1);
    EXPECT_EQ(c.Overflow[0], 0);
    EXPECT_EQ(WordCountText(5000, c.Overflow[1]), "5,000 over");
}

TEST(TextCompare, ResultTextsAndEditBoundary) {
    EXPECT_EQ(U(DistanceText("0")), "0 (合致)");
    EXPECT_EQ(U(DistanceText("1,234")), "1,234コスト");
    EXPECT_EQ(DistanceText("?"), "?");

    // LF becomes CR LF (as the counts and digests expect); a character without a CP932
    // form becomes a blank.
    const std::string cp = EditTextToCp932("a\nb\r\n😀");
    EXPECT_EQ(cp, "a\r\nb\r\n ");
    EXPECT_EQ(Cp932ToEditText(J(u8"東\r\n京")), "東\n京");
    // The limit never cuts a character or a line end in two.
    EXPECT_EQ(CutToByteLimit("ab\r\ncd", 3), "ab");
    EXPECT_EQ(CutToByteLimit(J(u8"a東"), 2), "a");
    EXPECT_EQ(CutToByteLimit("abc", 5), "abc");

    const TextDigests upper = DigestsOfText("abc", 0), lower = DigestsOfText("abc", 1);
    EXPECT_EQ(upper.Crc, "352441C2");
    EXPECT_EQ(lower.Md5, "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(upper.Sha256, "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD");
}

} // namespace
} // namespace dv
