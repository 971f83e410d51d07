// Sort-key slots: the checks before a run, the profile, ".skey" files and the header menu.
#include <gtest/gtest.h>

#include "document/StoreFixture.h"
#include "shori/common/SortKeySet.h"

namespace dv::test {
namespace {

// Exercises the slots that hold sort keys by passing them through each place they are kept or
// changed: the application object and profile, a text file, and the header menu's commands. Slot
// order is key order, a field is a 0-based index, and -1 marks an empty slot. The tests start from
// slots built with only their fields set, so directions and types a test does not assign are the
// defaults.
class SortKeySetTest : public StoreTest {
protected:
    // Fills slots from key 1 on; the list must not be longer than the slot array, as the index is
    // not checked.
    static SortKeySet WithFields(std::vector<int> fields) {
        SortKeySet s;
        for (size_t i = 0; i < fields.size(); ++i) s.Slots[i].Field = fields[i];
        return s;
    }
};

TEST_F(SortKeySetTest, HolesAndTwiceUsedFieldsAreRefusedWithTheirKeyNumber) {
    struct Case {
        std::vector<int> Fields; // -1 = none
        std::string Message;     // empty: accepted
    };
    // A gap counts only when a later slot is used: {0, 1, -1, -1, 4} names key 3, the first empty
    // one, while {0, 2, 5} passes with its tail empty. A field used twice is reported under the
    // lower of its two key numbers.
    const Case cases[] = {
        {{-1, 2}, "第1ソートキーが指定されていません"},
        {{0, -1, 3}, "第2ソートキーが指定されていません"},
        {{0, 1, -1, -1, 4}, "第3ソートキーが指定されていません"},
        {{0, 1, 2, -1, 4}, "第4ソートキーが指定されていません"},
        {{3, 1, 3}, "第1ソートキーが２つのフィールドで指定されています\n１つのフィールドで指定してください"},
        {{0, 2, 2}, "第2ソートキーが２つのフィールドで指定されています\n１つのフィールドで指定してください"},
        {{0, 2, 5}, ""},
    };
    for (const Case& c : cases) {
        // Without this, the accepted case would still find the message of the refusal before it.
        Ui().Messages.clear();
        const bool ok = WithFields(c.Fields).Store(nullptr, AppObj(), "Sort2Dlg", false);
        EXPECT_EQ(ok, c.Message.empty());
        EXPECT_EQ(LastMessage(), c.Message);
    }
    // These values come from the accepted case, so it has to stay last. The profile holds fields
    // 1-based, so field 5 is stored as 6; the default of -9 shows that 0 was really written for
    // the empty fourth slot.
    EXPECT_EQ(AppObj().SortKeyCount, 3);
    EXPECT_EQ(Prof().GetInt("Sort2Dlg", "KeyField2", 0), 6);
    EXPECT_EQ(Prof().GetInt("Sort2Dlg", "KeyField3", -9), 0);
}

TEST_F(SortKeySetTest, StoreInvertsDirectionsOnRequestAndLoadStopsAtTheFirstGap) {
    SortKeySet s = WithFields({4, 1});
    s.Slots[1].Ascending = 0;
    s.Slots[1].DataType = SortAsDate;
    ASSERT_TRUE(s.Store(nullptr, AppObj(), "DblDel", true));
    EXPECT_EQ(AppObj().SortKeyAscending[0], 0);
    // Only the application object gets the inverted direction: slot 2 goes in as 0 and arrives
    // here as 1, yet loading the profile below gives 0 again.
    EXPECT_EQ(AppObj().SortKeyAscending[1], 1);
    EXPECT_EQ(AppObj().SortKeyDataType[1], SortAsDate);

    Prof().WriteInt("DblDel", "DataType0", 9); // clamped
    Prof().WriteInt("DblDel", "KeyField2", 3); // a third key
    SortKeySet loaded;
    loaded.Load(Prof(), "DblDel", 5);
    EXPECT_EQ(loaded.Slots[0].Field, 4);
    EXPECT_EQ(loaded.Slots[0].DataType, 4);
    EXPECT_EQ(loaded.Slots[1].Ascending, 0);
    EXPECT_EQ(loaded.Slots[2].Field, 2);
    SortKeySet narrow;
    // Key 1 is stored as 5, beyond four fields, so loading stops there although keys 2 and 3 name
    // valid fields.
    narrow.Load(Prof(), "DblDel", 4); // field 5 does not exist: nothing is read
    EXPECT_EQ(narrow.Keys().size(), 0u);
}

TEST_F(SortKeySetTest, SkeyFilesRoundTripAndShortOrJunkFilesChangeOnlyWhatTheyHold) {
    SortKeySet s = WithFields({2});
    s.Slots[0].Ascending = 0;
    s.Slots[0].DataType = SortAsDate;
    const std::string path = UserPath("k.skey");
    ASSERT_TRUE(s.WriteFile(path));
    // Three lines per slot: field, direction, type. Fields are 0-based here, unlike in the
    // profile.
    EXPECT_EQ(ReadAll(path), "2\r\n0\r\n3\r\n" + std::string("-1\r\n1\r\n1\r\n") + "-1\r\n1\r\n1\r\n" +
                                 "-1\r\n1\r\n1\r\n" + "-1\r\n1\r\n1\r\n");
    // Starts with three keys, so a single key afterwards proves that the -1 lines empty slots.
    SortKeySet back = WithFields({0, 1, 2});
    ASSERT_TRUE(back.ReadFile(path, 5));
    EXPECT_EQ(back.Keys().size(), 1u);
    EXPECT_EQ(back.ImageOf(2), 2); // key 1 descending

    // Four lines: slot 1 whole, slot 2's field; junk reads as 0; out-of-range values clamp.
    SortKeySet partial = WithFields({0, 1, 2});
    // Set away from the default of 1, so that a slot reset by the read would show.
    partial.Slots[1].Ascending = 0;
    ASSERT_TRUE(partial.ReadFile(UserFile("p.skey", "99\r\nx\r\n-7\r\njunk\r\n"), 4));
    EXPECT_EQ(partial.Slots[0].Field, 3) << "too large a field maps to the last";
    EXPECT_EQ(partial.Slots[0].Ascending, 0);
    EXPECT_EQ(partial.Slots[0].DataType, 0);
    EXPECT_EQ(partial.Slots[1].Field, 0);
    EXPECT_EQ(partial.Slots[1].Ascending, 0) << "no line for it: kept";
    EXPECT_EQ(partial.Slots[2].Field, 2);
    EXPECT_FALSE(partial.ReadFile(UserPath("missing.skey"), 4));
}

TEST_F(SortKeySetTest, HeaderMenuCommandsMoveKeysAndSayWhenTheSortOrderIsChosen) {
    SortKeySet s = WithFields({3});
    struct Step {
        int Command, Column;
        bool Redraw, Select;
    };
    const Step steps[] = {
        {sortmenu::Key1, 3, false, false},      // already key 1
        {sortmenu::Key1 + 1, 5, true, true},    // field 5 becomes key 2
        {sortmenu::Key1, 5, true, true},        // moves to key 1, slot 2 empties
        {sortmenu::Descending, 5, true, true},  //
        {sortmenu::Descending, 5, false, true}, // no change, still the sort order
        {sortmenu::Type0 + 1, 5, false, false}, // the type it has
        {sortmenu::Type0, 5, false, true},      //
        {sortmenu::Ascending, 7, false, false}, // no key
        {sortmenu::None, 5, true, true},        //
    };
    // The steps build on each other, so their order matters.
    for (const Step& st : steps) {
        const auto r = s.ApplyMenuCommand(st.Command, st.Column);
        EXPECT_EQ(r.Redraw, st.Redraw) << st.Command << " on " << st.Column;
        EXPECT_EQ(r.SelectKeyOrder, st.Select) << st.Command << " on " << st.Column;
    }
    EXPECT_EQ(s.KeyNumberOf(5), 0);
    // Removing a key clears only its field; the direction and type set by the earlier steps stay
    // in the slot.
    EXPECT_EQ(s.Slots[0].Field, -1);
    EXPECT_EQ(s.Slots[0].Ascending, 0);
    EXPECT_EQ(s.Slots[0].DataType, SortAsNumber);
    EXPECT_EQ(s.Slots[1].Field, -1);
}

} // namespace
} // namespace dv::test
