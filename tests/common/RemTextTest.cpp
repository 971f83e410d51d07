/*
 * Checks the help text that GetRemText returns for each processing number: line endings, the
 * closing paragraph, numbered headings and the paragraphs shared between commands. Small helpers
 * cut a text into lines and count headings or phrases, and the tests compare the results with
 * tables kept here by processing number. The last test reads the source texts directly, before
 * conversion, by expanding the same include file into an array. A new processing therefore needs a
 * count in kSections and, where it uses shared paragraphs, an entry in ExpectedShared.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "common/RemText.h"
#include "common/ShoriNames.h"
#include "platform/Cp932.h"

namespace dv {
namespace {

const std::string& ClosingLine() {
    static const std::string s = Sjis(u8"→　「開始」ボタンをクリックすると、処理を開始します\r\n\r\n");
    return s;
}

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Counts matches that do not overlap, as each search resumes behind the last match. The part must
// not be empty, or the search would stay at one position forever.
size_t CountOf(const std::string& s, const std::string& part) {
    size_t n = 0;
    for (size_t p = s.find(part); p != std::string::npos; p = s.find(part, p + part.size())) ++n;
    return n;
}

// Splits at CRLF without adding a line for the final one: "a\r\n\r\n" gives "a" and one empty
// line. A last line without an ending is kept, and an empty text gives no lines at all.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find("\r\n", pos);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(pos, end - pos));
        pos = end + 2;
    }
    return lines;
}

// Numbers of the section headings: a line after an empty line that starts with a
// number followed by a blank ("3 処理方法").
std::vector<int> SectionNumbers(const std::string& text) {
    std::vector<int> numbers;
    auto lines = Lines(text);
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        // The first line can never be a heading, as it has no line before it. Requiring a first
        // digit from 1 to 9 also ensures that std::stoi below gets at least one digit.
        if (!lines[i - 1].empty() || l.empty() || l[0] < '1' || l[0] > '9') continue;
        size_t d = 0;
        while (d < l.size() && l[d] >= '0' && l[d] <= '9') ++d;
        // The blank must follow the digits directly: "12 x" yields 12, while "3.5 x" stops at the
        // point and is passed over.
        if (d < l.size() && l[d] == ' ') numbers.push_back(std::stoi(l.substr(0, d)));
    }
    return numbers;
}

// Lines that start a closing paragraph ("→　「開始」ボタンをクリックすると…"): the
// closing line the code adds, or a text's own.
size_t ClosingParagraphs(const std::string& text) {
    size_t n = 0;
    for (const std::string& line : Lines(text)) n += line.starts_with(Sjis(u8"→")) ? 1 : 0;
    return n;
}

// Numbered groups of each command's dialog, index n - 1 (0 for commands without a dialog
// or without numbered groups): one entry per help text, the new text's at the end.
constexpr int kSections[] = {
    3, 2, 0, 2, 2, 2, 5, 5, 1, 1, // 1-10
    4, 6, 3, 4, 5, 3, 5, 4, 2, 5, // 11-20
    4, 3, 5, 5, 3, 4, 3, 3, 7, 3, // 21-30
    3, 5, 2, 2, 0, 0, 3, 6, 3, 3, // 31-40
    3, 0, 0, 0, 0, 0, 0, 5, 7, 3, // 41-50
    5, 5, 3, 4, 0, 4, 3, 0, 0, 5, // 51-60
    3, 6, 5, 2, 4, 5, 3, 3, 4, 4, // 61-70
    2, 2, 5, 3, 1, 5, 4, 3, 5, 5, // 71-80
    4, 4, 3, 4, 5, 4, 3, 0, 5, 5, // 81-90
    2,                            // 91
};
// Instantiated with the count of entries, so that the compiler's message names the
// first processing without one: "SectionsForEveryHelpText<91>" when processing 91
// (screen number 92) has none.
template <int Entries> struct SectionsForEveryHelpText {
    // Together with the assertion below, this forces exactly one entry per processing, so the
    // tests can index kSections with n - 1 for every n up to ShoriNameCount.
    static_assert(Entries >= ShoriNameCount,
                  "kSections: the processing number given as the template argument (screen number one "
                  "more) has no entry: add its count of numbered groups at the end");
    static_assert(
        Entries <= ShoriNameCount,
        "kSections has more entries than processings (the template argument): one entry per help text");
    static constexpr bool Value = true;
};
// Reading Value is what instantiates the template and so makes its assertions run; naming the type
// alone would not.
static_assert(SectionsForEveryHelpText<static_cast<int>(std::size(kSections))>::Value);

struct SharedUse {
    // How often each shared paragraph must occur in one text. These are counts rather than flags,
    // since one text can hold a paragraph twice.
    int Match, Unit, Folder, Substring;
};

SharedUse ExpectedShared(int n) {
    // Commands not listed below expect no shared paragraph. Number 38 stands in three lists and so
    // gets Match, Unit and Folder at 1 each.
    SharedUse u{0, 0, 0, 0};
    for (int m : {7, 8, 12, 23, 24, 32, 38, 40, 49, 51, 52, 81})
        if (m == n) u.Match = 1;
    for (int m : {38, 63, 65, 67})
        if (m == n) u.Unit = 1;
    for (int m : {29, 38, 70, 71, 74})
        if (m == n) u.Folder = 1;
    if (n == 73) u.Substring = 2;
    if (n == 76) u.Substring = 1;
    return u;
}

TEST(RemText, NumbersOutsideTheCommandsGiveOnlyTheClosingLine) {
    // 26 double-byte characters make 52 bytes, and the two CRLF pairs add 4. A lossy conversion or
    // an edited sentence would show up here.
    EXPECT_EQ(ClosingLine().size(), 56u);
    for (int n : {0, -1, -1000, ShoriNameCount + 1, 1004, 1028}) EXPECT_EQ(GetRemText(n), ClosingLine()) << n;
}

TEST(RemText, EveryCommandHasATextWithCrLfLinesAndItsEnding) {
    for (int n = 1; n <= ShoriNameCount; ++n) {
        SCOPED_TRACE(n);
        std::string text = GetRemText(n);
        // Stops the test for an empty or bare text, so that lines.front() below has a line to
        // return.
        ASSERT_GT(text.size(), ClosingLine().size());
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\n') {
                ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << "bare LF at " << i;
            }
            if (text[i] == '\r') {
                ASSERT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << "bare CR at " << i;
            }
        }
        EXPECT_TRUE(EndsWith(text, "\r\n\r\n"));
        auto lines = Lines(text);
        EXPECT_FALSE(lines.front().empty()) << "the summary line comes first";
        // The search for "\r\n@" cannot see a marker at the very start of the text, so the first
        // line is checked separately.
        EXPECT_NE(lines.front()[0], '@');
        EXPECT_EQ(text.find("\r\n@"), std::string::npos) << "marker left in the text";
        // A text either brings its own ending or gets the common closing line, never both.
        // RemTextEndsOnItsOwn decides which set of checks applies.
        if (RemTextEndsOnItsOwn(n)) {
            EXPECT_EQ(CountOf(text, ClosingLine()), 0u);
            // Text 3 (saving without line breaks) says how its file chooser starts the run.
            if (n != 3) {
                EXPECT_GE(ClosingParagraphs(text), 1u) << "listed in kOwnEnding without an ending of its own";
            }
        } else {
            EXPECT_EQ(ClosingParagraphs(text), 1u)
                << "a text that closes on its own paragraph is listed in kOwnEnding (RemText.cpp)";
            EXPECT_TRUE(EndsWith(text, ClosingLine()));
            EXPECT_EQ(CountOf(text, ClosingLine()), 1u);
            // With the closing line cut off, what remains must still end in an empty line.
            EXPECT_TRUE(EndsWith(text.substr(0, text.size() - ClosingLine().size()), "\r\n\r\n"))
                << "the closing line stands in a paragraph of its own";
        }
        EXPECT_EQ(text, GetRemText(n)) << "the text depends on the number only";
    }
}

TEST(RemText, SectionsFollowTheNumberedGroupsOfTheDialog) {
    for (int n = 1; n <= ShoriNameCount; ++n) {
        SCOPED_TRACE(n);
        // A count of 3 becomes 1, 2, 3, so a missing, repeated or misplaced heading fails. A count
        // of 0 leaves the list empty and demands a text without headings.
        std::vector<int> expected(kSections[n - 1]);
        for (size_t i = 0; i < expected.size(); ++i) expected[i] = static_cast<int>(i) + 1;
        EXPECT_EQ(SectionNumbers(GetRemText(n)), expected);
    }
}

TEST(RemText, SharedParagraphsStandWhereTheCommandsHaveTheirGroups) {
    const std::string match = GetRemTextMatchOptions(), unit = GetRemTextUnitChoice(),
                      folder = GetRemTextOutputFolder(), sub = GetRemTextSubstring();
    for (const std::string* p : {&match, &unit, &folder, &sub}) {
        EXPECT_TRUE(EndsWith(*p, "\r\n\r\n"));
        // Together with the check above, this rules out an empty line inside the paragraph.
        EXPECT_EQ(CountOf(*p, "\r\n\r\n"), 1u) << "one paragraph ending in one empty line";
    }
    for (int n = 1; n <= ShoriNameCount; ++n) {
        SCOPED_TRACE(n);
        std::string text = GetRemText(n);
        SharedUse u = ExpectedShared(n);
        EXPECT_EQ(CountOf(text, match), static_cast<size_t>(u.Match));
        EXPECT_EQ(CountOf(text, unit), static_cast<size_t>(u.Unit));
        EXPECT_EQ(CountOf(text, folder), static_cast<size_t>(u.Folder));
        EXPECT_EQ(CountOf(text, sub), static_cast<size_t>(u.Substring));
    }
    // Only text 38 combines three shared paragraphs, so their order is checked here: unit, folder,
    // then match options.
    std::string t38 = GetRemText(38);
    EXPECT_LT(t38.find(unit), t38.find(folder));
    EXPECT_LT(t38.find(folder), t38.find(match));
}

TEST(RemText, ShortestTextEndsWithItsOwnParagraph) {
    std::string t = GetRemText(43);
    // The common closing line contains this phrase, so its absence shows that text 43 ends in its
    // own words.
    EXPECT_EQ(t.find(Sjis(u8"「開始」ボタン")), std::string::npos);
    EXPECT_TRUE(EndsWith(t, Sjis(u8"処理を開始します\r\n\r\n")));
}

// Every source text has a CP932 form: nothing is lost when the texts are converted.
TEST(RemText, SourcesConvertToCp932WithoutLoss) {
    struct Source {
        int N;
        std::u8string_view Text;
    };
    // The include file is expanded with local macros: numbered texts keep their number, while
    // shared paragraphs get 0 and are left out of the numbering check below.
    const Source sources[] = {
#define REM_TEXT(n, text) {n, text},
#define REM_PARAGRAPH(name, text) {0, text},
#include "help/RemTexts.inc"
#undef REM_PARAGRAPH
#undef REM_TEXT
    };
    std::vector<int> seen;
    for (const auto& s : sources) {
        bool lossless = true;
        Utf8ToCp932(std::string_view(reinterpret_cast<const char*>(s.Text.data()), s.Text.size()), "?",
                    &lossless);
        EXPECT_TRUE(lossless) << "text " << s.N;
        // The sources must hold no CR, although the finished texts use CRLF.
        EXPECT_EQ(s.Text.find(u8'\r'), std::u8string_view::npos) << "text " << s.N;
        if (s.N) seen.push_back(s.N);
    }
    std::sort(seen.begin(), seen.end());
    // adjacent_find compares neighbours only, hence the sort. The count alone would not do: two
    // texts numbered 5 and none numbered 6 would still add up.
    EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end()) << "a number has two texts";
    EXPECT_EQ(seen.size(), static_cast<size_t>(ShoriNameCount)) << "one text per processing name";
}

} // namespace
} // namespace dv
