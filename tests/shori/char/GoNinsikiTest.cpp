// Look-alike correction: which occurrences the survey lists, the run shown for each,
// and the start's patched copy of the working file.
#include <gtest/gtest.h>

#include "document/WorkStore.h"
#include "shori/FieldFixture.h"
#include "shori/char/GoNinsiki.h"
#include "support/SjisText.h"

namespace dv::test {
namespace {

class GoNinsikiRun : public FieldTest {
protected:
    LookalikeSurvey Survey(int type, int check1 = 0, int check2 = 0) {
        LookalikeSurvey s;
        s.Options = {type, check1, check2};
        EXPECT_EQ(SurveyLookalikes(S(), nullptr, ViewRecordRange(S()), s), 1);
        return s;
    }
    // Hits carry byte offsets into the working file, so they must come from a survey of its
    // present contents.
    int Start(int type, const std::vector<LookalikeHit>& hits) {
        return Run([&] { return ReplaceLookalikes(S(), nullptr, type, hits); });
    }
};

TEST_F(GoNinsikiRun, SurveyHitsAndRuns) {
    struct Case {
        const char8_t* field;
        int type, check1, check2;
        std::vector<std::string> runs; // UTF-8, one per hit
    };
    // A run is the look-alike plus the adjoining characters of the wanted kind. In 2O2O the first
    // O gives 2O2, and the run stops there because the next O is not a digit. With no such
    // neighbour there is no hit, as in TOKYO or a lone O. check1 drops a look-alike that begins
    // the field, check2 one that ends it.
    const Case cases[] = {
        {u8"2O2O", 0, 0, 0, {"2O2", "2O"}},
        {u8"2O2O", 0, 0, 1, {"2O2"}},
        {u8"2O2O", 0, 1, 1, {"2O2"}},
        {u8"O2", 0, 1, 0, {}},
        {u8"TOKYO", 0, 0, 0, {}},
        {u8"1O5", 0, 0, 0, {"1O5"}},
        {u8"O ", 0, 0, 0, {}},
        {u8"O", 0, 0, 0, {}},
        {u8"HE1LO", 1, 0, 0, {"HE1LO"}},
        {u8"テ二ス", 2, 0, 0, {"テ二ス"}},
        {u8"コ一ヒー", 2, 0, 0, {"コ一ヒー"}},
        {u8"漢字二", 2, 0, 0, {}},
        {u8"ab|cd,x", 1, 0, 0, {"ab|cd"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Chars(c.field));
        Load({"k," + J(c.field)});
        SelectAll();
        Mark({2});
        const LookalikeSurvey s = Survey(c.type, c.check1, c.check2);
        std::vector<std::string> runs;
        for (const LookalikeHit& h : s.Hits) runs.push_back(U(h.Run));
        EXPECT_EQ(runs, c.runs);
    }
}

TEST_F(GoNinsikiRun, StartPatchesCheckedHitsAtTheirOffsets) {
    Load({"1O5,1O5", J(u8"x,テ二ス"), "2l2,TOKYO"});
    SelectAll();
    Mark({1, 2});
    LookalikeSurvey s = Survey(0);
    ASSERT_EQ(s.Hits.size(), 3u); // 1O5 twice, 2l2
    // The offset is that of the look-alike itself, not of its run: the second 1O5 starts at byte 4
    // and its O is at 5.
    EXPECT_EQ(s.Hits[1].Offset, 5);
    s.Hits.erase(s.Hits.begin()); // the first one unchecked
    ASSERT_EQ(Start(0, s.Hits), 1);
    EXPECT_EQ(Records(), (Recs{"1O5,105", J(u8"x,テ二ス"), "212,TOKYO"}));

    SelectAll();
    Mark({1, 2});
    LookalikeSurvey k = Survey(2);
    ASSERT_EQ(k.Hits.size(), 1u);
    ASSERT_EQ(Start(2, k.Hits), 1);
    EXPECT_EQ(Records()[1], J(u8"x,テニス"));
}

TEST_F(GoNinsikiRun, UncheckedTableRowsAndTheRecordRangeLimitTheSurvey) {
    Load({"1O1,1l1", "1O1"});
    Select(0, 0);
    Mark({1, 2});
    LookalikeSurvey s;
    s.Options.Type = 0;
    // The vector is shorter than the table, and rows past its end count as checked: the l of 1l1
    // is still found, at byte 5. The second record's O is outside the range as well.
    s.RowChecked = {false}; // "O" left out
    ASSERT_EQ(SurveyLookalikes(S(), nullptr, ViewRecordRange(S()), s), 1);
    ASSERT_EQ(s.Hits.size(), 1u);
    EXPECT_EQ(s.Hits[0].Offset, 5);
}

TEST_F(GoNinsikiRun, SurveyStopsAtTheLimit) {
    // Three hits a record make 3300, more than the limit. A record takes 9 bytes with its CR LF,
    // so the last hit kept lies at 999 * 9 + 5 = 8996. The survey still returns 1 when it is cut
    // short.
    Recs in(1100, "1O1O1O1");
    Load(in);
    SelectAll();
    Mark({1});
    const LookalikeSurvey s = Survey(0);
    EXPECT_EQ(s.Hits.size(), static_cast<size_t>(MaxLookalikeHits));
    EXPECT_TRUE(Shown(30343));
    EXPECT_EQ(s.Hits.back().Offset, 999 * 9 + 5); // record 1000's third hit
}

} // namespace
} // namespace dv::test
