// Breaking message lines at the points where Japanese text may be broken.
#include <gtest/gtest.h>

#include "platform/TextWrap.h"

namespace dv {
namespace {

// Two units for a double-byte character, one for ASCII, as a fixed-pitch face draws them.
int Units(std::string_view s) {
    int w = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        if (b < 0x80)
            w += 1;
        else if (b >= 0xC0)
            w += (b >= 0xEF && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) >= 0xBD) ? 1 : 2;
    }
    return w;
}

TEST(WrapText, BreaksOnlyWhereJapaneseTextMayBeBroken) {
    struct Case {
        const char* name;
        const char* text;
        int width;
        std::vector<std::string> lines;
    } cases[] = {
        {"fits: unchanged, own lines kept",
         "処理できません\n終了します",
         40,
         {"処理できません", "終了します"}},
        {"after the comma",
         "ファイルが見つからないため、処理できません",
         34,
         {"ファイルが見つからないため、", "処理できません"}},
        {"never before ん", "ファイルを開くことができません", 28, {"ファイルを開くことが", "できません"}},
        {"after a particle",
         "保存先のファイルを書き込みできません",
         26,
         {"保存先のファイルを", "書き込みできません"}},
        {"a path after its separators",
         "/home/user/documents/Manual.pdf",
         22,
         {"/home/user/documents/", "Manual.pdf"}},
        {"a blank is dropped at the break", "abc def ghi", 8, {"abc def", "ghi"}},
        {"no point at all: cut where it fits", "aaaaaaaaaa", 4, {"aaaa", "aaaa", "aa"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto lines = WrapText(c.text, c.width, Units);
        EXPECT_EQ(lines, c.lines);
        for (const auto& l : lines) EXPECT_LE(Units(l), c.width) << l;
    }
}

// A byte that begins no UTF-8 character (F5-FF among them) stands alone: it never takes
// the bytes after it into a character too wide for the line.
TEST(WrapText, AByteThatBeginsNoCharacterStandsAlone) {
    const auto bytes = [](std::string_view s) { return static_cast<int>(s.size()); };
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"F8-FF", "\xF8\xFF\xFA\xFB", {"\xF8\xFF", "\xFA\xFB"}},
        {"F5-F7 are no four-byte leads", "\xF5\x80\x80\x80", {"\xF5\x80", "\x80\x80"}},
        {"a whole character is never cut", "\xF0\x9F\x98\x80", {"\xF0\x9F\x98\x80"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WrapText(c.text, 2, bytes), c.lines);
    }
}

} // namespace
} // namespace dv
