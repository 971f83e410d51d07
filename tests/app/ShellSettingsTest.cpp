/*
 * Checks the rules behind the user eras, the list of old and new kanji forms and the version
 * history. Era rows pass through ValidateEraRows, which fills the cells, and then ApplyEraCells,
 * which stores them if they differ. The kanji pairs are loaded by Fill, changed in the list and
 * written back by Close. Answers to questions are queued before the call that asks.
 */
#include <gtest/gtest.h>

#include "app/ShellSettings.h"
#include "common/OldNew.h"
#include "common/StringTable.h"
#include "support/FakeUi.h"
#include "support/SjisText.h"

namespace dv::test {
namespace {

using Rows = std::array<EraRowInput, 5>;

// Only the name goes through J, so a case with a full-width initial has to build its row without
// this helper.
EraRowInput Era(const char* initial, const char* day, const char8_t* name) {
    return {initial, day, J(name)};
}

TEST(EraRows, RefusalsNameTheMessageAndTheControl) {
    struct Case {
        const char* what;
        Rows rows;
        // The message, then the row and column of the control at fault, both from 0: column 0 is
        // the initial, 1 the day, 2 the name.
        EraRefusal expected;
    };
    // Rows not given stay empty. A day must come after the one before it, and the first row is
    // measured against 平成's first day, so 19890108 itself is refused. A name must have four bytes:
    // one kanji has two, three have six.
    const Case cases[] = {
        {"a two-byte initial", {Era("AB", "20300101", u8"新元")}, {30574, 0, 0}},
        {"a digit initial", {Era("1", "20300101", u8"新元")}, {30574, 0, 0}},
        {"a full-width initial", {EraRowInput{J(u8"Ａ"), "20300101", J(u8"新元")}}, {30574, 0, 0}},
        {"first era on 平成's first day", {Era("A", "19890108", u8"新元")}, {30577, 0, 1}},
        {"two rows on one day",
         {Era("A", "20300101", u8"新元"), Era("B", "20300101", u8"次元")},
         {30577, 1, 1}},
        {"no name", {Era("A", "20300101", u8"")}, {30575, 0, 2}},
        {"one kanji", {Era("A", "20300101", u8"新")}, {30576, 0, 2}},
        {"three kanji", {Era("A", "20300101", u8"新元号")}, {30576, 0, 2}},
    };
    for (const Case& c : cases) {
        EraCells cells;
        const EraRefusal r = ValidateEraRows(c.rows, cells);
        EXPECT_EQ(r.MessageId, c.expected.MessageId) << c.what;
        EXPECT_EQ(r.Row, c.expected.Row) << c.what;
        EXPECT_EQ(r.Column, c.expected.Column) << c.what;
    }
}

TEST(EraRows, AcceptedRowsStopAtTheFirstEmptyInitial) {
    // A first era after 平成's first day but before 令和's is accepted; any four bytes
    // make a name.
    Rows rows{Era("A", "20190501", u8"新元"), Era("", "20400101", u8"次元"), Era("C", "20500101", u8"後元")};
    rows[0].Name = "ABCD";
    EraCells cells;
    EXPECT_EQ(ValidateEraRows(rows, cells).MessageId, 0);
    EXPECT_EQ(cells[0], "A");
    EXPECT_EQ(cells[1], "20190501");
    EXPECT_EQ(cells[2], "ABCD");
    // Three cells make a row, so index 3 is the second row's initial. It is empty, which drops
    // that row's day and name and the whole filled row after it.
    for (size_t i = 3; i < cells.size(); ++i) EXPECT_EQ(cells[i], "") << i;
}

TEST(EraCellsWrite, OnlyAChangeWritesAllFifteenValues) {
    TestApp t;
    t.app.UserEraTable[0] = {"A", "20300101", J(u8"新元")};
    t.app.UserEraTable[1] = {"B", "20400101", J(u8"次元")};
    t.app.UserEraTable[2] = {"C", "20500101", J(u8"後元")};

    // OK without a change writes nothing.
    EXPECT_FALSE(ApplyEraCells(t.app, EraCellsOf(t.app)));
    EXPECT_FALSE(t.profile.Has("Sys", "Gen00"));

    // Emptying row 2 empties rows 2 to 5: Gen10 up to Gen42 are written empty.
    Rows rows{Era("A", "20300101", u8"新元"), Era("", "", u8""), Era("C", "20500101", u8"後元")};
    EraCells cells;
    ASSERT_EQ(ValidateEraRows(rows, cells).MessageId, 0);
    EXPECT_TRUE(ApplyEraCells(t.app, cells));
    EXPECT_EQ(t.profile.GetString("Sys", "Gen00", "?"), "A");
    EXPECT_EQ(t.profile.GetString("Sys", "Gen02", "?"), J(u8"新元"));
    // The digits are row and column from 0, so Gen12 is the second row's name. Has tells a value
    // written empty from one that was not written.
    for (const char* name : {"Gen10", "Gen11", "Gen12", "Gen20", "Gen22", "Gen42"}) {
        EXPECT_TRUE(t.profile.Has("Sys", name)) << name;
        EXPECT_EQ(t.profile.GetString("Sys", name, "?"), "") << name;
    }
    EXPECT_EQ(t.app.UserEraTable[2].Initial, "");
}

struct OldNew : ::testing::Test {
    TestApp t;
    OldNewPairList list;
    std::string Stored() { return t.profile.GetString("Last", "OldNew", ""); }
    // Needs a message already shown: back() on an empty list is undefined.
    std::string LastText() { return t.ui.Messages.back().Text; }
};

TEST_F(OldNew, FillTakesTheDefaultAndResetBringsItBack) {
    list.Fill();
    // Nothing is stored yet, so Fill takes the default table and also writes it to the profile,
    // without waiting for Close.
    ASSERT_EQ(list.Rows.size(), 306u);
    EXPECT_EQ(Stored(), DefaultOldNewText());
    list.Rows.resize(3);
    t.ui.QueueAnswer(mb::IdYes);
    list.Reset(nullptr);
    EXPECT_EQ(list.Rows.size(), 306u);
    EXPECT_EQ(list.Changed, 1);
    EXPECT_EQ(LastText(), LoadStringById(30127));
}

TEST_F(OldNew, RegisterRefusesBadFormsRepeatsAndAFullList) {
    t.profile.WriteString("Last", "OldNew", J(u8"舊旧"));
    list.Fill();
    struct Case {
        std::string oldForm, newForm, message;
        OldNewPairList::Focus focus;
    };
    // The first three cases fail on the form of one box, and the focus goes to that box. The last
    // has two good forms but repeats the stored pair, so the focus goes to the list.
    const Case cases[] = {
        {"", J(u8"旧"), LoadStringById(30008), OldNewPairList::Focus::OldEdit},
        {"A", J(u8"旧"), std::string("漢字一文字を") + LoadStringById(30129), OldNewPairList::Focus::OldEdit},
        {J(u8"舊"), J(u8"旧字"), std::string("漢字一文字を") + LoadStringById(30129),
         OldNewPairList::Focus::NewEdit},
        {J(u8"舊"), J(u8"旧"), LoadStringById(30128), OldNewPairList::Focus::List},
    };
    for (const Case& c : cases) {
        const auto outcome = list.Register(nullptr, c.oldForm, c.newForm);
        EXPECT_EQ(LastText(), c.message) << U(c.oldForm);
        EXPECT_EQ(outcome.FocusOn, c.focus) << U(c.oldForm);
    }
    EXPECT_EQ(list.Rows.size(), 1u);
    EXPECT_EQ(list.Changed, 0);
    // The existing pair is the row shown; the same old form with another new form is added.
    EXPECT_EQ(list.Register(nullptr, J(u8"舊"), J(u8"旧")).Row, 0);
    EXPECT_EQ(list.Register(nullptr, J(u8"舊"), J(u8"新")).Row, 1);

    // Copies of the first row bring the list to its limit of 400 without Register. The pair tried
    // next is valid and new, so the limit is the one reason left to refuse it.
    list.Rows.resize(400, list.Rows[0]);
    const size_t shown = t.ui.Messages.size();
    list.Register(nullptr, J(u8"亞"), J(u8"亜"));
    EXPECT_EQ(t.ui.Messages.size(), shown + 1);
    EXPECT_EQ(LastText(), LoadStringById(30130));
    EXPECT_EQ(list.Rows.size(), 400u);

    list.Close(t.profile);
    // A pair is two kanji of two bytes with nothing between, so 400 rows make 1600 bytes.
    EXPECT_EQ(Stored().size(), 1600u);
}

TEST_F(OldNew, DeletingEveryRowKeepsTheStoredTable) {
    t.profile.WriteString("Last", "OldNew", J(u8"舊旧亞亜"));
    list.Fill();
    t.ui.QueueAnswer(mb::IdNo);
    list.Delete(nullptr, 0);
    EXPECT_EQ(list.Rows.size(), 2u);
    EXPECT_EQ(LastText(), U(J(u8"舊旧")) + "\n" + LoadStringById(30035));
    // One answer for each deletion. Both delete row 0, because the second pair moves up when the
    // first is gone.
    t.ui.QueueAnswer(mb::IdYes);
    t.ui.QueueAnswer(mb::IdYes);
    list.Delete(nullptr, 0);
    list.Delete(nullptr, 0);
    EXPECT_TRUE(list.Rows.empty());
    list.Close(t.profile);
    EXPECT_EQ(Stored(), J(u8"舊旧亞亜"));
}

TEST_F(OldNew, LookupFindsEitherFormAndCopiesAllRows) {
    t.profile.WriteString("Last", "OldNew", J(u8"舊旧亞亜"));
    list.Fill();
    // Row counts from 0, and -1 means not found; the numbers in the copied text count from 1.
    EXPECT_EQ(list.Lookup(nullptr, J(u8"亜")).Row, 1);
    EXPECT_EQ(list.Lookup(nullptr, J(u8"舊")).Row, 0);
    EXPECT_EQ(list.Lookup(nullptr, J(u8"新")).Row, -1);
    EXPECT_EQ(LastText(), std::string("『新』は") + LoadStringById(30137));
    EXPECT_EQ(list.Lookup(nullptr, "abc").FocusOn, OldNewPairList::Focus::LookupEdit);
    EXPECT_EQ(LastText(), std::string("漢字１文字を") + LoadStringById(30129));
    EXPECT_EQ(list.ClipboardText(), J(u8"1\t舊\t旧\n2\t亞\t亜\n"));
}

TEST(VersionHistory, NewestFirstEachLineEnded) {
    const std::string text = VersionHistoryText();
    // String 30200 must stand last: it starts at the text's length less its own length and less 2
    // for the closing line end.
    EXPECT_EQ(text.rfind(LoadStringById(30200)), text.size() - std::string(LoadStringById(30200)).size() - 2);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    // Without a string 30201 the check is skipped, since find must not be given a null pointer.
    if (const char* newest = LoadStringById(30201)) {
        EXPECT_EQ(text.find(newest), 0u);
    }
    EXPECT_EQ(text.find("Ver. 1.00"), text.rfind("Ver. "));
}

} // namespace
} // namespace dv::test
