/*
 * Lets the user choose the key field, the processing field, the fill mode and the conflict rule,
 * then starts FillSameKeys. The controls show field numbers from 1 while AddSameMojiParams counts
 * from 0, so InitShori adds one and OnStart takes it off again. The radio buttons stand in the
 * order of the stored values, so a button's index is the setting itself. The prefix is UTF-8 on
 * the dialog's side and CP932 in the parameters.
 */
#include "shori/record/AddSameMojiDlg.h"

#include <algorithm>

#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "common/AppState.h"
#include "document/WorkStore.h"
#include "platform/Cp932.h"
#include "platform/WxText.h"
#include "shori/record/AddSameMoji.h"
#include "view/ListCtrl.h"
#include "view/MainStore.h"

namespace dv {

namespace {
// The position of a caption is the value that is saved and run, so reordering these texts or the
// ones below changes what a stored setting means.
const char* const KubunCaptions[] = {
    "(1) 【全部にセット】\n     同一キーの1レコードの処理フィールドのみにセットされているものを\n     "
    "同一キーの全レコードの処理フィールドにセットする (&A)",
    "(2) 【最初の1つのみセット】\n     同一キーの全レコードの処理フィールドにセットされているものを\n     "
    "同一キーの最初のレコードの処理フィールドのみにセットする (&B)"};
const char* const ShoriCaptions[] = {"そのままにする (&1)", "すべて空欄にする (&2)",
                                     "その文字を(　)で囲む (&3)", "その文字の前部に右の文字列を付ける (&4)"};
} // namespace

CAddSameMoji::CAddSameMoji(wxWindow* parent)
    : CShoriDlgFrame(parent, WxFromUtf8("同一文字追加"),
                     {.Section = AddSameMojiParams::Section,
                      .Features = FontButton | ViewScroll | RecordRange,
                      // The scroll pair off the ids of the dialog's own controls (1020 is one of them).
                      .ScrollLeftId = 1298,
                      .ScrollRightId = 1299}) {
    wxBoxSizer* body = Body();
    auto* grid = new wxFlexGridSizer(2, wxSize(6, 6));
    grid->Add(new wxStaticText(this, wxID_ANY, WxFromUtf8("2 キーフィールド")), 0, wxALIGN_CENTER_VERTICAL);
    keySpin_ = MakeSpin(this, 1046, 0, 100, 0, MaxFields);
    grid->Add(keySpin_);
    grid->Add(new wxStaticText(this, wxID_ANY, WxFromUtf8("3 処理フィールド")), 0, wxALIGN_CENTER_VERTICAL);
    fieldSpin_ = MakeSpin(this, 1051, 0, 100, 0, MaxFields);
    grid->Add(fieldSpin_);
    body->Add(grid, 0, wxBOTTOM, 8);

    auto* kubun = new wxStaticBoxSizer(wxVERTICAL, this, WxFromUtf8("4 処理区分"));
    // The group style on the first button of each loop starts a new set, which keeps the fill mode
    // and the conflict rule independent of each other.
    for (size_t i = 0; i < kubun_.size(); ++i) {
        kubun_[i] =
            new wxRadioButton(kubun->GetStaticBox(), static_cast<int>(1001 + i), WxFromUtf8(KubunCaptions[i]),
                              wxDefaultPosition, wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
        kubun->Add(kubun_[i], 0, wxALL, 3);
    }
    body->Add(kubun, 0, wxEXPAND | wxBOTTOM, 8);

    auto* shori = new wxStaticBoxSizer(
        wxVERTICAL, this, WxFromUtf8("5 同一キーの処理フィールドに異なる文字がセットされていたときの処理"));
    for (size_t i = 0; i < shori_.size(); ++i) {
        shori_[i] =
            new wxRadioButton(shori->GetStaticBox(), static_cast<int>(1010 + i), WxFromUtf8(ShoriCaptions[i]),
                              wxDefaultPosition, wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
        // The last rule is the one that uses a text of its own, so its button shares a row with
        // the prefix box.
        if (i + 1 < shori_.size()) {
            shori->Add(shori_[i], 0, wxALL, 3);
        } else {
            auto* row = new wxBoxSizer(wxHORIZONTAL);
            row->Add(shori_[i], 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
            prefix_ = new wxTextCtrl(shori->GetStaticBox(), 1020, "", wxDefaultPosition, wxSize(160, -1));
            row->Add(prefix_, 0, wxALL, 3);
            shori->Add(row);
        }
    }
    body->Add(shori, 0, wxEXPAND);

    keySpin_->Bind(wxEVT_SPINCTRL, [this](wxSpinEvent& e) { OnSelectFieldSpin(e.GetPosition()); });
    fieldSpin_->Bind(wxEVT_SPINCTRL, [this](wxSpinEvent& e) { OnSelectFieldSpin(e.GetPosition()); });
}

bool CAddSameMoji::InitShori() {
    ShowOwnTargetRecords();
    // At least 1, so that the spin range 1..fields is not empty when the frame reports no fields.
    const int fields = std::max(FrameLink().FieldCount(), 1);
    AddSameMojiParams p;
    p.Load(App().GetProfile(), fields);
    // The ranges are set before the values, so that the values are placed within the current
    // data's field count.
    SetSpinRange(keySpin_, 1, fields);
    SetSpinRange(fieldSpin_, 1, fields);
    keySpin_->SetValue(p.KeyField + 1);
    fieldSpin_->SetValue(p.ShoriField + 1);
    // Load keeps Kubun within 0..1 and Shori within 0..3, which is what makes them valid indexes
    // into the two button arrays.
    kubun_[static_cast<size_t>(p.Kubun)]->SetValue(true);
    shori_[static_cast<size_t>(p.Shori)]->SetValue(true);
    prefix_->SetValue(WxFromUtf8(Cp932ToUtf8(p.AddMoji)));
    return true;
}

void CAddSameMoji::OnStart() {
    AppState& app = App();
    ShoriFrameLink& link = FrameLink();
    const int fields = std::max(link.FieldCount(), 1);
    AddSameMojiParams p;
    // Clamped to the current field count before the step to 0-based: with 5 fields, a spin at 5
    // gives index 4.
    p.KeyField = std::clamp(keySpin_->GetValue(), 1, fields) - 1;
    p.ShoriField = std::clamp(fieldSpin_->GetValue(), 1, fields) - 1;
    // Saved ahead of the check, so the two field choices are kept even when the start is refused
    // for naming the same field twice.
    p.SaveFields(app.GetProfile());
    if (!CheckSameKeyFields(this, p)) return;
    p.Kubun = GetCheckedRadioIndex(kubun_.data(), static_cast<int>(kubun_.size()));
    p.Shori = GetCheckedRadioIndex(shori_.data(), static_cast<int>(shori_.size()));
    // The prefix is joined to the record's bytes as it stands, so it must be in the encoding of
    // the data.
    p.AddMoji = Utf8ToCp932(Utf8FromWx(prefix_->GetValue()));
    p.Save(app.GetProfile());
    // The range is read from the frame at the start and is not part of the saved settings.
    p.First = link.SelFirstRecord();
    p.Last = link.SelLastRecord();
    WorkStore& store = *MainStore();
    RunShori([&] { return FillSameKeys(store, this, app, p); });
}

} // namespace dv
