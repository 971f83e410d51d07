// The sample list of the duplicate-record and sort dialogs: up to ten records from the
// view's top record, one column per field ("1", "2", ...), and a header whose images
// show the sort keys (the 11-image strip: none, then "1" up, "1" down, ... "5" down).
// A click on a column header opens the key menu (541) for that field.
#pragma once

#include <functional>

#include <wx/listctrl.h>

#include "shori/common/SortKeySet.h"

class wxImageList;
class wxMenu;

namespace dv {

class WorkStore;

class SortKeyHeader : public wxListCtrl {
public:
    SortKeyHeader(wxWindow* parent, int id, SortKeySet& keys);

    // Columns for the fields and the sample records of the store (none without data).
    void FillSampleRows(WorkStore* store);
    // Every header item shows its field's image; a key's column is kept wide enough for
    // its image and caption.
    void RedrawImages();
    // The narrowest width that shows a column's key image and caption whole.
    int MarkerWidth(int column) const;
    // Called after a menu command that acts on a sort key (the duplicate dialog then
    // chooses the sort-key order).
    std::function<void()> KeyOrderChosen;

    // How a shown menu is answered: the chosen command or wxID_NONE. By default the
    // user chooses from the popup menu at `at`.
    std::function<int(wxMenu& menu, const wxPoint& at)> ChooseFromMenu;

    int ClickedColumn() const { return clicked_; }
    // The key menu for a column, as a header click shows it.
    void ShowKeyMenu(int column, const wxPoint& at);
    // Runs a menu command on the clicked column.
    void RunMenuCommand(int command);

private:
    void OnColumnClick(wxListEvent& event);
    // Widens the key columns narrower than their marker (after a fill or a user's drag)
    // and repaints the header.
    void KeepMarkersVisible();

    SortKeySet& keys_;
    wxImageList* images_ = nullptr;
    int clicked_ = -1;
    bool dragEnded_ = false; // a column's drag ended: its width is checked when idle
};

// The 11 header images, 28 x 14 pixels each.
wxImageList* CreateSortKeyImages();

} // namespace dv
