// The string-count survey: counting rules and options over the working file, and the
// list's checks.
#include <gtest/gtest.h>

#include "common/AppState.h"
#include "document/TextStream.h"
#include "document/WorkStore.h"
#include "shori/FieldFixture.h"
#include "shori/char/MojiCnt.h"

namespace dv::test {
namespace {

class MojiCntStore : public FieldTest {
protected:
    std::vector<int64_t> Count(const Recs& records, const std::vector<std::string>& strings,
                               MatchOptions o = {}) {
        Load(records);
        std::vector<int64_t> counts;
        EXPECT_EQ(CountSurveyStrings(App(), *S().WorkingFile, o, strings, counts), 1);
        return counts;
    }
};

TEST_F(MojiCntStore, CountingRules) {
    struct Case {
        const char* name;
        Recs records;
        std::vector<std::string> strings;
        MatchOptions options;
        std::vector<int64_t> counts;
    };
    const Case cases[] = {
        {"no overlap", {"aaaa"}, {"a", "aa", "aaa"}, {}, {4, 2, 1}},
        {"no match on a trail byte", {J(u8"ア")}, {"A"}, {}, {0}},
        {"across records", {J(u8"東京"), J(u8"都庁")}, {J(u8"京都")}, {}, {1}},
        {"empty string counts 0", {"abc"}, {""}, {}, {0}},
        {"case option",
         {"ABC,abc", J(u8"ａｂｃＡＢＣツ")},
         {"abc", J(u8"ａｂｃ"), J(u8"ツ")},
         {0, 1, 0, 0, 0},
         {2, 2, 1}},
        {"case option keeps roman numerals apart", // Ⅰ 0x8754, ⅰ 0xFA40 and 0xEEEF
         {"\x87\x54,\xFA\x40,\xEE\xEF"},
         {"\x87\x54", "\xFA\x40", "\xEE\xEF"},
         {0, 1, 0, 0, 0},
         {1, 1, 1}},
        {"blank option", {J(u8"東京都,東京　都")}, {J(u8"東京 都")}, {1, 0, 0, 0, 0}, {2}},
        {"hyphen option", {"1-2,12"}, {"12"}, {0, 0, 1, 0, 0}, {2}},
        {"parentheses option", {"(a)b"}, {"ab"}, {0, 0, 0, 1, 0}, {1}},
        {"emptied by the options", {"--"}, {"-"}, {0, 0, 1, 0, 0}, {0}},
        {"suffixes of one another", {"abcbc"}, {"abc", "bc", "c"}, {}, {1, 2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Count(c.records, c.strings, c.options), c.counts);
    }
}

TEST_F(MojiCntStore, MatchesCarryAcrossReadBlocks) {
    // A string that straddles the 1 MiB read boundary, with a double-byte character cut there.
    Recs records(1048, std::string(998, 'x')); // 1,000 bytes each with CR LF
    records.push_back(std::string(TextStream::BufferSize - 3 - 1048 * 1000, 'x') + J(u8"東京都"));
    EXPECT_EQ(Count(records, {J(u8"東京都"), J(u8"京"), "xx"}),
              (std::vector<int64_t>{1, 1, (1048 * 998 + 573) / 2}));
    // One string alone takes the byte search: the same counts.
    EXPECT_EQ(Count(records, {J(u8"東京都")}), (std::vector<int64_t>{1}));
    EXPECT_EQ(Count(records, {"xx"}), (std::vector<int64_t>{(1048 * 998 + 573) / 2}));
    EXPECT_EQ(Count({"aaaa"}, {"aa"}), (std::vector<int64_t>{2}));
}

// One string alone takes the byte search, whose hits are checked back to a character
// start; the automaton of many strings steps every character. Both give the counts of
// the table, where the string's bytes also stand across a character boundary.
TEST_F(MojiCntStore, ByteSearchHitsCountOnlyAtCharacterStarts) {
    // 東 0x93 0x8C, 京 0x8B 0x9E: every byte a lead-byte value, so a hit inside a run of
    // them is told apart only by the run's length from its start.
    const std::string to = J(u8"東"), kyo = J(u8"京");
    std::string run; // 250 of 東京, across many records: 1,000 bytes each
    for (int i = 0; i < 250; ++i) run += to + kyo;
    const std::string x = "x", oddRun = x + run.substr(0, 996);
    struct Case {
        const char* name;
        Recs records;
        std::string string;
        int64_t count;
    };
    const Case cases[] = {
        {"trail then lead", {to + kyo}, "\x8C\x8B", 0},
        {"trail then lead, after one-byte text", {x + kyo + to + kyo}, "\x9E\x93", 0},
        {"whole characters in a lead-byte run", {x + kyo + to + kyo}, kyo + to, 1},
        {"a trail byte as a one-byte character", {J(u8"ア") + "A"}, "A", 1},
        {"one-byte text then a trail", {std::string("a") + J(u8"ソ")}, "\x5C", 0}, // ソ 0x83 0x5C
        {"a character across two records", {"a\x93", std::string("\x8C") + kyo}, to + kyo, 1},
        {"a lone lead byte as the string", {std::string("a") + to + "\x93" + "b"}, "\x93", 2},
        {"a lone lead byte at the end", {std::string("a") + to + "\x93"}, "\x93", 2},
        {"across the read block, whole", Recs(1100, run), kyo + to, 1100 * 250 - 1},
        {"across the read block, split", Recs(1100, run), "\x8C\x8B", 0},
        {"across the read block, odd start", Recs(1100, oddRun), "\x9E\x93", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Count(c.records, {c.string}), (std::vector<int64_t>{c.count}));
        EXPECT_EQ(Count(c.records, {c.string, "not there"}), (std::vector<int64_t>{c.count, 0}));
    }
}

TEST(MojiCnt, ListChecks) {
    std::vector<std::string> listed{"a"};
    EXPECT_EQ(CheckSurveyString(listed, std::string(41, 'x')), 30105);
    EXPECT_EQ(CheckSurveyString(listed, std::string(40, 'x')), 0);
    EXPECT_EQ(CheckSurveyString(listed, "a"), 30884);
    listed.resize(MaxSurveyStrings);
    EXPECT_EQ(CheckSurveyString(listed, "new"), 30130);
}

// A load appends the lines not yet listed, in file order, whatever their line ends, up to
// the cap.
TEST_F(MojiCntStore, LoadAppendsNewLinesUpToTheCap) {
    std::vector<std::string> listed{"b"};
    bool full = true;
    ASSERT_EQ(LoadSurveyStrings(nullptr, UserFile("list.txt", "a\r\nb\rc\n\r\na\r\nd"), listed, full), 1);
    EXPECT_EQ(listed, (std::vector<std::string>{"b", "a", "c", "", "d"}));
    EXPECT_FALSE(full);

    std::string many;
    for (size_t i = 0; i <= MaxSurveyStrings; ++i) many += std::to_string(i) + "\r\n";
    listed = {"x"};
    ASSERT_EQ(LoadSurveyStrings(nullptr, UserFile("many.txt", many), listed, full), 1);
    EXPECT_EQ(listed.size(), MaxSurveyStrings);
    EXPECT_EQ(listed.back(), std::to_string(MaxSurveyStrings - 2));
    EXPECT_TRUE(full);
}

// A file whose reading fails (here /proc/self/mem: it opens, and its first read fails)
// is said to have failed and adds nothing, instead of giving a partial list silently.
TEST_F(MojiCntStore, ALoadThatFailsWhileReadingSaysSoAndAddsNothing) {
    std::vector<std::string> listed{"kept"};
    bool full = false;
    EXPECT_EQ(LoadSurveyStrings(nullptr, "/proc/self/mem", listed, full), 0);
    EXPECT_TRUE(Shown(30003));
    EXPECT_EQ(listed, (std::vector<std::string>{"kept"}));
    EXPECT_EQ(LoadSurveyStrings(nullptr, UserPath("missing.txt"), listed, full), 0);
    EXPECT_EQ(listed, (std::vector<std::string>{"kept"}));
}

} // namespace
} // namespace dv::test
