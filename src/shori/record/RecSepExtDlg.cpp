/*
 * Builds the length split dialog, fills its controls from the profile and runs the split with what
 * the user left in them. InitShori loads a RecSepExtParams and copies it into the controls;
 * OnStart collects the controls into a fresh one, saves it and passes it to RecSepExtWorker
 * through RunShori. No settings object is kept between the two, so in the meantime the values live
 * in the controls alone.
 */
#include "shori/record/RecSepExtDlg.h"

#include <algorithm>

#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include "common/AppState.h"
#include "document/WorkStore.h"
#include "platform/WxText.h"
#include "shori/record/RecSepExt.h"
#include "view/MainStore.h"

namespace dv {

CRecSepExt::CRecSepExt(wxWindow* parent)
    : CShoriDlgFrame(parent, WxFromUtf8("レコード長指定分割"),
                     {.Section = "RecSepExt", .Features = FontButton}) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, wxID_ANY, WxFromUtf8("1 分割後のレコード長")), 0,
             wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    length_ = MakeSpin(this, 1046, 1, MaxRecordBytes, 100);
    row->Add(length_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    row->Add(new wxStaticText(this, wxID_ANY, WxFromUtf8("(1～)")), 0, wxALIGN_CENTER_VERTICAL);
    Body()->Add(row, 0, wxBOTTOM, 6);

    wxStaticBoxSizer* breaks = AddGroup("2 強制改行");
    kuten_ = new wxCheckBox(breaks->GetStaticBox(), 1024, WxFromUtf8("。(句点)を見つけたら強制改行する"));
    period_ =
        new wxCheckBox(breaks->GetStaticBox(), 1037, WxFromUtf8("．(ピリオド)を見つけたら強制改行する"));
    breaks->Add(kuten_, 0, wxALL, 3);
    breaks->Add(period_, 0, wxALL, 3);

    wxStaticBoxSizer* other = AddGroup("3 その他");
    wxWindow* ob = other->GetStaticBox();
    auto* minRow = new wxBoxSizer(wxHORIZONTAL);
    minNG_ = new wxCheckBox(ob, 1050, WxFromUtf8("最終改行時、残りが右の長さ以下であれば改行しない"));
    minRow->Add(minNG_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    minLen_ = MakeSpin(ob, 1047, 1, 10, 4);
    minRow->Add(minLen_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    minRow->Add(new wxStaticText(ob, wxID_ANY, WxFromUtf8("(1～10バイト)")), 0, wxALIGN_CENTER_VERTICAL);
    other->Add(minRow, 0, wxALL, 3);
    wordNG_ = new wxCheckBox(ob, 1058, WxFromUtf8("単語の途中で改行しない [英文用]"));
    other->Add(wordNG_, 0, wxALL, 3);
}

bool CRecSepExt::InitShori() {
    RecSepExtParams p;
    p.Load(App().GetProfile());
    // The ranges come before the values because a spin control holds its value within its current
    // range. The limits are repeated in OnStart and have to change together.
    SetSpinRange(length_, 1, 30000);
    SetSpinRange(minLen_, 1, 10);
    length_->SetValue(p.RecLen);
    minLen_->SetValue(p.MinLen);
    kuten_->SetValue(p.Kuten != 0);
    period_->SetValue(p.Period != 0);
    minNG_->SetValue(p.MinNG != 0);
    wordNG_->SetValue(p.WordNG != 0);
    return true;
}

void CRecSepExt::OnStart() {
    RecSepExtParams p;
    p.RecLen = std::clamp(length_->GetValue(), 1, 30000);
    p.Kuten = kuten_->GetValue();
    p.Period = period_->GetValue();
    p.MinNG = minNG_->GetValue();
    p.WordNG = wordNG_->GetValue();
    p.MinLen = std::clamp(minLen_->GetValue(), 1, 10);
    // Saved before the run, so the choices are kept even when no record is split or the work
    // fails.
    p.Save(App().GetProfile());
    WorkStore& store = *MainStore();
    // The worker's 0 covers both a failure and data in which no record was split. The lambda holds
    // p and store by reference, so it must not be called after OnStart returns.
    RunShori([&] { return RecSepExtWorker(store, this, p) == 1; });
}

} // namespace dv
