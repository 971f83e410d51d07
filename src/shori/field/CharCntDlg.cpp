/*
 * Lets the user choose between counting characters and counting bytes, then runs the count over
 * the main store. The choice is read from the profile when the dialog is set up and written back
 * at each start that passes the field limit check.
 */
#include "shori/field/CharCntDlg.h"

#include <wx/radiobut.h>
#include <wx/sizer.h>

#include "common/AppState.h"
#include "common/Message.h"
#include "document/WorkStore.h"
#include "platform/WxText.h"
#include "shori/field/CharCnt.h"
#include "view/ListCtrl.h"
#include "view/MainStore.h"

namespace dv {

CCharCnt::CCharCnt(wxWindow* parent)
    : CShoriDlgFrame(parent, WxFromUtf8("文字数カウント"),
                     {.Section = "CharCnt",
                      .Features = FontButton | ViewScroll | AllRecordsText | FieldRange,
                      .TargetMode = Target::FieldsOnly,
                      .StartLabel = WxFromUtf8("開始(&G)")}) {
    wxStaticBoxSizer* g3 = AddGroup("3 カウント方法");
    type_[0] = new wxRadioButton(g3->GetStaticBox(), 1003, WxFromUtf8("文字数(&M)"), wxDefaultPosition,
                                 wxDefaultSize, wxRB_GROUP);
    type_[1] = new wxRadioButton(g3->GetStaticBox(), 1005, WxFromUtf8("バイト数(&B)"));
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(type_[0], 0, wxRIGHT, 12);
    row->Add(type_[1]);
    g3->Add(row, 0, wxALL, 4);
}

bool CCharCnt::InitShori() {
    CharCntOptions o;
    o.Load(App().GetProfile());
    // Type serves directly as the index, so the buttons must stay in the order of its values.
    type_[static_cast<size_t>(o.Type)]->SetValue(true);
    return true;
}

void CCharCnt::OnStart() {
    WorkStore& store = *MainStore();
    // The check comes before the save and the run, so a refusal leaves both the stored choice and
    // the data as they were.
    if (const int refused = CheckCharCntFieldLimit(store)) {
        MessageBoxById(static_cast<wxWindow*>(this), "", refused, mb::IconError);
        return;
    }
    CharCntOptions o;
    o.Type = GetCheckedRadioIndex(type_.data(), static_cast<int>(type_.size()));
    o.Save(App().GetProfile());
    // The worker uses store and o by reference, so it has to finish before OnStart returns.
    RunShori([&] { return AppendCharacterCounts(store, this, o.Type) == 1; });
}

} // namespace dv
