// The grid's state beside the store: its scrolling to a record and to a field.
#include <gtest/gtest.h>

#include "view/GridState.h"
#include "view/ViewCmdsFixture.h"

namespace dv::test {
namespace {

class GridStateTest : public LoadedStore {};

TEST_F(GridStateTest, RecordBroughtIntoTheRowsShown) {
    Load({"a,b,c", "1", "2", "3", "4", "5"});
    struct Case {
        int rows, top, record;
        int shown, newTop;
    } cases[] = {
        {2, 0, 1, 1, 0}, // in the rows shown: the top stays
        {2, 0, 5, 0, 4}, // below them: in the middle row
        {4, 3, 0, 0, 0}, // above them: never above the first record
        {0, 2, 3, 0, 3}, // no row shown: the record becomes the top
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        grid.VisibleRows = c.rows;
        store->TopRecord = c.top;
        EXPECT_EQ(EnsureRecordVisible(*store, grid, c.record), c.shown);
        EXPECT_EQ(store->TopRecord, c.newTop);
    }
}

TEST(GridState, FieldBroughtIntoViewByTheFirstColumn) {
    // Fields end at x 80, 400 and 500 of the last drawing, the first where each case
    // says; the grid shows 200 pixels past a record-number column of 20, 8 a character.
    struct Case {
        int charWidth, firstColumn, firstEnd, field;
        int shown, newFirstColumn;
    } cases[] = {
        {8, 5, 40, 2, 1, 5},    // in view
        {8, 5, 40, 3, 1, 5},    // starts at 80, within the 200 shown
        {8, 5, 40, 4, 0, 50},   // starts at 400: (400 - 200) / 8 + 20 columns to the right
        {8, 30, 40, 4, 0, 60},  // never past the last first column
        {8, 40, -80, 1, 0, 10}, // ends 10 columns left of the grid: 10 + 20 columns back
        {8, 25, -80, 1, 0, 0},  // never before the first column
        {0, 5, 40, 4, 1, 5},    // nothing laid out yet
        {8, 5, 40, 0, 1, 5},    // no field
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.field << " from " << c.firstColumn);
        GridState g;
        g.CharWidth = c.charWidth;
        g.RnoWidth = 20;
        g.MaxFirstColumn = 60;
        g.FirstVisibleColumn = c.firstColumn;
        g.FieldEndX[0] = c.firstEnd;
        g.FieldEndX[1] = 80;
        g.FieldEndX[2] = 400;
        g.FieldEndX[3] = 500;
        EXPECT_EQ(g.EnsureFieldVisible(c.field, 220), c.shown);
        EXPECT_EQ(g.FirstVisibleColumn, c.newFirstColumn);
    }
}

} // namespace
} // namespace dv::test
