// The letter case of CP932 text: a double-byte character is taken whole, so a trail
// byte that is a letter (ア 83 41, ヂ 83 61) is never folded.
#include <gtest/gtest.h>

#include <random>

#include "common/LetterCase.h"
#include "platform/Cp932.h"

namespace dv {
namespace {

// The folds as a plain walk over the characters, to hold the computed steps against.
std::string Reference(std::string text, bool upper) {
    for (size_t i = 0; i < text.size(); i += CodePageCharLen(text, i))
        if (CodePageCharLen(text, i) == 1) {
            char& c = text[i];
            if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
            if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        }
    return text;
}

TEST(LetterCase, FoldsTheLettersOfOneByteCharactersOnly) {
    using namespace std::string_literals;
    const struct {
        std::string In, Lower, Upper;
    } cases[] = {
        {Sjis(u8"アBイトウzヂA"), Sjis(u8"アbイトウzヂa"), Sjis(u8"アBイトウZヂA")},
        {Sjis(u8"植a紳Ｚｚ"), Sjis(u8"植a紳Ｚｚ"), Sjis(u8"植A紳Ｚｚ")},
        // Half-width katakana and a lead byte at the end are one byte each.
        {"\xB1"
         "A\x83",
         "\xB1"
         "a\x83",
         "\xB1"
         "A\x83"},
        // A lead byte before NUL is a character of its own: the letter after NUL folds.
        {"\x83\0A"s, "\x83\0a"s, "\x83\0A"s},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        std::string lower = c.In, upper = c.In;
        LowerLetters(lower);
        UpperLetters(upper);
        EXPECT_EQ(lower, c.Lower);
        EXPECT_EQ(upper, c.Upper);
        std::string appended = "KEY";
        AppendLowerLetters(appended, c.In);
        EXPECT_EQ(appended, "KEY" + c.Lower);
    }
    // Any bytes: as the walk over the characters.
    std::mt19937 random(7);
    const char pool[] = {'A',    'Z',    'a',    'z',    '@',    '[',    '\0',
                         '\x81', '\x83', '\x9F', '\xE0', '\xFC', '\xB1', '\xFD'};
    for (int n = 0; n < 2000; ++n) {
        std::string text(random() % 12, ' ');
        for (char& b : text) b = pool[random() % sizeof pool];
        std::string lower = text, upper = text;
        LowerLetters(lower);
        UpperLetters(upper);
        ASSERT_EQ(lower, Reference(text, false)) << testing::PrintToString(text);
        ASSERT_EQ(upper, Reference(text, true)) << testing::PrintToString(text);
    }
}

TEST(LetterCase, ComparesAndCodesCharacters) {
    EXPECT_TRUE(EqualIgnoringLetterCase("Csv.KTS", "cSV.kts"));
    EXPECT_FALSE(EqualIgnoringLetterCase(Sjis(u8"ア"), Sjis(u8"ヂ")));
    EXPECT_FALSE(EqualIgnoringLetterCase(Sjis(u8"サ"), Sjis(u8"フ")));

    // Codes, folded: A-Z and Ａ-Ｚ as lower case; ア's trail byte stays.
    const std::string text = Sjis(u8"AＡアヂ");
    std::vector<unsigned> folded, plain;
    for (size_t i = 0; i < text.size();) folded.push_back(NextCharCode(text, i, true));
    for (size_t i = 0; i < text.size();) plain.push_back(NextCharCode(text, i, false));
    EXPECT_EQ(folded, (std::vector<unsigned>{'a', 0x8281, 0x8341, 0x8361}));
    EXPECT_EQ(plain, (std::vector<unsigned>{'A', 0x8260, 0x8341, 0x8361}));
}

} // namespace
} // namespace dv
