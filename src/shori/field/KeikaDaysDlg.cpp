/*
 * Lets the user choose where the start and end dates come from and where the result goes, then
 * runs CalcElapsedDays. InitShori fills the controls from the profile and the view's selected
 * fields, the event handlers adjust them to each other, and OnStart turns them into
 * KeikaDaysOptions, saves these and starts the worker. The first index of source_, picker_ and
 * field_ is 0 for the start date and 1 for the end date. Choosing today or a fixed date on one
 * side switches the other side to its field.
 */
#include "shori/field/KeikaDaysDlg.h"

#include <algorithm>
#include <cstdio>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/datectrl.h>
#include <wx/dateevt.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include "common/AppState.h"
#include "document/WorkStore.h"
#include "platform/Profile.h"
#include "platform/WxText.h"
#include "shori/field/KeikaDays.h"
#include "view/MainStore.h"

namespace dv {

namespace {
std::string Yyyymmdd(int year, int month, int day) {
    // Room for three ints of any value: at most 11 characters each and the final zero make 34.
    char text[40];
    std::snprintf(text, sizeof text, "%04d%02d%02d", year, month, day);
    return text;
}
std::string PickerText(const wxDatePickerCtrl* picker) {
    const wxDateTime d = picker->GetValue();
    // wxDateTime counts months from 0, so January needs the 1 added to become "01".
    return Yyyymmdd(d.GetYear(), static_cast<int>(d.GetMonth()) + 1, d.GetDay());
}
void SetPickerToday(wxDatePickerCtrl* picker) {
    // The clock counts months from 1 and wxDateTime from 0, hence the 1 taken off below.
    const CivilDateTime t = Now().Local;
    picker->SetValue(wxDateTime(static_cast<wxDateTime::wxDateTime_t>(t.Day),
                                static_cast<wxDateTime::Month>(t.Month - 1), t.Year));
}
} // namespace

CKeikaDays::CKeikaDays(wxWindow* parent)
    : CShoriDlgFrame(parent, WxFromUtf8("経過日数"),
                     {.Section = "KeikaDays",
                      .Features = FontButton | ViewScroll | RecordRange,
                      .TargetMode = Target::None,
                      .ScrollLeftId = 1022,
                      .ScrollRightId = 1023}) {
    const char* groups[2] = {"2 算出開始日", "3 算出終了日"};
    // The column is the DateSource value: 0 today, 1 the fixed date, 2 the field. CheckedSource
    // and InitShori rely on this order.
    const int sourceIds[2][3] = {{1003, 1005, 1013}, {1008, 1016, 1021}};
    const char* labels[2][3] = {{"今日 (&1)", "右に指定する日 (&2)", "右のフィールドの日 (&3)"},
                                {"今日 (&4)", "右に指定する日 (&5)", "右のフィールドの日 (&6)"}};
    const int pickerIds[2] = {1025, 1028};
    const int fieldIds[2] = {1001, 1007};
    const int todayIds[2] = {1018, 1020};
    const int sameIds[2] = {1019, 1026};
    const char* sameLabels[2] = {"終了日と同じにする", "開始日と同じにする"};
    for (int k = 0; k < 2; ++k) {
        wxStaticBoxSizer* g = AddGroup(groups[k]);
        wxWindow* box = g->GetStaticBox();
        auto* grid = new wxFlexGridSizer(3, wxSize(8, 2));
        // wxRB_GROUP on the first button of each side keeps its three exclusive without touching
        // the other side.
        for (int b = 0; b < 3; ++b)
            source_[k][b] = new wxRadioButton(box, sourceIds[k][b], WxFromUtf8(labels[k][b]),
                                              wxDefaultPosition, wxDefaultSize, b == 0 ? wxRB_GROUP : 0);
        auto* today = new wxButton(box, todayIds[k], WxFromUtf8("今日"));
        picker_[k] = new wxDatePickerCtrl(box, pickerIds[k]);
        auto* same = new wxButton(box, sameIds[k], WxFromUtf8(sameLabels[k]));
        // MaxFields is only the limit at construction; InitShori sets the range again from the
        // data's field count.
        field_[k] = MakeSpin(box, fieldIds[k], 1, 1, 1, MaxFields);
        grid->Add(source_[k][0], 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(today, 0);
        grid->AddSpacer(1);
        grid->Add(source_[k][1], 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(picker_[k], 0);
        grid->Add(same, 0);
        grid->Add(source_[k][2], 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(field_[k], 0);
        grid->Add(new wxStaticText(box, wxID_ANY, WxFromUtf8("(1～) <---+")), 0, wxALIGN_CENTER_VERTICAL);
        g->Add(grid, 0, wxALL, 3);
        // Today or a fixed date on one side: the other side takes its date from a field.
        for (int b = 0; b < 2; ++b)
            source_[k][b]->Bind(wxEVT_RADIOBUTTON,
                                k == 0 ? &CKeikaDays::OnStartTodayOrFixed : &CKeikaDays::OnEndTodayOrFixed,
                                this);
        picker_[k]->Bind(wxEVT_DATE_CHANGED,
                         k == 0 ? &CKeikaDays::OnStartDatePicked : &CKeikaDays::OnEndDatePicked, this);
        field_[k]->Bind(wxEVT_SPINCTRL, k == 0 ? &CKeikaDays::OnStartFieldSpin : &CKeikaDays::OnEndFieldSpin,
                        this);
        today->Bind(wxEVT_BUTTON, k == 0 ? &CKeikaDays::OnStartToday : &CKeikaDays::OnEndToday, this);
        same->Bind(wxEVT_BUTTON, k == 0 ? &CKeikaDays::OnStartSameAsEnd : &CKeikaDays::OnEndSameAsStart,
                   this);
    }
    auto* swap = new wxButton(this, 1017, WxFromUtf8("フィールド入替え(&W)"));
    Body()->Add(swap, 0, wxBOTTOM, 4);
    swap->Bind(wxEVT_BUTTON, &CKeikaDays::OnSwapDateFields, this);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, wxID_ANY, WxFromUtf8("4 経過日数セットフィールド：")), 0,
             wxALIGN_CENTER_VERTICAL);
    resultPos_ = MakeSpin(this, 1009, 0, 0, 0, MaxFields);
    row->Add(resultPos_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
    row->Add(new wxStaticText(this, wxID_ANY, WxFromUtf8("の後に挿入　※ 0のときは、先頭")), 0,
             wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
    Body()->Add(row, 0, wxBOTTOM, 4);
    resultPos_->Bind(wxEVT_SPINCTRL, &CKeikaDays::OnResultFieldSpin, this);

    wxStaticBoxSizer* g5 = AddGroup("5 その他");
    countStart_ = new wxCheckBox(g5->GetStaticBox(), 1024, WxFromUtf8("開始日を含めてカウントする (&M)"));
    g5->Add(countStart_, 0, wxALL, 3);
}

void CKeikaDays::OnStartTodayOrFixed(wxCommandEvent&) {
    SelectFieldDateSource(1);
}
void CKeikaDays::OnEndTodayOrFixed(wxCommandEvent&) {
    SelectFieldDateSource(0);
}

// A picked date makes its side's source the fixed date; the other side takes a field.
void CKeikaDays::DatePicked(int k) {
    SelectFieldDateSource(1 - k);
    // SetValue on a radio button sends no event, so the today-or-fixed handlers do not run and the
    // other side has to be switched explicitly above.
    source_[k][1]->SetValue(true);
}
void CKeikaDays::OnStartDatePicked(wxDateEvent&) {
    DatePicked(0);
}
void CKeikaDays::OnEndDatePicked(wxDateEvent&) {
    DatePicked(1);
}

// A moved field spin selects that field in the view and makes its side's source a field.
void CKeikaDays::DateFieldSpin(int k, int position) {
    // The inner max keeps the bounds in order when there are no fields, since std::clamp is
    // undefined if the upper bound is below the lower.
    OnSelectFieldSpin(std::clamp(position, 1, std::max(1, MainStore()->FieldCount)));
    SelectFieldDateSource(k);
}
void CKeikaDays::OnStartFieldSpin(wxSpinEvent& e) {
    DateFieldSpin(0, e.GetPosition());
}
void CKeikaDays::OnEndFieldSpin(wxSpinEvent& e) {
    DateFieldSpin(1, e.GetPosition());
}

// Position 0 (insert at the front) selects no field.
void CKeikaDays::OnResultFieldSpin(wxSpinEvent& e) {
    // With no fields this gives 0, which takes the same path as inserting at the front.
    const int position = std::min(e.GetPosition(), MainStore()->FieldCount);
    if (position >= 1) {
        OnSelectFieldSpin(position);
    } else {
        MainStore()->FieldMarks.fill(0);
        // CurrentField counts from 0, so -1 means that no field is current.
        MainStore()->CurrentField = -1;
    }
}

void CKeikaDays::OnSwapDateFields(wxCommandEvent&) {
    // Only the two field numbers change places; the chosen sources and the picked dates stay where
    // they are.
    const int start = field_[0]->GetValue();
    field_[0]->SetValue(field_[1]->GetValue());
    field_[1]->SetValue(start);
}

void CKeikaDays::OnStartToday(wxCommandEvent&) {
    // Setting a picker from code sends no date-changed event, so this button changes the date
    // shown but not the chosen source.
    SetPickerToday(picker_[0]);
}
void CKeikaDays::OnEndToday(wxCommandEvent&) {
    SetPickerToday(picker_[1]);
}
void CKeikaDays::OnStartSameAsEnd(wxCommandEvent&) {
    // Copies the date only; as with the today buttons, neither side's source changes.
    picker_[0]->SetValue(picker_[1]->GetValue());
}
void CKeikaDays::OnEndSameAsStart(wxCommandEvent&) {
    picker_[1]->SetValue(picker_[0]->GetValue());
}

void CKeikaDays::SelectFieldDateSource(int k) {
    if (!source_[k][2]->GetValue()) source_[k][2]->SetValue(true);
}

int CKeikaDays::CheckedSource(int k) const {
    for (int b = 0; b < 3; ++b)
        if (source_[k][b]->GetValue()) return b;
    // With no button checked the source is the field, which is also the default in
    // KeikaDaysOptions.
    return 2;
}

bool CKeikaDays::InitShori() {
    ShowOwnTargetRecords();
    WorkStore& store = *MainStore();
    Profile& p = App().GetProfile();
    KeikaDaysOptions o;
    o.Load(p, store.FieldCount);
    // The two lowest selected fields of the view, else the stored ones.
    int selected[2] = {-1, -1};
    // Marks count from 0 and field numbers from 1: marks at 1 and 4 give fields 2 and 5. A single
    // marked field goes to the start date, and the end date keeps its stored field.
    for (int j = 0, n = 0; j < store.FieldCount && n < 2; ++j)
        if (store.FieldMarks[static_cast<size_t>(j)] == 1) selected[n++] = j + 1;
    const int top = std::max(1, store.FieldCount);
    for (int k = 0; k < 2; ++k) {
        source_[k][o.DateSource[k]]->SetValue(true);
        // The range is set before the value, so the number is placed within the limits of the
        // present data; top keeps that range valid when there are no fields.
        SetSpinRange(field_[k], 1, top);
        field_[k]->SetValue(selected[k] > 0 ? selected[k] : o.DateFieldNo[k]);
        const std::string& stored = k == 0 ? o.FixedDate1 : o.FixedDate2;
        // While no fixed date is stored, the picker keeps the date it was created with.
        if (!stored.empty()) {
            DateValue value;
            DateFromYyyymmdd(value, stored);
            const CivilDateTime d = SplitDateValue(value);
            picker_[k]->SetValue(wxDateTime(static_cast<wxDateTime::wxDateTime_t>(d.Day),
                                            static_cast<wxDateTime::Month>(d.Month - 1), d.Year));
        }
    }
    SetSpinRange(resultPos_, 0, store.FieldCount);
    resultPos_->SetValue(o.ResultFieldPos);
    countStart_->SetValue(o.CountStartDay == 1);
    return true;
}

void CKeikaDays::OnStart() {
    WorkStore& store = *MainStore();
    Profile& p = App().GetProfile();
    // Read once for both sides, so start and end cannot fall on different days when midnight
    // passes during the loop.
    const CivilDateTime now = Now().Local;
    KeikaDaysOptions o;
    const int top = std::max(1, store.FieldCount);
    for (int k = 0; k < 2; ++k) {
        o.DateSource[k] = CheckedSource(k);
        std::string text;
        if (o.DateSource[k] == 0) text = Yyyymmdd(now.Year, now.Month, now.Day);
        if (o.DateSource[k] == 1) (k == 0 ? o.FixedDate1 : o.FixedDate2) = text = PickerText(picker_[k]);
        // For source 2 the text is still empty here. SourceDate must then be the no-date value,
        // because CalcElapsedDays turns to the field only in that case.
        DateFromYyyymmdd(o.SourceDate[k], text);
        o.DateFieldNo[k] = std::clamp(field_[k]->GetValue(), 1, top);
    }
    o.ResultFieldPos = std::clamp(resultPos_->GetValue(), 0, store.FieldCount);
    o.CountStartDay = countStart_->GetValue() ? 1 : 0;
    // Saved before the run, so the settings are kept even if the worker fails.
    o.Save(p);
    RunOptions options;
    // The new field follows field ResultFieldPos, counted from 1, so its index from 0 is that same
    // number: after field 3 comes field 4, at index 3. The lambda refers to o and store, which
    // must still exist when it is called.
    options.AfterCommit = [&] {
        store.FieldMarks.fill(0);
        store.FieldMarks[static_cast<size_t>(std::min(o.ResultFieldPos, MaxFields - 1))] = 1;
        store.CurrentField = o.ResultFieldPos;
    };
    RunShori(
        [&] {
            return CalcElapsedDays(store, this, ViewRecordRange(store), o) == 1 ? WorkerOutcome::Done
                                                                                : WorkerOutcome::Failed;
        },
        options);
}

} // namespace dv
