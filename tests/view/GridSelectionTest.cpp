/*
 * Checks how keys, clicks and drags change a grid's selection: a range of records, a set of marked
 * fields with one current field, and the top record shown. Each test builds a fresh Sel, hands it
 * over through Ref(), and reads the outcome back from the same object. The top record and the last
 * dragged position live outside Sel, so the tests hold them in locals and pass them from call to
 * call. Expected values rest on 100 records, 5 fields and, where rows matter, 30 visible rows.
 */
#include <gtest/gtest.h>

#include <array>

#include "view/GridSelection.h"

namespace dv {
namespace {

// Owns the values a SelectionRef works on, starting with nothing selected; -1 stands for no record
// or no current field.
struct Sel {
    int first = -1, last = -1, current = -1;
    std::array<int, MaxGridFields> marks{};
    int records = 100, fields = 5;
    // The result points into this object, so it must not outlive it. The tests make a new one for
    // each call.
    SelectionRef Ref() { return {first, last, marks.data(), current, records, fields}; }
    // Shows the first `fields` marks as digits, so "01010" means that fields 1 and 3, counted from
    // 0, are marked. Slots beyond `fields` don't appear.
    std::string Marks() const {
        std::string s;
        for (int i = 0; i < fields; ++i) s += marks[i] ? '1' : '0';
        return s;
    }
};

// With no selection the start is the middle visible row: top 20 plus half of 30 is 35, so Down
// gives 36 and Up 34. Record 30 lies just below rows 0 to 29, and centring it makes the top 30 -
// 15 = 15. The last page starts at 100 - 30 = 70.
TEST(GridSelection, RecordKeysMoveAndGrowTheRange) {
    struct Case {
        const char* what;
        int first, last, top;
        GridKey key;
        bool shift;
        // The expected state after the key. A plain Page Down changes the top and leaves the
        // selection, while the shifted page keys move the last record, held between the first one
        // and record 99.
        int eFirst, eLast, eTop;
    } cases[] = {
        {"Down without selection picks the middle row, then the next", -1, -1, 20, GridKey::Down, false, 36,
         36, 20},
        {"Up without selection", -1, -1, 20, GridKey::Up, false, 34, 34, 20},
        {"Up on record 0 stays", 0, 0, 0, GridKey::Up, false, 0, 0, 0},
        {"Down on the last record stays", 99, 99, 70, GridKey::Down, false, 99, 99, 70},
        {"Shift+Down grows at the end", 10, 12, 0, GridKey::Down, true, 10, 13, 0},
        {"Shift+Up shrinks but not below the first", 10, 10, 0, GridKey::Up, true, 10, 10, 0},
        {"Down off the bottom recentres", 29, 29, 0, GridKey::Down, false, 30, 30, 15},
        {"Page Down scrolls by a page", 5, 5, 0, GridKey::PageDown, false, 5, 5, 30},
        {"Page Down stops at the last page", 5, 5, 60, GridKey::PageDown, false, 5, 5, 70},
        {"Shift+Page Up stops at the first", 40, 50, 30, GridKey::PageUp, true, 40, 40, 30},
        {"Shift+Page Down stops at the last record", 80, 90, 70, GridKey::PageDown, true, 80, 99, 70},
    };
    for (const auto& c : cases) {
        Sel s;
        s.first = c.first;
        s.last = c.last;
        int top = c.top;
        // The key counts as handled even where nothing moves, as with Up on record 0.
        EXPECT_TRUE(ApplyGridKey(s.Ref(), top, 30, c.key, c.shift, false));
        EXPECT_EQ(s.first, c.eFirst) << c.what;
        EXPECT_EQ(s.last, c.eLast) << c.what;
        EXPECT_EQ(top, c.eTop) << c.what;
    }
}

// The steps build on each other: the range 5 to 7 is extended to both ends of the data before
// Escape clears records, marks and current field together.
TEST(GridSelection, EscClearsAndCtrlShiftHomeEndExtend) {
    Sel s;
    s.first = 5;
    s.last = 7;
    s.marks[1] = s.marks[3] = 1;
    s.current = 3;
    int top = 0;
    // The last two arguments are Shift and Ctrl, in that order.
    EXPECT_TRUE(ApplyGridKey(s.Ref(), top, 30, GridKey::Home, true, true));
    EXPECT_EQ(s.first, 0);
    EXPECT_TRUE(ApplyGridKey(s.Ref(), top, 30, GridKey::End, true, true));
    EXPECT_EQ(s.last, 99);
    EXPECT_FALSE(ApplyGridKey(s.Ref(), top, 30, GridKey::End, false, true)); // Ctrl+End is an accelerator
    EXPECT_TRUE(ApplyGridKey(s.Ref(), top, 30, GridKey::Escape, false, false));
    EXPECT_EQ(s.first, -1);
    EXPECT_EQ(s.last, -1);
    EXPECT_EQ(s.Marks(), "00000");
    EXPECT_EQ(s.current, -1);
    EXPECT_FALSE(ApplyGridKey(s.Ref(), top, 30, GridKey::Home, true, true)); // needs a selected record
}

// Without Shift a single mark moves and stops at the edges. With Shift the current field is the
// moving end of the marked run, so the same key can grow or shrink it depending on which end is
// current.
TEST(GridSelection, FieldKeysMoveTheMarkAndGrowOrShrinkAtTheCurrentEnd) {
    struct Case {
        const char* marks;
        int current;
        GridKey key;
        bool shift;
        const char* eMarks;
        int eCurrent;
    } cases[] = {
        {"00000", -1, GridKey::Right, false, "00010", 3}, // first the middle field, then one right
        {"00000", -1, GridKey::Left, false, "01000", 1},
        {"10000", 0, GridKey::Left, false, "10000", 0},
        {"00001", 4, GridKey::Right, false, "00001", 4},
        {"00100", 2, GridKey::Right, true, "00110", 3},
        {"00110", 3, GridKey::Left, true, "00100", 2}, // current at the last end: shrink
        {"00110", 2, GridKey::Left, true, "01110", 1}, // current at the first end: grow
        {"00111", 4, GridKey::Right, true, "00111", 4},
        {"01110", 2, GridKey::Right, true, "01111", 4}, // a current in the middle moves to the end first
    };
    for (const auto& c : cases) {
        Sel s;
        for (int i = 0; i < 5; ++i) s.marks[i] = c.marks[i] == '1';
        s.current = c.current;
        int top = 0;
        ApplyGridKey(s.Ref(), top, 30, c.key, c.shift, false);
        EXPECT_EQ(s.Marks(), c.eMarks) << c.marks << " " << c.current;
        EXPECT_EQ(s.current, c.eCurrent) << c.marks << " " << c.current;
    }
}

TEST(GridSelection, CornerClickSelectsEverythingThenClearsIt) {
    Sel s;
    CornerClick(s.Ref());
    EXPECT_EQ(s.first, 0);
    EXPECT_EQ(s.last, 99);
    EXPECT_EQ(s.Marks(), "11111");
    // Marks() shows five fields, so the last slot is read directly: selecting everything fills the
    // whole array, not just the fields in use.
    EXPECT_EQ(s.marks[MaxGridFields - 1], 1);
    EXPECT_EQ(s.current, 0);
    CornerClick(s.Ref());
    EXPECT_EQ(s.first, -1);
    EXPECT_EQ(s.Marks(), "00000");
    EXPECT_EQ(s.current, -1);
}

TEST(GridSelection, FieldClicksMarkToggleAndRange) {
    Sel s;
    int lastDrag = -1;
    FieldClick(s.Ref(), 1, false, false, lastDrag);
    EXPECT_EQ(s.Marks(), "01000");
    EXPECT_EQ(lastDrag, 1);
    // The Shift click marks from the field clicked before, 1, through 3, and the current field
    // stays at 1.
    FieldClick(s.Ref(), 3, true, false, lastDrag);
    EXPECT_EQ(s.Marks(), "01110");
    EXPECT_EQ(s.current, 1);
    // The Ctrl click toggles one field, leaves the other marks alone and makes the newly marked
    // field current.
    FieldClick(s.Ref(), 4, false, true, lastDrag);
    EXPECT_EQ(s.Marks(), "01111");
    EXPECT_EQ(s.current, 4);
    FieldClick(s.Ref(), 4, false, true, lastDrag); // unmarking the current field: the first marked is current
    EXPECT_EQ(s.Marks(), "01110");
    EXPECT_EQ(s.current, 1);
    EXPECT_FALSE(HandlePress(s.Ref(), 2)); // marked already: the marks stay
    EXPECT_TRUE(HandlePress(s.Ref(), 0));
    EXPECT_EQ(s.Marks(), "10000");
}

TEST(GridSelection, RecordPressShiftAndDrag) {
    Sel s;
    int lastDrag = -1, top = 0;
    // A plain press returns true and selects the one record; the Shift presses below return false
    // and extend the range.
    EXPECT_TRUE(RecordPress(s.Ref(), 20, false, lastDrag));
    EXPECT_EQ(s.first, 20);
    EXPECT_FALSE(RecordPress(s.Ref(), 25, true, lastDrag));
    EXPECT_EQ(s.last, 25);
    // Shift+click above the range: from the clicked record to the former first.
    EXPECT_FALSE(RecordPress(s.Ref(), 12, true, lastDrag));
    EXPECT_EQ(s.first, 12);
    EXPECT_EQ(s.last, 20);
    // A drag reaching the last five visible rows scrolls one record per new record.
    RecordPress(s.Ref(), 20, false, lastDrag);
    // With rows 0 to 29 shown, record 25 does not scroll yet, but 26 moves the top to 1.
    EXPECT_TRUE(RecordDragTo(s.Ref(), 25, top, 30, lastDrag));
    EXPECT_EQ(top, 0);
    EXPECT_TRUE(RecordDragTo(s.Ref(), 26, top, 30, lastDrag));
    EXPECT_EQ(top, 1);
    // Staying on the same record returns false and must not scroll again, which lastDrag makes it
    // possible to tell.
    EXPECT_FALSE(RecordDragTo(s.Ref(), 26, top, 30, lastDrag));
    EXPECT_EQ(top, 1);
    EXPECT_EQ(s.first, 20);
    EXPECT_EQ(s.last, 26);
    EXPECT_TRUE(RecordDragTo(s.Ref(), 10, top, 30, lastDrag));
    EXPECT_EQ(s.first, 10);
}

} // namespace
} // namespace dv
