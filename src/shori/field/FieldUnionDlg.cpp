/*
 * Lets the user choose the joining text and starts the join of the marked fields. The constructor
 * builds the controls, InitShori fills them from the profile, and OnStart reads them back, saves
 * them and runs JoinTargetFields through RunShori. A button's position in text_ is the UnionText
 * value, both when loading and when saving.
 */
#include "shori/field/FieldUnionDlg.h"

#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "common/AppState.h"
#include "document/WorkStore.h"
#include "platform/WxText.h"
#include "shori/field/FieldUnion.h"
#include "view/ListCtrl.h"
#include "view/MainStore.h"

namespace dv {

CFieldUnion::CFieldUnion(wxWindow* parent)
    : CShoriDlgFrame(parent, WxFromUtf8("フィールド結合"),
                     {.Section = "FieldUnion",
                      .Features = FontButton | ViewScroll | RecordRange | FieldRange,
                      .TargetMode = Target::Setup}) {
    wxStaticBoxSizer* group = AddGroup("3 連結文字：");
    wxWindow* box = group->GetStaticBox();
    const struct {
        int id;
        const char* label;
    } radios[] = {
        {1003, "なし(&N)"}, {1005, "半角スペース(&H)"}, {1013, "全角スペース(&Z)"}, {1008, "右の文字列(&T)"}};
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    for (size_t i = 0; i < text_.size(); ++i) {
        // wxRB_GROUP on the first button alone makes the four exclusive; a second flag would split
        // them.
        text_[i] = new wxRadioButton(box, radios[i].id, WxFromUtf8(radios[i].label), wxDefaultPosition,
                                     wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
        row->Add(text_[i], 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    }
    moji_ = new wxTextCtrl(box, 1001, "", wxDefaultPosition, wxSize(140, -1));
    row->Add(moji_, 1, wxALIGN_CENTER_VERTICAL);
    group->Add(row, 0, wxEXPAND | wxALL, 4);
    topMain_ = new wxCheckBox(this, 1024, WxFromUtf8("4 主選択フィールドを先頭にして結合する(&M)"));
    Body()->Add(topMain_, 0, wxTOP | wxBOTTOM, 6);
    // Typing a joining text chooses it.
    moji_->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) {
        text_[3]->SetValue(true);
        // Without Skip the text control would miss its own focus handling, such as showing the
        // caret.
        e.Skip();
    });
}

bool CFieldUnion::InitShori() {
    FrameLink().ShowTargetFields(this, 0);
    FieldUnionOptions o;
    o.Load(App().GetProfile());
    // UnionText is used as an index unchecked, so Load has to deliver 0 to 3.
    text_[static_cast<size_t>(o.UnionText)]->SetValue(true);
    SetDataText(moji_, o.Moji);
    topMain_->SetValue(o.TopMain != 0);
    return true;
}

void CFieldUnion::OnStart() {
    Profile& p = App().GetProfile();
    FieldUnionOptions o;
    o.UnionText = GetCheckedRadioIndex(text_.data(), static_cast<int>(text_.size()));
    // Saved ahead of the check below, so the chosen button is remembered even when an empty text
    // is refused.
    o.SaveChoice(p);
    o.Moji = DataText(moji_);
    if (o.UnionText == 3 && o.Moji.empty()) return Refuse(30008, moji_);
    o.TopMain = topMain_->GetValue() ? 1 : 0;
    o.Save(p);
    WorkStore& store = *MainStore();
    const std::string joiner = o.JoiningText();
    RunShori([&] { return JoinTargetFields(store, this, joiner, o.TopMain) == 1; });
}

} // namespace dv
