// The grid's selection model: how keys and mouse presses change the selected
// record range, the field marks and the current field. No window types; the view
// calls these and redraws when they report a change.
#pragma once

#include "view/GridGeometry.h"

namespace dv {

// The selection as the store holds it, by reference, with the data's counts.
struct SelectionRef {
    int& SelFirstRecord;
    int& SelLastRecord;
    int* FieldMarks; // MaxGridFields entries
    int& CurrentField;
    int RecordCount;
    int FieldCount;

    bool HasRecordRange() const { return SelFirstRecord > -1; }
    bool InRecordRange(int r) const {
        return SelFirstRecord > -1 && SelFirstRecord <= r && r <= SelLastRecord;
    }
    bool IsMarked(int f) const { return f >= 0 && f < MaxGridFields && FieldMarks[f] != 0; }
    // Marked fields among the first FieldCount.
    int MarkedFieldCount() const;
    int FirstMarkedField() const;
    // Highest marked field below FieldCount, -1 when none.
    int LastMarkedField() const;
    bool AllRecordsSelected() const { return SelFirstRecord == 0 && SelLastRecord == RecordCount - 1; }
    bool AllFieldsMarked() const { return FieldCount > 0 && MarkedFieldCount() == FieldCount; }

    void ClearRecords() const { SelFirstRecord = SelLastRecord = -1; }
    void ClearMarks() const;
    void SelectAllRecords() const {
        SelFirstRecord = 0;
        SelLastRecord = RecordCount - 1;
    }
    // All 2000 marks set; field 0 becomes current when there is none.
    void MarkAllFields() const;
    // Fields from..to (either order) marked, all others cleared; current = c when inside.
    void MarkFieldRange(int from, int to, int current) const;
};

enum class GridKey { Escape, Home, End, Up, Down, PageUp, PageDown, Left, Right, Other };

// One key press of the grid (keys the accelerators do not take). `top` is the
// view's TopRecord and may be moved. Returns true when something changed.
bool ApplyGridKey(SelectionRef s, int& top, int visibleRows, GridKey key, bool shift, bool ctrl);

// Press on the corner cell: select everything, or clear everything when all is selected.
void CornerClick(SelectionRef s);
// Field click on the ruler (or a Ctrl click on a cell): Shift marks the range from
// the current field, Ctrl toggles the field, a plain click marks it alone.
// lastDragField is set for plain and Ctrl clicks.
void FieldClick(SelectionRef s, int field, bool shift, bool ctrl, int& lastDragField);
// Toggle of one field's mark (Ctrl click).
void ToggleField(SelectionRef s, int field);
// Press on a record row: starts a record drag (returns true) or extends with Shift.
bool RecordPress(SelectionRef s, int record, bool shift, int& lastDragRecord);
// The record drag reaches record r: scrolls near the edges and grows or moves the range.
// Returns true when something changed.
bool RecordDragTo(SelectionRef s, int record, int& top, int visibleRows, int& lastDragRecord);
// Pressing a ruler handle of field f: f becomes the only marked and current field
// unless it is marked already. True when the marks changed.
bool HandlePress(SelectionRef s, int field);

} // namespace dv
