// The elapsed-days dialog (processing 88).
#pragma once

#include <array>

#include "view/ShoriDlgFrame.h"

class wxCommandEvent;
class wxDateEvent;
class wxDatePickerCtrl;
class wxRadioButton;
class wxSpinCtrl;
class wxSpinEvent;

namespace dv {

class CKeikaDays : public CShoriDlgFrame {
public:
    explicit CKeikaDays(wxWindow* parent);

protected:
    bool InitShori() override;
    void OnStart() override;

private:
    // The date-source buttons "today" and "fixed date" of the start (1003, 1005) and end
    // (1008, 1016) groups: the other side takes its date from a field.
    void OnStartTodayOrFixed(wxCommandEvent&);
    void OnEndTodayOrFixed(wxCommandEvent&);
    void OnStartDatePicked(wxDateEvent&); // 1025
    void OnEndDatePicked(wxDateEvent&);   // 1028
    void OnStartFieldSpin(wxSpinEvent&);  // 1001
    void OnEndFieldSpin(wxSpinEvent&);    // 1007
    void OnResultFieldSpin(wxSpinEvent&); // 1009
    void OnSwapDateFields(wxCommandEvent&);
    void OnStartToday(wxCommandEvent&);
    void OnEndToday(wxCommandEvent&);
    void OnStartSameAsEnd(wxCommandEvent&);
    void OnEndSameAsStart(wxCommandEvent&);
    void DatePicked(int k);
    void DateFieldSpin(int k, int position);
    // Unless the date-of-a-field button of group k is checked, it becomes checked.
    void SelectFieldDateSource(int k);
    int CheckedSource(int k) const;

    std::array<std::array<wxRadioButton*, 3>, 2> source_{}; // 1003 1005 1013 / 1008 1016 1021
    std::array<wxDatePickerCtrl*, 2> picker_{};             // 1025 / 1028
    std::array<wxSpinCtrl*, 2> field_{};                    // 1001 / 1007
    wxSpinCtrl* resultPos_ = nullptr;                       // 1009
    wxCheckBox* countStart_ = nullptr;                      // 1024
};

} // namespace dv
