/*
 * Collects the digit conditions for one key field and starts the delete over the view's selected
 * records. InitShori fills the controls from the stored settings, and OnStart builds a fresh
 * parameter set from them, so the dialog itself holds no settings between the two. OnStart saves
 * the conditions before it checks that one is set, and the rest only when the run goes ahead.
 */
#include "shori/record/LineDelMltDlg.h"

#include <algorithm>

#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "common/AppState.h"
#include "common/Message.h"
#include "document/WorkStore.h"
#include "platform/WxText.h"
#include "shori/record/LineDelMlt.h"
#include "view/ListCtrl.h"
#include "view/MainStore.h"

namespace dv {

CLineDelMlt::CLineDelMlt(wxWindow* parent)
    : CShoriDlgFrame(
          parent, WxFromUtf8("複数条件指定レコード削除"),
          {.Section = "LineDelMlt",
           .Features = FontButton | ViewScroll | RecordRange,
           // The scroll pair off the ids of the dialog's own controls (1019 and 1020 are two of them).
           .ScrollLeftId = 1298,
           .ScrollRightId = 1299}) {
    // The records are the view's selection as it stands; the dialog offers no range buttons.
    FindWindow(fid::AllRecords)->Hide();
    FindWindow(fid::FromSecondRecord)->Hide();

    wxStaticBoxSizer* g2 = AddGroup("2 対象フィールド：");
    // Without a store, or with no fields, the upper limit falls back to 1 so that the spin keeps a
    // valid range.
    key_ = MakeSpin(g2->GetStaticBox(), 1000, 1, std::max(1, MainStore() ? MainStore()->FieldCount : 1), 1);
    g2->Add(key_, 0, wxALL, 3);
    key_->Bind(wxEVT_SPINCTRL, [this](wxSpinEvent& e) { OnSelectFieldSpin(e.GetPosition()); });

    wxStaticBoxSizer* g3 = AddGroup("3 条件");
    wxWindow* b3 = g3->GetStaticBox();
    condition_[0] = new wxCheckBox(b3, 1001, WxFromUtf8("(&1) 数字に挟まれた文字があるとき"));
    g3->Add(condition_[0], 0, wxALL, 3);
    auto* ex = new wxBoxSizer(wxHORIZONTAL);
    ex->AddSpacer(20);
    ex->Add(new wxStaticText(b3, wxID_ANY, WxFromUtf8("(除外文字)")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT,
            4);
    // The ten boxes match Excluded by index, both when loading and when starting.
    for (size_t i = 0; i < excluded_.size(); ++i) {
        excluded_[i] = new wxTextCtrl(b3, static_cast<int>(1010 + i), "", wxDefaultPosition, wxSize(44, -1));
        ex->Add(excluded_[i], 0, wxRIGHT, 2);
    }
    g3->Add(ex, 0, wxBOTTOM, 4);
    condition_[1] = new wxCheckBox(b3, 1002, WxFromUtf8("(&2) 末尾の文字が、数字以外の文字であるとき"));
    g3->Add(condition_[1], 0, wxALL, 3);
    auto* tail = new wxBoxSizer(wxHORIZONTAL);
    condition_[2] = new wxCheckBox(b3, 1003, WxFromUtf8("(&3) 末尾の数字が、右の桁数以上のとき"));
    tail->Add(condition_[2], 0, wxALIGN_CENTER_VERTICAL);
    digits_ = MakeSpin(b3, 1004, 2, 99, 2);
    tail->Add(digits_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 8);
    tail->Add(new wxStaticText(b3, wxID_ANY, WxFromUtf8("(2～99)")), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
    g3->Add(tail, 0, wxALL, 3);

    wxStaticBoxSizer* g4 = AddGroup("4 削除方法");
    const char* modes[] = {"条件に合致するレコードを削除する(&D)", "条件に合致しないレコードを削除する(&L)"};
    for (size_t i = 0; i < mode_.size(); ++i) {
        mode_[i] = new wxRadioButton(g4->GetStaticBox(), static_cast<int>(1020 + i), WxFromUtf8(modes[i]),
                                     wxDefaultPosition, wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
        g4->Add(mode_[i], 0, wxALL, 3);
    }
}

bool CLineDelMlt::InitShori() {
    ShowOwnTargetRecords();
    LineDelMltParams p;
    p.Load(App().GetProfile());
    // The stored field goes through EstablishSingleTargetField and may not be the one shown. A
    // negative result selects the first field; the spin is 1-based, so index 4 appears as 5.
    const int current = EstablishSingleTargetField(p.KeyField);
    key_->SetValue(std::max(0, current) + 1);
    condition_[0]->SetValue(p.BetweenNum != 0);
    condition_[1]->SetValue(p.TailNoNum != 0);
    condition_[2]->SetValue(p.TailNumKeta != 0);
    for (size_t i = 0; i < excluded_.size(); ++i) SetDataText(excluded_[i], p.Excluded[i]);
    digits_->SetValue(p.NumKeta);
    // Here 0 deletes the matching records and 1 the others, so the value is also the button's
    // index. The narrowing delete uses the opposite meaning for its 1.
    mode_[p.DelOrLeave != 0 ? 1 : 0]->SetValue(true);
    return true;
}

void CLineDelMlt::OnStart() {
    Profile& prof = App().GetProfile();
    LineDelMltParams p;
    // Back to the 0-based index that the worker reads the field with.
    p.KeyField = key_->GetValue() - 1;
    p.BetweenNum = condition_[0]->GetValue() ? 1 : 0;
    for (size_t i = 0; i < excluded_.size(); ++i) p.Excluded[i] = DataText(excluded_[i]);
    p.TailNoNum = condition_[1]->GetValue() ? 1 : 0;
    p.TailNumKeta = condition_[2]->GetValue() ? 1 : 0;
    // Saved before the check, so the entries are kept even when the start is refused. NumKeta and
    // DelOrLeave still hold their defaults here and are left to SaveRun.
    p.SaveConditions(prof);
    if (!p.AnyCondition()) {
        MessageBoxById(static_cast<wxWindow*>(this), "条件に", 30309, mb::IconError);
        return;
    }
    // Keeps the digit count within the range of the setting, whatever the spin returns.
    p.NumKeta = std::clamp(digits_->GetValue(), 2, 99);
    p.DelOrLeave = mode_[1]->GetValue() ? 1 : 0;
    p.SaveRun(prof);
    WorkStore& store = *MainStore();
    KeepCounts counts;
    // The worker fills counts through the reference, so the number is read only after RunShori has
    // reported success.
    if (RunShori([&] { return LineDelMltWorker(store, this, p, counts) == 1; }))
        ShowDeletedCount(static_cast<wxWindow*>(this), counts.Deleted);
}

} // namespace dv
