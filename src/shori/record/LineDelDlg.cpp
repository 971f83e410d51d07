/*
 * Builds the conditional delete dialog and drives its run. InitShori fills the controls from the
 * saved settings; OnStart gathers them into a LineDelParams, which PrepareLineDel checks and turns
 * into a LineDelRun for the worker. A refused start only moves the focus. RunShori then carries
 * the worker, with a callback that puts the record range and field marks back into the store after
 * the commit, since the dialog stays open for another run. The condition, option and mode arrays
 * are indexed by the values that the settings store, so their order is part of the saved format.
 */
#include "shori/record/LineDelDlg.h"

#include <algorithm>
#include <vector>

#include <wx/checkbox.h>
#include <wx/datectrl.h>
#include <wx/dateevt.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timectrl.h>

#include "common/AppState.h"
#include "document/WorkStore.h"
#include "platform/Cp932.h"
#include "platform/WxText.h"
#include "shori/record/LineDel.h"
#include "view/BoundPickersWx.h"
#include "view/MainStore.h"
#include "view/TargetRange.h"

namespace dv {

// Box i gets the id firstId + i, so a firstId of 1040 takes 1040 to 1044. The returned order is
// the order of the labels, and callers copy box i to and from element i of the match options, so
// labels must not be reordered on their own.
std::array<wxCheckBox*, 5> AddMatchOptionBoxes(wxWindow* parent, wxSizer* sizer, int firstId) {
    const char* labels[] = {"空白を削除(&A)", "大文字・小文字を区別しない(&B)", "ハイフンを削除(&H)",
                            "かっこ(　)を削除(&G)", "旧字体・新字体を区別しない(&F)"};
    std::array<wxCheckBox*, 5> boxes{};
    auto* grid = new wxGridSizer(3, wxSize(8, 2));
    for (size_t i = 0; i < boxes.size(); ++i) {
        boxes[i] = new wxCheckBox(parent, firstId + static_cast<int>(i), WxFromUtf8(labels[i]));
        grid->Add(boxes[i]);
    }
    sizer->Add(grid, 0, wxALL, 3);
    return boxes;
}

// wxRB_GROUP on the first button starts a new group, so the pair does not clear radio buttons made
// earlier under the same parent. Index 0 is the button for deleting matches, index 1 the one for
// deleting the rest.
std::array<wxRadioButton*, 2> AddDeleteModeButtons(wxWindow* parent, wxSizer* sizer, int firstId) {
    const char* labels[] = {"条件に合致するレコードを削除する(&D)", "条件に合致しないレコードを削除する(&L)"};
    std::array<wxRadioButton*, 2> buttons{};
    for (size_t i = 0; i < buttons.size(); ++i) {
        buttons[i] = new wxRadioButton(parent, firstId + static_cast<int>(i), WxFromUtf8(labels[i]),
                                       wxDefaultPosition, wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
        sizer->Add(buttons[i], 0, wxALL, 3);
    }
    return buttons;
}

namespace {

// Indexed by LineDelCondition, so the number shown in a label is one more than its index:
// NumberInRange is 4 and its label carries 5.
const char* const ConditionLabels[12] = {"(&1) 対象フィールド内に下の指定文字列を含むとき",
                                         "(&2) 対象フィールドの文字列が同じとき",
                                         "(&3) MFが最も大きい数値のとき",
                                         "(&4) MFが最も小さい数値のとき",
                                         "(&5) 数値が下の範囲であるとき",
                                         "(&6) MFが最も新しい日付のとき",
                                         "(&7) MFが最も古い日付のとき",
                                         "(&8) 日付が下の範囲であるとき",
                                         "(&9) MFが最も後の時刻のとき",
                                         "(10) MFが最も前の時刻のとき",
                                         "(11) 時刻が下の範囲であるとき",
                                         "(12) 全角記号などを含むとき"};

} // namespace

// Creates the controls with fixed ids and binds the events that keep the chosen condition in step
// with the bounds. No settings are read here; InitShori does that.
CLineDel::CLineDel(wxWindow* parent)
    : CShoriDlgFrame(parent, WxFromUtf8("条件指定レコード削除"),
                     {.Section = "LineDel",
                      .Features = FontButton | ViewScroll | RecordRange | FieldRange | AllFieldsButton,
                      .TargetMode = Target::Setup,
                      // The scroll pair off the ids of the dialog's own controls (1020 is one of them).
                      .ScrollLeftId = 1298,
                      .ScrollRightId = 1299}) {
    wxStaticBoxSizer* g3 = AddGroup("3 条件");
    wxWindow* b3 = g3->GetStaticBox();
    // The twelve buttons are made first, one after the other, so that they form one
    // group; the frames below only place them.
    for (size_t i = 0; i < cond_.size(); ++i) {
        cond_[i] = new wxRadioButton(b3, static_cast<int>(1000 + i), WxFromUtf8(ConditionLabels[i]),
                                     wxDefaultPosition, wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
        cond_[i]->Bind(wxEVT_RADIOBUTTON,
                       [this, i](wxCommandEvent&) { CheckCondition(static_cast<int>(i)); });
    }
    str1_ = new wxTextCtrl(b3, 1020, "", wxDefaultPosition, wxSize(150, -1));
    str2_ = new wxTextCtrl(b3, 1021, "", wxDefaultPosition, wxSize(150, -1));
    // A second wxRB_GROUP ends the group of the twelve conditions; without it, choosing And or Or
    // would clear the chosen condition.
    and_ = new wxRadioButton(b3, 1022, WxFromUtf8("And (&T)"), wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    or_ = new wxRadioButton(b3, 1023, WxFromUtf8("Or (&O)"));
    auto label = [b3](const char* text) { return new wxStaticText(b3, wxID_ANY, WxFromUtf8(text)); };

    g3->Add(cond_[0], 0, wxALL, 2);
    auto* strings = new wxBoxSizer(wxHORIZONTAL);
    strings->AddSpacer(20);
    strings->Add(label("(指定文字列1)"), 0, wxALIGN_CENTER_VERTICAL);
    strings->Add(str1_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 2);
    strings->Add(and_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 6);
    strings->Add(or_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
    strings->Add(label("(指定文字列2)"), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 6);
    strings->Add(str2_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 2);
    g3->Add(strings, 0, wxBOTTOM, 4);
    g3->Add(cond_[1], 0, wxALL, 2);

    // A frame: its caption, its three conditions in a row and the row of its bounds.
    auto frame = [&](const char* caption, size_t from, wxSizer* bounds) {
        auto* box = new wxBoxSizer(wxVERTICAL);
        // Tight rows keep the dialog within a small screen.
        box->Add(label(caption), 0, wxTOP, 2);
        auto* radios = new wxBoxSizer(wxHORIZONTAL);
        // Takes cond_[from] to cond_[from + 2]: the calls below pass 2, 5 and 8, which places
        // conditions 2 to 10. Conditions 0, 1 and 11 are added to the group directly.
        for (size_t i = from; i < from + 3; ++i) radios->Add(cond_[i], 0, wxRIGHT, 10);
        box->Add(radios, 0, wxLEFT | wxTOP, 8);
        box->Add(bounds, 0, wxLEFT | wxTOP | wxBOTTOM, 4);
        g3->Add(box, 0, wxEXPAND);
    };
    auto* range = new wxBoxSizer(wxHORIZONTAL);
    min_ = new wxTextCtrl(b3, 1024, "", wxDefaultPosition, wxSize(120, -1));
    max_ = new wxTextCtrl(b3, 1025, "", wxDefaultPosition, wxSize(120, -1));
    abs_ = new wxCheckBox(b3, 1026, WxFromUtf8("絶対値で比較する(&Z)"));
    range->Add(min_, 0, wxALIGN_CENTER_VERTICAL);
    range->Add(label("～"), 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 4);
    range->Add(max_, 0, wxALIGN_CENTER_VERTICAL);
    range->Add(abs_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 12);
    frame("【数値として比較】", 2, range);

    // Lays out a lower and an upper picker in one row. It takes plain windows so that the date and
    // the time pickers can share it.
    auto pickerRow = [&](wxWindow* lower, wxWindow* upper) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(label("自"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
        row->Add(lower, 0, wxALIGN_CENTER_VERTICAL);
        row->Add(label("至"), 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 8);
        row->Add(upper, 0, wxALIGN_CENTER_VERTICAL);
        return row;
    };
    date1_ = new OptionalDatePicker(b3, 1027);
    date2_ = new OptionalDatePicker(b3, 1028);
    frame("【日付として比較】", 5, pickerRow(date1_, date2_));
    time1_ = new OptionalTimePicker(b3, 1029);
    time2_ = new OptionalTimePicker(b3, 1030);
    frame("【時刻として比較】", 8, pickerRow(time1_, time2_));
    g3->Add(cond_[11], 0, wxALL, 2);
    g3->Add(
        label("※ MF "
              "は、主選択フィールドのこと。複数選択されたフィールドの中で選択色が少し濃いフィールドです。"),
        0, wxALL, 4);

    // Typing or picking a bound checks its condition.
    str1_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { CheckCondition(0); });
    str2_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { CheckCondition(0); });
    min_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { CheckCondition(4); });
    max_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { CheckCondition(4); });
    // Both the picker and its check box count as setting a bound, so either one selects condition
    // 7, the date range. Skip() passes the event on, so that other handlers of the same control
    // still receive it.
    for (OptionalDatePicker* d : {date1_, date2_}) {
        d->Picker()->Bind(wxEVT_DATE_CHANGED, [this](wxDateEvent& e) { CheckCondition(7), e.Skip(); });
        d->Box()->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& e) { CheckCondition(7), e.Skip(); });
    }
    for (OptionalTimePicker* t : {time1_, time2_}) {
        t->Picker()->Bind(wxEVT_TIME_CHANGED, [this](wxDateEvent& e) { CheckCondition(10), e.Skip(); });
        t->Box()->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& e) { CheckCondition(10), e.Skip(); });
    }

    wxStaticBoxSizer* g4 = AddGroup("4 対照時のオプション");
    options_ = AddMatchOptionBoxes(g4->GetStaticBox(), g4, 1040);
    wxStaticBoxSizer* g5 = AddGroup("5 削除方法");
    mode_ = AddDeleteModeButtons(g5->GetStaticBox(), g5, 1050);
}

// Sets all twelve buttons, so one call both selects the new condition and clears the old one.
// SetValue sends no radio button event, so the handlers that call this are not entered again.
void CLineDel::CheckCondition(int index) {
    for (size_t i = 0; i < cond_.size(); ++i) cond_[i]->SetValue(static_cast<int>(i) == index);
}

// Falls back to 0, the string condition, when no button is set, so the result can always be used
// as a LineDelCondition.
int CLineDel::CheckedCondition() const {
    for (size_t i = 0; i < cond_.size(); ++i)
        if (cond_[i]->GetValue()) return static_cast<int>(i);
    return 0;
}

// Loads the profile values into the controls. Filling the edits can fire their text handlers, each
// of which selects its own condition; the saved condition therefore has to be set after them.
bool CLineDel::InitShori() {
    LineDelParams p;
    p.Load(App().GetProfile());
    SetDataText(str1_, p.Moji1);
    SetDataText(str2_, p.Moji2);
    SetDataText(min_, p.Min);
    SetDataText(max_, p.Max);
    abs_->SetValue(p.Abs == 1);
    (p.AndOrOr != 0 ? or_ : and_)->SetValue(true);
    date1_->SetValue(p.Date1);
    date2_->SetValue(p.Date2);
    time1_->SetValue(p.Time1);
    time2_->SetValue(p.Time2);
    for (size_t i = 0; i < options_.size(); ++i) options_[i]->SetValue(p.Opt[i] != 0);
    // DelOrLeave serves as the button index: 0 selects deleting the matches, any other value
    // selects deleting the rest.
    mode_[p.DelOrLeave != 0 ? 1 : 0]->SetValue(true);
    CheckCondition(p.Joken); // last: loading the edits checks conditions too
    return true;
}

// Reads the controls, has them checked and saved, then runs the deletion. The texts are passed on
// as typed; PrepareLineDel does the checking and conversion.
void CLineDel::OnStart() {
    LineDelParams p;
    p.Joken = CheckedCondition();
    p.Moji1 = DataText(str1_);
    p.Moji2 = DataText(str2_);
    p.Min = DataText(min_);
    p.Max = DataText(max_);
    p.Abs = abs_->GetValue() ? 1 : 0;
    p.AndOrOr = or_->GetValue() ? 1 : 0;
    p.Date1 = date1_->Value();
    p.Date2 = date2_->Value();
    p.Time1 = time1_->Value();
    p.Time2 = time2_->Value();
    for (size_t i = 0; i < options_.size(); ++i) p.Opt[i] = options_[i]->GetValue() ? 1 : 0;
    p.DelOrLeave = mode_[1]->GetValue() ? 1 : 0;

    WorkStore& store = *MainStore();
    LineDelRun run;
    LineDelFocus focus = LineDelFocus::None;
    if (!PrepareLineDel(static_cast<wxWindow*>(this), store, p, run, focus)) {
        // Only the first string and the lower bounds can be named. With LineDelFocus::None the
        // target stays null and the focus is left where it is.
        wxWindow* target = focus == LineDelFocus::String1       ? static_cast<wxWindow*>(str1_)
                           : focus == LineDelFocus::LowerNumber ? static_cast<wxWindow*>(min_)
                           : focus == LineDelFocus::LowerDate   ? static_cast<wxWindow*>(date1_->Picker())
                           : focus == LineDelFocus::LowerTime   ? static_cast<wxWindow*>(time1_->Picker())
                                                                : nullptr;
        if (target) target->SetFocus();
        return;
    }
    // A run leaves the target range and the field marks as they were: the commit's
    // re-open clears them in the view, so they are put back.
    const int first = store.SelFirstRecord, last = store.SelLastRecord, current = store.CurrentField;
    const auto marks = store.FieldMarks;
    // Filled by the worker and read again after RunShori for the message.
    KeepCounts counts;
    RunOptions options;
    options.StayOpen = true;
    // Captures locals by reference, so it must have run before OnStart returns.
    options.AfterCommit = [&] {
        // The count after the deletion. With records 10 to 20 selected and 15 left, the range
        // becomes 10 to 14; if fewer than 11 are left, both ends fall on the last record.
        const int records = store.RecordCount;
        store.SelFirstRecord = std::min(first, records - 1);
        store.SelLastRecord = std::min(last, records - 1);
        store.FieldMarks = marks;
        // An index beyond the fields now in the store would point at nothing, so it becomes -1, no
        // current field.
        store.CurrentField = current < store.FieldCount ? current : -1;
        // The cast gives null if the control is absent or of another type, and the text is then
        // skipped. ChangeValue, unlike SetValue, sends no text event.
        if (auto* range = dynamic_cast<wxTextCtrl*>(FindWindow(fid::TargetRecords)))
            range->ChangeValue(
                WxFromUtf8(Cp932ToUtf8(RecordRangeText(store.SelFirstRecord, store.SelLastRecord))));
    };
    // The worker's 0 becomes Failed. The deleted count is shown only when RunShori reports
    // success, so a failed run does not announce a number.
    if (RunShori(
            [&] {
                return LineDelWorker(store, this, run, counts) ? WorkerOutcome::Done : WorkerOutcome::Failed;
            },
            options))
        ShowDeletedCount(static_cast<wxWindow*>(this), counts.Deleted);
}

} // namespace dv
