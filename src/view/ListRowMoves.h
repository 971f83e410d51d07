// The row handlers of the file lists whose rows carry a number in column 0 and a hidden
// full path in their last column: move the selected row up or down with all its texts
// and the bytes of its path cells, delete the selected rows, and delete the row under a
// double click.
#pragma once

class wxListCtrl;
class wxWindow;

namespace dv {

// Exchange columns 1 .. last of the first selected row and the row above (below),
// then select and show the moved row. Nothing without a selection or at the edge.
// Column 0 keeps the row numbers.
void OnMoveRowUp(wxListCtrl* list);
void OnMoveRowDown(wxListCtrl* list);
// Deletes the selected rows (renumbered, fitted, the hidden column back to width 0).
void OnDeleteRow(wxListCtrl* list, int hiddenColumn);
// Deletes one row (a double click's), with the same renumbering and fitting.
void OnListDoubleClick(wxListCtrl* list, long row, int hiddenColumn);

// Binds the buttons (ids on `dialog`) and the list's double click to those handlers.
void BindFileListRows(wxWindow* dialog, wxListCtrl* list, int upId, int downId, int deleteId,
                      int hiddenColumn);

} // namespace dv
