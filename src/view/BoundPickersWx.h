// A date or time picker with a check box, so that a bound can be left open: a
// cleared box gives no value. Dates are serial days (DaysFromCivil), times seconds
// of the day.
#pragma once

#include <cstdint>
#include <optional>

#include <wx/panel.h>

class wxCheckBox;
class wxDatePickerCtrl;
class wxTimePickerCtrl;

namespace dv {

class OptionalDatePicker : public wxPanel {
public:
    OptionalDatePicker(wxWindow* parent, int id);
    std::optional<int64_t> Value() const;
    void SetValue(std::optional<int64_t> day);
    wxDatePickerCtrl* Picker() const { return picker_; }
    wxCheckBox* Box() const { return box_; }

private:
    wxCheckBox* box_;
    wxDatePickerCtrl* picker_;
};

class OptionalTimePicker : public wxPanel {
public:
    OptionalTimePicker(wxWindow* parent, int id);
    std::optional<int> Value() const;
    void SetValue(std::optional<int> seconds);
    wxTimePickerCtrl* Picker() const { return picker_; }
    wxCheckBox* Box() const { return box_; }

private:
    wxCheckBox* box_;
    wxTimePickerCtrl* picker_;
};

} // namespace dv
