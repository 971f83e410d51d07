// In-place editing of one cell: the text an editor hands back, the commit of an edit
// as one processing, moving the edit with TAB and Shift+TAB, and the grip that widens
// the editor. The windows (the edit box, the "テキストの編集" dialog) are in the GUI.
#pragma once

#include <string>
#include <string_view>

#include "platform/Ui.h"

namespace dv {

class WorkStore;
struct GridState;

// Cells longer than this open the cell text dialog instead of the edit box.
inline constexpr int MaxInPlaceEditBytes = 2000;

// The editor's text as a cell text: a line break (CR LF, CR or LF) becomes one blank,
// so that an edited cell never splits its record, and so does a TAB, which the next
// open would take for a field delimiter (open data never hold a TAB).
std::string CellTextFromEditor(std::string_view text);

// The commit of an edit of cell (record, field): the delimiter question (No keeps the
// cell as it was), the record-length check and, when the text differs from
// `originalText`, the rewrite. 1 when the data changed (the data are then marked
// modified; the caller lays the grid out again and keeps its scroll position).
int CommitFieldEdit(WorkStore& store, UiOwner owner, int record, int field, const std::string& text,
                    const std::string& originalText);

// Rewrites the working file with field `field` of record `record` replaced. 1 when
// committed.
int WriteEditedField(WorkStore& store, UiOwner owner, int record, int field, const std::string& text);

// The cell that TAB (next) or Shift+TAB (previous) moves the edit to; false when the
// edit stays where it is. visibleEnd = min(RecordCount, TopRecord + VisibleRows).
bool NextEditCell(WorkStore& store, const GridState& grid, int record, int field, int& nextRecord,
                  int& nextField);
bool PreviousEditCell(WorkStore& store, int record, int field, int& prevRecord, int& prevField);

// The red grip in the middle of the editor frame's right edge.
int IsNearEditGrip(int left, int top, int right, int bottom, int x, int y);

// "(2,345)": the byte count label of the cell text dialog.
std::string ByteCountLabel(size_t bytes);

} // namespace dv
