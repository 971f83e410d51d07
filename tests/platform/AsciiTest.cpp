// Names compared without case fold A-Z alone.
#include <gtest/gtest.h>

#include "platform/Ascii.h"

namespace dv {
namespace {

TEST(Ascii, FoldsTheCaseOfAsciiLettersAlone) {
    EXPECT_EQ(AsciiLower("Book.XLSX"), "book.xlsx");
    // Bytes of CP932 or UTF-8 characters are never folded, whatever the locale: ｱ (B1)
    // and ﾑ (D1) stay apart; nor are the bytes beside the letters (@ and `, [ and {).
    EXPECT_EQ(AsciiLower("\xC0\xB1\xD1"), "\xC0\xB1\xD1");
    EXPECT_FALSE(EqualNoCase("\xB1", "\xD1"));
    EXPECT_FALSE(EqualNoCase("@", "`"));
    EXPECT_FALSE(EqualNoCase("[", "{"));
    EXPECT_EQ(AsciiUpper("Book.xlsx\xC0\xB1\xF1@`[{"), "BOOK.XLSX\xC0\xB1\xF1@`[{");

    EXPECT_TRUE(EqualNoCase("Content_Types", "content_types"));
    EXPECT_FALSE(EqualNoCase("abc", "abcd"));
    EXPECT_TRUE(StartsWithNoCase("<!DOCTYPE html>", "<!doctype"));
    EXPECT_FALSE(StartsWithNoCase("<!DOC", "<!doctype"));
    EXPECT_TRUE(EndsWithNoCase("a.Csv", ".csv"));
    EXPECT_FALSE(EndsWithNoCase("csv", ".csv"));
    EXPECT_EQ(FindNoCase("<p><META charset=x>", "<meta"), 3u);
    EXPECT_EQ(FindNoCase("<meta><Meta>", "<meta", 1), 6u);
    EXPECT_EQ(FindNoCase("<met", "<meta"), std::string_view::npos);
    EXPECT_EQ(FindNoCase("abc", "", 3), 3u);
}

TEST(Ascii, HexDigits) {
    const std::string_view digits = "0123456789abcdefABCDEF";
    for (size_t i = 0; i < digits.size(); ++i)
        EXPECT_EQ(HexDigitValue(digits[i]), static_cast<int>(i < 16 ? i : i - 6)) << digits[i];
    for (char c : {'g', 'G', '/', ':', '@', '`', ' ', '\xA3'}) EXPECT_EQ(HexDigitValue(c), -1) << c;
}

} // namespace
} // namespace dv
