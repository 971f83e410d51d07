// Geometry of the grid view without any window-system type: the layout derived
// from font metrics and the data, the scroll mapping (with the vertical thumb
// scaled to 0..32767 for long files), the placement of fields in a row by byte
// column, the field ruler's cells and handles, and the hit tests that turn a
// window point into a record, a field, a ruler cell or a split position.
//
// Text is placed by byte column: a byte column c of a line starts at
// x = 3 + CharWidth * (c - FirstVisibleColumn) in the grid image, and a
// double-byte character takes two columns, so drawing and hit tests agree
// whatever font is found. The grid image's x = 0 is the window's x = RnoWidth.
//
// The grid's own values (rows that fit, horizontal scroll, character width,
// record-number width, field ends) are those of the GridState the geometry is built
// on: the geometry computes them there and reads them there, so the scrolling that
// store commands do through the GridState and the geometry's hit tests see one value.
// The view copies the data counts and the record at the top in before it lays out
// and draws; the hit tests read the positions as they were drawn.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dv {

inline constexpr int MaxGridFields = 2000;
inline constexpr int ThumbLimit = 32767;

struct GridState;

// Whether `record` is one of the `visibleRows` rows shown from `top`.
inline bool RecordShown(int record, int top, int visibleRows) {
    return record >= top && record <= top + visibleRows - 1;
}
// TopRecord that shows `record`: `top` unchanged when it is shown, else the record in
// the middle row (at least 0, at most recordCount - 1).
int EnsureRecordVisibleTop(int record, int top, int visibleRows, int recordCount);

struct GridRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    // Left and top edges inside, right and bottom edges outside.
    bool Contains(int x, int y) const { return x >= Left && x < Right && y >= Top && y < Bottom; }
    friend bool operator==(const GridRect&, const GridRect&) = default;
};

struct GridPoint {
    int X = 0, Y = 0;
    friend bool operator==(const GridPoint&, const GridPoint&) = default;
};

// Scroll-bar request codes (the classic numbering).
enum class ScrollCode {
    LineUp = 0,
    LineDown = 1,
    PageUp = 2,
    PageDown = 3,
    ThumbPosition = 4,
    ThumbTrack = 5,
    Top = 6,
    Bottom = 7,
    EndScroll = 8,
};

// One field of a drawn row, in byte columns from the start of the line.
struct RowField {
    int Start = 0;     // column where the field (pad included) starts
    int PadBefore = 0; // blanks drawn before the text
    int TextBegin = 0; // byte range of the field's text in the line
    int TextEnd = 0;
    int PadAfter = 0;   // blanks drawn after the text
    int End = 0;        // column after the text and its pad
    bool Delim = false; // a delimiter column follows (at End)
};

// Places the fields of one line by byte column. `count` is the number of fields
// to place (fields beyond the line's own are empty); with `align` every field is
// padded to widths[f]: blanks after the text for alignMode 0, before for 2, half
// before and the rest after otherwise.
std::vector<RowField> LayoutRow(std::string_view line, char delimiter, int count, bool align, int alignMode,
                                const int* widths);

// Fields in a line: 1 + delimiters outside double-byte characters.
int FieldsInLine(std::string_view line, char delimiter);

// 0-based field of byte column `column` (1-based count of bytes taken), or -1
// when the line is shorter than that: the delimiters among its first `column` bytes.
int FieldAtColumn(std::string_view line, char delimiter, int column);

// Colour shades, channel by channel on 0x00BBGGRR: lighter by n (at most 255;
// a base of -1 or white counts as 0x808080) and darker by n (at least 0; a base
// of -1 or black counts as 0x808080).
int32_t ShadeLighter(int32_t colour, int n);
int32_t ShadeDarker(int32_t colour, int n);

// Number of decimal digits of n (1 for 0).
int DecimalDigits(int n);

class GridGeometry {
public:
    // A geometry of `grid`'s values; the grid outlives it.
    explicit GridGeometry(GridState& grid);
    GridGeometry(const GridGeometry&) = delete;
    GridGeometry& operator=(const GridGeometry&) = delete;

    // Holds VisibleRows, FirstVisibleColumn, MaxFirstColumn, CharWidth (0 until a font is
    // measured), RnoWidth and FieldEndX.
    GridState& Grid;

    // Font metrics in pixels (SelectGridFont) beside the grid's CharWidth.
    int CharHeight = 16;
    int CharDescent = 3;

    // Inputs copied from the store and the settings before each layout and draw.
    bool HasData = false;
    int RecordCount = 0;
    int FieldCount = 0;
    int LongestLine = 0;
    int DspRno = 1;
    int DspKeta = 3;
    int FieldAlign = 1;
    int TopRecord = 0;

    // Client area at the last layout.
    int ClientWidth = 0;
    int ClientHeight = 0;

    // Layout results beside the grid's VisibleRows, MaxFirstColumn and RnoWidth.
    int ThumbScaled = 0;
    int ThumbRange = 0;
    int VScrollMax = 0; // vertical scroll range 0..VScrollMax
    bool VScrollShown = false;

    // Positions of the last drawn picture (grid-image x unless said otherwise).
    std::vector<int> FieldRightX;    // per field, with FieldAlign: end of text and pad
    std::vector<int> RulerCellRight; // per ruler cell
    int RulerCellCount = 0;
    std::vector<GridRect> RulerHandles;     // 2i left, 2i+1 right handle of field i (window x)
    std::vector<GridPoint> EditRowFieldPos; // field starts in the edited row, and the end

    // Multi-split mode.
    std::vector<int> SplitPositions;
    int SplitCount = 0;
    int DraggedSplit = -1;

    bool RulerShown() const { return DspKeta > 1; }
    // Top of the first record row in the grid image.
    int FirstRowTop() const { return 3 + (RulerShown() ? CharHeight : 0); }
    // Grid-image x of byte column 0 of every line.
    int OriginX() const;

    // Width of the record-number column: CharWidth * (digits of RecordCount + 1)
    // while DspRno is on, else 0. Sets RnoWidth.
    int ComputeRnoWidth();

    // RecalcLayout's arithmetic for a client area: MaxFirstColumn, VisibleRows, the
    // vertical range (scaled beyond 32767) and TopRecord lowered into range.
    void ComputeLayout(int clientWidth, int clientHeight);

    // Vertical thumb for TopRecord, and the record for a dragged thumb.
    int ThumbFromTop(int top) const;
    int TopFromThumb(int thumb) const;

    // New TopRecord after a vertical scroll request; thumb is the 16-bit thumb.
    int VScroll(ScrollCode code, int thumb) const;
    // New FirstVisibleColumn after a horizontal scroll request.
    int HScroll(ScrollCode code, int thumb) const;
    // New TopRecord after one wheel message (forward: delta > 0); step is
    // VisibleRows with Shift alone, else 1.
    int WheelTop(int delta, bool shiftOnly) const;
    // Font size after Ctrl+wheel, kept within 8..30.
    static int WheelFontSize(int fontSize, int delta);

    // ScrollToCell: new TopRecord (EnsureRecordVisibleTop) and FirstVisibleColumn (the
    // column in the middle, within 0..MaxFirstColumn) for a record and a column.
    void ScrollToCellPosition(int record, int column, int& top, int& firstColumn) const;

    // Character column under window x (single-precision, truncated toward zero).
    int ColumnUnderX(int x) const;
    // 0-based record under window y, -1 for none (ruler row, beyond the data).
    int RowFromPoint(int y) const;
    // 0-based visible row under y (ruler row taken off), may be out of range.
    int VisibleRowFromPoint(int y) const;
    // Field under x with FieldAlign on (FieldRightX); -1 left of the grid or right of the last field.
    int AlignedFieldFromPoint(int x) const;
    int RulerFieldFromPoint(int x) const;
    int HitRulerHandle(int x, int y) const;
    int HitSplitLine(int x) const;
    int SnapSplitColumn(int x) const;
    // 1-based record and 0-based column of a point (GetCharPosition).
    void CharPosition(int x, int y, int& record, int& column) const;

    // Whether window point (x, y) is on the corner cell / the ruler row.
    bool OnCornerCell(int x, int y) const;
    bool OnRulerRow(int y) const { return RulerShown() && y < CharHeight + 3; }

    // Notes the positions of one drawn row (fields from LayoutRow, top in the grid
    // image): the grid's FieldEndX and, with FieldAlign, FieldRightX always; EditRowFieldPos in
    // the edited row; the field starts (and the end) into firstRow for the first row.
    void NoteRow(const std::vector<RowField>& fields, int top, bool editRow, std::vector<int>* firstRow);

    // Field ruler: lays out the cells and handles (RulerCellRight, RulerHandles)
    // and returns the cells in grid-image x. firstRow are the first drawn row's
    // field start positions (grid-image x), firstRowFields their count.
    struct RulerCell {
        int Left = 0, Right = 0;
    };
    std::vector<RulerCell> LayoutFieldRuler(const int* fieldWidths, const std::vector<int>& firstRow,
                                            int firstRowFields, int fontSize, bool dragging);
    // x of the drop marker for a drop gap (-1 before the first field), grid image.
    int DropMarkerX(int dropGap) const;
    // Drop gap under window x during a field drag (-1, -2 or a field).
    int DropGapAt(int x, int draggedField) const;
};

} // namespace dv
