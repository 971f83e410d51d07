// Character-type extraction over the working file: runs, lengths, options and the cap.
#include <gtest/gtest.h>

#include "document/TextStream.h"
#include "document/WorkStore.h"
#include "shori/FieldFixture.h"
#include "shori/char/MojiType.h"

namespace dv::test {
namespace {

using Found = std::vector<std::pair<std::string, int64_t>>;

// Checks how text is cut into runs of the chosen character types and how equal runs are counted.
// Most cases load records, let ExtractCharacterTypes read the working file and compare the list of
// strings and counts, order included. The strings come in the order of their first appearance,
// which the expected lists rely on. One test feeds a CharacterTypeExtractor directly to control
// the block borders, and the last one covers sorting the finished list.
class MojiTypeStore : public FieldTest {
protected:
    // Loads the records afresh for each call, so counts never carry over between cases. The
    // overflow flag is handed out only when the caller passes a pointer for it.
    Found Extract(const Recs& records, const MojiTypeOptions& o, bool* overflow = nullptr) {
        Load(records);
        std::vector<CountedString> strings;
        bool over = false;
        EXPECT_EQ(ExtractCharacterTypes(*S().WorkingFile, o, strings, over), 1);
        if (overflow) *overflow = over;
        Found found;
        for (const auto& s : strings) found.emplace_back(s.Text, s.Count);
        return found;
    }
};

TEST_F(MojiTypeStore, RunsAndOptions) {
    struct Case {
        const char* name;
        MojiTypeOptions o;
        Recs records;
        Found found;
    };
    // Widens the lengths to 1 to 20 bytes so that they drop nothing by accident. The case's own
    // settings are applied last and can narrow them again.
    auto opts = [](auto set) {
        MojiTypeOptions o;
        o.MinLen = 1;
        o.MaxLen = 20;
        set(o);
        return o;
    };
    const Case cases[] = {
        {"default lengths drop kanji",
         [] {
             // Built without opts because the default lengths are what is tested: 東京都 takes 6
             // bytes and is dropped.
             MojiTypeOptions o;
             o.Kanji = 1;
             return o;
         }(),
         {J(u8"東京都")},
         {}},
        {"kanji longer than 4 bytes",
         opts([](auto& o) {
             o.Kanji = 1;
             // Lengths count bytes, and a run that is too long is dropped whole, not cut: 東京都 has
             // 6 bytes and 千代田区 has 8.
             o.MaxLen = 4;
         }),
         {J(u8"東京都,千代田区")},
         {}},
        {"kanji runs",
         opts([](auto& o) { o.Kanji = 1; }),
         {J(u8"東京都,千代田区")},
         {{J(u8"東京都"), 1}, {J(u8"千代田区"), 1}}},
        {"digits",
         opts([](auto& o) {
             o.Num = 1;
             // The upper length is inclusive, so 2024 with its 4 bytes is still taken.
             o.MaxLen = 4;
         }),
         {"2024-01-02"},
         {{"2024", 1}, {"01", 1}, {"02", 1}}},
        {"letters and digits together",
         opts([](auto& o) {
             // AlpNum lets a run go on from letters into digits. With Num and Alp alone, as in the
             // next case, the change of type ends the run.
             o.AlpNum = 1;
             o.Num = 1;
         }),
         {"ABC123"},
         {{"ABC123", 1}}},
        {"letters and digits apart",
         opts([](auto& o) {
             o.Num = 1;
             o.Alp = 1;
         }),
         {"ABC123"},
         {{"ABC", 1}, {"123", 1}}},
        {"name rule",
         opts([](auto& o) {
             o.Alp = 1;
             // With this rule a run begins at a capital: the e before Mail is left out, and abc
             // gives nothing.
             o.Name = 1;
         }),
         {"eMail", "abc"},
         {{"Mail", 1}}},
        {"records end runs",
         opts([](auto& o) { o.Kanji = 1; }),
         {J(u8"東京"), J(u8"都")},
         {{J(u8"東京"), 1}, {J(u8"都"), 1}}},
        {"line ends ignored",
         opts([](auto& o) {
             o.Kanji = 1;
             // Without this flag a line end closes the run, as in the case before; with it 東京 and
             // 都 join across two records.
             o.CRCut = 1;
         }),
         {J(u8"東京"), J(u8"都")},
         {{J(u8"東京都"), 1}}},
        {"blanks ignored",
         opts([](auto& o) {
             o.Kanji = 1;
             // The blank between 京 and 都 is full-width. It is skipped and does not become part of
             // the string.
             o.SpaceCut = 1;
         }),
         {J(u8"東京　都")},
         {{J(u8"東京都"), 1}}},
        {"blanks end runs",
         opts([](auto& o) { o.Kanji = 1; }),
         {J(u8"東京　都")},
         {{J(u8"東京"), 1}, {J(u8"都"), 1}}},
        {"case ignored, first form kept",
         opts([](auto& o) {
             o.Alp = 1;
             // Abc and ABC count as one string, listed in the form that was met first.
             o.Upper = 1;
         }),
         {"Abc,ABC"},
         {{"Abc", 2}}},
        {"katakana never folded",
         opts([](auto& o) {
             o.Kata = 1;
             // ア is 0x83 0x41 and ヂ is 0x83 0x61, so folding case byte by byte would take them for
             // the same string.
             o.Upper = 1;
         }),
         {J(u8"ア,ヂ")},
         {{J(u8"ア"), 1}, {J(u8"ヂ"), 1}}},
        {"long-vowel mark continues",
         opts([](auto& o) { o.Kata = 1; }),
         {J(u8"コーヒー")},
         {{J(u8"コーヒー"), 1}}},
        {"counts", opts([](auto& o) { o.Num = 1; }), {"1,22,1", "1"}, {{"1", 3}, {"22", 1}}},
        // A lone lead byte at a record's end is a character of its own: never paired with
        // the line end, so no string holds a CR or LF.
        {"lone lead byte at a record's end",
         opts([](auto& o) { o.Kanji = 1; }),
         {J(u8"東京") + "\x88", J(u8"都")},
         {{J(u8"東京"), 1}, {J(u8"都"), 1}}},
        {"lone lead byte with line ends ignored",
         opts([](auto& o) {
             o.Kanji = 1;
             // The lone byte still ends the run even though line ends are ignored, so 都 starts a
             // new string and does not join 東京.
             o.CRCut = 1;
         }),
         {J(u8"東京") + "\x88", J(u8"都")},
         {{J(u8"東京"), 1}, {J(u8"都"), 1}}},
        // The trail byte of ソ (0x83 0x5C) and of 五 are never digits or letters.
        {"trail bytes", opts([](auto& o) { o.AlpNum = 1; }), {J(u8"ソ\\五A")}, {{"A", 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Extract(c.records, c.o), c.found);
    }
}

TEST_F(MojiTypeStore, TheCapKeepsCountingStoredStrings) {
    MojiTypeOptions o;
    o.Num = 1;
    o.MaxLen = 3;
    // The records hold 300 different numbers, so 0 to 199 fill the list and 200 to 299 only raise
    // the overflow flag. The extra "5" is already stored and its count still rises to 2.
    o.MaxChar = 200;
    Recs records;
    for (int i = 0; i < 300; ++i) records.push_back(std::to_string(i));
    records.push_back("5");
    bool overflow = false;
    const Found found = Extract(records, o, &overflow);
    EXPECT_TRUE(overflow);
    ASSERT_EQ(found.size(), 200u);
    EXPECT_EQ(found[5], (std::pair<std::string, int64_t>{"5", 2}));
}

TEST(MojiType, RunsCarryAcrossBlocks) {
    MojiTypeOptions o;
    o.Kanji = 1;
    o.MaxLen = 20;
    CharacterTypeExtractor x(o);
    const std::string text = J(u8"東京都") + "," + J(u8"東京都") + "\r\n" + J(u8"都") + "\x88\r\n" +
                             J(u8"都") + "\x88\t" + J(u8"都");
    for (char c : text) x.Feed(std::string_view(&c, 1)); // every lead byte split from its trail
    // The last 都 has nothing behind it to end its run; without this call it would not be counted
    // and the total would be 2.
    x.Finish();
    ASSERT_EQ(x.Strings.size(), 2u);
    EXPECT_EQ(x.Strings[0].Text, J(u8"東京都"));
    EXPECT_EQ(x.Strings[0].Count, 2);
    EXPECT_EQ(x.Strings[1].Text, J(u8"都"));
    EXPECT_EQ(x.Strings[1].Count, 3);
}

} // namespace
} // namespace dv::test

namespace dv::test {
namespace {

TEST(MojiType, SortsByStringOrCountBothWays) {
    std::vector<CountedString> rows{{"b", 1}, {"a", 3}, {"c", 2}};
    // Sorts by string, ascending.
    SortCountedStrings(rows, false, true);
    EXPECT_EQ(rows[0].Text + rows[1].Text + rows[2].Text, "abc");
    // Sorts by count, descending: a has 3, c has 2 and b has 1.
    SortCountedStrings(rows, true, false);
    EXPECT_EQ(rows[0].Text + rows[1].Text + rows[2].Text, "acb");
}

} // namespace
} // namespace dv::test
