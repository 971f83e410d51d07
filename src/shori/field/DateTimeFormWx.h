// The date and the time panels of the date and time series and of the random data:
// the range pickers with their buttons ("1/1", "12/31"; "全日") and the form options,
// stored under the same profile keys in the dialog's section. Each is a panel of its
// own, so its radio groups stay apart from the dialog's.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include <wx/panel.h>

#include "common/DateTime.h"
#include "shori/field/DateTimeForm.h"

class wxCheckBox;
class wxDatePickerCtrl;
class wxRadioButton;
class wxTimePickerCtrl;

namespace dv {

class CShoriDlgFrame;
class Profile;

class DateFormPanel : public wxPanel {
public:
    // head0Id: the identifier of "頭0付き", which differs between the dialogs.
    DateFormPanel(wxWindow* parent, int head0Id);

    // Pickers from "YMD1"/"YMD2" (eight characters naming a date; else today) and the
    // form options.
    void Load(Profile& p, const std::string& section);
    // The picked range; a start later than the end is refused with 30070 and the focus
    // on the start picker (false).
    bool ReadRange(CShoriDlgFrame& dialog, DateValue& start, DateValue& end) const;
    // "YMD1", "YMD2" and the form options.
    void Save(Profile& p, const std::string& section) const;
    // The form options and the picked range.
    DateFormOptions Form() const;

    void OnSetFirstDayOfYear();
    void OnSetLastDayOfYear();

    wxDatePickerCtrl* StartPicker() const { return start_; }
    wxDatePickerCtrl* EndPicker() const { return end_; }
    // The buttons of "(元号)": 西暦, 和暦(漢字), 和暦(英字).
    const std::array<wxRadioButton*, 3>& EraButtons() const { return gen_; }

private:
    wxDatePickerCtrl* start_ = nullptr; // 1025
    wxDatePickerCtrl* end_ = nullptr;   // 1028
    std::array<wxRadioButton*, 3> gen_{};
    std::array<wxRadioButton*, 4> per_{};
    std::array<wxRadioButton*, 3> type_{};
    std::array<wxRadioButton*, 5> you_{};
    wxCheckBox* head0_ = nullptr;
    wxCheckBox* kakko_ = nullptr; // 1117
};

class TimeFormPanel : public wxPanel {
public:
    explicit TimeFormPanel(wxWindow* parent);

    // Pickers from "TIME1"/"TIME2" (six characters naming a time of today; else now) and
    // the form options.
    void Load(Profile& p, const std::string& section);
    // The picked range as local seconds of today; a start later than the end is refused
    // with 30070 and the focus on the start picker (false).
    bool ReadRange(CShoriDlgFrame& dialog, int64_t& start, int64_t& end) const;
    // "TIME1", "TIME2" and the form options.
    void Save(Profile& p, const std::string& section) const;
    // The form options and the picked range.
    TimeFormOptions Form() const;

    void OnWholeDay();

    wxTimePickerCtrl* StartPicker() const { return start_; }
    wxTimePickerCtrl* EndPicker() const { return end_; }
    const std::array<wxRadioButton*, 3>& SwitchButtons() const { return sw_; }
    wxCheckBox* SecondsBox() const { return addSec_; }

private:
    wxTimePickerCtrl* start_ = nullptr; // 1040
    wxTimePickerCtrl* end_ = nullptr;   // 1043
    std::array<wxRadioButton*, 3> sw_{};
    wxCheckBox* addSec_ = nullptr; // 1050
};

} // namespace dv
