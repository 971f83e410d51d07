// The field statistics dialog (processing 78): the statistics list of one field and a
// new field of values derived from it. It stays open after a run.
#pragma once

#include <array>

#include "shori/field/FieldToukei.h"
#include "view/ShoriDlgFrame.h"

class wxCheckBox;
class wxListCtrl;
class wxRadioButton;
class wxSpinCtrl;

namespace dv {

class CFieldToukei : public CShoriDlgFrame {
public:
    explicit CFieldToukei(wxWindow* parent);
    wxListCtrl* StatisticsList() const { return list_; }

protected:
    bool InitShori() override;
    void OnStart() override;

private:
    // Computes the statistics of the chosen field and refills the list.
    bool ComputeFieldStatistics();
    void FillList();
    void ExportStatisticsToExcel();
    void DragStatisticsListAsCsv();
    void OnStatFieldSpin(int position);
    void OnStatDecimalsSpin(int position);
    void OnStatTrimZerosToggle();
    void OnShowMaxRecord();
    void OnShowMinRecord();
    // The first row shows the maximum's record, any other row the minimum's.
    void OnStatisticsListDblClk(long row);
    // The record becomes the view's clicked cell (in the chosen field) and is scrolled
    // into view at column 0; the target range stays.
    void ShowRecord(int record);

    FieldToukeiOptions options_;
    FieldStatistics stats_;
    wxSpinCtrl* field_ = nullptr;         // 1001 with its spin 1046
    wxSpinCtrl* shosu_ = nullptr;         // 1007 with its spin 1047
    wxCheckBox* nonZero_ = nullptr;       // 1024
    std::array<wxRadioButton*, 4> job_{}; // 1003, 1005, 1013, 1008
    wxListCtrl* list_ = nullptr;          // 1069
};

} // namespace dv
