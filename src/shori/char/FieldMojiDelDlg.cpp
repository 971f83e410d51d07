/*
 * Lets the user pick the character, the place of its run and an optional string to put there, then
 * runs the deletion. The constructor builds the controls, InitShori fills them from the stored
 * options, and OnStart reads them into a fresh FieldMojiDelOptions, which it checks, saves and
 * hands to the worker. Between those steps the state lives in the controls and the profile.
 */
#include "shori/char/FieldMojiDelDlg.h"

#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "common/AppState.h"
#include "document/WorkStore.h"
#include "platform/WxText.h"
#include "shori/char/FieldMojiDel.h"
#include "view/MainStore.h"

namespace dv {

CFieldMojiDel::CFieldMojiDel(wxWindow* parent)
    : CShoriDlgFrame(parent, WxFromUtf8("連続文字削除"),
                     {.Section = "FieldMojiDel",
                      .Features = FontButton | ViewScroll | RecordRange | FieldRange | AllFieldsButton,
                      .TargetMode = Target::Setup,
                      // The scroll pair off the ids of the dialog's own controls (1020 is one of them).
                      .ScrollLeftId = 1298,
                      .ScrollRightId = 1299}) {
    wxStaticBoxSizer* g3 = AddGroup("3 削除する連続文字：");
    wxWindow* b3 = g3->GetStaticBox();
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    delMoji_ = new wxTextCtrl(b3, 1001, "", wxDefaultPosition, wxSize(40, -1));
    row->Add(delMoji_, 0, wxALIGN_CENTER_VERTICAL);
    row->Add(new wxStaticText(b3, wxID_ANY, WxFromUtf8("(1バイト)")), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
    g3->Add(row, 0, wxALL, 2);

    wxStaticBoxSizer* g4 = AddGroup("4 削除開始位置：");
    wxWindow* b4 = g4->GetStaticBox();
    const char* places[] = {"先頭から(&1)", "末尾から(&2)", "最初に見つかった位置から(&3)"};
    auto* places4 = new wxBoxSizer(wxHORIZONTAL);
    // wxRB_GROUP on the first button makes the three exclude one another; the loop index is the
    // DelPos value of each button.
    for (size_t i = 0; i < delPos_.size(); ++i) {
        delPos_[i] = new wxRadioButton(b4, 1010 + static_cast<int>(i), WxFromUtf8(places[i]),
                                       wxDefaultPosition, wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
        places4->Add(delPos_[i], 0, wxRIGHT, 8);
    }
    g4->Add(places4, 0, wxALL, 2);

    auto* setRow = new wxBoxSizer(wxHORIZONTAL);
    setMoji_ = new wxCheckBox(this, 1020, WxFromUtf8("5 削除後、右の文字列をセットする(&M)"));
    moji_ = new wxTextCtrl(this, 1002, "", wxDefaultPosition, wxSize(140, -1));
    setRow->Add(setMoji_, 0, wxALIGN_CENTER_VERTICAL);
    setRow->Add(moji_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 6);
    Body()->Add(setRow, 0, wxALL, 4);
}

bool CFieldMojiDel::InitShori() {
    FieldMojiDelOptions o;
    o.Load(App().GetProfile());
    SetDataText(delMoji_, o.DelMoji);
    // DelPos is used as an index without a test, so the settings must keep it to 0, 1 or 2.
    delPos_[static_cast<size_t>(o.DelPos)]->SetValue(true);
    setMoji_->SetValue(o.SetMoji != 0);
    SetDataText(moji_, o.Moji);
    return true;
}

void CFieldMojiDel::OnStart() {
    FieldMojiDelOptions o;
    o.DelMoji = DataText(delMoji_);
    // The check stands before Save, so a refused character leaves the profile as it was.
    if (const int refused = o.Refusal()) return Refuse(refused, delMoji_);
    // When neither the second nor the third button is set, the place is 0, the start of the field.
    o.DelPos = delPos_[1]->GetValue() ? 1 : delPos_[2]->GetValue() ? 2 : 0;
    o.SetMoji = setMoji_->GetValue() ? 1 : 0;
    if (o.SetMoji) o.Moji = DataText(moji_); // not checked: may be empty or hold the delimiter
    // With the box off, o.Moji is still empty, and the SavedWhen condition keeps it from replacing
    // the stored string.
    o.Save(App().GetProfile());
    WorkStore& store = *MainStore();
    RunShori([&] { return DeleteConsecutiveChars(store, this, ViewRecordRange(store), o) == 1; });
}

} // namespace dv
