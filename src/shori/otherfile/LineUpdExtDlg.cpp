/*
 * Lets the user pick the key fields, the other file and which of two updates to make, and starts
 * the run. Unlike a choice of one mode, the two check boxes are independent and may both be set.
 * InitShori fills the controls from the profile; OnStart checks them, saves the settings and runs
 * the update on the main store.
 */
#include "shori/otherfile/LineUpdExtDlg.h"

#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "common/AppState.h"
#include "common/Message.h"
#include "platform/WxText.h"
#include "shori/otherfile/LineUpdExt.h"
#include "view/MainStore.h"

namespace dv {

CLineUpdExt::CLineUpdExt(wxWindow* parent)
    : COtherFileKeyDlg(parent, "他ファイル参照レコード更新", LineUpdExtParams::Section) {
    wxBoxSizer* body = Body();
    panel_.AddKeyRows(body, {1001, 1003, 1004, 1005, 1006}, {1007, 1008, 1009, 1010, 1011});
    panel_.AddFileRows(body);
    auto* mode =
        new wxStaticBoxSizer(wxVERTICAL, this, WxFromUtf8("4 更新方法    A 現在のファイル  B 他のファイル"));
    newAdd_ = new wxCheckBox(mode->GetStaticBox(), 1075,
                             WxFromUtf8("【新規】　AになくてBにあるときは、AにBのレコードを追加する。(&N)"));
    updAdd_ = new wxCheckBox(mode->GetStaticBox(), 1076,
                             WxFromUtf8("【更新】　両方にあるときは、Aを削除しBのレコードを追加する。(&U)"));
    mode->Add(newAdd_, 0, wxALL, 3);
    mode->Add(updAdd_, 0, wxALL, 3);
    mode->Add(new wxStaticText(mode->GetStaticBox(), wxID_ANY,
                               WxFromUtf8("※ BにないAのレコードはそのまま残ります。")),
              0, wxALL, 3);
    body->Add(mode, 0, wxEXPAND | wxBOTTOM, 6);
    panel_.AddOptions(body, "5 対照時のオプション");
}

bool CLineUpdExt::InitShori() {
    LineUpdExtParams p;
    // The data's current field count goes into the load as the context for the stored settings.
    p.Load(App().GetProfile(), OtherFileSetupPanel::DataFieldCount());
    newAdd_->SetValue(p.NewAdd != 0);
    updAdd_->SetValue(p.UpdAdd != 0);
    panel_.Restore(p);
    // The sizes are worked out only after the panel has been restored, so that the window fits its
    // final content.
    Layout();
    Fit();
    return true;
}

void CLineUpdExt::OnStart() {
    if (!CheckOtherFileSet()) return;
    // With neither box set the run would write no records at all, so the start is refused before
    // anything is saved.
    if (!newAdd_->GetValue() && !updAdd_->GetValue()) {
        MessageBoxById(this, "", 30452, mb::Ok | mb::IconError);
        return;
    }
    LineUpdExtParams p;
    // Copies the key part as a whole; the two flags belong to the derived type and are set next.
    static_cast<OtherFileKeys&>(p) = panel_.Keys();
    p.NewAdd = newAdd_->GetValue() ? 1 : 0;
    p.UpdAdd = updAdd_->GetValue() ? 1 : 0;
    Profile& profile = App().GetProfile();
    p.SaveOptions(profile);
    // The lambda uses p and profile by reference, so both must live until the run is over.
    RunShori([&] {
        p.SaveFields(profile, LineUpdExtParams::Section);
        int added = 0, updated = 0;
        return UpdateRecordsFromOtherFile(*MainStore(), this, p, added, updated) == 1;
    });
}

} // namespace dv
