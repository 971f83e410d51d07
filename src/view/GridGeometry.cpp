#include "view/GridGeometry.h"

#include <algorithm>
#include <cstdlib>

#include "common/SjisChar.h"
#include "view/GridState.h"

namespace dv {

int FieldsInLine(std::string_view line, char delimiter) {
    return CountDelimiters(line, delimiter);
}

int FieldAtColumn(std::string_view line, char delimiter, int column) {
    if (column < 0 || static_cast<size_t>(column) > line.size()) return -1;
    int field = 0;
    for (int i = 0; i < column; ++i) {
        unsigned char c = static_cast<unsigned char>(line[i]);
        if (IsLeadByte(c))
            ++i;
        else if (line[i] == delimiter)
            ++field;
    }
    return field;
}

int32_t ShadeLighter(int32_t colour, int n) {
    if (colour == -1 || colour == 0xFFFFFF) colour = 0x808080;
    int32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) out |= std::min(((colour >> shift) & 0xFF) + n, 255) << shift;
    return out;
}

int32_t ShadeDarker(int32_t colour, int n) {
    if (colour == -1 || colour == 0) colour = 0x808080;
    int32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) out |= std::max(((colour >> shift) & 0xFF) - n, 0) << shift;
    return out;
}

int DecimalDigits(int n) {
    int d = 1;
    for (int64_t v = n < 0 ? -static_cast<int64_t>(n) : n; v >= 10; v /= 10) ++d;
    return d;
}

std::vector<RowField> LayoutRow(std::string_view line, char delimiter, int count, bool align, int alignMode,
                                const int* widths) {
    std::vector<RowField> out(static_cast<size_t>(std::max(count, 0)));
    size_t pos = 0;
    bool more = true; // the line still has a field at pos
    int col = 0;
    for (int f = 0; f < count; ++f) {
        RowField& rf = out[f];
        rf.Start = col;
        size_t begin = pos, end = pos;
        if (more) {
            while (end < line.size()) {
                unsigned char c = static_cast<unsigned char>(line[end]);
                if (IsLeadByte(c)) {
                    end = std::min(end + 2, line.size());
                    continue;
                }
                if (line[end] == delimiter) break;
                ++end;
            }
            if (end < line.size())
                pos = end + 1;
            else
                more = false;
        }
        rf.TextBegin = static_cast<int>(begin);
        rf.TextEnd = static_cast<int>(end);
        const int len = static_cast<int>(end - begin);
        if (align) {
            int pad = std::max(0, (widths ? widths[f] : 0) - len);
            if (alignMode == 0)
                rf.PadAfter = pad;
            else if (alignMode == 2)
                rf.PadBefore = pad;
            else {
                rf.PadBefore = pad / 2;
                rf.PadAfter = pad - pad / 2;
            }
        }
        rf.End = col + rf.PadBefore + len + rf.PadAfter;
        rf.Delim = f < count - 1;
        col = rf.End + (rf.Delim ? 1 : 0);
    }
    return out;
}

static_assert(MaxGridFields == MaxFields, "the grid notes a field end for every field a record holds");

int EnsureRecordVisibleTop(int record, int top, int visibleRows, int recordCount) {
    if (RecordShown(record, top, visibleRows)) return top;
    return std::max(0, std::min(record - visibleRows / 2, recordCount - 1));
}

GridGeometry::GridGeometry(GridState& grid)
    : Grid(grid), FieldRightX(MaxGridFields), RulerCellRight(MaxGridFields), RulerHandles(2 * MaxGridFields),
      EditRowFieldPos(MaxGridFields + 1), SplitPositions(MaxGridFields) {}

int GridGeometry::OriginX() const {
    return 3 - Grid.FirstVisibleColumn * Grid.CharWidth;
}

int GridGeometry::ComputeRnoWidth() {
    Grid.RnoWidth = DspRno ? Grid.CharWidth * (DecimalDigits(RecordCount) + 1) : 0;
    return Grid.RnoWidth;
}

void GridGeometry::ComputeLayout(int clientWidth, int clientHeight) {
    ClientWidth = clientWidth;
    ClientHeight = clientHeight;
    const int cw = std::max(Grid.CharWidth, 1), ch = std::max(CharHeight, 1);
    Grid.MaxFirstColumn = std::max(0, LongestLine + (DspRno ? 10 : 0) - clientWidth / cw);
    Grid.FirstVisibleColumn = std::clamp(Grid.FirstVisibleColumn, 0, Grid.MaxFirstColumn);
    Grid.VisibleRows = std::max(0, clientHeight / ch - (RulerShown() ? 1 : 0));
    const int rows = Grid.VisibleRows;
    if (RecordCount < rows) {
        TopRecord = 0;
        VScrollMax = 0;
        VScrollShown = false;
    } else {
        int range = RecordCount - rows;
        ThumbScaled = 0;
        if (range > ThumbLimit) {
            ThumbRange = range;
            ThumbScaled = 1;
            range = ThumbLimit;
        }
        VScrollMax = range;
        VScrollShown = true;
        TopRecord = std::min(TopRecord, RecordCount - rows);
    }
    ComputeRnoWidth();
}

int GridGeometry::ThumbFromTop(int top) const {
    if (!ThumbScaled) return top;
    float t = static_cast<float>(top) / static_cast<float>(ThumbRange) * static_cast<float>(ThumbLimit);
    return std::min(static_cast<int>(t), ThumbLimit);
}

int GridGeometry::TopFromThumb(int thumb) const {
    if (!ThumbScaled) return thumb;
    float t = static_cast<float>(thumb) / static_cast<float>(ThumbLimit) * static_cast<float>(ThumbRange);
    return static_cast<int>(t);
}

int GridGeometry::VScroll(ScrollCode code, int thumb) const {
    const int rows = Grid.VisibleRows;
    int top = TopRecord;
    const int maxTop = RecordCount - rows;
    switch (code) {
    case ScrollCode::LineUp:
        top -= 1;
        break;
    case ScrollCode::LineDown:
        top += 1;
        break;
    case ScrollCode::PageUp:
        top -= rows;
        break;
    case ScrollCode::PageDown:
        top += rows;
        break;
    case ScrollCode::Top:
        top = 0;
        break;
    case ScrollCode::Bottom:
        top = maxTop;
        break;
    case ScrollCode::ThumbTrack:
        top = TopFromThumb(thumb);
        break;
    default:
        return top;
    }
    return std::max(0, std::min(top, maxTop));
}

int GridGeometry::HScroll(ScrollCode code, int thumb) const {
    int col = Grid.FirstVisibleColumn;
    switch (code) {
    case ScrollCode::LineUp:
        col -= 1;
        break;
    case ScrollCode::LineDown:
        col += 1;
        break;
    case ScrollCode::PageUp:
        col -= 4;
        break;
    case ScrollCode::PageDown:
        col += 4;
        break;
    case ScrollCode::ThumbTrack:
        col = thumb;
        break;
    case ScrollCode::Top:
        col = 0;
        break;
    case ScrollCode::Bottom:
        col = Grid.MaxFirstColumn;
        break;
    default:
        return col;
    }
    return std::clamp(col, 0, std::max(Grid.MaxFirstColumn, 0));
}

int GridGeometry::WheelTop(int delta, bool shiftOnly) const {
    const int step = shiftOnly ? Grid.VisibleRows : 1;
    const int maxTop = RecordCount - Grid.VisibleRows;
    int top = TopRecord;
    if (delta > 0) {
        if (top != 0) top -= step;
    } else if (top != maxTop) {
        top += step;
    }
    return std::max(0, std::min(top, maxTop));
}

int GridGeometry::WheelFontSize(int fontSize, int delta) {
    return std::clamp(fontSize + (delta > 0 ? 1 : -1), 8, 30);
}

void GridGeometry::ScrollToCellPosition(int record, int column, int& top, int& firstColumn) const {
    top = EnsureRecordVisibleTop(record, TopRecord, Grid.VisibleRows, RecordCount);
    const int cw = std::max(Grid.CharWidth, 1);
    firstColumn = std::clamp(column - (ClientWidth / cw) / 2, 0, std::max(Grid.MaxFirstColumn, 0));
}

int GridGeometry::ColumnUnderX(int x) const {
    const int cw = std::max(Grid.CharWidth, 1);
    float c = static_cast<float>(cw * Grid.FirstVisibleColumn - Grid.RnoWidth + x) / static_cast<float>(cw);
    return static_cast<int>(c);
}

int GridGeometry::VisibleRowFromPoint(int y) const {
    if (RulerShown()) y -= CharHeight;
    return y / std::max(CharHeight, 1);
}

int GridGeometry::RowFromPoint(int y) const {
    if (!HasData) return -1;
    if (RulerShown() && y < CharHeight) return -1;
    int r = TopRecord + VisibleRowFromPoint(y);
    if (r < 0 || r > RecordCount - 1) return -1;
    return r;
}

int GridGeometry::AlignedFieldFromPoint(int x) const {
    if (!HasData || x < Grid.RnoWidth) return -1;
    const int xr = x - Grid.RnoWidth;
    int prev = 0;
    const int n = std::min(FieldCount, MaxGridFields);
    for (int f = 0; f < n; ++f) {
        if (prev <= xr && xr <= FieldRightX[f]) return f;
        prev = FieldRightX[f];
    }
    return -1;
}

int GridGeometry::RulerFieldFromPoint(int x) const {
    const int xr = x - Grid.RnoWidth;
    int prev = 0;
    for (int i = 0; i < RulerCellCount; ++i) {
        if (prev <= xr && xr <= RulerCellRight[i]) return i;
        prev = RulerCellRight[i];
    }
    return -1;
}

int GridGeometry::HitRulerHandle(int x, int y) const {
    if (DspKeta != 3) return 0;
    for (int i = 0; i < RulerCellCount; ++i) {
        if (RulerHandles[2 * i].Contains(x, y)) return -(i + 1);
        if (RulerHandles[2 * i + 1].Contains(x, y)) return i + 1;
    }
    return 0;
}

int GridGeometry::HitSplitLine(int x) const {
    const int cw = Grid.CharWidth;
    const int px = cw * ColumnUnderX(x);
    for (int s = 0; s < SplitCount; ++s)
        if (std::abs(cw * SplitPositions[s] - px) < 2) return s;
    return -1;
}

int GridGeometry::SnapSplitColumn(int x) const {
    const int cw = Grid.CharWidth;
    int p = cw * ColumnUnderX(x);
    if (p < 1) p = cw;
    if (p > (LongestLine - 1) * cw) p = cw * (LongestLine - 2);
    for (int s = 0; s < SplitCount; ++s)
        if (cw * SplitPositions[s] == p) return s == DraggedSplit ? -2 : -1;
    return p;
}

void GridGeometry::CharPosition(int x, int y, int& record, int& column) const {
    // The column counts from the start of the line, so the scroll position is added.
    column = std::max(0, (x - Grid.RnoWidth) / std::max(Grid.CharWidth, 1)) + Grid.FirstVisibleColumn;
    record = TopRecord + VisibleRowFromPoint(y) + 1;
}

bool GridGeometry::OnCornerCell(int x, int y) const {
    return DspRno && x < Grid.RnoWidth + 3 && RulerShown() && y < CharHeight + 3;
}

void GridGeometry::NoteRow(const std::vector<RowField>& fields, int top, bool editRow,
                           std::vector<int>* firstRow) {
    const int ox = OriginX(), cw = Grid.CharWidth;
    const int n = std::min(static_cast<int>(fields.size()), MaxGridFields);
    if (firstRow) firstRow->assign(static_cast<size_t>(n) + 1, 0);
    for (int f = 0; f < n; ++f) {
        const RowField& rf = fields[f];
        const int start = ox + cw * rf.Start;
        const int end = ox + cw * rf.End;
        if (editRow) EditRowFieldPos[f] = {start, top};
        if (firstRow) (*firstRow)[f] = start;
        if (FieldAlign) FieldRightX[f] = end;
        Grid.FieldEndX[f] = end + (rf.Delim ? cw : 0);
        if (f == n - 1) {
            if (editRow) EditRowFieldPos[f + 1] = {end, top};
            if (firstRow) (*firstRow)[f + 1] = end;
        }
    }
}

std::vector<GridGeometry::RulerCell> GridGeometry::LayoutFieldRuler(const int* fieldWidths,
                                                                    const std::vector<int>& firstRow,
                                                                    int firstRowFields, int fontSize,
                                                                    bool dragging) {
    const int count = std::min(FieldAlign ? FieldCount : firstRowFields, MaxGridFields);
    const int cw = Grid.CharWidth, rno = Grid.RnoWidth;
    std::vector<RulerCell> cells(static_cast<size_t>(std::max(count, 0)));
    int sum = 0;
    const int half = fontSize / 4, inset = fontSize / 2;
    for (int i = 0; i < count; ++i) {
        RulerCell& c = cells[i];
        if (FieldAlign) {
            c.Left = sum + OriginX();
            c.Right = c.Left + fieldWidths[i] * cw;
            sum += (fieldWidths[i] + 1) * cw;
        } else {
            c.Left = firstRow[i] - cw / 2;
            c.Right = firstRow[i + 1] - cw / 2;
        }
        if (i == count - 1) c.Right += 2 * cw;
        RulerCellRight[i] = c.Right;
        const int cy = CharHeight - inset;
        if (dragging) {
            const int cx = c.Left + inset + rno;
            RulerHandles[2 * i] = {cx - half, cy - half, cx + half, cy + half};
        } else {
            RulerHandles[2 * i] = {};
        }
        const int cx = c.Right - inset + rno;
        RulerHandles[2 * i + 1] = {cx - half, cy - half, cx + half, cy + half};
    }
    RulerCellCount = count;
    return cells;
}

int GridGeometry::DropMarkerX(int dropGap) const {
    if (dropGap == -1) return OriginX();
    if (dropGap >= 0 && dropGap < RulerCellCount) return RulerCellRight[dropGap];
    return 0;
}

int GridGeometry::DropGapAt(int x, int draggedField) const {
    const int rno = Grid.RnoWidth;
    if (x < rno - Grid.CharWidth * Grid.FirstVisibleColumn) return -1;
    for (int i = 0; i < RulerCellCount; ++i) {
        if (std::abs(rno + RulerCellRight[i] - x) < 8) {
            if (i == draggedField || i + 1 == draggedField) return -2;
            return i;
        }
    }
    return -2;
}

} // namespace dv
