/*
 * Sets up and runs the record split and record union dialogs, which share helpers for the spin row
 * and the radio pair. Each loads its settings into the controls, and on start turns the controls
 * back into parameters, saves them and runs its worker through RunShori, mapping a result of 1 to
 * Done and the rest to Failed. The union checks its range before saving; the split starts without
 * such a check.
 */
#include "shori/record/RecSepDlg.h"

#include <algorithm>

#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include "common/AppState.h"
#include "document/WorkStore.h"
#include "platform/WxText.h"
#include "shori/record/RecSep.h"
#include "view/MainStore.h"

namespace dv {

namespace {
// Both runs pass these options, since splitting or joining changes the number of records and the
// fields in them.
CShoriDlgFrame::RunOptions RecalcAfterCommit() {
    CShoriDlgFrame::RunOptions options;
    options.Recalc = true;
    return options;
}

// A labelled row with spin 2..`widest` (1046) and its range label.
wxSpinCtrl* AddSpinRow(wxWindow* dialog, wxSizer* body, const char* label, const char* range, int widest) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(dialog, wxID_ANY, WxFromUtf8(label)), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    wxSpinCtrl* spin = MakeSpin(dialog, 1046, 2, widest, 2);
    row->Add(spin, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    row->Add(new wxStaticText(dialog, wxID_ANY, WxFromUtf8(range)), 0, wxALIGN_CENTER_VERTICAL);
    body->Add(row, 0, wxBOTTOM, 6);
    return spin;
}

// A group with radio buttons 1003 and 1005.
void AddRadioPair(wxStaticBoxSizer* g, const char* first, const char* second, wxRadioButton*& a,
                  wxRadioButton*& b) {
    // Opens a new radio group; b is created without the flag and joins it, so the two exclude each
    // other.
    a = new wxRadioButton(g->GetStaticBox(), 1003, WxFromUtf8(first), wxDefaultPosition, wxDefaultSize,
                          wxRB_GROUP);
    b = new wxRadioButton(g->GetStaticBox(), 1005, WxFromUtf8(second));
    g->Add(a, 0, wxALL, 3);
    g->Add(b, 0, wxALL, 3);
}
} // namespace

CRecSep::CRecSep(wxWindow* parent)
    : CShoriDlgFrame(parent, WxFromUtf8("レコード分割"),
                     {.Section = "RecSep", .Features = FontButton | ViewScroll | RecordRange}) {
    field_ = AddSpinRow(this, Body(), "2 分割開始フィールド", "(2～)", MaxFields);
    field_->Bind(wxEVT_SPINCTRL, [this](wxSpinEvent& e) { OnSelectFieldSpin(e.GetPosition()); });
    AddRadioPair(AddGroup("3 分割レコードの位置"), "現在のレコードの【後】に新しいレコードとして挿入 (&1)",
                 "現在のレコードの【前】に新しいレコードとして挿入 (&2)", after_, before_);
}

bool CRecSep::InitShori() {
    Profile& profile = App().GetProfile();
    // Taken as at least 2, so data with one field still give the spin a valid range of 2 to 2.
    const int fields = std::max(FrameLink().FieldCount(), 2);
    ShowOwnTargetRecords();
    SetSpinRange(field_, 2, fields);
    const int saved = std::clamp(profile.GetInt("RecSep", "SelField", 0), 0, fields - 1);
    // The box counts fields from 1 while the saved setting counts from 0, so index 2 shows as 3.
    // The range is set first, because a spin control limits its value to its range.
    field_->SetValue(EstablishSingleTargetField(saved) + 1);
    RecSepParams p;
    p.Load(profile);
    (p.InsPos == 1 ? after_ : before_)->SetValue(true);
    return true;
}

void CRecSep::OnStart() {
    const int fields = std::max(FrameLink().FieldCount(), 2);
    RecSepParams p;
    // Back to a 0-based field: 3 in the box gives 2, so the new record starts at the third field.
    p.SplitField = std::clamp(field_->GetValue(), 2, fields) - 1;
    p.InsPos = after_->GetValue() ? 1 : 2;
    p.Save(App().GetProfile());
    WorkStore& store = *MainStore();
    RunShori(
        [&] {
            return RecSepWorker(store, this, p, ViewRecordRange(store)) == 1 ? WorkerOutcome::Done
                                                                             : WorkerOutcome::Failed;
        },
        RecalcAfterCommit());
}

CRecUnion::CRecUnion(wxWindow* parent)
    : CShoriDlgFrame(parent, WxFromUtf8("レコード結合"),
                     {.Section = "RecUnion",
                      .Features = FontButton | ViewScroll | RecordRange,
                      .TargetMode = Target::Setup,
                      .ScrollLeftId = 1022,
                      .ScrollRightId = 1023,
                      .StartLabel = WxFromUtf8("開始(&G)")}) {
    count_ = AddSpinRow(this, Body(), "2 結合するレコード数", "(2～999)", 999);
    AddRadioPair(AddGroup("3 レコード末尾の処理"), "改行を付けないで結合する(&K)",
                 "改行を削除し、フィールド区切り文字を付加して結合する(&M)", direct_, delimited_);
}

bool CRecUnion::InitShori() {
    if (TargetRangeState == -1) return false;
    RecUnionParams p;
    p.Load(App().GetProfile());
    SetSpinRange(count_, 2, 999);
    count_->SetValue(p.RecCnt);
    (p.RecTail == 2 ? delimited_ : direct_)->SetValue(true);
    return true;
}

void CRecUnion::OnStart() {
    WorkStore& store = *MainStore();
    RecUnionParams p;
    p.RecCnt = std::clamp(count_->GetValue(), 2, 999);
    p.RecTail = direct_->GetValue() ? 1 : 2;
    // The dv:: is needed because inside the dialog class the plain name RecordRange finds the
    // feature flag used in the constructors. The range is taken once, so the check and the worker
    // use the same records.
    const dv::RecordRange range = ViewRecordRange(store);
    if (!RecUnionCheck(store, this, p, range)) {
        count_->SetFocus();
        return;
    }
    p.Save(App().GetProfile());
    RunShori(
        [&] {
            return RecUnionWorker(store, this, p, range) == 1 ? WorkerOutcome::Done : WorkerOutcome::Failed;
        },
        RecalcAfterCommit());
}

} // namespace dv
