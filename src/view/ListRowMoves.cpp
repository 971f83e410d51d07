/*
 * Swaps or deletes list rows and keeps three things in step: the row numbers in column 0, the path
 * bytes carried as item data, and the zero width of the hidden column. BindFileListRows routes
 * button clicks and row activation to the handlers. A move exchanges cell contents between two
 * rows, so no numbering is needed, while both deletions renumber.
 */
#include "view/ListRowMoves.h"

#include <wx/listctrl.h>

#include "view/ListCtrl.h"

namespace dv {

namespace {

void MoveSelectedRow(wxListCtrl* list, int delta) {
    const long s = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    const long t = s + delta;
    // Without a selection s is -1 and a move down gives t = 0, a valid row, so s needs its own
    // test.
    if (s < 0 || t < 0 || t >= list->GetItemCount()) return;
    for (int c = 1; c < list->GetColumnCount(); ++c) {
        const wxString a = list->GetItemText(s, c);
        list->SetItem(s, c, list->GetItemText(t, c));
        list->SetItem(t, c, a);
    }
    // The bytes of the rows' path cells go with their texts.
    const wxUIntPtr data = list->GetItemData(s);
    list->SetItemPtrData(s, list->GetItemData(t));
    list->SetItemPtrData(t, data);
    const long both = wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED;
    // Deselect the old row first: a later move takes the first selected row, which after a move
    // down would still be s.
    list->SetItemState(s, 0, both);
    list->SetItemState(t, both, both);
    list->EnsureVisible(t);
}

} // namespace

void OnMoveRowUp(wxListCtrl* list) {
    MoveSelectedRow(list, -1);
}
void OnMoveRowDown(wxListCtrl* list) {
    MoveSelectedRow(list, 1);
}

void OnDeleteRow(wxListCtrl* list, int hiddenColumn) {
    DeleteSelectedListItems(list);
    // The deletion resizes every column, so hiding has to come last.
    list->SetColumnWidth(hiddenColumn, 0);
}

void OnListDoubleClick(wxListCtrl* list, long row, int hiddenColumn) {
    if (row < 0 || row >= list->GetItemCount()) return;
    list->DeleteItem(row);
    RenumberListRows(list);
    AutoSizeListColumns(list);
    list->SetColumnWidth(hiddenColumn, 0);
}

void BindFileListRows(wxWindow* dialog, wxListCtrl* list, int upId, int downId, int deleteId,
                      int hiddenColumn) {
    dialog->Bind(
        wxEVT_BUTTON, [list](wxCommandEvent&) { OnMoveRowUp(list); }, upId);
    dialog->Bind(
        wxEVT_BUTTON, [list](wxCommandEvent&) { OnMoveRowDown(list); }, downId);
    dialog->Bind(
        wxEVT_BUTTON, [list, hiddenColumn](wxCommandEvent&) { OnDeleteRow(list, hiddenColumn); }, deleteId);
    list->Bind(wxEVT_LIST_ITEM_ACTIVATED,
               [list, hiddenColumn](wxListEvent& e) { OnListDoubleClick(list, e.GetIndex(), hiddenColumn); });
}

} // namespace dv
