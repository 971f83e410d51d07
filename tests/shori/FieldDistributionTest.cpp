// Field distribution through the store: records in, distributions, records out.
#include <gtest/gtest.h>

#include "common/OldNew.h"
#include "platform/Profile.h"
#include "shori/FieldFixture.h"
#include "shori/field/FieldFuriwake.h"

namespace dv::test {
namespace {

// Runs field distribution on loaded records and checks the new fields that appear right behind the
// target field, one for each box in use. A box whose conditions match the target's text receives a
// copy of it; the others stay empty. Dist builds the options and Sjis the CP932 records, while
// Distribute takes its range from the view, so loading and selecting have to come first. Further
// tests call the condition matching, the splitting of a box into lines and the settings directly,
// without a store.
class FieldDistribution : public FieldTest {
protected:
    int Distribute(const FieldFuriwakeOptions& o) {
        return Run([&] { return RunFieldDistribution(S(), nullptr, ViewRecordRange(S()), o); });
    }
};

// Options for target field `field` (1-based); boxes as typed (UTF-8, lines in CR LF).
FieldFuriwakeOptions Dist(int field, std::vector<const char8_t*> boxes, std::vector<int> kinds, int andFlag,
                          int setBlank, int onlyOne, MatchBoxes opt = {}) {
    FieldFuriwakeOptions o;
    // The engine counts fields from 0, the tests from 1.
    o.KeyField = field - 1;
    // Boxes and kinds beyond the given lists keep the defaults of a new options object.
    for (size_t i = 0; i < boxes.size(); ++i) o.Moji[i] = J(boxes[i]);
    for (size_t i = 0; i < kinds.size(); ++i) o.Handan[i] = kinds[i];
    o.And = andFlag;
    o.SetBlank = setBlank;
    o.OnlyOne = onlyOne;
    o.Opt = opt;
    return o;
}

Recs Sjis(std::vector<const char8_t*> utf8) {
    Recs out;
    for (const char8_t* s : utf8) out.push_back(J(s));
    return out;
}

TEST_F(FieldDistribution, KindsConditionsAndFlags) {
    // The order gives the numbers the engine expects: 0 whole text, 1 contained, 2 at the start, 3
    // at the end.
    enum { Exact, Partial, Prefix, Suffix };
    // Field 2 is the target; "d" and the empty record do not reach it and stay as they are.
    const Recs in = Sjis({u8"a,Tokyo Minato,x", u8"b,Osaka,y", u8"c,(Kyoto),z", u8"d", u8"", u8"e,,w"});
    // Records that have the target field gain the new fields even when no box matches: e,,w
    // becomes e,,,,w with two boxes. SetBlank empties the source just where a box took it, so
    // (Kyoto) stays in place. Tokyo Minato meets both boxes under OR; OnlyOne then leaves the copy
    // in the first one alone.
    struct Case {
        const char* name;
        FieldFuriwakeOptions o;
        std::vector<const char8_t*> want;
    } cases[] = {
        {"exact and prefix, source emptied",
         Dist(2, {u8"Osaka", u8"Tok"}, {Exact, Prefix}, 1, 1, 1),
         {u8"a,,,Tokyo Minato,x", u8"b,,Osaka,,y", u8"c,(Kyoto),,,z", u8"d", u8"", u8"e,,,,w"}},
        {"partial with AND needs every condition",
         Dist(2, {u8"Tokyo\r\nMinato", u8"Tokyo\r\nOsaka"}, {Partial, Partial}, 1, 0, 0),
         {u8"a,Tokyo Minato,Tokyo Minato,,x", u8"b,Osaka,,,y", u8"c,(Kyoto),,,z", u8"d", u8"", u8"e,,,,w"}},
        {"partial with OR, every distribution",
         Dist(2, {u8"Tokyo\r\nMinato", u8"Tokyo\r\nOsaka"}, {Partial, Partial}, 0, 0, 0),
         {u8"a,Tokyo Minato,Tokyo Minato,Tokyo Minato,x", u8"b,Osaka,,Osaka,y", u8"c,(Kyoto),,,z", u8"d",
          u8"", u8"e,,,,w"}},
        {"partial with OR, first only",
         Dist(2, {u8"Tokyo\r\nMinato", u8"Tokyo\r\nOsaka"}, {Partial, Partial}, 0, 0, 1),
         {u8"a,Tokyo Minato,Tokyo Minato,,x", u8"b,Osaka,,Osaka,y", u8"c,(Kyoto),,,z", u8"d", u8"",
          u8"e,,,,w"}},
        // AND is for partial matches only: prefix and suffix take any one condition.
        {"prefix and suffix ignore AND",
         Dist(2, {u8"Tok\r\nOsa", u8"Minato\r\nKyoto)"}, {Prefix, Suffix}, 1, 0, 0),
         {u8"a,Tokyo Minato,Tokyo Minato,Tokyo Minato,x", u8"b,Osaka,Osaka,,y", u8"c,(Kyoto),,(Kyoto),z",
          u8"d", u8"", u8"e,,,,w"}},
        // A box that begins with a line break has no condition, but its field is there.
        {"box without a condition",
         Dist(2, {u8"\r\nOsaka", u8"Osaka"}, {Exact, Exact}, 1, 1, 1),
         {u8"a,Tokyo Minato,,,x", u8"b,,,Osaka,y", u8"c,(Kyoto),,,z", u8"d", u8"", u8"e,,,,w"}},
        // The key is written back normalised; conditions keep their blanks.
        {"blanks and parentheses removed",
         Dist(2, {u8"TokyoMinato", u8"Kyoto", u8"Tokyo Minato"}, {Exact, Exact, Exact}, 1, 0, 0,
              {1, 0, 1, 0, 0}),
         {u8"a,TokyoMinato,TokyoMinato,,,x", u8"b,Osaka,,,,y", u8"c,Kyoto,,Kyoto,,z", u8"d", u8"",
          u8"e,,,,,w"}},
        // Conditions are upper-cased like the key.
        {"case ignored",
         Dist(2, {u8"osaka", u8"minato"}, {Exact, Suffix}, 1, 1, 1, {0, 0, 0, 1, 0}),
         {u8"a,,,TOKYO MINATO,x", u8"b,,OSAKA,,y", u8"c,(KYOTO),,,z", u8"d", u8"", u8"e,,,,w"}},
        // Box 2 empty: box 3 is not used.
        {"boxes after the first empty one",
         Dist(2, {u8"Osaka", u8"", u8"Tokyo Minato"}, {Exact, Exact, Exact}, 1, 0, 1),
         {u8"a,Tokyo Minato,,x", u8"b,Osaka,Osaka,y", u8"c,(Kyoto),,z", u8"d", u8"", u8"e,,,w"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Loads afresh for each case, as the run before has widened the records.
        Load(in);
        SelectAll();
        ASSERT_EQ(Distribute(c.o), 1);
        EXPECT_EQ(Records(), Sjis(c.want));
    }
}

TEST_F(FieldDistribution, DoubleByteKeysHyphensAndKanjiForms) {
    // The pair gives the old form and then the new one. It must be in the profile before the table
    // is loaded from it.
    Prof().WriteString("Last", "OldNew", J(u8"國国"));
    LoadOldNewTable(AppObj());
    Load(Sjis({u8"ｔｏｋｙｏ,1", u8"中國-1,2", u8"アA,3", u8"ア,4"}));
    SelectAll();
    // Full-width letters change case too; "A" ends "アA" but never "ア" (0x83 0x41).
    ASSERT_EQ(Distribute(Dist(1, {u8"ｔｏｋ", u8"中国1", u8"A"}, {2, 0, 3}, 1, 1, 1, {0, 1, 0, 1, 1})), 1);
    // In 中國-1 the hyphen goes and 國 becomes 国, so the key equals the second box's 中国1, and that
    // changed form is what gets written. The plain ア matches no box and just gains three empty
    // fields.
    EXPECT_EQ(Records(), Sjis({u8",ＴＯＫＹＯ,,,1", u8",,中国1,,2", u8",,,アA,3", u8"ア,,,,4"}));
}

TEST(FieldDistributionConditions, MatchAtCharacterStartsOnly) {
    const std::string a = J(u8"ア"); // 0x83 0x41
    const struct {
        std::string key;
        const char* condition;
        int kind;
        int want;
    } cases[] = {
        {"x" + a, "A", 3, 0},  {a + "A", "A", 3, 1},  {"x" + a, "A", 1, 0}, {a, "A", 0, 0},
        {"abc", "abcd", 2, 0}, {"abc", "abcd", 3, 0}, {"abc", "ab", 2, 1},  {"abc", "bc", 3, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(U(c.key) + " / " + c.condition);
        // The suffix A fits neither "xア" nor ア itself, whose last byte is the same as A, but it
        // fits "アA". A condition longer than the key, such as abcd against abc, is no match from
        // either end.
        EXPECT_EQ(MatchDistributionCondition(c.key, c.condition, c.kind), c.want);
    }
}

TEST_F(FieldDistribution, OnlyTargetRecordsGainFields) {
    Load({"a,k", "b,k", "c,k"});
    Select(1, 1);
    ASSERT_EQ(Distribute(Dist(2, {u8"k", u8"z"}, {0, 0}, 1, 0, 1)), 1);
    // Both new fields appear in the selected record although z matches nothing; its neighbours
    // keep two fields.
    EXPECT_EQ(Records(), Recs({"a,k", "b,k,k,", "c,k"}));
}

TEST_F(FieldDistribution, WidenedRecordsOverTheLimitStopBeforeTheCommit) {
    const struct {
        const char* name;
        std::string record;
        const char* refused;
    } cases[] = {
        // 1,995 fields and ten new ones.
        {"too many fields", std::string("k").append(1994, ','), "フィールド数が"},
        // The key copied once more passes 30,000 bytes.
        {"too long", std::string(20000, 'k') + ",x", "レコード長が"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Ui().Messages.clear();
        // The short first record passes, so the refusal comes from the second one.
        Load({"a", c.record});
        SelectAll();
        const std::string before = Working();
        // An unchanged undo state, together with the same working file, shows that nothing was
        // committed.
        const int undo = S().UndoAvailable;
        // All ten boxes match, but OnlyOne allows a single copy. For the long record that is
        // enough: 20,002 bytes plus another 20,000 is over the limit even before the new
        // delimiters.
        FieldFuriwakeOptions o =
            Dist(1, {u8"k", u8"k", u8"k", u8"k", u8"k", u8"k", u8"k", u8"k", u8"k", u8"k"},
                 {2, 2, 2, 2, 2, 2, 2, 2, 2, 2}, 1, 0, 1);
        EXPECT_EQ(Distribute(o), 0);
        ASSERT_EQ(Ui().Messages.size(), 1u);
        // rfind with position 0 tests whether the message starts with the reason. As there is
        // exactly one message, the same one must also satisfy the check for 30136.
        EXPECT_EQ(Ui().Messages[0].Text.rfind(c.refused, 0), 0u) << Ui().Messages[0].Text;
        EXPECT_TRUE(Shown(30136));
        EXPECT_EQ(Working(), before);
        EXPECT_EQ(S().UndoAvailable, undo);
    }
}

TEST(FieldDistributionConditions, LinesUpToTheFirstEmptyOneAndAtMostThirty) {
    std::string many;
    // Five lines more than a box may hold, numbered so that the last one kept shows where the cut
    // fell.
    for (int i = 1; i <= 35; ++i) many += std::to_string(i) + "\r\n";
    const struct {
        std::string box;
        size_t count;
        const char* last;
    } cases[] = {
        {"a\r\nb", 2, "b"}, {"a\nb\n", 2, "b"}, {"a\r\n\r\nb", 1, "a"}, {"\r\na", 0, ""}, {many, 30, "30"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        // A lone LF ends a line as CR LF does, and a break at the end adds no further line. A box
        // that begins with a break therefore yields no conditions at all.
        const std::vector<std::string> lines = ConditionLines(c.box);
        ASSERT_EQ(lines.size(), c.count);
        // back() on an empty vector is undefined, so the last line is looked at only when there is
        // one.
        if (c.count) {
            EXPECT_EQ(lines.back(), c.last);
        }
    }
}

TEST(FieldDistributionSettings, SavedAsTheRunUsesThemAndReadBackClamped) {
    MemoryProfile p;
    FieldFuriwakeOptions o = Dist(3, {u8"x", u8"", u8"y"}, {0, 3}, 0, 0, 1, {0, 1, 0, 0, 1});
    // The empty second box ends the count, so y in the third is not used.
    EXPECT_EQ(o.DistributionCount(), 1);
    o.Save(p);
    EXPECT_EQ(p.GetString("FieldFuriwake", "Moji0", "?"), "x");
    // The unused y is stored as an empty text. The default "?" tells that apart from a key that
    // was never written.
    EXPECT_EQ(p.GetString("FieldFuriwake", "Moji2", "?"), "");
    EXPECT_EQ(p.GetInt("FieldFuriwake", "KeyField", -1), 2);
    EXPECT_EQ(p.GetInt("FieldFuriwake", "Opt1", -1), 1);
    EXPECT_EQ(p.GetInt("FieldFuriwake", "Handan1", -1), 3);

    // Values outside the range are stored on purpose. The kinds are pulled to the nearest end, -4
    // to 0 and 9 to 3, while an And of 2 is read as 0 and not as 1.
    p.WriteInt("FieldFuriwake", "Handan0", -4);
    p.WriteInt("FieldFuriwake", "Handan1", 9);
    p.WriteInt("FieldFuriwake", "And", 2);
    FieldFuriwakeOptions r;
    r.Load(p, 2); // two fields: the stored third is read as the last
    EXPECT_EQ(r.KeyField, 1);
    EXPECT_EQ(r.Handan[0], 0);
    EXPECT_EQ(r.Handan[1], 3);
    EXPECT_EQ(r.Handan[2], 1); // the default
    EXPECT_EQ(r.And, 0);
    EXPECT_EQ(r.Opt, (MatchBoxes{0, 1, 0, 0, 1}));
    // Match() gives the same boxes under named places: the second is hyphens, the fourth case and
    // the fifth old and new kanji.
    EXPECT_EQ(r.Match()[MatchIgnoreHyphens], 1);
    EXPECT_EQ(r.Match()[MatchOldNewKanji], 1);
    EXPECT_EQ(r.Match()[MatchIgnoreCase], 0);
}

} // namespace
} // namespace dv::test
