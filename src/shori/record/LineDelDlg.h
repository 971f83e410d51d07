// The conditional record delete dialog (processing 7). It stays open after a run.
#pragma once

#include <array>

#include "view/ShoriDlgFrame.h"

class wxCheckBox;
class wxRadioButton;

namespace dv {

class OptionalDatePicker;
class OptionalTimePicker;

class CLineDel : public CShoriDlgFrame {
public:
    explicit CLineDel(wxWindow* parent);

protected:
    bool InitShori() override;
    void OnStart() override;

private:
    void CheckCondition(int index);
    int CheckedCondition() const;

    std::array<wxRadioButton*, 12> cond_{};
    wxTextCtrl* str1_ = nullptr;
    wxTextCtrl* str2_ = nullptr;
    wxRadioButton* and_ = nullptr;
    wxRadioButton* or_ = nullptr;
    wxTextCtrl* min_ = nullptr;
    wxTextCtrl* max_ = nullptr;
    wxCheckBox* abs_ = nullptr;
    OptionalDatePicker* date1_ = nullptr;
    OptionalDatePicker* date2_ = nullptr;
    OptionalTimePicker* time1_ = nullptr;
    OptionalTimePicker* time2_ = nullptr;
    std::array<wxCheckBox*, 5> options_{};
    std::array<wxRadioButton*, 2> mode_{};
};

// The five comparison-option check boxes of the delete dialogs, in a group of `dialog`.
std::array<wxCheckBox*, 5> AddMatchOptionBoxes(wxWindow* parent, wxSizer* sizer, int firstId);
// The two delete-mode radio buttons ("条件に合致するレコードを削除する(&D)", ...).
std::array<wxRadioButton*, 2> AddDeleteModeButtons(wxWindow* parent, wxSizer* sizer, int firstId);

} // namespace dv
