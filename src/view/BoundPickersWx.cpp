/*
 * Builds the two optional pickers, each a panel that holds a check box and a date or time control
 * side by side. The box decides whether there is a value: SetValue sets it and enables the control
 * to match, a click on it does the same through the handler bound in LayOutPicker, and Value looks
 * at it before it reads the control.
 */
#include "view/BoundPickersWx.h"

#include <wx/checkbox.h>
#include <wx/datectrl.h>
#include <wx/dateevt.h>
#include <wx/sizer.h>
#include <wx/timectrl.h>

#include "common/DateTime.h"

namespace dv {

namespace {

template <class Picker> void LayOutPicker(wxPanel* panel, wxCheckBox* box, Picker* picker) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(box, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 2);
    row->Add(picker, 0, wxALIGN_CENTER_VERTICAL);
    panel->SetSizer(row);
    // A cleared box leaves the picker shown but disabled.
    box->Bind(wxEVT_CHECKBOX, [picker](wxCommandEvent& e) {
        picker->Enable(e.IsChecked());
        e.Skip();
    });
}

} // namespace

OptionalDatePicker::OptionalDatePicker(wxWindow* parent, int id) : wxPanel(parent, wxID_ANY) {
    box_ = new wxCheckBox(this, wxID_ANY, "");
    picker_ = new wxDatePickerCtrl(this, id, wxDateTime::Today(), wxDefaultPosition, wxDefaultSize,
                                   wxDP_DROPDOWN | wxDP_SHOWCENTURY);
    LayOutPicker(this, box_, picker_);
    // The control was made enabled and showing today; this clears the box and disables the
    // control, so a new picker starts as an open bound.
    SetValue(std::nullopt);
}

std::optional<int64_t> OptionalDatePicker::Value() const {
    if (!box_->IsChecked()) return std::nullopt;
    const wxDateTime d = picker_->GetValue();
    if (!d.IsValid()) return std::nullopt;
    // wxDateTime counts months from 0, so January comes as 0 and goes on as 1; SetValue takes the
    // 1 off again.
    return DaysFromCivil(d.GetYear(), static_cast<int>(d.GetMonth()) + 1, d.GetDay());
}

void OptionalDatePicker::SetValue(std::optional<int64_t> day) {
    box_->SetValue(day.has_value());
    picker_->Enable(day.has_value());
    // Without a day the control keeps the date it showed, which counts again once the box is
    // ticked.
    if (!day) return;
    int y = 0, m = 0, d = 0;
    CivilFromDays(*day, y, m, d);
    picker_->SetValue(
        wxDateTime(static_cast<wxDateTime::wxDateTime_t>(d), static_cast<wxDateTime::Month>(m - 1), y));
}

OptionalTimePicker::OptionalTimePicker(wxWindow* parent, int id) : wxPanel(parent, wxID_ANY) {
    box_ = new wxCheckBox(this, wxID_ANY, "");
    picker_ = new wxTimePickerCtrl(this, id, wxDateTime::Today());
    LayOutPicker(this, box_, picker_);
    SetValue(std::nullopt);
}

std::optional<int> OptionalTimePicker::Value() const {
    if (!box_->IsChecked()) return std::nullopt;
    int h = 0, m = 0, s = 0;
    picker_->GetTime(&h, &m, &s);
    return h * 3600 + m * 60 + s;
}

void OptionalTimePicker::SetValue(std::optional<int> seconds) {
    box_->SetValue(seconds.has_value());
    picker_->Enable(seconds.has_value());
    // For 3661 seconds this gives 1 hour, 61 % 60 = 1 minute and 1 second.
    if (seconds) picker_->SetTime(*seconds / 3600, *seconds / 60 % 60, *seconds % 60);
}

} // namespace dv
