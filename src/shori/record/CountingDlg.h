// The item-count dialog (processing 72): classification and count fields with their
// parts, the method, the order of the value columns, and the result list, which can
// be sorted by its headers, exported to a workbook or dragged out as "List.csv". The
// dialog stays open after a run; each start rebuilds the list.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "shori/record/Counting.h"
#include "shori/record/CutControlsWx.h"
#include "view/ShoriDlgFrame.h"

class wxCheckBox;
class wxListCtrl;
class wxListEvent;
class wxRadioButton;
class wxSpinCtrl;

namespace dv {

class CCounting : public CShoriDlgFrame {
public:
    explicit CCounting(wxWindow* parent);

    wxListCtrl* List() const { return list_; }
    // The list's titles (UTF-8): "No", "分類項目" and the value columns of the result.
    std::vector<std::string> Titles() const;
    // A header click on column `column`.
    void SortByHeader(int column);
    void ExportToExcel();
    // Writes "List.csv" to the temporary folder; `drag` then drags it out.
    void DragOut(bool drag = true);
    wxCheckBox* AsNumberBox() const { return asNumber_; }

protected:
    bool InitShori() override;
    void OnStart() override;

private:
    void FillList();

    wxSpinCtrl* classSpin_ = nullptr;
    wxSpinCtrl* countSpin_ = nullptr;
    CutControls cut1_, cut2_;
    std::array<wxRadioButton*, 2> method_{};
    std::array<wxRadioButton*, 3> sort_{};
    wxCheckBox* caseSensitive_ = nullptr;
    wxCheckBox* asNumber_ = nullptr;
    wxListCtrl* list_ = nullptr;

    std::vector<CountRow> classRows_; // the result's class rows in list order
    CountRow totalRow_;
    std::vector<std::string> columns_; // value columns (CP932)
    int method_1_ = 1;                 // the result's method (1 or 2)
    std::array<int, 101> headerDirections_{};
};

} // namespace dv
