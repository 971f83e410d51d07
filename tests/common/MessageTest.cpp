/*
 * Checks what the user is told: message boxes whose text is looked up by number, the progress
 * bar's range, and the elapsed time in the status bar. The fake ui of a TestApp records boxes,
 * panes and bar positions and hands back queued answers, so nothing waits for a user. The string
 * table is also held against the program's own sources: a small scanner collects the decimal
 * numbers of each .cpp and .h file, and those in the message range must have a text. The scanner
 * has a test of its own, since a number it overlooked would go unchecked.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "common/Message.h"
#include "common/StringTable.h"
#include "support/FakeUi.h"
#include "support/ProgramFolder.h"

namespace dv {
namespace {

TEST(Message, PrefixPrecedesTheTableTextAndTheCaptionIsTheAppName) {
    test::TestApp t;
    // The answer must be queued before the call, because the box returns it at once in place of a
    // click.
    t.ui.QueueAnswer(mb::IdNo);
    int r = MessageBoxById(nullptr, "abc.csv\n", 30009, mb::YesNo | mb::IconQuestion);
    EXPECT_EQ(r, mb::IdNo);
    ASSERT_EQ(t.ui.Messages.size(), 1u);
    EXPECT_EQ(t.ui.Messages[0].Text, std::string("abc.csv\n") + LoadStringById(30009));
    EXPECT_EQ(t.ui.Messages[0].Caption, AppState::AppName());
    EXPECT_EQ(t.ui.Messages[0].Flags, mb::YesNo | mb::IconQuestion);
}

TEST(Message, UnknownNumberShowsNothing) {
    test::TestApp t;
    // Without a table text the prefix alone is not shown, and the result 0 differs from a real
    // answer such as IdNo.
    EXPECT_EQ(MessageBoxById(nullptr, "x", 1, mb::Ok), 0);
    EXPECT_TRUE(t.ui.Messages.empty());
}

TEST(StringTable, EveryNumberIsDefinedOnce) {
    std::map<int, int> count;
    // A lookup by number gives one text, so a second entry under the same number would leave one
    // of them unreachable.
    for (const auto& e : StringTableEntries()) ++count[e.Id];
    for (const auto& [id, n] : count) EXPECT_EQ(n, 1) << "string " << id << " is defined " << n << " times";
}

// The numbers a C++ text holds outside comments, string and character literals, each
// with its line.
std::multimap<long, int> NumbersInCode(const std::string& s) {
    // Each branch consumes a whole token, so digits inside a name or literal are not met as the
    // start of a number. The raw string branch has to precede the one for names, which would
    // swallow the R and leave the rest to be read as an ordinary string.
    std::multimap<long, int> numbers;
    int line = 1;
    for (size_t i = 0; i < s.size();) {
        const char c = s[i];
        if (c == '\n') {
            ++line, ++i;
        } else if (s.compare(i, 2, "//") == 0) {
            // i stays on the line feed, so the next pass counts the line.
            i = s.find('\n', i);
            if (i == std::string::npos) break;
        } else if (s.compare(i, 2, "/*") == 0) {
            const size_t end = std::min(s.size(), s.find("*/", i + 2) + 2);
            // Line feeds inside the comment are counted, or the numbers after it would be reported
            // on too early a line.
            for (; i < end; ++i) line += s[i] == '\n';
        } else if (c == 'R' && i + 1 < s.size() && s[i + 1] == '"' && (i == 0 || !std::isalnum(s[i - 1]))) {
            const size_t open = s.find('(', i);
            // The closing mark repeats the delimiter between the quote and the parenthesis: R"x(
            // ends at )x".
            const std::string close = ")" + s.substr(i + 2, open - i - 2) + '"';
            const size_t end = std::min(s.size(), s.find(close, open) + close.size());
            for (; i < end; ++i) line += s[i] == '\n';
        } else if (c == '"' || (c == '\'' && (i == 0 || !std::isxdigit(s[i - 1])))) {
            // The character after a backslash is passed over, so an escaped quote does not end the
            // literal.
            for (++i; i < s.size() && s[i] != c && s[i] != '\n'; ++i)
                if (s[i] == '\\') ++i;
            ++i;
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            // Letters and points are taken along, which keeps 0x30007 and 1.5 whole instead of
            // yielding 30007 or 5. A quote belongs to the number only before a hex digit, as in
            // 30'006.
            size_t end = i;
            while (end < s.size() && (std::isalnum(static_cast<unsigned char>(s[end])) || s[end] == '.' ||
                                      (s[end] == '\'' && end + 1 < s.size() && std::isxdigit(s[end + 1]))))
                ++end;
            std::string token = s.substr(i, end - i);
            std::erase(token, '\'');
            while (!token.empty() && std::strchr("uUlL", token.back())) token.pop_back();
            // Only plain decimal digits count, after separators and suffixes are gone: 30008u
            // gives 30008. Nine digits at most keep stol within a 32-bit long.
            if (token.find_first_not_of("0123456789") == std::string::npos && token.size() < 10)
                numbers.emplace(std::stol(token), line);
            i = end;
        } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            while (i < s.size() && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '_')) ++i;
        } else {
            ++i;
        }
    }
    return numbers;
}

// Message numbers are 30001 to 30999. Each one the program's code writes (for
// MessageBoxById, a dialog's Refuse, a table of messages, ...) has its text: a number
// without one shows nothing.
TEST(StringTable, EveryMessageNumberInTheCodeHasItsText) {
    const std::string src = test::FromProgramFolder(DRAVELTON_SRC_DIR);
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(src)) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".cpp" && ext != ".h") continue;
        ++files;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        // Any literal from 30001 to 30999 is taken for a message number, whatever its use, so a
        // constant with another meaning in that range fails here too.
        for (const auto& [number, line] : NumbersInCode(text.str()))
            if (number >= 30001 && number <= 30999 && !LoadStringById(static_cast<int>(number)))
                ADD_FAILURE() << "message " << number << " (" << entry.path().lexically_relative(src).string()
                              << ":" << line << ") has no text in res/strings/*.inc";
    }
    // Guards against a wrong folder: with no sources found, the loop would check nothing and still
    // pass.
    EXPECT_GT(files, 100) << src;
}

TEST(StringTable, NumbersInCodeSkipCommentsAndLiterals) {
    const std::string code =
        "f(30001); // 30002\n/* 30003\n */ g(\"30004\", '3', R\"x(30005\n)x\", 30'006);\n"
        "h(0x30007, 30008u, 1.5, a30009)";
    const std::multimap<long, int> expected = {{30001, 1}, {30006, 4}, {30008, 5}};
    EXPECT_EQ(NumbersInCode(code), expected);
}

// The bar is full where a pass over the count leaves it: count / step, which a bar of 12
// records or of 199 reaches as it does one of a million.
TEST(Progress, StepIsAHundredthOfTheCountAtLeastOneAndTheBarStartsEmptyAndEndsFull) {
    // 250 / 100 gives step 2 and a bar of 250 / 2 = 125; 199 / 100 gives step 1 and a bar of 199.
    // A zero or negative count gets step 1 and a bar of 100, so the range is not empty.
    const struct {
        int Count, Step, Upper;
    } cases[] = {{0, 1, 100},   {-5, 1, 100},  {12, 1, 12},   {99, 1, 99},
                 {100, 1, 100}, {199, 1, 199}, {250, 2, 125}, {1'000'000, 10'000, 100}};
    for (const auto& c : cases) {
        test::TestApp t;
        // A position left over from earlier work, to show that the call itself sets it back to 0.
        t.ui.ProgressPos = 57;
        EXPECT_EQ(InitProgress(c.Count), c.Step) << c.Count;
        EXPECT_EQ(t.ui.ProgressLower, 0);
        EXPECT_EQ(t.ui.ProgressUpper, c.Upper) << c.Count;
        EXPECT_EQ(t.ui.ProgressPos, 0);
    }
}

TEST(ProcessingTime, ShowsHoursOfTheDayMinutesSecondsAndMilliseconds) {
    // A reading pairs wall clock seconds with a 32-bit millisecond counter, and the time shown
    // follows the counter. Across the wrap, 0x64 - 0xFFFFFF00 is 356 modulo 2^32. Hours start
    // again after 24, so 25 hours show as 01.
    const struct {
        TimerReading Start, Now;
        const char* Text;
    } cases[] = {
        {{1000, 5000}, {1000, 5000}, "00:00:00.000"},
        {{1000, 5000}, {1000 + 3725, 5000 + 3725042}, "01:02:05.042"},
        {{1000, 5000}, {1000 + 25 * 3600, 5000 + 25 * 3600 * 1000 + 7}, "01:00:00.007"},
        {{0, 0}, {59 * 60 + 59, 3599999}, "00:59:59.999"},
        // A short open that crosses a second boundary of the wall clock is no second long.
        {{1000, 7900}, {1001, 8000}, "00:00:00.100"},
        // The tick counter wraps around; the difference still counts.
        {{0, 0xFFFFFF00u}, {1, 0x64u}, "00:00:00.356"},
        {{0, 0xFFFFFF00u}, {2, 0x64u + 1000}, "00:00:01.356"},
        // The wall clock set back changes nothing.
        {{5000, 0}, {4000, 250}, "00:00:00.250"},
    };
    for (const auto& c : cases) {
        test::TestApp t;
        TimerReading now = c.Start;
        // The clock reads now by reference, so assigning to it moves the time between start and
        // display without waiting.
        t.app.ClockSource = [&now] { return now; };
        t.app.StartProcessingClock();
        now = c.Now;
        // A text is set beforehand to show that displaying the time clears it, both in the state
        // and in the ui.
        t.app.StatusInfoText = "更新中...";
        ShowProcessingTime(t.app);
        EXPECT_EQ(t.ui.Panes[static_cast<size_t>(StatusPane::ElapsedTime)], c.Text);
        EXPECT_TRUE(t.app.StatusInfoText.empty());
        ASSERT_FALSE(t.ui.StatusInfos.empty());
        EXPECT_EQ(t.ui.StatusInfos.back(), "");
        EXPECT_TRUE(t.ui.Messages.empty());
    }
}

} // namespace
} // namespace dv
