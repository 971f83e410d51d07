/*
 * Checks record deletion by up to several field conditions, from the parsing of the item lists to
 * the records left over. The first tests call the list and panel helpers directly. The others go
 * through Start, which prepares a run from the parameters and the panel's values and, unless that
 * is refused, lets the worker delete under the fixture's processing protocol. Preparation also
 * writes the settings to the profile, which the last test relies on. Texts are written as UTF-8
 * here and turned into CP932 before the code under test sees them.
 */
#include <gtest/gtest.h>

#include <functional>

#include "common/DateTime.h"
#include "shori/record/LineDelGrep.h"
#include "shori/record/RecordDeleteFixture.h"

namespace dv::test {
namespace {

using Strs = std::vector<std::string>;

TEST(LineDelGrepCompile, ItemsByTheirStars) {
    struct Case {
        const char* Item;
        int Code;
        const char* Rest;
    } cases[] = {
        {"ABC", 0, "ABC"}, {"A*", 1, "A"}, {"*Z", 2, "Z"}, {"*ABC*", 3, "ABC"}, {"*B*C*", 9, "*B*C*"},
        {"A*B", 9, "A*B"}, {"*", 1, ""},   {"**", 3, ""},  {"A**", 3, ""},      {"", 0, ""},
    };
    // The code follows from where the stars stand: none gives 0, one at the end 1, one at the
    // front 2, one at both ends 3. A star left anywhere else gives 9, and the item then keeps its
    // whole text, as *B*C* does. A lone star counts as one at the end, and A** comes out as 3 with
    // an empty rest.
    for (const Case& c : cases) {
        const GrepPattern p = CompileGrepItem(c.Item);
        EXPECT_EQ(p.Code, c.Code) << c.Item;
        EXPECT_EQ(p.Rest, c.Rest) << c.Item;
    }
}

TEST(LineDelGrepCompile, OnlyTheLastItemIsTrimmedAndTheListIsCut) {
    test::TestApp t;
    // Only the blank after B goes, since B is the last of several items; the one after A is part
    // of its item and would count in a comparison.
    EXPECT_EQ(SplitGrepList(t.app, "A ,B ", 3000), (Strs{"A ", "B"}));
    EXPECT_EQ(SplitGrepList(t.app, "A ", 3000), (Strs{"A "})); // one item is taken as it is
    EXPECT_EQ(SplitGrepList(t.app, "A,", 3000), (Strs{"A", ""}));
    std::string many;
    // Builds "1 ,2 ," and so on up to 3500, each item with a blank before its comma, so that the
    // cut at 3000 falls on an item whose blank would show any trimming.
    for (int i = 1; i <= 3500; ++i) many += std::to_string(i) + " ,";
    const Strs items = SplitGrepList(t.app, many, MaxGrepStrings);
    ASSERT_EQ(items.size(), 3000u);
    EXPECT_EQ(items.back(), "3000 "); // cut, not trimmed
    // The counter stops at the limit as well: 3500 items in the text are still shown as 3,000.
    EXPECT_EQ(GrepCounterText(many), "(3,000 / 3,000)");
    EXPECT_EQ(GrepCounterText(""), "(0 / 3,000)");
    EXPECT_EQ(GrepCounterText("a,b"), "(2 / 3,000)");
}

TEST(LineDelGrepCompile, BoundsAreShownRoundedAndOpenEndsEmpty) {
    GrepSlot s;
    // A new slot has neither bounds nor dates, and the panel shows that as empty boxes rather than
    // as 0.
    EXPECT_EQ(GrepPanelOfSlot(s).Val1, "");
    EXPECT_EQ(GrepPanelOfSlot(s).Val2, "");
    EXPECT_FALSE(GrepPanelOfSlot(s).Date1.has_value());
    // The slot keeps fractions, but the panel shows whole numbers: 1.5 becomes 2 and -2.4 becomes
    // -2.
    s.Val1 = 1.5;
    s.Val2 = -2.4;
    EXPECT_EQ(GrepPanelOfSlot(s).Val1, "2");
    EXPECT_EQ(GrepPanelOfSlot(s).Val2, "-2");
}

class LineDelGrepTest : public DeleteTest {
protected:
    // Slot 1 is the panel's slot; returns 1 committed, 0 worker failed, -1 refused.
    int Start(LineDelGrepParams p, GrepFocus* focus = nullptr, const GrepPanel* panel = nullptr) {
        // p is a copy, so whatever the preparation changes in it does not reach the caller, which
        // can start again with the same parameters.
        LineDelGrepRun run;
        run.Range = AllRecordsRange();
        GrepFocus f = GrepFocus::None;
        // Without a panel of its own a test gets one made from slot 0, so the panel and the slot
        // agree. The refusal tests pass their own to make the two differ.
        const GrepPanel shown = panel ? *panel : GrepPanelOfSlot(p.Slots[0]);
        if (!PrepareLineDelGrep(nullptr, p, 0, shown, S().FieldCount, run, f)) {
            // Handed out on refusal only; after a run that went ahead the caller's value is
            // untouched.
            if (focus) *focus = f;
            return -1;
        }
        KeepCounts counts;
        return Run([&] { return LineDelGrepWorker(S(), nullptr, run, counts); });
    }
};

GrepSlot Slot(int field, int kind, std::string list = "") {
    GrepSlot s;
    s.Field = field;
    // Type lists and string lists are separate members, so the kind decides which one is filled.
    // For numbers, dates and times the list stays empty.
    s.Kind = kind;
    (kind == GrepTypes ? s.Type : s.Goku) = Utf8ToCp932(list);
    return s;
}

struct Case {
    const char* Name;
    Strs Records;
    std::function<void(LineDelGrepParams&)> Setup;
    Strs Remaining; // after deleting the matching records
};

TEST_F(LineDelGrepTest, SlotsDeleteTheMatchingRecords) {
    const Case cases[] = {
        {"begins with or ends with",
         {"1,x,Abc", "2,x,xyZ", "3,x,mid"},
         [](auto& p) { p.Slots[0] = Slot(3, GrepStrings, "A*,*Z"); },
         {"3,x,mid"}},
        {"two stars: contains; a star in the middle: never",
         {"1,aBc", "2,AyC"},
         [](auto& p) { p.Slots[0] = Slot(2, GrepStrings, "*B*,A*C"); },
         {"2,AyC"}},
        {"an ending only at a character start",
         {"1,ア", "2,xA"},
         [](auto& p) { p.Slots[0] = Slot(2, GrepStrings, "*A"); },
         {"1,ア"}},
        {"a trailing comma matches an empty field",
         {"1,", "2,B"},
         [](auto& p) { p.Slots[0] = Slot(2, GrepStrings, "A,"); },
         {"2,B"}},
        {"a lone star matches everything but the other slot decides",
         {"1,a,x", "2,b,y"},
         [](auto& p) { p.Slots[0] = Slot(2, GrepStrings, "*"), p.Slots[1] = Slot(3, GrepStrings, "x"); },
         {"2,b,y"}},
        {"FK: kanji only",
         {"1,漢字", "2,漢a"},
         [](auto& p) { p.Slots[0] = Slot(2, GrepTypes, "FK"); },
         {"2,漢a"}},
        {"FK*: a kanji first",
         {"1,漢a", "2,a漢"},
         [](auto& p) { p.Slots[0] = Slot(2, GrepTypes, "FK*"); },
         {"2,a漢"}},
        {"*FK*: some kanji; blanks in the list are dropped",
         {"1,a漢", "2,abc"},
         [](auto& p) { p.Slots[0] = Slot(2, GrepTypes, " *FK* ,　HN"); },
         {"2,abc"}},
        {"the long-vowel mark is katakana",
         {"1,ー", "2,a"},
         [](auto& p) { p.Slots[0] = Slot(2, GrepTypes, "FT"); },
         {"2,a"}},
        {"only an upper number bound",
         {"1,0", "2,-5", "3,101"},
         [](auto& p) {
             // With Val1 unset there is no lower end: 0 and -5 both match, and only 101 lies above
             // the bound.
             p.Slots[0] = Slot(2, GrepNumbers);
             p.Slots[0].Val2 = 100;
         },
         {"3,101"}},
        {"only a lower number bound",
         {"1,1e10", "2,5"},
         [](auto& p) {
             // The exponent is read: 1e10 is far above 10 and goes, whereas a reading that stopped
             // at the 1 would have kept the record.
             p.Slots[0] = Slot(2, GrepNumbers);
             p.Slots[0].Val1 = 10;
         },
         {"2,5"}},
        {"OR: a later slot decides",
         {"1,q,50", "2,q,500"},
         [](auto& p) {
             // And at 0 lets one matching slot suffice. The string z matches neither record, so
             // slot 2 decides: 50 is within 100 and goes, 500 stays.
             p.And = 0;
             p.Slots[0] = Slot(2, GrepStrings, "z");
             p.Slots[1] = Slot(3, GrepNumbers);
             p.Slots[1].Val2 = 100;
         },
         {"2,q,500"}},
        {"AND: a slot beyond a short record is skipped",
         {"1,A,x,x,x", "2,B,x,x,x,x,x,x,Q", "3,A,x,x,x,x,x,x,R"},
         [](auto& p) { p.Slots[0] = Slot(2, GrepStrings, "A"), p.Slots[1] = Slot(9, GrepStrings, "Q"); },
         {"2,B,x,x,x,x,x,x,Q", "3,A,x,x,x,x,x,x,R"}},
        {"reverse: a value that is no date matches",
         {"1,abc", "2,2024/06/01"},
         [](auto& p) {
             // Without Reverse the June date would match, being later than the lower date. Reverse
             // turns both answers round, so abc, which is not within the range, is the one
             // deleted.
             p.Slots[0] = Slot(2, GrepDates);
             p.Slots[0].Date1 = DaysFromCivil(2024, 1, 1);
             p.Slots[0].Reverse = 1;
         },
         {"2,2024/06/01"}},
        {"a time outside the day counts as within",
         {"1,25:00:00", "2,08:00:00", "3,9:00"},
         [](auto& p) {
             // Times are seconds since midnight, here 32400 to 61200. 08:00:00 is too early and
             // stays, and 9:00 stays as well although it names the lower end, because it lacks the
             // seconds.
             p.Slots[0] = Slot(2, GrepTimes);
             p.Slots[0].Time1 = 9 * 3600;
             p.Slots[0].Time2 = 17 * 3600;
         },
         {"2,08:00:00", "3,9:00"}},
        {"the options apply to the data, not to the list",
         {"1,a-b", "2,x-y"},
         [](auto& p) {
             // Case and hyphens are taken out of the field's text only. a-b is compared as AB and
             // matches the first item; x-y loses its hyphen while the second item keeps its own,
             // so they differ.
             p.Slots[0] = Slot(2, GrepStrings, "AB,x-y");
             p.Opt[MatchIgnoreCase] = p.Opt[MatchIgnoreHyphens] = 1;
         },
         {"2,x-y"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        LoadU(c.Records);
        // Fresh parameters for each case, because a Setup changes only what it needs. The cases
        // with two slots that leave And alone count on the default requiring both.
        LineDelGrepParams p;
        c.Setup(p);
        ASSERT_EQ(Start(p), 1) << Message();
        EXPECT_EQ(RecordsU(), c.Remaining);
    }
}

TEST_F(LineDelGrepTest, ThreeThousandExactItemsAndThoseBeyond) {
    std::string list;
    // The items run from 100000 to 103499 and only the first 3000 are used, so the last one that
    // counts is 102999. 103000 is in the list but beyond the cut, and its record stays.
    for (int i = 0; i < 3500; ++i) {
        if (i) list += ',';
        list += std::to_string(100000 + i);
    }
    LoadU({"1,100000", "2,102999", "3,103000", "4,999999"});
    LineDelGrepParams p;
    p.Slots[0] = Slot(2, GrepStrings, list);
    ASSERT_EQ(Start(p), 1);
    EXPECT_EQ(RecordsU(), (Strs{"3,103000", "4,999999"}));
}

TEST_F(LineDelGrepTest, RefusalsKeepTheData) {
    struct Refusal {
        const char* Name;
        std::function<void(LineDelGrepParams&, GrepPanel&)> Setup;
        int Message;
        std::string Prefix;
        GrepFocus Focus;
    } cases[] = {
        {"unknown type code",
         [](auto& p, auto& panel) {
             // The panel has to be rebuilt after the slot is filled, since Start takes the panel
             // it is given instead of making one.
             p.Slots[0] = Slot(2, GrepTypes, "FK,XX"), panel = GrepPanelOfSlot(p.Slots[0]);
         },
         30338, "「XX」\n", GrepFocus::None},
        {"a type item with a middle star",
         [](auto& p, auto& panel) {
             p.Slots[0] = Slot(2, GrepTypes, "F*K"), panel = GrepPanelOfSlot(p.Slots[0]);
         },
         30338, "「F*K」\n", GrepFocus::None},
        {"no slot used", [](auto& p, auto&) { p.Slots[0].Field = 0; }, 30352, "", GrepFocus::None},
        {"empty string list", [](auto& p, auto& panel) { p.Slots[0].Field = 2, panel.Goku.clear(); }, 30008,
         "", GrepFocus::StringList},
        {"empty type list",
         [](auto& p, auto& panel) { p.Slots[0].Field = 2, panel.Kind = GrepTypes, panel.Type = " "; }, 30008,
         "", GrepFocus::TypeList},
        {"no number bound", [](auto& p, auto& panel) { p.Slots[0].Field = 2, panel.Kind = GrepNumbers; },
         30353, "下限と上限の両方を", GrepFocus::LowerNumber},
        {"both date pickers cleared",
         [](auto& p, auto& panel) { p.Slots[0].Field = 2, panel.Kind = GrepDates; }, 30329, "",
         GrepFocus::LowerDate},
        {"times reversed",
         [](auto& p, auto& panel) {
             // The lower time is two o'clock and the upper one o'clock; the bounds are refused,
             // not swapped.
             p.Slots[0].Field = 2, panel.Kind = GrepTimes, panel.Time1 = 7200, panel.Time2 = 3600;
         },
         30070, "", GrepFocus::LowerTime},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.Name);
        LoadU({"1,A", "2,B"});
        LineDelGrepParams p;
        GrepPanel panel;
        c.Setup(p, panel);
        GrepFocus focus = GrepFocus::None;
        EXPECT_EQ(Start(p, &focus, &panel), -1);
        EXPECT_TRUE(Shown(c.Message));
        // rfind with position 0 tests only the start of the text, so an empty prefix accepts any
        // message and leaves the check to the number above.
        EXPECT_EQ(Message().rfind(c.Prefix, 0), 0u) << Message();
        EXPECT_EQ(focus, c.Focus);
        EXPECT_EQ(RecordsU(), (Strs{"1,A", "2,B"}));
    }
}

TEST_F(LineDelGrepTest, NothingMatchingAndTheProfileKeptByARefusedStart) {
    LoadU({"1,A", "2,B"});
    LineDelGrepParams p;
    p.Slots[0] = Slot(2, GrepStrings, "Z");
    EXPECT_EQ(Start(p), 0);
    EXPECT_EQ(Message(), S8(u8"条件に合致するレコードはありませんでした"));
    // The bad type code sits in slot 2, outside the panel, so it reaches the compile straight from
    // the parameters.
    p.Slots[1] = Slot(2, GrepTypes, "QQ");
    EXPECT_EQ(Start(p), -1);
    LineDelGrepParams back;
    back.Load(Prof(), S().FieldCount);
    EXPECT_EQ(back.Slots[1].Type, "QQ"); // written before the compile refused it
    EXPECT_EQ(back.Slots[0].Goku, "Z");
    EXPECT_EQ(back.Slots[1].Field, 2);
}

} // namespace
} // namespace dv::test
