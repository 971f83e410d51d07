// The field totals dialog (processing 76): key and sum fields, and the groups of the
// target records in a list that can go to a workbook or be dragged out as a CSV file.
// It only reads the data and stays open after a run.
#pragma once

#include <array>
#include <vector>

#include "shori/field/FieldTotal.h"
#include "view/ShoriDlgFrame.h"

class wxListCtrl;
class wxSpinCtrl;

namespace dv {

class CFieldTotal : public CShoriDlgFrame {
public:
    explicit CFieldTotal(wxWindow* parent);
    wxListCtrl* ResultList() const { return list_; }
    const std::vector<TotalRow>& Rows() const { return rows_; }

protected:
    bool InitShori() override;
    void OnStart() override;

private:
    // Spin i (keys 0..4, sums 5..9) got the focus: the view shows its field and marks it alone.
    void OnTotalFieldEditFocus(int spin);
    // A spin moved: the same for its new position.
    void OnFieldSpinScrollTo(int position);
    void DragResultListAsCsv();
    void ExportResultListToExcel();
    void ShowRows();

    FieldTotalParams params_;
    std::vector<TotalRow> rows_;
    std::array<wxSpinCtrl*, 10>
        spins_{};                // keys 1001, 1004, 1006, 1010, 1012; sums 1007, 1008, 1009, 1011, 1013
    wxListCtrl* list_ = nullptr; // 1069
};

} // namespace dv
