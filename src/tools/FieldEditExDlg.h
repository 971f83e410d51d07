// Batch column reordering (processing 87): dropped files listed with the fields of
// their first lines; fields swapped or moved per file, an order remembered and applied
// to the checked files, and the reordered files rewritten.
#pragma once

#include <string>
#include <vector>

#include <wx/listctrl.h>

#include "tools/ColumnReorder.h"
#include "view/ShoriDlgFrame.h"

class wxCheckBox;
class wxStaticText;
class wxTextCtrl;

namespace dv {

// The file list: a row whose order was changed stands on light blue.
class CMyListCtrl : public wxListCtrl {
public:
    CMyListCtrl(wxWindow* parent, wxWindowID id);
    // Writes the row's cells and colour from its model.
    void ShowRow(long row, const ReorderRow& model);
};

class CFieldEditEx : public CShoriDlgFrame {
public:
    explicit CFieldEditEx(wxWindow* parent);

    // Lists each readable file once (a file listed already is passed over).
    void AddFilesToList(const std::vector<std::string>& paths);
    void OnDropped(const std::vector<std::string>& paths);
    // Each column as wide as its texts after the cells changed.
    void FitColumns();
    long GetSelectedRow() const;
    // The edit's number when it is a field of the selected row; else a message, the
    // focus on the edit and 0.
    int CheckColumnNumber(wxTextCtrl* edit, int fieldCount);
    void OnSwap();
    void OnMove();
    void OnRemember();
    void OnApply();
    void CheckAll(bool on);
    void CheckBetween();

    std::vector<ReorderRow>& Rows() { return rows_; }
    CMyListCtrl* List() const { return list_; }
    wxTextCtrl* Edit(int id) const;
    int RememberedCount() const { return static_cast<int>(remembered_.size()); }

protected:
    bool InitShori() override;
    void OnStart() override;

private:
    void SyncChecks();
    // The edits' two field numbers checked for the selected row and saved (the exchange's
    // or the move's), then `change` applied.
    void ReorderSelected(int editA, int editB, bool exchange, void (*change)(ReorderRow&, int, int));

    CMyListCtrl* list_ = nullptr;
    wxStaticText* label_ = nullptr;
    wxCheckBox* keepOriginal_ = nullptr;
    std::vector<ReorderRow> rows_;
    std::vector<int> remembered_;
};

} // namespace dv
