/*
 * Lets the user set up a field distribution and starts it. The constructor builds the controls,
 * InitShori fills them from the stored options, and OnStart reads them back into a fresh
 * FieldFuriwakeOptions, saves it and passes it to RunFieldDistribution. No options object is kept
 * between these steps: the controls hold the state. The control arrays are indexed by
 * distribution, match kind or option number, so their order has to agree with the option arrays.
 */
#include "shori/field/FieldFuriwakeDlg.h"

#include <algorithm>
#include <string>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "common/AppState.h"
#include "common/Message.h"
#include "document/WorkStore.h"
#include "platform/Cp932.h"
#include "platform/Profile.h"
#include "platform/WxText.h"
#include "shori/field/FieldFuriwake.h"
#include "view/ListCtrl.h"
#include "view/MainStore.h"
#include "view/TextDrop.h"

namespace dv {

namespace {
// The match-kind radio buttons of distributions 1 .. 10, in match-kind order.
constexpr int kKindIds[10][4] = {{1013, 1008, 1016, 1021}, {1011, 1030, 1059, 1004}, {1068, 1010, 1012, 1015},
                                 {1027, 1070, 1072, 1071}, {1006, 1090, 1084, 1086}, {1087, 1091, 1092, 1093},
                                 {1094, 1095, 1074, 1076}, {1077, 1078, 1080, 1082}, {1089, 1079, 1081, 1007},
                                 {1124, 1018, 1083, 1085}};
constexpr int kFirstBoxId = 5000;
constexpr int kClearButton = 1022;
} // namespace

CFieldFuriwake::CFieldFuriwake(wxWindow* parent)
    : CShoriDlgFrame(
          parent, WxFromUtf8("フィールド振り分け"),
          {.Section = "FieldFuriwake", .Features = FontButton | RecordRange, .TargetMode = Target::None}) {
    wxStaticBoxSizer* g2 = AddGroup("2 対象フィールド：");
    // The spin counts fields from 1 while KeyField counts from 0. The maximum is held to at least
    // 1 so that the range stays valid when there are no fields.
    field_ = MakeSpin(g2->GetStaticBox(), 1001, 1, std::max(FrameLink().FieldCount(), 1), 1);
    g2->Add(field_, 0, wxALL, 2);

    wxStaticBoxSizer* g3 = AddGroup("3 振り分けごとの条件文字列： ※ "
                                    "各振り分けごとに、改行して30文字列まで有効。それ以上は無視されます。");
    wxWindow* b3 = g3->GetStaticBox();
    auto* grid = new wxFlexGridSizer(static_cast<int>(kBoxes) + 1, wxSize(4, 2));
    // The grid fills row by row: one column for the row labels and one per distribution. The order
    // of the Add calls therefore decides the cell, and the spacers stand in the label column of
    // the heading row and the box row.
    grid->AddSpacer(1);
    for (size_t i = 0; i < kBoxes; ++i)
        grid->Add(new wxStaticText(b3, wxID_ANY, WxFromUtf8("振り分け" + std::to_string(i + 1))), 0,
                  wxALIGN_CENTER_HORIZONTAL);
    grid->AddSpacer(1);
    for (size_t i = 0; i < kBoxes; ++i) {
        boxes_[i] = new wxTextCtrl(b3, kFirstBoxId + static_cast<int>(i), "", wxDefaultPosition,
                                   wxSize(92, 150), wxTE_MULTILINE);
        grid->Add(boxes_[i], 0, wxEXPAND);
    }
    // Each distribution's four buttons are one group, made one after another.
    for (size_t i = 0; i < kBoxes; ++i)
        for (size_t k = 0; k < 4; ++k)
            kinds_[i][k] = new wxRadioButton(b3, kKindIds[i][k], "", wxDefaultPosition, wxDefaultSize,
                                             k == 0 ? wxRB_GROUP : 0);
    const char* kindLabels[] = {"完全合致", "部分合致", "前方合致", "後方合致"};
    // The layout runs the other way from the creation above: one row per match kind, across all
    // distributions. The labels follow the match kind values 0 .. 3.
    for (size_t k = 0; k < 4; ++k) {
        grid->Add(new wxStaticText(b3, wxID_ANY, WxFromUtf8(kindLabels[k])), 0,
                  wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
        for (size_t i = 0; i < kBoxes; ++i) grid->Add(kinds_[i][k], 0, wxALIGN_CENTER);
    }
    g3->Add(grid, 0, wxALL, 2);
    g3->Add(new wxButton(b3, kClearButton, WxFromUtf8("条件クリア(&R)")), 0, wxALIGN_RIGHT | wxALL, 2);

    wxStaticBoxSizer* g4 = AddGroup("4 部分合致のときの条件判断：");
    wxWindow* b4 = g4->GetStaticBox();
    auto* row4 = new wxBoxSizer(wxHORIZONTAL);
    andOr_[0] = new wxRadioButton(b4, 1003, "AND(&A)", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    andOr_[1] = new wxRadioButton(b4, 1005, "OR(&O)");
    row4->Add(andOr_[0], 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    row4->Add(andOr_[1], 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 16);
    row4->Add(new wxStaticText(b4, wxID_ANY, WxFromUtf8("※ 部分合致以外のときは、ORで判断されます。")), 0,
              wxALIGN_CENTER_VERTICAL);
    g4->Add(row4, 0, wxALL, 2);

    opt_ = AddMatchBoxGroup("5 比較時のオプション：", {1025, 1040, 1050, 1058, 1066});

    setBlank_ = new wxCheckBox(this, 1024, WxFromUtf8("6 振り分け後、対象フィールドを空欄にする(&B)"));
    onlyOne_ = new wxCheckBox(this, 1037, WxFromUtf8("7 最初に条件に合致した1回だけ振り分ける(&F)"));
    Body()->Add(setBlank_, 0, wxALL, 4);
    Body()->Add(onlyOne_, 0, wxALL, 4);

    field_->Bind(wxEVT_SPINCTRL, [this](wxSpinEvent& e) { OnSelectFieldSpin(e.GetPosition()); });
    Bind(wxEVT_BUTTON, &CFieldFuriwake::OnClearConditions, this, kClearButton);
}

bool CFieldFuriwake::InitShori() {
    ShowOwnTargetRecords();
    WorkStore& store = *MainStore();
    FieldFuriwakeOptions o;
    o.Load(App().GetProfile(), store.FieldCount);
    // The stored field is only the proposal passed in; the field that comes back is the one shown,
    // moved from 0-based to 1-based.
    field_->SetValue(EstablishSingleTargetField(o.KeyField) + 1);
    for (size_t i = 0; i < kBoxes; ++i) {
        // The profile keeps the lines as typed on Windows, CR LF; the edit takes LF.
        wxString text = WxFromUtf8(Cp932ToUtf8(o.Moji[i]));
        text.Replace("\r\n", "\n");
        // ChangeValue sets the text without sending a text event, unlike SetValue.
        boxes_[i]->ChangeValue(text);
        // Handan is used directly as the button index, which relies on the range 0 .. 3 in the
        // settings list.
        kinds_[i][static_cast<size_t>(o.Handan[i])]->SetValue(true);
    }
    // AND is button 0, so a nonzero And selects index 0.
    andOr_[o.And ? 0 : 1]->SetValue(true);
    setBlank_->SetValue(o.SetBlank != 0);
    onlyOne_->SetValue(o.OnlyOne != 0);
    for (size_t i = 0; i < opt_.size(); ++i) opt_[i]->SetValue(o.Opt[i] != 0);
    return true;
}

void CFieldFuriwake::OnClearConditions(wxCommandEvent&) {
    // Any answer other than Yes leaves the boxes as they are.
    if (MessageBoxById(static_cast<wxWindow*>(this), "", 30318, mb::YesNo | mb::IconQuestion) != mb::IdYes)
        return;
    // Only the texts go; the match kinds and the other choices stay as set.
    for (wxTextCtrl* box : boxes_) box->Clear();
}

void CFieldFuriwake::OnStart() {
    // Checking the first box is enough: DistributionCount stops at the first empty box, so with
    // this one empty there would be no distributions even if later boxes were filled.
    if (boxes_[0]->IsEmpty()) return Refuse(30317, boxes_[0]);
    FieldFuriwakeOptions o;
    for (size_t i = 0; i < kBoxes; ++i) {
        // The reverse of the conversion in InitShori, so the profile keeps CR LF line ends.
        o.Moji[i] = ToCrLfLines(DataText(boxes_[i]));
        // A negative index is raised to 0, an exact match, to keep the value inside the four
        // kinds.
        o.Handan[i] = std::max(GetCheckedRadioIndex(kinds_[i].data(), 4), 0);
    }
    o.And = andOr_[0]->GetValue() ? 1 : 0;
    o.SetBlank = setBlank_->GetValue() ? 1 : 0;
    o.OnlyOne = onlyOne_->GetValue() ? 1 : 0;
    // Held to the fields of the data before the step to 0-based: with 5 fields, a 7 becomes 5 and
    // is stored as 4. Without fields the result is 0.
    o.KeyField = std::clamp(field_->GetValue(), 1, std::max(FrameLink().FieldCount(), 1)) - 1;
    for (size_t i = 0; i < opt_.size(); ++i) o.Opt[i] = opt_[i]->GetValue() ? 1 : 0;
    // Saved before the run, so the settings are kept even when the run fails.
    o.Save(App().GetProfile());
    WorkStore& store = *MainStore();
    RunShori([&] { return RunFieldDistribution(store, this, ViewRecordRange(store), o) == 1; });
}

} // namespace dv
