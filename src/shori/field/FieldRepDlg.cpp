/*
 * Collects a condition with its text, a replacement text and the way to apply it, and runs the
 * replacement on the target fields. The constructor builds two radio groups whose positions are
 * the values of Joken and Shori, InitShori loads the saved options into the controls, and OnStart
 * reads them back and calls ReplaceMatchingFields inside RunShori. OnStart saves in three steps
 * with a check between them, so a refusal keeps what was accepted before it.
 */
#include "shori/field/FieldRepDlg.h"

#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "common/AppState.h"
#include "document/WorkStore.h"
#include "platform/WxText.h"
#include "shori/field/FieldRep.h"
#include "view/ListCtrl.h"
#include "view/MainStore.h"

namespace dv {

CFieldRep::CFieldRep(wxWindow* parent)
    : CShoriDlgFrame(parent, WxFromUtf8("フィールド置換"),
                     {.Section = "FieldRep",
                      .Features = FontButton | ViewScroll | RecordRange | FieldRange | AllFieldsButton,
                      .TargetMode = Target::Setup}) {
    wxStaticBoxSizer* g3 = AddGroup("3 置換条件");
    wxWindow* b3 = g3->GetStaticBox();
    const char* conditions[] = {"右の文字列と完全合致(&1)", "右の文字列を含まない(&2)",
                                "右の文字列を含む(&3)", "右の文字列と先頭合致(&4)",
                                "右の文字列と末尾合致(&5)"};
    const int conditionIds[] = {1003, 1005, 1013, 1008, 1016};
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* radios = new wxBoxSizer(wxVERTICAL);
    // The position of a button is the value of Joken, so the labels must stay in the order that
    // MeetsFieldRepCondition tests. The labels count from 1: the one marked 3 is Joken 2,
    // containing.
    for (size_t i = 0; i < condition_.size(); ++i) {
        condition_[i] = new wxRadioButton(b3, conditionIds[i], WxFromUtf8(conditions[i]), wxDefaultPosition,
                                          wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
        radios->Add(condition_[i], 0, wxALL, 2);
    }
    row->Add(radios);
    auto* textColumn = new wxBoxSizer(wxVERTICAL);
    textColumn->Add(new wxStaticText(b3, wxID_ANY, WxFromUtf8("右の文字列")));
    conditionText_ = new wxTextCtrl(b3, 1001, "", wxDefaultPosition, wxSize(200, -1));
    textColumn->Add(conditionText_, 0, wxEXPAND);
    row->Add(textColumn, 1, wxALIGN_CENTER_VERTICAL | wxLEFT, 8);
    g3->Add(row, 0, wxEXPAND | wxALL, 2);

    auto* replaceRow = new wxBoxSizer(wxHORIZONTAL);
    replaceRow->Add(new wxStaticText(this, wxID_ANY, WxFromUtf8("4 置換文字列")), 0, wxALIGN_CENTER_VERTICAL);
    replacement_ = new wxTextCtrl(this, 1007, "", wxDefaultPosition, wxSize(200, -1));
    replaceRow->Add(replacement_, 1, wxALIGN_CENTER_VERTICAL | wxLEFT, 6);
    Body()->Add(replaceRow, 0, wxEXPAND | wxTOP | wxBOTTOM, 4);

    wxStaticBoxSizer* g5 = AddGroup("5 置換処理");
    wxWindow* b5 = g5->GetStaticBox();
    const char* actions[] = {"フィールド全体を置換(&Z)", "先頭に追加(&H)", "末尾に追加(&T)"};
    const int actionIds[] = {1068, 1010, 1012};
    auto* actionRow = new wxBoxSizer(wxHORIZONTAL);
    // A second group, opened by its own wxRB_GROUP, so a choice here leaves the condition alone.
    // The position is the value of Shori: 0 replaces, 1 adds in front, 2 adds at the end.
    for (size_t i = 0; i < action_.size(); ++i) {
        action_[i] = new wxRadioButton(b5, actionIds[i], WxFromUtf8(actions[i]), wxDefaultPosition,
                                       wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
        actionRow->Add(action_[i], 0, wxRIGHT, 8);
    }
    g5->Add(actionRow, 0, wxALL, 2);
    g5->Add(new wxStaticText(b5, wxID_ANY, WxFromUtf8("[追加時のオプション]")), 0, wxLEFT | wxTOP, 4);
    boxOrg_ = new wxCheckBox(b5, 1024, WxFromUtf8("セットされていた文字列を()で囲む(&X)"));
    boxAdd_ = new wxCheckBox(b5, 1037, WxFromUtf8("追加する文字列を()で囲む(&Y)"));
    g5->Add(boxOrg_, 0, wxALL, 2);
    g5->Add(boxAdd_, 0, wxALL, 2);
}

bool CFieldRep::InitShori() {
    FieldRepOptions o;
    o.Load(App().GetProfile());
    // Loaded values index the buttons directly here and for Shori below; the ranges 0 .. 4 and 0
    // .. 2 in the settings list fit the two arrays.
    condition_[static_cast<size_t>(o.Joken)]->SetValue(true);
    SetDataText(conditionText_, o.MojiA);
    action_[static_cast<size_t>(o.Shori)]->SetValue(true);
    SetDataText(replacement_, o.MojiB);
    boxOrg_->SetValue(o.BoxOrg != 0);
    boxAdd_->SetValue(o.BoxAdd != 0);
    return true;
}

void CFieldRep::OnStart() {
    Profile& p = App().GetProfile();
    FieldRepOptions o;
    o.Joken = GetCheckedRadioIndex(condition_.data(), static_cast<int>(condition_.size()));
    // Saved ahead of the text check: after a refusal the profile has the new condition beside the
    // text of an earlier start.
    o.SaveCondition(p);
    o.MojiA = DataText(conditionText_);
    // An empty condition text is refused for all five conditions, so the run does not match
    // against an empty text.
    if (o.MojiA.empty()) return Refuse(30008, conditionText_);
    o.SaveConditionText(p);
    o.MojiB = DataText(replacement_);
    // The replacement must not be empty either, whatever the action, so this dialog cannot be used
    // to blank fields.
    if (o.MojiB.empty()) return Refuse(30008, replacement_);
    o.Shori = GetCheckedRadioIndex(action_.data(), static_cast<int>(action_.size()));
    o.BoxOrg = boxOrg_->GetValue() ? 1 : 0;
    o.BoxAdd = boxAdd_->GetValue() ? 1 : 0;
    // Reached once both texts are given; the action, the replacement and the two parenthesis
    // options are saved here for the first time.
    o.Save(p);
    WorkStore& store = *MainStore();
    // The lambda holds references to store and o, which end with this method, so it has to run
    // before RunShori returns.
    RunShori([&] { return ReplaceMatchingFields(store, this, ViewRecordRange(store), o) == 1; });
}

} // namespace dv
