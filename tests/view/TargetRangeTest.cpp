/*
 * Checks how a target range of records and fields is written as text, read back, restored from the
 * profile and changed by the dialog's buttons and spins. The selection lives in the fixture's
 * variables, and each TargetRange made by Range() works on them, so a test sets them, calls a
 * method and reads them again. FakeRangeDialog holds what the dialog would show, and an answer is
 * queued before the call that asks. Records are counted from 0 in the variables and from 1 in the
 * texts, so "7" is index 6.
 */
#include <gtest/gtest.h>

#include <array>
#include <map>

#include "common/StringTable.h"
#include "platform/Cp932.h"
#include "support/FakeUi.h"
#include "view/TargetRange.h"

namespace dv {
namespace {

// The range texts are made in code page 932 and the literals here are UTF-8, so one side has to be
// converted before comparing.
std::string U(const std::string& cp932) {
    return Cp932ToUtf8(cp932);
}

struct FakeRangeDialog : TargetRangeDialog {
    std::map<int, std::string> Texts; // UTF-8
    // -9 is no value the tests expect, so a 0 or 1 found later must have come through
    // SetDialogRecordRange.
    int First = -9, Last = -9;
    UiOwner RangeOwner() override { return this; }
    void SetRangeText(int control, const std::string& utf8) override { Texts[control] = utf8; }
    void SetDialogRecordRange(int first, int last) override {
        First = first;
        Last = last;
    }
};

struct Fixture : ::testing::Test {
    test::TestApp t;
    // -1 stands for no selected record and for no current field.
    int first = -1, last = -1, current = -1;
    // One entry per field, with field 1 at index 0; nonzero means marked.
    std::array<int, MaxGridFields> marks{};
    int records = 1000, fields = 10;
    FakeRangeDialog dlg;
    // The selection is passed so that changes come back: after a call, first, last, marks and
    // current hold the result. Redraw belongs to the returned object instead.
    TargetRange Range() { return {{first, last, marks.data(), current, records, fields}, t.profile}; }
    std::string Marks() const {
        std::string s;
        for (int i = 0; i < fields; ++i) s += marks[i] ? '1' : '0';
        return s;
    }
    // An empty argument leaves its key untouched rather than clearing it, so one of the two texts
    // can be kept alone.
    void Save(const std::string& recordUtf8, const std::string& fieldUtf8) {
        if (!recordUtf8.empty()) t.profile.WriteString("Last", "SelRecord", Utf8ToCp932(recordUtf8));
        if (!fieldUtf8.empty()) t.profile.WriteString("Last", "SelField", Utf8ToCp932(fieldUtf8));
    }
};

TEST(TargetRangeText, RecordAndFieldForms) {
    EXPECT_EQ(U(RecordRangeText(6, 6)), "7");
    // Indexes 11 and 1249 become 12 and 1,250: both ends go up by one and get a comma for the
    // thousands.
    EXPECT_EQ(U(RecordRangeText(11, 1249)), "12 ～ 1,250");
    EXPECT_EQ(U(RecordRangeText(0, 12344)), "1 ～ 12,345");
    // This form takes a record count, not an index, and writes both ends even for one record,
    // where RecordRangeText writes a single number.
    EXPECT_EQ(U(AllRangeText(1)), "1 ～ 1");
    EXPECT_EQ(U(AllRangeText(1234567)), "1 ～ 1,234,567");
    EXPECT_EQ(GroupDigits(999), "999");
    EXPECT_EQ(GroupDigits(1000), "1,000");
    // The dash is the double-byte wave dash of code page 932.
    EXPECT_EQ(RangeDash(), std::string(" \x81\x60 "));
}

TEST(TargetRangeText, KeptRecordTextsAreClampedAndOrdered) {
    struct Case {
        const char* text; // UTF-8
        int records;
        bool ok;
        int first, last;
    } cases[] = {
        {"900 ～ 10", 1000, true, 9, 899},
        {"0", 1000, true, 0, 0},
        {"5000", 1000, true, 999, 999},
        {"12 ～ 1,250", 2000, true, 11, 1249},
        {"7", 1000, true, 6, 6},
        {"3 ～ 9", 0, false, 0, 0},
        {"", 1000, false, 0, 0},
        {"x ～ 4", 10, true, 0, 3},
        {"1 ～ 12,345", 20000, true, 0, 12344},
    };
    // In the first row 900 and 10 are swapped, then lowered by one to 9 and 899. "0" is raised to
    // the first record, "5000" falls to the last of 1000, index 999, and an end that is no number
    // counts as the first record. With 0 records no index is valid, so the read fails.
    for (const auto& c : cases) {
        int f = -5, l = -5;
        bool ok = ParseRecordRangeText(Utf8ToCp932(c.text), c.records, f, l);
        EXPECT_EQ(ok, c.ok) << c.text;
        if (ok && c.ok) {
            EXPECT_EQ(f, c.first) << c.text;
            EXPECT_EQ(l, c.last) << c.text;
        }
    }
    // A text written for a range reads back the same range.
    int f = 0, l = 0;
    // The text between the two calls is "1,234 ～ 54,321", so the reader has to drop the commas it
    // meets inside a number.
    ASSERT_TRUE(ParseRecordRangeText(RecordRangeText(1233, 54320), 100000, f, l));
    EXPECT_EQ(f, 1233);
    EXPECT_EQ(l, 54320);
}

// A comma separates fields in "3, 5" but groups digits in "1 ～ 1,200", and the reader must tell
// the two apart. The current field becomes the lowest one marked: "4 ～ 2" marks fields 2 to 4 and
// gives index 1.
TEST_F(Fixture, KeptFieldTextsAddMarks) {
    struct Case {
        const char* text;
        int fieldCount;
        const char* eMarks; // first 12 fields at most
        int eCurrent;
    } cases[] = {
        {"3, 5", 10, "0010100000", 2},   {"1 ～ 4", 10, "1111000000", 0}, {"12", 10, "0000000001", 9},
        {"4 ～ 2", 10, "0111000000", 1}, {"2,,5", 10, "0100000000", 1}, // stops at the first empty token
    };
    for (const auto& c : cases) {
        marks.fill(0);
        current = -1;
        fields = c.fieldCount;
        EXPECT_TRUE(ApplyFieldRangeText(Utf8ToCp932(c.text), Range().Sel));
        EXPECT_EQ(Marks(), c.eMarks) << c.text;
        EXPECT_EQ(current, c.eCurrent) << c.text;
    }
    // 1 ～ 1,200 on 1,500 fields.
    marks.fill(0);
    fields = 1500;
    ApplyFieldRangeText(Utf8ToCp932("1 ～ 1,200"), Range().Sel);
    EXPECT_EQ(Range().Sel.MarkedFieldCount(), 1200);
    // Index 1199 is field 1,200, the last in the range; field 1,201 has to stay unmarked.
    EXPECT_EQ(marks[1199], 1);
    EXPECT_EQ(marks[1200], 0);
}

TEST_F(Fixture, SetupWithNothingSelectedOrSavedAsksBeforeTakingEverything) {
    fields = 3;
    // No: nothing is selected, shown or kept.
    t.ui.QueueAnswer(mb::IdNo);
    auto r = Range();
    // The result tells what was already there: 1 for records, 2 for fields, 3 for both, 0 when
    // everything was taken after Yes, and -1 after No.
    EXPECT_EQ(r.SetupTargetRange(dlg), -1);
    ASSERT_EQ(t.ui.Messages.size(), 1u);
    EXPECT_EQ(t.ui.Messages[0].Text, LoadStringById(30322));
    EXPECT_EQ(first, -1);
    EXPECT_EQ(Marks(), "000");
    EXPECT_TRUE(dlg.Texts.empty());
    // The default "-" comes back only if the key was not written; an empty text stored there would
    // show up as "".
    EXPECT_EQ(t.profile.GetString("Last", "SelRecord", "-"), "-");
    EXPECT_EQ(t.profile.GetString("Last", "SelField", "-"), "-");
    // Yes: all records and fields, the texts for all of them, kept for the next dialog.
    t.ui.QueueAnswer(mb::IdYes);
    auto r2 = Range();
    EXPECT_EQ(r2.SetupTargetRange(dlg), 0);
    // The list still holds the question answered with No, so 2 means that one more was asked.
    EXPECT_EQ(t.ui.Messages.size(), 2u);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 999);
    EXPECT_EQ(Marks(), "111");
    EXPECT_EQ(current, 0);
    EXPECT_EQ(dlg.Texts[RecordRangeControl], "1 ～ 1,000");
    EXPECT_EQ(dlg.Texts[FieldRangeControl], "1 ～ 3");
    EXPECT_EQ(U(t.profile.GetString("Last", "SelRecord", "")), "1 ～ 1,000");
    EXPECT_EQ(U(t.profile.GetString("Last", "SelField", "")), "1 ～ 3");
    // The next dialog on new data restores what was kept and asks no more.
    first = last = -1;
    marks.fill(0);
    current = -1;
    FakeRangeDialog d2;
    auto r3 = Range();
    EXPECT_EQ(r3.SetupTargetRange(d2), 3);
    EXPECT_EQ(t.ui.Messages.size(), 2u);
    EXPECT_EQ(Marks(), "111");
}

TEST_F(Fixture, SetupRestoresTheSavedRangeAndWritesItBack) {
    Save("900 ～ 10", "3, 5");
    auto r = Range();
    EXPECT_EQ(r.SetupTargetRange(dlg), 3);
    EXPECT_TRUE(r.Redraw);
    EXPECT_EQ(first, 9);
    EXPECT_EQ(last, 899);
    EXPECT_EQ(current, 2);
    EXPECT_EQ(dlg.Texts[RecordRangeControl], "10 ～ 900");
    EXPECT_EQ(dlg.Texts[FieldRangeControl], "3, 5");
}

TEST_F(Fixture, SetupCompletesAGivenRecordOrFieldSelection) {
    // Only a record is given here, so the fields are filled up to all ten and the first becomes
    // current.
    first = last = 6;
    auto r = Range();
    EXPECT_EQ(r.SetupTargetRange(dlg), 1);
    EXPECT_EQ(dlg.Texts[RecordRangeControl], "7");
    EXPECT_EQ(dlg.Texts[FieldRangeControl], "1 ～ 10");
    EXPECT_EQ(current, 0);

    // Now the other half: field 5 alone is given, at index 4, and the records are widened to all.
    first = last = -1;
    marks.fill(0);
    marks[4] = 1;
    current = 4;
    FakeRangeDialog d2;
    auto r2 = Range();
    EXPECT_EQ(r2.SetupTargetRange(d2), 2);
    EXPECT_EQ(d2.Texts[RecordRangeControl], "1 ～ 1,000");
    EXPECT_EQ(d2.Texts[FieldRangeControl], "5");
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 999);
}

TEST_F(Fixture, SetupClampsASavedRangeBeyondTheDataAndAsksWhenNothingCanBeTaken) {
    records = 5;
    // Both ends lie beyond the 5 records and are clamped to index 4, so the range shrinks to one
    // record and its text has no dash.
    Save("100 ～ 200", "");
    auto r = Range();
    EXPECT_EQ(r.SetupTargetRange(dlg), 1); // clamped to the last record; no field kept: all fields
    EXPECT_TRUE(t.ui.Messages.empty());
    EXPECT_EQ(first, 4);
    EXPECT_EQ(last, 4);
    EXPECT_EQ(Marks(), "1111111111");
    EXPECT_EQ(dlg.Texts[RecordRangeControl], "5");
    EXPECT_EQ(dlg.Texts[FieldRangeControl], "1 ～ 10");
    // With no records and no fields nothing is restored and the question decides.
    first = last = -1;
    marks.fill(0);
    current = -1;
    records = fields = 0;
    t.ui.QueueAnswer(mb::IdNo);
    FakeRangeDialog d2;
    auto r2 = Range();
    EXPECT_EQ(r2.SetupTargetRange(d2), -1);
    ASSERT_EQ(t.ui.Messages.size(), 1u);
    EXPECT_EQ(t.ui.Messages[0].Text, LoadStringById(30322));
    EXPECT_TRUE(d2.Texts.empty());
}

TEST_F(Fixture, RangeButtonsAskAndWidenTheRange) {
    first = 0;
    last = 999;
    // One object serves several calls although first and last are set in between, because it reads
    // the fixture's variables and not copies.
    auto r = Range();
    r.OnTargetAllRecords(dlg); // already all records: no question
    EXPECT_TRUE(t.ui.Messages.empty());

    first = last = 3;
    t.ui.QueueAnswer(mb::IdYes);
    r.OnTargetAllRecordsKeep(dlg);
    // The text set by the record buttons ends in a line feed, unlike the one SetupTargetRange
    // shows.
    EXPECT_EQ(dlg.Texts[RecordRangeControl], "1 ～ 1,000\n");
    EXPECT_EQ(dlg.First, 0);
    EXPECT_EQ(dlg.Last, 999);

    t.ui.QueueAnswer(mb::IdYes);
    r.OnTargetFromSecondRecord(dlg);
    EXPECT_EQ(t.ui.Messages.back().Text,
              std::string("対象レコードを第2レコードから、") + LoadStringById(30004));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(dlg.Texts[RecordRangeControl], "2 ～ 1,000\n");

    t.ui.QueueAnswer(mb::IdNo);
    r.OnTargetAllRecordsKeep(dlg);
    EXPECT_EQ(first, 0 + 1); // No changes nothing, but the dialog's copy follows the view
    EXPECT_EQ(dlg.First, 1);

    fields = 3;
    marks.fill(0);
    t.ui.QueueAnswer(mb::IdYes);
    auto r3 = Range();
    r3.OnTargetAllFields(dlg);
    // The button lists the fields one by one, where SetupTargetRange writes "1 ～ 3" for the same
    // marks.
    EXPECT_EQ(dlg.Texts[FieldRangeControl], "1, 2, 3");
    EXPECT_EQ(U(t.profile.GetString("Last", "SelField", "")), ""); // not written by the button
}

TEST_F(Fixture, ShowTargetFieldsRefusesAllFieldsWhenForbidden) {
    fields = 4;
    auto r = Range();
    EXPECT_EQ(r.ShowTargetFields(dlg, 1), 0); // nothing saved: all fields restored
    EXPECT_EQ(t.ui.Messages.back().Text, LoadStringById(30323));
    EXPECT_TRUE(dlg.Texts.empty());
    // Marks already set would count as the selection, so they are cleared to let the saved text
    // decide. Two of four fields are not all, and the call succeeds.
    marks.fill(0);
    Save("", "2, 4");
    EXPECT_EQ(r.ShowTargetFields(dlg, 1), 1);
    EXPECT_EQ(dlg.Texts[FieldRangeControl], "2, 4");
    first = last = -1;
    EXPECT_EQ(r.ShowTargetRecords(dlg), 1);
    EXPECT_EQ(dlg.Texts[RecordRangeControl], "1 ～ 1,000");
}

TEST_F(Fixture, SingleFieldSpinsAndMarkField) {
    fields = 5;
    auto r = Range();
    // The arguments are the field number shown and the step: 1 - 1 gives 0 and is held at 1, and 5
    // + 1 below is held at 5.
    r.OnFieldSpinDelta(1, -1); // below 1 keeps field 1
    EXPECT_EQ(Marks(), "10000");
    EXPECT_EQ(current, 0);
    r.OnFieldSpinDelta(5, 1);
    EXPECT_EQ(Marks(), "00001");
    // Fields are counted from 1 here, which leaves 0 free to mean none: marks and current field
    // are both cleared.
    r.SelectSingleField(0);
    EXPECT_EQ(Marks(), "00000");
    EXPECT_EQ(current, -1);
    r.SelectSingleField(2);
    // MarkField counts from 0, unlike SelectSingleField: 3 marks the fourth field beside the
    // current second one.
    r.MarkField(3); // the current field keeps its mark, all others go
    EXPECT_EQ(Marks(), "01010");
    EXPECT_EQ(current, 1);
    r.MarkField(4);
    EXPECT_EQ(Marks(), "01001");
    // The key-field spin moves the current field; the other mark stays.
    r.OnCurrentFieldSpin(2);
    EXPECT_EQ(Marks(), "00101");
    EXPECT_EQ(current, 2);
    // Index 9 falls back to 4, which is already marked, so the moved mark and the old one become
    // one.
    r.OnCurrentFieldSpin(9); // clamped to the last field
    EXPECT_EQ(Marks(), "00001");
    EXPECT_EQ(current, 4);
}

// The current field wins over the saved one, which is an index from 0 and is used only when
// current is -1. Marks on other fields are dropped.
TEST_F(Fixture, EstablishSingleTargetField) {
    struct Case {
        const char* name;
        const char* marks; // before
        int current, saved;
        const char* eMarks;
        int eCurrent;
        bool redraw;
    } cases[] = {
        {"the current field alone stays", "01100", 1, 4, "01000", 1, true},
        {"one marked current field is left as it is", "00100", 2, 0, "00100", 2, false},
        {"no current field: the saved one", "00000", -1, 3, "00010", 3, true},
        {"a saved field beyond the data is the last", "10000", -1, 9, "00001", 4, true},
    };
    for (const auto& c : cases) {
        fields = 5;
        marks.fill(0);
        for (int i = 0; c.marks[i]; ++i) marks[static_cast<size_t>(i)] = c.marks[i] - '0';
        current = c.current;
        // A new object for each row keeps a Redraw set by the row before from reaching the case
        // that expects false.
        auto r = Range();
        EXPECT_EQ(r.EstablishSingleTargetField(c.saved), c.eCurrent) << c.name;
        EXPECT_EQ(Marks(), c.eMarks) << c.name;
        EXPECT_EQ(r.Redraw, c.redraw) << c.name;
    }
}

} // namespace
} // namespace dv
