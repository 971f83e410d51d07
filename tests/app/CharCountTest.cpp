/*
 * Loads small record sets through the field fixture and checks what the character count and the
 * field-count statistics report for them. Count runs the counter over the loaded store, and Chars
 * reduces its rows to readable characters. Each test compares the rows, the totals or the recorded
 * messages with values worked out by hand. Load must come before Count, since the count reads the
 * fixture's current data.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "app/CharCount.h"
#include "common/StringTable.h"
#include "shori/FieldFixture.h"

namespace dv::test {
namespace {

class CharCountTest : public FieldTest {
protected:
    CharCountResult Count(int maxChar, int type) {
        CharCountResult r;
        // An empty return string means success. EXPECT rather than ASSERT is needed because a
        // fatal assertion cannot be used in a function that returns a value.
        EXPECT_EQ(CountDataCharacters(nullptr, S(), maxChar, type, r), ""); // as the properties count
        return r;
    }
    static std::vector<std::string> Chars(const CharCountResult& r) {
        std::vector<std::string> out;
        // Cell 1 holds the character in CP932, so it is converted to UTF-8 to compare with the
        // source literals.
        for (const auto& c : r.Rows) out.push_back(Cp932ToUtf8(OccurrenceCells(c)[1]));
        return out;
    }
};

TEST_F(CharCountTest, RowsInOrderOfFirstAppearanceWithTotals) {
    Load({J(u8"aＡ,b"), J(u8"漢aＡ")});
    const CharCountResult r = Count(4000, chartype::All);
    EXPECT_EQ(Chars(r), (std::vector<std::string>{"a", "Ａ", ",", "b", "漢"}));
    EXPECT_EQ(r.Rows[0].Count, 2);
    EXPECT_EQ(r.HalfWidth, 4);
    EXPECT_EQ(r.FullWidth, 3);
    EXPECT_EQ(r.LineEnds, 2); // CR LF counts once
    EXPECT_EQ(OccurrenceCells(r.Rows[1]), (std::vector<std::string>{"     2", J(u8"Ａ"), "0x8260", "33376"}));
    EXPECT_TRUE(Ui().Messages.empty());
}

TEST_F(CharCountTest, ALeadByteBeforeALineEndStandsAlone) {
    // 0x88 would start a double-byte character, but the CR after it is no trail byte, so it counts
    // as one half-width character: a, 0x88 and b make 3.
    Load({"a\x88", "b"});
    const CharCountResult r = Count(4000, chartype::All);
    ASSERT_EQ(r.Rows.size(), 3u);
    EXPECT_EQ(r.Rows[1].Code, 0x88u);
    EXPECT_EQ(r.HalfWidth, 3);
    EXPECT_EQ(r.FullWidth, 0);
    EXPECT_EQ(r.LineEnds, 2);
}

TEST_F(CharCountTest, TypesFilterTheTableButNotTheTotals) {
    Load({J(u8"aZ1ＡＺ亜漢あ")});
    struct Case {
        int type;
        std::vector<std::string> chars;
    };
    const Case cases[] = {
        {chartype::FullWidthOnly, {"Ａ", "Ｚ", "亜", "漢", "あ"}},
        {chartype::HalfWidthOnly, {"a", "Z", "1"}},
        {chartype::LettersOnly, {"a", "Z"}}, // a full-width letter is no half-width letter
        {chartype::KanjiOnly, {"亜", "漢"}}, // 亜 is 0x889F, the first counted code
    };
    for (const Case& c : cases) {
        const CharCountResult r = Count(4000, c.type);
        EXPECT_EQ(Chars(r), c.chars) << c.type;
        EXPECT_EQ(r.HalfWidth, 3) << c.type;
        EXPECT_EQ(r.FullWidth, 5) << c.type;
    }
}

TEST_F(CharCountTest, TheLimitStopsNewCharactersWithOneMessage) {
    // 300 distinct full-width characters from 0x889F on, each twice.
    std::string line;
    for (int i = 0, code = 0x889F; i < 300; ++i, ++code) {
        const int trail = code & 0xFF; // stay on valid trail bytes: 0x40-0x7E, 0x80-0xFC
        // For example 0x88FD has trail 0xFD, so 3 + 0x40 is added and the code becomes 0x8940, the
        // first one under the next lead byte.
        if (trail > 0xFC) code += 0x100 - trail + 0x40;
        if ((code & 0xFF) == 0x7F) ++code;
        line += static_cast<char>(code >> 8);
        line += static_cast<char>(code & 0xFF);
    }
    Load({line, line});
    const CharCountResult r = Count(200, chartype::All);
    EXPECT_EQ(r.Rows.size(), 200u);
    EXPECT_EQ(r.FullWidth, 600);
    ASSERT_EQ(Ui().Messages.size(), 1u);
    EXPECT_EQ(Ui().Messages[0].Text, LoadStringById(30065));
    // The second record still raises the counts of rows already in the table after the limit is
    // reached.
    EXPECT_EQ(r.Rows[0].Count, 2);
}

TEST_F(CharCountTest, BlockEndsSplitNoCharacterAndNoLineEnd) {
    // Enough records that CR LF and double-byte characters straddle the 1 MiB blocks.
    Recs recs;
    int64_t half = 0, full = 0;
    for (int r = 0; r < 80; ++r) {
        // The extra byte in odd records shifts the alignment of the double-byte characters. Record
        // 1 adds 1 + 5001 half-width and 10002 full-width characters.
        std::string rec = r % 2 ? "x" : "";
        for (int i = 0; i < 5000 + r; ++i) rec += J(u8"漢亜") + "x";
        half += r % 2 + 5000 + r;
        full += 2 * (5000 + r);
        recs.push_back(rec);
    }
    Load(recs);
    const CharCountResult r = Count(4000, chartype::All);
    EXPECT_EQ(r.LineEnds, 80);
    EXPECT_EQ(Chars(r), (std::vector<std::string>{"漢", "亜", "x"}));
    EXPECT_EQ(r.FullWidth, full);
    EXPECT_EQ(r.HalfWidth, half);
}

TEST_F(CharCountTest, HistogramAndExtremes) {
    Load({"a,b", "a", "a,b,c,d", "a,b,c,d", "x"});
    std::string failure;
    const auto h = FieldCountHistogram(S(), ',', failure);
    EXPECT_EQ(failure, "");
    // The histogram runs from the smallest to the largest field count found, with a zero entry for
    // the gap at 3.
    EXPECT_EQ(h, (std::vector<std::pair<int, int64_t>>{{1, 2}, {2, 1}, {3, 0}, {4, 2}}));
    const FieldExtremes e = FindFieldExtremes(S(), ',');
    // These are zero-based record indexes, not field counts, and the first record wins a tie:
    // records 2 and 3 both have four fields.
    EXPECT_EQ(e.Most, 2);
    EXPECT_EQ(e.Fewest, 1);

    Load({"a,b", "c,d"});
    EXPECT_EQ(FieldCountHistogram(S(), ',', failure), (std::vector<std::pair<int, int64_t>>{{2, 2}}));
}

} // namespace
} // namespace dv::test
