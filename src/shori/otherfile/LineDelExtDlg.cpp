/*
 * Lets the user pick the key fields, the other file and one of two delete modes, and starts the
 * deletion. The shared panel holds the keys, file and options, while the two radio buttons here
 * stand for WhenHit. InitShori fills the controls from the profile, and OnStart reads them back,
 * saves them and runs the deletion on the main store.
 */
#include "shori/otherfile/LineDelExtDlg.h"

#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include "common/AppState.h"
#include "common/Message.h"
#include "platform/WxText.h"
#include "shori/otherfile/LineDelExt.h"
#include "view/MainStore.h"

namespace dv {

CLineDelExt::CLineDelExt(wxWindow* parent)
    : COtherFileKeyDlg(parent, "他ファイル参照レコード削除", LineDelExtParams::Section) {
    wxBoxSizer* body = Body();
    panel_.AddKeyRows(body, {1001, 1004, 1006, 1010, 1012}, {1007, 1008, 1009, 1011, 1013});
    panel_.AddFileRows(body);
    auto* mode = new wxStaticBoxSizer(wxVERTICAL, this, WxFromUtf8("4 削除方法："));
    // wxRB_GROUP on the first button joins it with the next one, so choosing either clears the
    // other.
    whenFound_ = new wxRadioButton(
        mode->GetStaticBox(), 1003,
        WxFromUtf8("【合致削除】　2の文字列に3の文字列が含まれているときは、レコードを削除する。(&D)"),
        wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    whenMissing_ = new wxRadioButton(
        mode->GetStaticBox(), 1005,
        WxFromUtf8("【不合致削除】　2の文字列に3の文字列が含まれていないときは、レコードを削除する。(&L)"));
    mode->Add(whenFound_, 0, wxALL, 3);
    mode->Add(whenMissing_, 0, wxALL, 3);
    body->Add(mode, 0, wxEXPAND | wxBOTTOM, 6);
    panel_.AddOptions(body, "5 対照時のオプション：");
}

bool CLineDelExt::InitShori() {
    LineDelExtParams p;
    p.Load(App().GetProfile(), OtherFileSetupPanel::DataFieldCount());
    (p.WhenHit == 0 ? whenFound_ : whenMissing_)->SetValue(true);
    panel_.Restore(p);
    Layout();
    Fit();
    return true;
}

void CLineDelExt::OnStart() {
    if (!CheckOtherFileSet()) return;
    LineDelExtParams p;
    // Assigns only the base part of p, so WhenHit has to be set separately.
    static_cast<OtherFileKeys&>(p) = panel_.Keys();
    p.WhenHit = whenMissing_->GetValue() ? 1 : 0;
    Profile& profile = App().GetProfile();
    // The options are saved before the run, the key fields only once the run's body is entered.
    p.SaveOptions(profile);
    RunShori([&] {
        p.SaveFields(profile, LineDelExtParams::Section);
        int deleted = 0;
        return DeleteRecordsByOtherFile(*MainStore(), this, p, deleted) == 1;
    });
}

} // namespace dv
