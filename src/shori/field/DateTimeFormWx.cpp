/*
 * Provides the two panels in which a range and its form are picked, one for dates and one for
 * times. Load moves stored settings into the controls, and Form reads the controls back into an
 * options struct, which Save then writes. ReadRange is the gate between them: it delivers the
 * picked range and refuses one that runs backwards, so a dialog should call it before Save. The
 * position of a button in its array is the option value it stands for.
 */
#include "shori/field/DateTimeFormWx.h"

#include <optional>
#include <utility>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/datectrl.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/timectrl.h>

#include "platform/Profile.h"
#include "platform/WxText.h"
#include "view/ShoriDlgFrame.h"

namespace dv {

namespace {

// Months are 1 to 12 here, while wxDateTime::Month starts at 0 for January.
wxDateTime WxDate(int year, int month, int day) {
    return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day), static_cast<wxDateTime::Month>(month - 1),
                      year);
}

wxDateTime WxToday() {
    const CivilDateTime t = Now().Local;
    return WxDate(t.Year, t.Month, t.Day);
}

// One labelled radio group in a row of a two-column grid; returns its buttons.
template <size_t N>
void AddRadioRow(wxWindow* parent, wxFlexGridSizer* grid, const char* label, const int (&ids)[N],
                 const char* const (&texts)[N], std::array<wxRadioButton*, N>& buttons,
                 wxWindow* extra = nullptr) {
    grid->Add(new wxStaticText(parent, wxID_ANY, WxFromUtf8(label)), 0, wxALIGN_CENTER_VERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    for (size_t i = 0; i < N; ++i) {
        // Only the first button carries wxRB_GROUP, which starts a new group and keeps the rows of
        // one panel independent of each other.
        buttons[i] = new wxRadioButton(parent, ids[i], WxFromUtf8(texts[i]), wxDefaultPosition, wxDefaultSize,
                                       i == 0 ? wxRB_GROUP : 0);
        row->Add(buttons[i], 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    }
    // The extra control shares the row's sizer, so it stands behind the last button.
    if (extra) row->Add(extra, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 8);
    grid->Add(row, 0);
}

// Returns 0, the first option, when no button is checked, so the result is always a usable index.
template <size_t N> int CheckedIndex(const std::array<wxRadioButton*, N>& buttons) {
    for (size_t i = 0; i < N; ++i)
        if (buttons[i]->GetValue()) return static_cast<int>(i);
    return 0;
}

// A picker row: start, "～", end, then the buttons.
wxBoxSizer* RangeRow(wxWindow* parent, wxWindow* start, wxWindow* end) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(start, 0, wxALIGN_CENTER_VERTICAL);
    row->Add(new wxStaticText(parent, wxID_ANY, WxFromUtf8("～")), 0,
             wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 4);
    row->Add(end, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    // The row is returned so that the caller can add its own buttons behind the end picker.
    return row;
}

// The month is raised by one because wxDateTime counts from 0 and DaysFromCivil takes 1 to 12.
int64_t SerialDay(const wxDateTime& d) {
    return DaysFromCivil(d.GetYear(), static_cast<int>(d.GetMonth()) + 1, d.GetDay());
}

int SecondsOfDay(const wxTimePickerCtrl* picker) {
    int h = 0, m = 0, s = 0;
    picker->GetTime(&h, &m, &s);
    return h * 3600 + m * 60 + s;
}

} // namespace

// ---- dates ----

DateFormPanel::DateFormPanel(wxWindow* parent, int head0Id) : wxPanel(parent, wxID_ANY) {
    auto* column = new wxBoxSizer(wxVERTICAL);
    const long style = wxDP_DROPDOWN | wxDP_SHOWCENTURY;
    // Both pickers start at today, and Load leaves that in place when no date is stored.
    start_ = new wxDatePickerCtrl(this, 1025, WxToday(), wxDefaultPosition, wxDefaultSize, style);
    end_ = new wxDatePickerCtrl(this, 1028, WxToday(), wxDefaultPosition, wxDefaultSize, style);
    wxBoxSizer* range = RangeRow(this, start_, end_);
    auto* first = new wxButton(this, 1108, "1/1", wxDefaultPosition, wxSize(56, -1));
    auto* last = new wxButton(this, 1109, "12/31", wxDefaultPosition, wxSize(56, -1));
    range->Add(first, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    range->Add(last, 0, wxALIGN_CENTER_VERTICAL);
    column->Add(range, 0, wxBOTTOM, 4);

    auto* grid = new wxFlexGridSizer(2, wxSize(8, 3));
    // The id is a parameter so that each dialog can give this box its own; the other ids in the
    // panel are fixed.
    head0_ = new wxCheckBox(this, head0Id, WxFromUtf8("頭0付き"));
    kakko_ = new wxCheckBox(this, 1117, WxFromUtf8("()付き"));
    // The texts follow the order of the option values, because both Load and Form treat a button's
    // index as the value. Reordering them would change the meaning of stored settings.
    AddRadioRow(this, grid, "(元号)", {1033, 1036, 1041}, {"西暦", "和暦(漢字)", "和暦(英字)"}, gen_);
    AddRadioRow(this, grid, "(区切り)", {1111, 1112, 1113, 1121}, {"なし", "．(ピリオド)", "/", "年月日"},
                per_);
    AddRadioRow(this, grid, "(形式)", {1118, 1119, 1120}, {"年月日", "年月", "月日"}, type_, head0_);
    AddRadioRow(this, grid, "(曜日)", {1114, 1115, 1116, 1123, 1124},
                {"なし", "金", "金曜日", "Fri", "Friday"}, you_, kakko_);
    // The check boxes were made before the rows; their place in the tab order follows them.
    head0_->MoveAfterInTabOrder(type_[2]);
    kakko_->MoveAfterInTabOrder(you_[4]);
    column->Add(grid, 0, wxLEFT, 12);
    SetSizer(column);

    first->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSetFirstDayOfYear(); });
    last->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSetLastDayOfYear(); });
}

void DateFormPanel::Load(Profile& p, const std::string& section) {
    DateFormOptions o;
    o.Load(p, section);
    // The form and the range are separate groups in the profile, so filling the panel takes both
    // calls.
    o.LoadRange(p, section);
    const std::pair<std::optional<int64_t>, wxDatePickerCtrl*> range[2] = {{o.YMD1, start_}, {o.YMD2, end_}};
    for (const auto& [day, picker] : range) {
        // The two ends are handled separately: one missing date leaves its own picker alone and
        // does not hold back the other.
        if (!day) continue;
        int y = 0, m = 0, d = 0;
        CivilFromDays(*day, y, m, d);
        picker->SetValue(WxDate(y, m, d));
    }
    // The indexes rely on Load having held the values to their ranges, for example 0 to 2 for
    // YMD_GEN with its three buttons.
    gen_[static_cast<size_t>(o.YMD_GEN)]->SetValue(true);
    per_[static_cast<size_t>(o.YMD_PER)]->SetValue(true);
    type_[static_cast<size_t>(o.YMD_TYPE)]->SetValue(true);
    you_[static_cast<size_t>(o.YMD_YOU)]->SetValue(true);
    head0_->SetValue(o.YMD_HEAD0 == 1);
    kakko_->SetValue(o.YMD_KAKKO == 1);
}

bool DateFormPanel::ReadRange(CShoriDlgFrame& dialog, DateValue& start, DateValue& end) const {
    const wxDateTime a = start_->GetValue(), b = end_->GetValue();
    start = MakeDateValue(a.GetYear(), static_cast<int>(a.GetMonth()) + 1, a.GetDay());
    end = MakeDateValue(b.GetYear(), static_cast<int>(b.GetMonth()) + 1, b.GetDay());
    // Equal dates pass and make a range of one day. On a refusal start and end have already been
    // written, so the caller must go by the return value.
    if (start.Serial > end.Serial) {
        dialog.Refuse(30070, start_);
        return false;
    }
    return true;
}

void DateFormPanel::Save(Profile& p, const std::string& section) const {
    // One snapshot of the controls feeds both writes, so the stored range and form belong
    // together.
    const DateFormOptions o = Form();
    o.SaveRange(p, section);
    o.Save(p, section);
}

DateFormOptions DateFormPanel::Form() const {
    DateFormOptions o;
    // The range is always set here, unlike after a load, because a picker in this panel always
    // shows a date.
    o.YMD1 = SerialDay(start_->GetValue());
    o.YMD2 = SerialDay(end_->GetValue());
    o.YMD_GEN = CheckedIndex(gen_);
    o.YMD_PER = CheckedIndex(per_);
    o.YMD_TYPE = CheckedIndex(type_);
    o.YMD_YOU = CheckedIndex(you_);
    o.YMD_KAKKO = kakko_->GetValue() ? 1 : 0;
    o.YMD_HEAD0 = head0_->GetValue() ? 1 : 0;
    return o;
}

void DateFormPanel::OnSetFirstDayOfYear() {
    // The year comes from the start picker itself, not from today: 2023-05-07 becomes 2023-01-01.
    // As this moves the start only backwards, it cannot turn a valid range around.
    start_->SetValue(WxDate(start_->GetValue().GetYear(), 1, 1));
}

void DateFormPanel::OnSetLastDayOfYear() {
    // Works on the end picker's own year and moves the end only forwards, the counterpart of the
    // first-day button.
    end_->SetValue(WxDate(end_->GetValue().GetYear(), 12, 31));
}

// ---- times ----

TimeFormPanel::TimeFormPanel(wxWindow* parent) : wxPanel(parent, wxID_ANY) {
    auto* column = new wxBoxSizer(wxVERTICAL);
    // The clock is read once, so both pickers open on the same second and the initial range is
    // valid.
    const CivilDateTime now = Now().Local;
    wxDateTime initial = WxDate(now.Year, now.Month, now.Day);
    initial.SetHour(static_cast<wxDateTime::wxDateTime_t>(now.Hour));
    initial.SetMinute(static_cast<wxDateTime::wxDateTime_t>(now.Minute));
    initial.SetSecond(static_cast<wxDateTime::wxDateTime_t>(now.Second));
    start_ = new wxTimePickerCtrl(this, 1040, initial);
    end_ = new wxTimePickerCtrl(this, 1043, initial);
    wxBoxSizer* range = RangeRow(this, start_, end_);
    auto* whole = new wxButton(this, 1079, WxFromUtf8("全日"), wxDefaultPosition, wxSize(56, -1));
    range->Add(whole, 0, wxALIGN_CENTER_VERTICAL);
    column->Add(range, 0, wxBOTTOM, 4);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // The ids are out of numeric order; what counts is that the index matches TIME_SW.
    const int ids[3] = {1045, 1048, 1047};
    const char* texts[3] = {"24時間制", "12時間制(午前/午後)", "(AM/PM)"};
    for (size_t i = 0; i < sw_.size(); ++i) {
        sw_[i] = new wxRadioButton(this, ids[i], WxFromUtf8(texts[i]), wxDefaultPosition, wxDefaultSize,
                                   i == 0 ? wxRB_GROUP : 0);
        row->Add(sw_[i], 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    }
    addSec_ = new wxCheckBox(this, 1050, WxFromUtf8("秒付き"));
    row->Add(addSec_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 8);
    column->Add(row, 0, wxLEFT, 12);
    SetSizer(column);

    whole->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnWholeDay(); });
}

void TimeFormPanel::Load(Profile& p, const std::string& section) {
    TimeFormOptions o;
    o.Load(p, section);
    o.LoadRange(p, section);
    const std::pair<std::optional<int>, wxTimePickerCtrl*> range[2] = {{o.TIME1, start_}, {o.TIME2, end_}};
    // Splits seconds of the day: 45296 gives 45296 / 3600 = 12, 754 % 60 = 34 and 45296 % 60 = 56,
    // which is 12:34:56.
    for (const auto& [seconds, picker] : range)
        if (seconds) picker->SetTime(*seconds / 3600, *seconds / 60 % 60, *seconds % 60);
    sw_[static_cast<size_t>(o.TIME_SW)]->SetValue(true);
    addSec_->SetValue(o.AddSec == 1);
}

bool TimeFormPanel::ReadRange(CShoriDlgFrame& dialog, int64_t& start, int64_t& end) const {
    // Both ends take their date from this single reading and differ only in time of day, so the
    // comparison below stays sound even if midnight passes meanwhile.
    CivilDateTime t = Now().Local;
    start_->GetTime(&t.Hour, &t.Minute, &t.Second);
    start = LocalSeconds(t);
    end_->GetTime(&t.Hour, &t.Minute, &t.Second);
    end = LocalSeconds(t);
    // A range across midnight, such as 23:00 to 01:00, counts as backwards and is refused; equal
    // times are accepted.
    if (start > end) {
        dialog.Refuse(30070, start_);
        return false;
    }
    return true;
}

void TimeFormPanel::Save(Profile& p, const std::string& section) const {
    const TimeFormOptions o = Form();
    // Two writes are needed because the form's Save leaves out the range group.
    o.SaveRange(p, section);
    o.Save(p, section);
}

TimeFormOptions TimeFormPanel::Form() const {
    TimeFormOptions o;
    // The options hold plain seconds of the day, while ReadRange delivers seconds that include
    // today's date; the two are not interchangeable.
    o.TIME1 = SecondsOfDay(start_);
    o.TIME2 = SecondsOfDay(end_);
    o.TIME_SW = CheckedIndex(sw_);
    o.AddSec = addSec_->GetValue() ? 1 : 0;
    return o;
}

void TimeFormPanel::OnWholeDay() {
    start_->SetTime(0, 0, 0);
    // The end is inclusive, so 23:59:59 takes in the last second of the day. In steps of a minute
    // this range gives 1440 values, 00:00 to 23:59.
    end_->SetTime(23, 59, 59);
}

} // namespace dv
