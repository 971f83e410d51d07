/*
 * Asks for a file name and closes with OK once the text passes the checks. The caller puts a
 * proposal in EnteredName before ShowModal and reads the accepted name there afterwards; a cancel
 * leaves it unchanged.
 */
#include "shori/record/FileNameDlg.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "common/Message.h"
#include "common/Paths.h"
#include "platform/WxText.h"

namespace dv {

CFileNameDlg::CFileNameDlg(wxWindow* parent) : wxDialog(parent, 338, WxFromUtf8("ファイル名のセット")) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, wxID_ANY, WxFromUtf8("ファイル名：")), 0,
             wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    name_ = new wxTextCtrl(this, 1001, "", wxDefaultPosition, wxSize(360, -1));
    row->Add(name_, 1, wxALIGN_CENTER_VERTICAL);
    sizer->Add(row, 0, wxEXPAND | wxALL, 10);
    sizer->Add(
        new wxStaticText(this, wxID_ANY, WxFromUtf8("※ 次の文字は含めないでください。\n　/ : * ? \" < > |")),
        0, wxLEFT | wxRIGHT, 10);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* ok = new wxButton(this, wxID_OK, WxFromUtf8("決定(&G)"));
    buttons->Add(ok, 0, wxRIGHT, 6);
    buttons->Add(new wxButton(this, wxID_CANCEL, WxFromUtf8("中止(&C)")));
    sizer->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 10);
    SetSizerAndFit(sizer);
    ok->SetDefault();
    // Takes the place of the default OK handling, as the event is not skipped: a refused name
    // keeps the dialog open.
    ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (Accept()) EndModal(wxID_OK);
    });
}

int CFileNameDlg::ShowModal() {
    // ChangeValue sends no text event, unlike SetValue.
    name_->ChangeValue(WxFromUtf8(EnteredName));
    CentreOnParent();
    return wxDialog::ShowModal();
}

bool CFileNameDlg::Accept() {
    const std::string text = Utf8FromWx(name_->GetValue());
    auto refuse = [this](int id) {
        MessageBoxById(static_cast<wxWindow*>(this), "", id, mb::IconError);
        name_->SetFocus();
        return false;
    };
    if (text.empty()) return refuse(30008);
    // Counts UTF-8 bytes, not characters: with 260, 86 kana of 3 bytes (258) pass this test and 87
    // (261) are refused.
    if (static_cast<int>(text.size()) >= MaxLength) return refuse(30105);
    if (!ValidateFileName(text, static_cast<wxWindow*>(this), [this] { name_->SetFocus(); })) return false;
    EnteredName = text;
    return true;
}

} // namespace dv
