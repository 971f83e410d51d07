/*
 * Pins down exact results for shuffling, blanking entries, edit distance and the prefecture
 * prefix. Draws come from a seeded generator or from a clock held at a fixed second, so
 * permutations and counts can be written out as constants. Edit distances are also compared with a
 * plain table computed here, fed with pseudo-random texts that mix one-byte and two-byte
 * characters. The blanking and prefecture tests create a TestApp first, because the field
 * delimiter is set through it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "common/DateTime.h"
#include "common/Numbers.h"
#include "common/RandomText.h"
#include "common/SjisPos.h"
#include "platform/Cp932.h"
#include "platform/CrtRand.h"
#include "support/FakeUi.h"
#include "support/SjisText.h"

namespace dv {
namespace {

using test::Chars;
using test::J;

std::vector<std::string> Numbered(int n) {
    std::vector<std::string> v;
    for (int i = 0; i < n; ++i) v.push_back(std::to_string(i));
    return v;
}

TEST(ShuffleStringArray, SeededShuffleGivesTheExactPermutation) {
    auto v = Numbered(10);
    // Seed 1 restarts the generator, and this shuffle leaves it in the state that the next call,
    // with 0, picks up. A draw added between the two would change the second permutation.
    EXPECT_EQ(ShuffleStringArray(v, 1), 1);
    EXPECT_EQ(v, (std::vector<std::string>{"8", "5", "1", "4", "9", "7", "6", "2", "0", "3"}));
    // Without the fixed seed the generator goes on from where it stands.
    v = Numbered(10);
    ShuffleStringArray(v, 0);
    EXPECT_EQ(v, (std::vector<std::string>{"9", "6", "3", "8", "5", "4", "7", "2", "0", "1"}));

    std::vector<std::string> three{"a", "b", "c"};
    ShuffleStringArray(three, 1);
    EXPECT_EQ(three, (std::vector<std::string>{"a", "c", "b"}));
}

TEST(ShuffleStringArray, OneEntryStaysAndEntriesAreKept) {
    std::vector<std::string> one{"x"};
    CrtSrand(5);
    ShuffleStringArray(one, 0);
    EXPECT_EQ(one, std::vector<std::string>{"x"});
    std::vector<std::string> none;
    EXPECT_EQ(ShuffleStringArray(none, 1), 1);

    auto v = Numbered(1000);
    ShuffleStringArray(v, 1);
    // Both lists are sorted as strings ("10" before "2"), which is enough to show that no entry
    // was lost or doubled. The last check rules out a shuffle that leaves the order as it was.
    auto sorted = v;
    std::sort(sorted.begin(), sorted.end());
    auto expected = Numbered(1000);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sorted, expected);
    EXPECT_NE(v, Numbered(1000));
}

// Holds the clock at one second for the lifetime of the object and hands SetClock an empty
// function at the end, so the fixed time does not leak into later tests. The lambda copies the
// seconds, since it outlives the constructor's parameter.
struct FixedClock {
    explicit FixedClock(int64_t seconds) {
        SetClock([seconds] {
            ClockReading r;
            r.EpochSeconds = seconds;
            return r;
        });
    }
    ~FixedClock() { SetClock({}); }
};

TEST(BlankRandomEntries, BlankEntryHasTheFieldCountOfTheFirstEntry) {
    test::TestApp t;
    FixedClock clock(1700000000);
    std::vector<std::string> v{"a,b,c", "d,e,f", "g,h,i", "j,k,l"};
    BlankRandomEntries(v, 10);
    EXPECT_EQ(std::count(v.begin(), v.end(), ",,"), 1); // fewer than 100 entries: one blank

    // A delimiter that is the trail byte of a double-byte character is not counted.
    t.app.FieldDelimiter = "|";
    // The first entry holds one real delimiter, so a blank entry is "|". Counting the trail byte
    // as well would make it "||", and the count below would be 0.
    std::vector<std::string> w{J(u8"ポ|x"), "1|2"}; // ポ is 83 7C: "|" as trail byte
    BlankRandomEntries(w, 50);
    EXPECT_EQ(std::count(w.begin(), w.end(), "|"), 1);
}

TEST(BlankRandomEntries, ShareIsCountedPerFullHundredAndTheClockSeedsTheDraws) {
    test::TestApp t;
    FixedClock clock(1700000000);
    // Blanks are the full hundreds times the percentage: 250 entries at 10 give 2 * 10 = 20, and
    // the 50 left over add nothing. Below 100 entries the result is one blank whatever the
    // percentage, as with 50 at 99.
    struct Case {
        size_t entries;
        int percent;
        long blanks;
    } cases[] = {{250, 10, 20}, {150, 10, 10}, {50, 99, 1}, {99, 1, 1}, {300, 20, 60}, {100, 1, 1}};
    for (const Case& c : cases) {
        std::vector<std::string> v(c.entries, "x,y");
        BlankRandomEntries(v, c.percent);
        EXPECT_EQ(std::count(v.begin(), v.end(), ","), c.blanks) << c.entries << " at " << c.percent;
        // The clock has not moved, so a second run on equal input must blank the same positions,
        // not just the same number.
        std::vector<std::string> again(c.entries, "x,y");
        BlankRandomEntries(again, c.percent);
        EXPECT_EQ(again, v);
    }
}

TEST(BlankRandomEntries, NeverCountsABlankTwiceAndStopsAfter2nDraws) {
    test::TestApp t;
    FixedClock clock(42);
    // One entry to blank among 149 blank ones: draws that hit a blank entry do not count.
    std::vector<std::string> v(150, ",");
    v[0] = "a,b";
    BlankRandomEntries(v, 1);
    EXPECT_EQ(v, std::vector<std::string>(150, ","));
    std::vector<std::string> all(300, "");
    BlankRandomEntries(all, 50); // nothing to blank: ends after 600 draws
    EXPECT_EQ(all, std::vector<std::string>(300, ""));
    std::vector<std::string> none;
    EXPECT_EQ(BlankRandomEntries(none, 10), 1);
}

TEST(EditDistanceText, CountsCharactersNotBytes) {
    // The counts passed with each text are characters: "ＡＢ" is 4 bytes but 2 characters, and its
    // distance to "Ａ" is 1, where bytes would give 2. Swapped neighbours cost 2, as アイ to イア
    // shows.
    struct Case {
        const char8_t* a;
        int ca;
        const char8_t* b;
        int cb;
        const char* out;
    } cases[] = {
        {u8"flaw", 4, u8"lawn", 4, "2"},     {u8"kitten", 6, u8"sitting", 7, "3"},
        {u8"東京都", 3, u8"東京府", 3, "1"}, {u8"ＡＢ", 2, u8"Ａ", 1, "1"},
        {u8"アイ", 2, u8"イア", 2, "2"},     {u8"abc", 3, u8"abc", 3, "0"},
        {u8"", 0, u8"abc", 3, "3"},          {u8"abcd", 4, u8"", 0, "4"},
        {u8"ab", 2, u8"ｱｲｳｴ", 4, "4"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EditDistanceText(J(c.a), c.ca, J(c.b), c.cb, 1), c.out) << Chars(c.a);
}

// The classic distance table over characters, as the reference of the bit-parallel one.
int64_t TableDistance(const std::string& a, const std::string& b) {
    auto chars = [](const std::string& s) {
        std::vector<std::string> out;
        for (size_t i = 0; i < s.size(); ++i) {
            const auto c = static_cast<unsigned char>(s[i]);
            // A lead byte takes the next byte with it only if there is one, so a lone lead byte at
            // the end counts as one character. The cast above matters because a signed char would
            // never fall into these ranges.
            const bool lead = ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFE)) && i + 1 < s.size();
            out.push_back(s.substr(i, lead ? 2 : 1));
            if (lead) ++i;
        }
        return out;
    };
    const auto ca = chars(a), cb = chars(b);
    // Two rows suffice, as each cell needs only its left, upper and upper-left neighbours. The row
    // for an empty first text is 0, 1, 2 and so on. For "ab" against "b" the rows run {0,1},
    // {1,1}, {2,1}, giving 1.
    std::vector<int64_t> prev(cb.size() + 1), cur(cb.size() + 1);
    for (size_t j = 0; j <= cb.size(); ++j) prev[j] = static_cast<int64_t>(j);
    for (size_t i = 1; i <= ca.size(); ++i) {
        cur[0] = static_cast<int64_t>(i);
        for (size_t j = 1; j <= cb.size(); ++j)
            cur[j] = std::min({prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + (ca[i - 1] == cb[j - 1] ? 0 : 1)});
        // The finished row moves to prev, which is why the result is read from there, even when
        // the first text is empty and the loop never runs.
        prev.swap(cur);
    }
    return prev[cb.size()];
}

// Random texts over a small mixed alphabet (so that characters repeat and match), of
// lengths around the 64-row blocks, against the table; a lone lead byte at the end too.
TEST(EditDistanceText, BitParallelDistanceAgreesWithTheTable) {
    const std::vector<std::string> alphabet = {"a", "b", "c", J(u8"東"), J(u8"京"), J(u8"ア"), "\\", " "};
    // The fixed seed, and plain remainders instead of a library distribution, give the same texts
    // on every platform.
    std::mt19937 rng(31);
    auto text = [&](size_t n) {
        std::string s;
        for (size_t i = 0; i < n; ++i) s += alphabet[rng() % alphabet.size()];
        return s;
    };
    const size_t lengths[] = {1, 2, 63, 64, 65, 127, 128, 129, 200, 300};
    for (size_t la : lengths)
        for (size_t lb : lengths) {
            std::string a = text(la), b = text(lb);
            // About a quarter of the pairs share both halves of the first text around an inserted
            // run. The cut is made by bytes and may split a character, which is harmless as both
            // methods get the same bytes. With lb at 1 or 2 nothing is inserted and the texts are
            // equal.
            if (rng() % 4 == 0) b = a.substr(0, a.size() / 2) + text(lb / 3) + a.substr(a.size() / 2);
            if (rng() % 5 == 0) a += '\x88'; // a lead byte with nothing after it
            const int64_t want = TableDistance(a, b);
            const std::string got =
                EditDistanceText(a, CountCharsInByteRange(a, 0, -1), b, CountCharsInByteRange(b, 0, -1), 0);
            EXPECT_EQ(got, a == b ? "0" : InsertThousandsSeparators(std::to_string(want))) << la << " " << lb;
        }
}

TEST(EditDistanceText, GroupsLargeDistances) {
    EXPECT_EQ(EditDistanceText("", 0, std::string(1234, 'x'), 1234, 0), "1,234");
    // With no character in common the distance is the longer length: 2000 replacements and 1500
    // insertions.
    EXPECT_EQ(EditDistanceText(std::string(2000, 'a'), 2000, std::string(3500, 'b'), 3500, 0), "3,500");
}

TEST(EditDistanceText, FailureTextForImpossibleCounts) {
    // The last argument chooses the failure text: 0 gives the bare mark, 1 adds the explanation.
    EXPECT_EQ(EditDistanceText("a", -1, "b", 1, 0), "?");
    EXPECT_EQ(Cp932ToUtf8(EditDistanceText("a", -1, "b", 1, 1)),
              "? (文字列が長過ぎて、作業メモリを確保できませんでした)");
}

TEST(PrependPrefectureCode, ModesAndNames) {
    test::TestApp t;
    // Modes 2001, 2002 and 2003 join code and text with nothing, a blank and an underscore; 0 and
    // 9 use the field delimiter. The name must stand at the very start, so a leading blank leaves
    // the text unchanged.
    struct Case {
        const char8_t* in;
        int mode;
        const char8_t* out;
    } cases[] = {
        {u8"東京都港区", 2001, u8"13東京都港区"},
        {u8"東京都港区", 2002, u8"13 東京都港区"},
        {u8"東京都港区", 2003, u8"13_東京都港区"},
        {u8"東京都港区", 0, u8"13,東京都港区"},
        {u8"港区", 2001, u8"港区"},
        {u8"北海道札幌市", 2001, u8"01北海道札幌市"},
        {u8"京都府京都市", 2001, u8"26京都府京都市"},
        {u8"沖縄県", 2003, u8"47_沖縄県"},
        {u8"神奈川県", 2001, u8"14神奈川県"},
        {u8" 東京都", 2001, u8" 東京都"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Cp932ToUtf8(PrependPrefectureCode(J(c.in), c.mode)), Chars(c.out)) << Chars(c.in);
    t.app.FieldDelimiter = "|";
    EXPECT_EQ(Cp932ToUtf8(PrependPrefectureCode(J(u8"大阪府"), 9)), "27|大阪府");
}

} // namespace
} // namespace dv
