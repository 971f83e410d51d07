// Before/after-conditioned replacement: the matcher's conditions, the settings checks,
// the run and the survey through the store.
#include <gtest/gtest.h>

#include "shori/FieldFixture.h"
#include "shori/char/ZengoRep.h"

namespace dv::test {
namespace {

using Z = ZengoRepOptions;

// Tests replacement that depends on the text before and after a match, from the matcher alone up
// to runs over the store. SideSpec describes one side, and Options turns a term, a replacement and
// two sides into the settings that the matcher, the settings check, the survey and the run all
// take. The matcher tests look at one field, while the store tests also cover the choice of
// records and fields, the offsets and the limits. A survey leaves the data alone, so one test can
// survey first and then replace with the same settings.
struct SideSpec {
    // All arguments have defaults and the constructor is not explicit, so a case can write {} for
    // a side without a condition or {Z::Equals, "ab"} for one with a text.
    SideSpec(int k = Z::NoCondition, std::string t = "", std::vector<int> c = {})
        : kind(k), text(std::move(t)), classes(std::move(c)) {}
    int kind;
    std::string text;
    std::vector<int> classes;
};

Z Options(std::string term, std::string put, const SideSpec& before = {}, const SideSpec& after = {}) {
    Z o;
    o.Goku1 = std::move(term);
    o.Goku2 = std::move(put);
    // Index 0 is the side before the match and 1 the side after it, in all three arrays. The
    // pointers refer to the arguments and are used only within this call.
    const SideSpec* sides[] = {&before, &after};
    for (size_t s = 0; s < 2; ++s) {
        o.Joken[s] = sides[s]->kind;
        o.SideMoji[s] = sides[s]->text;
        for (int c : sides[s]->classes) o.Type[s][static_cast<size_t>(c)] = 1;
    }
    return o;
}

TEST(ZengoRep, Conditions) {
    struct Case {
        const char* name;
        Z options;
        std::string field, out;
    };
    const std::string so = J(u8"ソ"); // 0x83 0x5C: its trail byte is a backslash
    // At either end of the field there is no text to compare, so Equals and Classes fail there and
    // Differs passes. The text before a match is compared as plain bytes, so the trail byte of ソ
    // equals a backslash, although the search term itself never matches on a trail byte.
    const Case cases[] = {
        {"empty replacement deletes", Options("b", ""), "abcb", "ac"},
        {"no overlap", Options("aa", "X"), "aaa", "Xa"},
        {"before text as read", Options("ab", "X", {Z::Equals, "ab"}), "abab", "abX"},
        {"start fails equals", Options("a", "X", {Z::Equals, "z"}), "a", "a"},
        {"start passes differs", Options("a", "X", {Z::Differs, "z"}), "a", "X"},
        {"start fails classes", Options("a", "X", {Z::Classes, "", {HalfOther}}), "a", "a"},
        {"end fails equals", Options("a", "X", {}, {Z::Equals, "z"}), "a", "a"},
        {"end passes differs", Options("a", "X", {}, {Z::Differs, "z"}), "a", "X"},
        {"end fails classes", Options("a", "X", {}, {Z::Classes, "", {HalfOther}}), "a", "a"},
        {"longer before string never equals", Options("a", "X", {Z::Equals, "zzz"}), "za", "za"},
        {"before text cut by bytes", Options("X", "Y", {Z::Equals, "\\"}), so + "X", so + "Y"},
        {"before class of a double-byte", Options("1", "X", {Z::Classes, "", {Kanji}}), J(u8"第1あ1"),
         J(u8"第Xあ1")},
        {"after class", Options("1", "X", {}, {Z::Classes, "", {HalfDigit}}), "1a12", "1aX2"},
        {"ぁ is other", Options("a", "X", {Z::Classes, "", {FullOther}}), J(u8"ぁa"), J(u8"ぁX")},
        {"ぁ is no hiragana", Options("a", "X", {Z::Classes, "", {Hiragana}}), J(u8"ぁa"), J(u8"ぁa")},
        {"ー is katakana", Options("a", "X", {Z::Classes, "", {FullKatakana}}), J(u8"ーa"), J(u8"ーX")},
        {"ｰ is half-width katakana", Options("a", "X", {Z::Classes, "", {HalfKatakana}}),
         "\xB0"
         "a",
         "\xB0X"},
        {"･ is half-width other", Options("a", "X", {Z::Classes, "", {HalfOther}}),
         "\xA5"
         "a",
         "\xA5X"},
        {"no match on a trail byte", Options("\\", "X"), so + "\\", so + "X"},
        {"both sides", Options("-", "~", {Z::Classes, "", {HalfDigit}}, {Z::Classes, "", {HalfDigit}}),
         "1-2-a-3", "1~2-a-3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZengoMatcher m(c.options);
        std::string out;
        // False means nothing was replaced, and the field itself is then the result to compare.
        EXPECT_EQ(m.ReplaceWithConditions(c.field, out) ? out : c.field, c.out);
    }
}

TEST(ZengoRep, SurveyRowsShowTheExaminedContext) {
    // Both sides must hold: each 1 follows ab, but only the first is followed by a kanji, so there
    // is one hit.
    const Z o = Options("1", "X", {Z::Equals, "ab"}, {Z::Classes, "", {Kanji}});
    ZengoMatcher m(o);
    std::vector<SurveyHit> rows;
    std::string out;
    // The last argument is the file offset where the field begins. The hit lies 2 bytes into the
    // field, so the row reports the base plus 2: the offset points at the match, not at the
    // context shown before it.
    ASSERT_TRUE(m.ReplaceWithConditions(J(u8"ab1丁ab1a"), out, &rows, 5'000'000'000));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Text, J(u8"ab1丁"));
    EXPECT_EQ(rows[0].Offset, 5'000'000'002); // beyond 2 GB
    EXPECT_EQ(m.Hits, 1);
}

class ZengoRepStore : public FieldTest {};

TEST_F(ZengoRepStore, SettingsChecksWriteWhatPassed) {
    struct Case {
        const char* name;
        Z options;
        int fields;
        std::vector<int> answers;
        int ok;
        int message; // 0: none
        ZengoBox box;
    };
    const Case cases[] = {
        {"empty term", Options("", "x"), 2, {}, 0, 30008, ZengoBox::Term},
        {"delimiter in the replacement, No",
         Options("a", "x,y"),
         2,
         {mb::IdNo},
         0,
         30342,
         ZengoBox::Replacement},
        {"delimiter in the replacement, Yes", Options("a", "x,y"), 2, {mb::IdYes}, 1, 30342, ZengoBox::None},
        {"delimiter on single-field data", Options("a", "x,y"), 1, {}, 1, 0, ZengoBox::None},
        {"empty after string", Options("a", "x", {}, {Z::Differs, ""}), 2, {}, 0, 30008, ZengoBox::After},
        {"no class checked", Options("a", "x", {Z::Classes, ""}), 2, {}, 0, 30881, ZengoBox::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The message list is shared by all rows, and a leftover would break the check that a
        // passing row shows none.
        Ui().Messages.clear();
        for (int a : c.answers) Ui().QueueAnswer(a);
        // Preset to a real box, so that rows expecting None prove that it was written.
        ZengoBox box = ZengoBox::Term;
        // The question about a delimiter in the replacement comes only if the data has more than
        // one field; with one field the same settings pass without a message.
        EXPECT_EQ(ReadConditionSettings(c.options, Prof(), nullptr, ',', c.fields, box), c.ok);
        EXPECT_EQ(box, c.box);
        if (c.message)
            EXPECT_TRUE(Shown(c.message));
        else
            EXPECT_TRUE(Ui().Messages.empty());
    }
    // The term was written before the after side was refused.
    ZengoBox box;
    // No row of the table uses this term, so finding it in the profile proves that this refused
    // call stored it.
    ReadConditionSettings(Options("term", "", {}, {Z::Equals, ""}), Prof(), nullptr, ',', 2, box);
    EXPECT_EQ(Prof().GetString("ZengoRep", "Goku1", ""), "term");
}

TEST_F(ZengoRepStore, RunAndSurveyCoverTheTargetFieldsOnly) {
    Load({"a1,a1,a1", "b,a1a1,a1", "a1,a1"});
    Select(0, 1);
    Mark({2});
    const Z o = Options("a", "X", {}, {Z::Classes, "", {HalfDigit}});
    std::vector<SurveyHit> rows;
    int64_t hits = 0;
    // Surveyed before the replacement, while the offsets still refer to the loaded text.
    ASSERT_EQ(SurveyTargetRange(S(), nullptr, ViewRecordRange(S()), o, rows, hits), 1);
    EXPECT_EQ(hits, 3);
    ASSERT_EQ(rows.size(), 3u);
    // Offsets in the working file: record 2 starts at 10 ("a1,a1,a1\r\n"), its field 2 at 12.
    EXPECT_EQ(rows[0].Offset, 3);
    EXPECT_EQ(rows[1].Offset, 12);
    EXPECT_EQ(rows[2].Offset, 14);
    // The row shows the match and the one character examined after it.
    EXPECT_EQ(rows[0].Text, "a1");
    ASSERT_EQ(Run([&] { return ReplaceInTargetRange(S(), nullptr, ViewRecordRange(S()), o, hits); }), 1);
    // The count still holds 3 from the survey, so 3 here, and not 6, shows that the run starts
    // counting anew.
    EXPECT_EQ(hits, 3);
    EXPECT_EQ(Records(), (Recs{"a1,X1,a1", "b,X1X1,a1", "a1,a1"}));
}

TEST_F(ZengoRepStore, SurveyListsAtMostTheCapButCountsAll) {
    // One field gives 3001 matches: the list stops at MaxSurveyRows while the count goes on to the
    // end.
    Load({std::string(3001, 'a')});
    SelectAll();
    Mark({1});
    std::vector<SurveyHit> rows;
    int64_t hits = 0;
    ASSERT_EQ(SurveyTargetRange(S(), nullptr, ViewRecordRange(S()), Options("a", "b"), rows, hits), 1);
    EXPECT_EQ(rows.size(), MaxSurveyRows);
    EXPECT_EQ(hits, 3001);
}

TEST_F(ZengoRepStore, AReplacementOverTheRecordLimitDropsTheOutput) {
    Load({std::string(2000, 'a')});
    SelectAll();
    Mark({1});
    const std::string before = Working();
    int64_t hits = 0;
    EXPECT_EQ(Run([&] {
                  // Each a becomes two delimiters, so the field of 2000 bytes would grow to 4000
                  // bytes and 4001 fields.
                  return ReplaceInTargetRange(S(), nullptr, ViewRecordRange(S()), Options("a", ",,"), hits);
              }),
              0);
    EXPECT_TRUE(Shown(30136));
    EXPECT_EQ(Working(), before);
}

} // namespace
} // namespace dv::test
