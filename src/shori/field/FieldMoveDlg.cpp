#include "shori/field/FieldMoveDlg.h"

#include <algorithm>
#include <string>

#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "common/AppState.h"
#include "document/WorkStore.h"
#include "platform/Profile.h"
#include "platform/WxText.h"
#include "shori/field/FieldMove.h"
#include "view/ListCtrl.h"
#include "view/MainStore.h"

namespace dv {

namespace {
constexpr int kTargetIds[10] = {1007, 1009, 1025, 1014, 1004, 1026, 1006, 1031, 1042, 1054};

int DataFieldCount() {
    return std::max(MainStore() ? MainStore()->FieldCount : 0, 0);
}
} // namespace

CFieldMove::CFieldMove(wxWindow* parent)
    : CShoriDlgFrame(
          parent, WxFromUtf8("フィールド移動"),
          {.Section = "FieldMove", .Features = FontButton | RecordRange, .TargetMode = Target::None}) {
    const int fields = DataFieldCount();
    wxStaticBoxSizer* g2 = AddGroup("2 移動元フィールド：");
    source_ = MakeSpin(g2->GetStaticBox(), 1001, 1, std::max(fields, 1), 1);
    g2->Add(source_, 0, wxALL, 2);

    wxStaticBoxSizer* g3 = AddGroup("3 移動先フィールド");
    auto* row3 = new wxBoxSizer(wxHORIZONTAL);
    for (size_t i = 0; i < targets_.size(); ++i) {
        targets_[i] = MakeSpin(g3->GetStaticBox(), kTargetIds[i], 0, fields, 0);
        row3->Add(targets_[i], 0, wxALL, 2);
    }
    g3->Add(row3, 0, wxALL, 2);

    wxStaticBoxSizer* g4 = AddGroup("4 移動先の条件");
    wxWindow* b4 = g4->GetStaticBox();
    const char* labels[] = {
        "右の文字列に完全一致する文字列がセットされているとき(&1)", "右の文字列を含むとき(&2)",
        "セットされている文字列を数値とみなして、右の範囲のとき(&3)", "空欄でないとき(&4)"};
    const int ids[] = {1003, 1005, 1013, 1008};
    auto* grid4 = new wxFlexGridSizer(2, wxSize(8, 2));
    for (size_t i = 0; i < kind_.size(); ++i) {
        kind_[i] = new wxRadioButton(b4, ids[i], WxFromUtf8(labels[i]), wxDefaultPosition, wxDefaultSize,
                                     i == 0 ? wxRB_GROUP : 0);
        grid4->Add(kind_[i], 0, wxALIGN_CENTER_VERTICAL);
        if (i == 0) {
            auto* textRow = new wxBoxSizer(wxHORIZONTAL);
            text_ = new wxTextCtrl(b4, 1010, "", wxDefaultPosition, wxSize(160, -1));
            textRow->Add(text_, 0, wxALIGN_CENTER_VERTICAL);
            textRow->Add(new wxStaticText(b4, wxID_ANY, WxFromUtf8("(右の文字列)")), 0,
                         wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
            grid4->Add(textRow);
        } else if (i == 2) {
            auto* rangeRow = new wxBoxSizer(wxHORIZONTAL);
            min_ = new wxTextCtrl(b4, 1011, "", wxDefaultPosition, wxSize(80, -1));
            max_ = new wxTextCtrl(b4, 1012, "", wxDefaultPosition, wxSize(80, -1));
            rangeRow->Add(min_, 0, wxALIGN_CENTER_VERTICAL);
            rangeRow->Add(new wxStaticText(b4, wxID_ANY, WxFromUtf8("≦α≦")), 0,
                          wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 4);
            rangeRow->Add(max_, 0, wxALIGN_CENTER_VERTICAL);
            grid4->Add(rangeRow);
        } else {
            grid4->AddSpacer(1);
        }
    }
    g4->Add(grid4, 0, wxALL, 2);

    wxStaticBoxSizer* g5 = AddGroup("5 オプション");
    blankSource_ = new wxCheckBox(g5->GetStaticBox(), 1024,
                                  WxFromUtf8("移動処理した移動元フィールドは、空欄にする(&B)"));
    firstOnly_ = new wxCheckBox(g5->GetStaticBox(), 1037,
                                WxFromUtf8("最初に条件に合致した移動先フィールドにだけ、移動処理する(&F)"));
    g5->Add(blankSource_, 0, wxALL, 2);
    g5->Add(firstOnly_, 0, wxALL, 2);

    // Every field spin shows the field it is about to name as the view's only marked field.
    source_->Bind(wxEVT_SPINCTRL, [this](wxSpinEvent& e) { OnSelectFieldSpin(e.GetPosition()); });
    for (wxSpinCtrl* t : targets_)
        t->Bind(wxEVT_SPINCTRL, [this](wxSpinEvent& e) { OnSelectFieldSpin(e.GetPosition()); });
}

bool CFieldMove::InitShori() {
    ShowOwnTargetRecords();
    WorkStore& store = *MainStore();
    Profile& p = App().GetProfile();
    const int fields = DataFieldCount();
    source_->SetValue(EstablishSingleTargetField(store.GetProfileFieldIndex(Section(), "SelField")) + 1);
    for (size_t i = 0; i < targets_.size(); ++i)
        targets_[i]->SetValue(std::clamp(p.GetInt(Section(), "Saki" + std::to_string(i), 0), 0, fields));
    kind_[static_cast<size_t>(std::clamp(p.GetInt(Section(), "Joken", 1), 0, 3))]->SetValue(true);
    SetDataText(text_, p.GetString(Section(), "RText", ""));
    SetDataText(min_, p.GetString(Section(), "Min", ""));
    SetDataText(max_, p.GetString(Section(), "Max", ""));
    blankSource_->SetValue(p.GetInt(Section(), "DoBlank", 0) != 0);
    firstOnly_->SetValue(p.GetInt(Section(), "FirstOnly", 1) != 0);
    return true;
}

void CFieldMove::OnStart() {
    Profile& p = App().GetProfile();
    const int fields = DataFieldCount();
    FieldMoveOptions o;
    o.Source = std::clamp(source_->GetValue(), 1, std::max(fields, 1)) - 1;
    p.WriteInt(Section(), "SelField", o.Source);
    for (size_t i = 0; i < targets_.size(); ++i) {
        const int t = std::clamp(targets_[i]->GetValue(), 0, fields);
        p.WriteInt(Section(), "Saki" + std::to_string(i), t);
        o.Targets[i] = t - 1;
    }
    const int kind = std::max(GetCheckedRadioIndex(kind_.data(), static_cast<int>(kind_.size())), 0);
    p.WriteInt(Section(), "Joken", kind);
    o.Kind = static_cast<MoveCondition>(kind);
    o.Text = DataText(text_);
    if (kind <= 1 && o.Text.empty()) return Refuse(30008, text_);
    p.WriteString(Section(), "RText", o.Text);
    const std::string minText = DataText(min_), maxText = DataText(max_);
    if (kind == 2 && minText.empty() && maxText.empty()) return Refuse(30008, min_);
    p.WriteString(Section(), "Min", minText);
    p.WriteString(Section(), "Max", maxText);
    if (!ReadMoveBounds(minText, maxText, o.Lower, o.Upper)) return Refuse(30149, min_);
    o.BlankSource = blankSource_->GetValue();
    o.FirstOnly = firstOnly_->GetValue();
    p.WriteInt(Section(), "DoBlank", o.BlankSource ? 1 : 0);
    p.WriteInt(Section(), "FirstOnly", o.FirstOnly ? 1 : 0);
    WorkStore& store = *MainStore();
    RunShori([&] { return RunFieldMove(store, this, ViewRecordRange(store), o) == 1; });
}

} // namespace dv
