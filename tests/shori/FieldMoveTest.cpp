// Field move through the store: records in, a condition, records out.
#include <gtest/gtest.h>

#include <limits>

#include "shori/FieldFixture.h"
#include "shori/field/FieldMove.h"

namespace dv::test {
namespace {

// Runs field moves on loaded records and compares the records that come out. The Move helper turns
// 1-based field numbers into options with bounds that let any finite number through; the tests add
// the text or bounds, select records and run the move through the fixture's Run. The main test
// works through a table of conditions on one set of records, and the others cover double-byte
// text, the record range and the parsing of typed bounds. The class adds nothing to its base and
// serves to name the suite.
class FieldMove : public FieldTest {};

// Options with 1-based destinations (0 = not used).
FieldMoveOptions Move(int source, std::vector<int> targets, MoveCondition kind, bool firstOnly = true,
                      bool blankSource = false) {
    FieldMoveOptions o;
    o.Source = source - 1;
    // A 0 becomes -1, the unused mark; slots beyond the list keep their default.
    for (size_t i = 0; i < targets.size(); ++i) o.Targets[i] = targets[i] - 1;
    o.Kind = kind;
    o.FirstOnly = firstOnly;
    o.BlankSource = blankSource;
    // lowest() is the most negative double; min() would be the smallest positive one and shut out
    // 0, which blank fields read as.
    o.Lower = std::numeric_limits<double>::lowest();
    o.Upper = std::numeric_limits<double>::max();
    return o;
}

TEST_F(FieldMove, MovesIntoTheDestinationsThatMeetTheCondition) {
    using K = MoveCondition;
    // Record 2 has an empty source and stays unchanged in each case. Record 3 is short:
    // destinations it lacks are skipped and no fields are added.
    const Recs in = {"S,x,,y,x", ",x,x,x,x", "S,1", "S,150,,abc,50"};
    struct Case {
        const char* name;
        FieldMoveOptions o;
        const char* text;
        double lower, upper;
        Recs want;
    } cases[] = {
        {"equal, every destination",
         Move(1, {2, 3, 4, 5}, K::Equal, false),
         "x",
         0,
         0,
         {"S,S,,y,S", ",x,x,x,x", "S,1", "S,150,,abc,50"}},
        // The lowest field number qualifies first, whatever the box order.
        {"equal, first only",
         Move(1, {5, 2}, K::Equal, true),
         "x",
         0,
         0,
         {"S,S,,y,x", ",x,x,x,x", "S,1", "S,150,,abc,50"}},
        {"contains at character starts",
         Move(1, {2, 4}, K::Contains, false),
         "y",
         0,
         0,
         {"S,x,,S,x", ",x,x,x,x", "S,1", "S,150,,abc,50"}},
        {"not blank, source emptied",
         Move(1, {3, 4}, K::NotBlank, false, true),
         "",
         0,
         0,
         {",x,,S,x", ",x,x,x,x", "S,1", ",150,,S,50"}},
        // Blank and non-numeric read as 0; 150 lies above the bound.
        {"range up to 100",
         Move(1, {2, 3, 4, 5}, K::Range, false),
         "",
         std::numeric_limits<double>::lowest(),
         100,
         {"S,S,S,S,S", ",x,x,x,x", "S,S", "S,150,S,S,S"}},
        {"destination beyond the record",
         Move(1, {2, 9}, K::NotBlank, false),
         "",
         0,
         0,
         {"S,S,,y,x", ",x,x,x,x", "S,S", "S,S,,abc,50"}},
        // The source tested as its own destination stays, then the blank flag empties it.
        {"source as destination",
         Move(1, {1}, K::NotBlank, false, true),
         "",
         0,
         0,
         {",x,,y,x", ",x,x,x,x", ",1", ",150,,abc,50"}},
        {"no destinations", Move(1, {}, K::NotBlank, false, true), "", 0, 0, in},
    };
    // In "not blank, source emptied", record 1 moves S into field 4 and loses its source, while
    // record 3 has neither field 3 nor 4 and keeps its S: the source is emptied only where
    // something was moved.
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load(in);
        SelectAll();
        c.o.Text = c.text;
        // Other conditions keep the wide bounds from Move, so the zeros in their rows have no
        // effect.
        if (c.o.Kind == K::Range) c.o.Lower = c.lower, c.o.Upper = c.upper;
        // The run is committed even when nothing moves, as in "no destinations".
        ASSERT_EQ(Run([&] { return RunFieldMove(S(), nullptr, ViewRecordRange(S()), c.o); }), 1);
        EXPECT_EQ(Records(), c.want);
    }
}

TEST_F(FieldMove, ContainsNeverMatchesTheTrailByteOfADoubleByteCharacter) {
    Load({"S,\x83\x41,A"}); // "ア" ends in 0x41
    SelectAll();
    FieldMoveOptions o = Move(1, {2, 3}, MoveCondition::Contains, false);
    o.Text = std::string("A");
    ASSERT_EQ(Run([&] { return RunFieldMove(S(), nullptr, ViewRecordRange(S()), o); }), 1);
    EXPECT_EQ(Records(), Recs({"S,\x83\x41,S"}));
}

// A blank field reads as 0 and lies within the default bounds, so field 2 would qualify in all
// three records; only the selection holds the move back.
TEST_F(FieldMove, OnlyTargetRecordsChange) {
    Load({"S,,", "S,,", "S,,"});
    Select(1, 1);
    const FieldMoveOptions o = Move(1, {2}, MoveCondition::Range, false);
    ASSERT_EQ(Run([&] { return RunFieldMove(S(), nullptr, ViewRecordRange(S()), o); }), 1);
    EXPECT_EQ(Records(), Recs({"S,,", "S,S,", "S,,"}));
}

// An empty bound leaves that side open. " 1.5e1x" reads as 15: the leading space is skipped and
// the text after the number ignored. Reversed bounds give false, but both values are still stored.
TEST_F(FieldMove, BoundsAsTyped) {
    const struct {
        const char *min, *max;
        bool ok;
        double lower, upper;
    } cases[] = {
        {"", "-3", true, std::numeric_limits<double>::lowest(), -3},
        {"2", "", true, 2, std::numeric_limits<double>::max()},
        {"5", "1", false, 5, 1},
        {" 1.5e1x", "20", true, 15, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.min) + " / " + c.max);
        double lower = 0, upper = 0;
        EXPECT_EQ(ReadMoveBounds(c.min, c.max, lower, upper), c.ok);
        EXPECT_EQ(lower, c.lower);
        EXPECT_EQ(upper, c.upper);
    }
}

} // namespace
} // namespace dv::test
