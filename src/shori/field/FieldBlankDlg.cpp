/*
 * Shows the settings of field blanking and starts the run. The constructor builds the rate and
 * action groups, InitShori fills them from the profile, and OnStart reads them back, saves them in
 * two steps and passes BlankFieldsByRate to RunShori. The options live in a local struct in both
 * methods; between the calls the controls hold the values.
 */
#include "shori/field/FieldBlankDlg.h"

#include <algorithm>

#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "common/AppState.h"
#include "document/WorkStore.h"
#include "platform/WxText.h"
#include "shori/field/FieldBlank.h"
#include "view/ListCtrl.h"
#include "view/MainStore.h"

namespace dv {

CFieldBlank::CFieldBlank(wxWindow* parent)
    : CShoriDlgFrame(parent, WxFromUtf8("フィールド虫食い"),
                     {.Section = "FieldBlank",
                      .Features = FontButton | ViewScroll | RecordRange | FieldRange | AllFieldsButton,
                      .TargetMode = Target::Setup}) {
    wxStaticBoxSizer* g3 = AddGroup("3 虫食い率：");
    wxWindow* b3 = g3->GetStaticBox();
    auto* sliderRow = new wxBoxSizer(wxHORIZONTAL);
    rate_ = new wxSlider(b3, 1034, 50, 1, 99, wxDefaultPosition, wxSize(300, -1));
    rateText_ = new wxStaticText(b3, 1000, "50%", wxDefaultPosition, wxSize(50, -1));
    sliderRow->Add(rate_, 1, wxALIGN_CENTER_VERTICAL);
    sliderRow->Add(rateText_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 6);
    g3->Add(sliderRow, 0, wxEXPAND | wxALL, 2);
    auto* scale = new wxBoxSizer(wxHORIZONTAL);
    scale->Add(new wxStaticText(b3, wxID_ANY, WxFromUtf8("1%  <<- 少ない")));
    scale->AddStretchSpacer();
    scale->Add(new wxStaticText(b3, wxID_ANY, "50%"));
    scale->AddStretchSpacer();
    scale->Add(new wxStaticText(b3, wxID_ANY, WxFromUtf8("多い ->>  99%")));
    // 56 is the width of the percent label (50) plus its left border (6), so the scale ends where
    // the slider ends.
    scale->AddSpacer(56);
    g3->Add(scale, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 2);
    // This follows the user's moves; InitShori calls ShowRate itself after setting the slider from
    // code.
    rate_->Bind(wxEVT_SLIDER, [this](wxCommandEvent&) { ShowRate(); });

    wxStaticBoxSizer* g4 = AddGroup("4 虫食いフィールドの処理：");
    wxWindow* b4 = g4->GetStaticBox();
    const char* labels[] = {"空欄にする(&B)", "右の文字列に置換する(&M)", "右の文字列を先頭に追加する(&H)",
                            "右の文字列を末尾に追加する(&T)"};
    const int ids[] = {1003, 1005, 1013, 1008};
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* radios = new wxBoxSizer(wxVERTICAL);
    // The position in the array is the value stored as Shori, so labels and ids must keep this
    // order. The first button opens the radio group that the other three join.
    for (size_t i = 0; i < action_.size(); ++i) {
        action_[i] = new wxRadioButton(b4, ids[i], WxFromUtf8(labels[i]), wxDefaultPosition, wxDefaultSize,
                                       i == 0 ? wxRB_GROUP : 0);
        radios->Add(action_[i], 0, wxALL, 2);
    }
    row->Add(radios);
    text_ = new wxTextCtrl(b4, 1001, "", wxDefaultPosition, wxSize(160, -1));
    row->Add(text_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 8);
    g4->Add(row, 0, wxALL, 2);
    // Entering the text while "empty" is chosen switches to replacement, as emptying uses no text;
    // the two adding actions stay as they are. Skip() lets the control's own focus handling go on.
    text_->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) {
        if (action_[0]->GetValue()) action_[1]->SetValue(true);
        e.Skip();
    });
}

void CFieldBlank::ShowRate() {
    rateText_->SetLabel(wxString::Format("%d%%", rate_->GetValue()));
}

bool CFieldBlank::InitShori() {
    FieldBlankOptions o;
    o.Load(App().GetProfile());
    rate_->SetValue(o.Ritu);
    ShowRate();
    SetDataText(text_, o.Moji);
    // The stored value is used directly as an index and relies on the range 0 .. 3 given in
    // Settings(), which must match the number of buttons.
    action_[static_cast<size_t>(o.Shori)]->SetValue(true);
    return true;
}

void CFieldBlank::OnStart() {
    Profile& p = App().GetProfile();
    FieldBlankOptions o;
    o.Ritu = std::clamp(rate_->GetValue(), 1, 99);
    o.Shori = GetCheckedRadioIndex(action_.data(), static_cast<int>(action_.size()));
    // Saved ahead of the text's check, so the rate and the action are kept even when the start is
    // refused below.
    o.SaveChoices(p);
    o.Moji = DataText(text_);
    // Action 0 needs no text; the other three are refused without one.
    if (o.Shori != 0 && o.Moji.empty()) return Refuse(30008, text_);
    o.Save(p);
    WorkStore& store = *MainStore();
    RunShori([&] { return BlankFieldsByRate(store, this, ViewRecordRange(store), o) == 1; });
}

} // namespace dv
