#include <gtest/gtest.h>

#include "platform/Cp932.h"
#include "view/GridGeometry.h"
#include "view/GridState.h"

namespace dv {
namespace {

// A geometry over a grid state of its own, as the view holds both: the grid's values
// (VisibleRows, FirstVisibleColumn, MaxFirstColumn, CharWidth, RnoWidth, FieldEndX) are
// the state's, read and written in place.
struct Grid : GridState, GridGeometry {
    Grid() : GridGeometry(static_cast<GridState&>(*this)) {}
    // Laid out for `records` records in a client area, 8x16 pixels a character.
    Grid(int records, int clientW, int clientH, int longest = 40, int dspKeta = 3, int dspRno = 1) : Grid() {
        CharWidth = 8;
        CharHeight = 16;
        HasData = true;
        RecordCount = records;
        LongestLine = longest;
        DspKeta = dspKeta;
        DspRno = dspRno;
        ComputeLayout(clientW, clientH);
    }
};

TEST(GridGeometry, ScrollRangesFollowTheRecordCountAndAreCappedAt32767) {
    struct Case {
        int records, clientH, dspKeta;
        int visible, vmax;
        bool shown;
        int scaled, thumbRange;
    } cases[] = {
        {10, 16 * 31, 3, 30, 0, false, 0, 0},            // fewer records than rows: bar hidden
        {30, 16 * 31, 3, 30, 0, true, 0, 0},             // exactly fitting: range 0, bar shown
        {100, 16 * 30, 0, 30, 70, true, 0, 0},           // no ruler: every line is a row
        {32797, 16 * 31, 3, 30, 32767, true, 0, 0},      // largest unscaled range
        {32798, 16 * 31, 3, 30, 32767, true, 1, 32768},  // first scaled range
        {100000, 16 * 31, 3, 30, 32767, true, 1, 99970}, //
        {10000000, 16 * 31, 3, 30, 32767, true, 1, 9999970},
    };
    for (const auto& c : cases) {
        Grid g(c.records, 800, c.clientH, 40, c.dspKeta);
        SCOPED_TRACE(c.records);
        EXPECT_EQ(g.VisibleRows, c.visible);
        EXPECT_EQ(g.VScrollMax, c.vmax);
        EXPECT_EQ(g.VScrollShown, c.shown);
        EXPECT_EQ(g.ThumbScaled, c.scaled);
        if (c.scaled) {
            EXPECT_EQ(g.ThumbRange, c.thumbRange);
        }
    }
}

TEST(GridGeometry, LayoutLowersTheTopRecordAndResetsItWhenAllRowsFit) {
    Grid g(100, 800, 16 * 31);
    g.TopRecord = 95;
    g.ComputeLayout(800, 16 * 31);
    EXPECT_EQ(g.TopRecord, 70);
    g.RecordCount = 5;
    g.ComputeLayout(800, 16 * 31);
    EXPECT_EQ(g.TopRecord, 0);
}

TEST(GridGeometry, ScaledThumbMapsBothWays) {
    Grid g(100000, 800, 16 * 31);
    EXPECT_EQ(g.ThumbFromTop(99970), 32767);
    EXPECT_EQ(g.ThumbFromTop(49985), 16383);
    EXPECT_EQ(g.ThumbFromTop(0), 0);
    EXPECT_EQ(g.TopFromThumb(16383), 49983);
    EXPECT_EQ(g.TopFromThumb(32767), 99970);
    EXPECT_EQ(g.VScroll(ScrollCode::ThumbTrack, 32767), 99970);

    Grid big(10000000, 800, 16 * 31);
    EXPECT_EQ(big.TopFromThumb(32767), 9999970);
    EXPECT_EQ(big.ThumbFromTop(9999970), 32767);
    EXPECT_EQ(big.TopFromThumb(16384), 5000137);
    // Along the whole thumb the record never goes back and never leaves the data.
    int prev = -1;
    for (int p = 0; p <= 32767; p += 7) {
        int top = big.TopFromThumb(p);
        EXPECT_GE(top, prev);
        EXPECT_LE(top, 9999970);
        prev = top;
    }
    // Unscaled: the thumb is the record.
    Grid small(1000, 800, 16 * 31);
    EXPECT_EQ(small.TopFromThumb(123), 123);
    EXPECT_EQ(small.ThumbFromTop(123), 123);
}

TEST(GridGeometry, ScrollRequestsStayInRange) {
    Grid g(100, 800, 16 * 31); // 30 rows, max top 70
    struct Case {
        int top;
        ScrollCode code;
        int thumb, expected;
    } cases[] = {
        {0, ScrollCode::LineUp, 0, 0},         {0, ScrollCode::LineDown, 0, 1},
        {69, ScrollCode::LineDown, 0, 70},     {70, ScrollCode::LineDown, 0, 70},
        {10, ScrollCode::PageUp, 0, 0},        {50, ScrollCode::PageDown, 0, 70},
        {40, ScrollCode::PageUp, 0, 10},       {40, ScrollCode::Top, 0, 0},
        {0, ScrollCode::Bottom, 0, 70},        {5, ScrollCode::ThumbTrack, 200, 70},
        {5, ScrollCode::ThumbPosition, 60, 5}, {5, ScrollCode::EndScroll, 60, 5},
    };
    for (const auto& c : cases) {
        g.TopRecord = c.top;
        EXPECT_EQ(g.VScroll(c.code, c.thumb), c.expected) << static_cast<int>(c.code) << " from " << c.top;
    }
    // Horizontal: columns, page of 4, right end MaxFirstColumn.
    Grid h(100, 400, 16 * 31, 100); // (100 + 10) - 50 = 60
    EXPECT_EQ(h.MaxFirstColumn, 60);
    h.FirstVisibleColumn = 2;
    EXPECT_EQ(h.HScroll(ScrollCode::PageUp, 0), 0);
    EXPECT_EQ(h.HScroll(ScrollCode::PageDown, 0), 6);
    EXPECT_EQ(h.HScroll(ScrollCode::Bottom, 0), 60);
    EXPECT_EQ(h.HScroll(ScrollCode::ThumbTrack, 99), 60);
    EXPECT_EQ(h.HScroll(ScrollCode::ThumbPosition, 30), 2);
}

TEST(GridGeometry, WheelMovesOneStepAndCtrlWheelKeepsTheFontInRange) {
    Grid g(100, 800, 16 * 31);
    g.TopRecord = 0;
    EXPECT_EQ(g.WheelTop(120, false), 0);
    EXPECT_EQ(g.WheelTop(-120, false), 1);
    EXPECT_EQ(g.WheelTop(-360, false), 1); // one message moves one step whatever its delta
    EXPECT_EQ(g.WheelTop(0, false), 1);    // a zero delta counts as backward
    EXPECT_EQ(g.WheelTop(-120, true), 30);
    g.TopRecord = 60;
    EXPECT_EQ(g.WheelTop(-120, true), 70);
    EXPECT_EQ(g.WheelTop(120, true), 30);
    EXPECT_EQ(GridGeometry::WheelFontSize(30, 120), 30);
    EXPECT_EQ(GridGeometry::WheelFontSize(8, -120), 8);
    EXPECT_EQ(GridGeometry::WheelFontSize(12, 120), 13);
}

TEST(GridGeometry, RecordNumberColumnAndHorizontalRange) {
    for (auto [records, width] : {std::pair{9, 16}, {10, 24}, {100, 32}, {10000000, 72}}) {
        Grid g(records, 800, 400);
        EXPECT_EQ(g.RnoWidth, width) << records;
    }
    EXPECT_EQ(Grid(100, 800, 400, 40, 3, 0).RnoWidth, 0);
    // CharWidth x (LongestLine + 10) equal to the client width: nothing to scroll.
    EXPECT_EQ(Grid(100, 8 * 50, 400, 40).MaxFirstColumn, 0);
    EXPECT_EQ(Grid(100, 8 * 50, 400, 41).MaxFirstColumn, 1);
    EXPECT_EQ(Grid(100, 8 * 50, 400, 41, 3, 0).MaxFirstColumn, 0);
}

TEST(GridGeometry, RowsAreLaidOutByByteColumn) {
    const int widths[] = {4, 3, 5};
    struct Case {
        int alignMode;
        int pad0Before, pad0After;
    } cases[] = {{0, 0, 3}, {2, 3, 0}, {1, 1, 2}};
    for (const auto& c : cases) {
        auto row = LayoutRow("a,bcd,", ',', 3, true, c.alignMode, widths);
        ASSERT_EQ(row.size(), 3u);
        EXPECT_EQ(row[0].PadBefore, c.pad0Before);
        EXPECT_EQ(row[0].PadAfter, c.pad0After);
        EXPECT_EQ(row[0].End, 4);
        EXPECT_EQ(row[1].Start, 5); // one delimiter column after each field
        EXPECT_EQ(row[2].Start, 9);
        EXPECT_EQ(row[2].TextBegin, row[2].TextEnd);
        EXPECT_FALSE(row[2].Delim);
    }
    // Unaligned, with a double-byte character whose trail byte is the delimiter "|".
    const std::string po = Sjis(u8"ポ");
    ASSERT_EQ(static_cast<unsigned char>(po[1]), '|');
    const std::string line = "x|" + po + "y|z";
    auto row = LayoutRow(line, '|', FieldsInLine(line, '|'), false, 0, nullptr);
    ASSERT_EQ(row.size(), 3u);
    EXPECT_EQ(line.substr(row[1].TextBegin, row[1].TextEnd - row[1].TextBegin), po + "y");
    EXPECT_EQ(row[1].Start, 2);
    EXPECT_EQ(row[2].Start, 6); // the double-byte character takes two columns
    // Fields beyond the record's own are empty.
    auto padded = LayoutRow("a", ',', 3, false, 0, nullptr);
    EXPECT_EQ(padded[2].Start, 3);
    EXPECT_EQ(padded[2].TextBegin, padded[2].TextEnd);
}

TEST(GridGeometry, FieldAtColumnCountsDelimitersAndIsNoneRightOfTheText) {
    EXPECT_EQ(FieldAtColumn("ab,cd", ',', 1), 0);
    EXPECT_EQ(FieldAtColumn("ab,cd", ',', 3), 1);
    EXPECT_EQ(FieldAtColumn("ab,cd", ',', 5), 1);
    EXPECT_EQ(FieldAtColumn("ab,cd", ',', 6), -1);
    const std::string po = Sjis(u8"ポ");
    EXPECT_EQ(FieldAtColumn(po + "|a", '|', 2), 0);
    EXPECT_EQ(FieldAtColumn(po + "|a", '|', 4), 1);
}

// A drawn picture: three aligned fields of widths 4, 3, 5 in rows of 8x16
// characters, record numbers of 3 columns, field ruler shown.
struct DrawnGrid : ::testing::Test {
    Grid g;
    const int widths[3] = {4, 3, 5};
    void SetUp() override {
        g.CharWidth = 8;
        g.CharHeight = 16;
        g.HasData = true;
        g.RecordCount = 50;
        g.FieldCount = 3;
        g.LongestLine = 15;
        g.ComputeLayout(640, 16 * 11); // 10 rows, RnoWidth 24
        auto row = LayoutRow("a,bcd,e", ',', 3, true, 0, widths);
        std::vector<int> first;
        g.NoteRow(row, g.FirstRowTop(), false, &first);
        g.LayoutFieldRuler(widths, first, 3, 12, false);
    }
};

TEST_F(DrawnGrid, PointsMapToRecordsFieldsAndRulerCells) {
    ASSERT_EQ(g.RnoWidth, 24);
    g.TopRecord = 10;
    EXPECT_EQ(g.RowFromPoint(5), -1); // the ruler row
    EXPECT_EQ(g.RowFromPoint(16), 10);
    EXPECT_EQ(g.RowFromPoint(16 * 3 + 1), 12);
    g.TopRecord = 45;
    EXPECT_EQ(g.RowFromPoint(16 * 5), 49);
    EXPECT_EQ(g.RowFromPoint(16 * 6), -1); // below the last record
    // Field 0 spans grid x 0..35 (3 + 4*8), field 1 from there to 3 + 8*8 = 67.
    EXPECT_EQ(g.AlignedFieldFromPoint(10), -1); // over the record numbers
    EXPECT_EQ(g.AlignedFieldFromPoint(24 + 20), 0);
    EXPECT_EQ(g.AlignedFieldFromPoint(24 + 50), 1);
    EXPECT_EQ(g.AlignedFieldFromPoint(24 + 100), 2);
    EXPECT_EQ(g.AlignedFieldFromPoint(24 + 200), -1);
    EXPECT_EQ(g.RulerFieldFromPoint(24 + 20), 0);
    EXPECT_EQ(g.RulerFieldFromPoint(24 + 60), 1);
    EXPECT_EQ(g.RulerFieldFromPoint(24 + 500), -1); // right of the last cell
    EXPECT_EQ(g.FieldEndX[0], 3 + 8 * 5);
    EXPECT_EQ(g.FieldEndX[2], 3 + 8 * 14);
}

TEST_F(DrawnGrid, RulerHandlesAreHitOnlyWhereDrawn) {
    // Right handle of field 0: centred at (right - 6, 16 - 6), half side 3, window x.
    const int right0 = g.RulerCellRight[0];
    EXPECT_EQ(right0, 3 + 4 * 8);
    EXPECT_EQ(g.HitRulerHandle(24 + right0 - 6, 10), 1);
    EXPECT_EQ(g.HitRulerHandle(24 + right0 - 6 + 3, 10), 0);
    // Left handles appear only during a field drag.
    const int left1 = right0 + 8;
    EXPECT_EQ(g.HitRulerHandle(24 + left1 + 6, 10), 0);
    std::vector<int> first = {3, 3 + 40, 3 + 72, 3 + 120};
    g.LayoutFieldRuler(widths, first, 3, 12, true);
    EXPECT_EQ(g.HitRulerHandle(24 + left1 + 6, 10), -2);
    g.DspKeta = 2;
    EXPECT_EQ(g.HitRulerHandle(24 + right0 - 6, 10), 0);
    // Drop gaps: within 8 pixels of a cell's right edge, not next to the dragged field.
    g.DspKeta = 3;
    EXPECT_EQ(g.DropGapAt(10, 1), -1);
    EXPECT_EQ(g.DropGapAt(24 + g.RulerCellRight[2] + 3, 0), 2);
    EXPECT_EQ(g.DropGapAt(24 + g.RulerCellRight[0], 1), -2);
    EXPECT_EQ(g.DropGapAt(24 + g.RulerCellRight[1], 1), -2);
    EXPECT_EQ(g.DropGapAt(24 + g.RulerCellRight[1] + 20, 0), -2);
}

TEST_F(DrawnGrid, CornerCellAndCharacterPositions) {
    EXPECT_TRUE(g.OnCornerCell(26, 18));
    EXPECT_FALSE(g.OnCornerCell(27, 18));
    EXPECT_FALSE(g.OnCornerCell(26, 19));
    g.TopRecord = 4;
    g.FirstVisibleColumn = 2;
    int rec = 0, col = 0;
    g.CharPosition(24 + 8 * 3 + 1, 16 * 2 + 1, rec, col);
    EXPECT_EQ(rec, 6); // 1-based: row 1 below the ruler is record 5 (0-based)
    EXPECT_EQ(col, 5);
}

TEST(GridGeometry, ShadesWorkChannelByChannel) {
    EXPECT_EQ(ShadeLighter(0x10F0FF, 32), 0x30FFFF);
    EXPECT_EQ(ShadeLighter(0xFFFFFF, 32), 0xA0A0A0); // white counts as grey
    EXPECT_EQ(ShadeLighter(-1, 64), 0xC0C0C0);
    EXPECT_EQ(ShadeDarker(0x10F020, 32), 0x00D000);
    EXPECT_EQ(ShadeDarker(0, 32), 0x606060); // black counts as grey
    EXPECT_EQ(ShadeDarker(-1, 64), 0x404040);
}

TEST(GridGeometry, SplitPositionsSnapToColumns) {
    Grid g;
    g.CharWidth = 8;
    g.LongestLine = 30;
    g.RnoWidth = 0;
    EXPECT_EQ(g.SnapSplitColumn(2), 8);           // left of the first column: column 1
    EXPECT_EQ(g.SnapSplitColumn(8 * 40), 8 * 28); // beyond the longest line: LongestLine - 2
    EXPECT_EQ(g.SnapSplitColumn(8 * 5 + 3), 8 * 5);
    g.SplitPositions[0] = 5;
    g.SplitPositions[1] = 9;
    g.SplitCount = 2;
    g.DraggedSplit = 1;
    EXPECT_EQ(g.SnapSplitColumn(8 * 5 + 3), -1); // onto another position: merge
    EXPECT_EQ(g.SnapSplitColumn(8 * 9 + 1), -2); // its own place
    EXPECT_EQ(g.HitSplitLine(8 * 9 + 7), 1);
    EXPECT_EQ(g.HitSplitLine(8 * 7), -1);
}

TEST(GridGeometry, EnsureVisibleBringsRecordsAndFieldsIntoView) {
    Grid g(1000, 400, 16 * 31); // 30 rows, record numbers 40 pixels wide
    ASSERT_EQ(g.RnoWidth, 40);
    struct RecordCase {
        int record, top;
    } records[] = {{129, 100}, {100, 100}, {130, 115}, {99, 84}, {3, 0}, {999, 984}};
    for (const auto& c : records) {
        g.TopRecord = 100;
        EXPECT_EQ(EnsureRecordVisibleTop(c.record, g.TopRecord, g.VisibleRows, g.RecordCount), c.top)
            << c.record;
        // ScrollToCell moves the top the same way.
        int top = 0, col = 0;
        g.ScrollToCellPosition(c.record, 0, top, col);
        EXPECT_EQ(top, c.top) << c.record;
    }
    // Fields: FieldEndX in grid-image x; visible width 400 - RnoWidth (40). The state's
    // scrolling moves the column the geometry's hit tests read.
    struct FieldCase {
        int maxFirst, field;
        int shown, firstColumn;
    } fields[] = {
        {500, 1, 0, 50 - 10 - 20},              // ends 10 columns left of the grid
        {500, 2, 1, 50},                        // starts at the grid's left edge
        {500, 3, 1, 50},                        // starts inside
        {500, 4, 0, 50 + (600 - 360) / 8 + 20}, // starts 240 pixels right of the visible part
        {60, 4, 0, 60},                         // never past the last first column
        {500, 0, 1, 50},                        // no field
    };
    for (const auto& c : fields) {
        SCOPED_TRACE(c.field);
        g.MaxFirstColumn = c.maxFirst;
        g.FirstVisibleColumn = 50;
        g.FieldEndX[0] = -80;
        g.FieldEndX[1] = 200;
        g.FieldEndX[2] = 600;
        g.FieldEndX[3] = 700;
        EXPECT_EQ(g.EnsureFieldVisible(c.field, g.ClientWidth), c.shown);
        EXPECT_EQ(g.FirstVisibleColumn, c.firstColumn);
        EXPECT_EQ(g.ColumnUnderX(g.RnoWidth), c.firstColumn);
        EXPECT_EQ(g.OriginX(), 3 - 8 * c.firstColumn);
    }
    // ScrollToCell: the record becomes the middle row, the column the middle column.
    g.MaxFirstColumn = 60;
    g.TopRecord = 100;
    int top = 0, col = 0;
    g.ScrollToCellPosition(500, 100, top, col);
    EXPECT_EQ(top, 485);
    EXPECT_EQ(col, 60); // 100 - 25, at most MaxFirstColumn
    g.ScrollToCellPosition(110, 10, top, col);
    EXPECT_EQ(top, 100);
    EXPECT_EQ(col, 0);
}

} // namespace
} // namespace dv
