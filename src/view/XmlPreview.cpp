/*
 * Shows a file's text in a modal dialog. ShowModal loads the file named by PageAddress through
 * Navigate, which converts the bytes with XmlPreviewText and fills the text box the constructor
 * made. PageAddress must therefore be set before ShowModal, and each showing reads the file again.
 */
#include "view/XmlPreview.h"

#include <fstream>
#include <iterator>

#include <wx/button.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "platform/Cp932.h"
#include "platform/WxText.h"

namespace dv {

std::string XmlPreviewText(const std::string& bytes) {
    std::string text = Cp932ToUtf8(bytes);
    // "a\r\nb" becomes "a\nb".
    std::erase(text, '\r');
    return text;
}

CXmlPreview::CXmlPreview(wxWindow* parent)
    : wxDialog(parent, 342, WxFromUtf8("XMLサンプル"), wxDefaultPosition, wxSize(720, 520),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    page_ = new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxDefaultSize,
                           wxTE_MULTILINE | wxTE_READONLY | wxTE_DONTWRAP | wxHSCROLL);
    page_->SetBackgroundColour(wxColour(0xE8, 0xE8, 0xE8));
    page_->SetFont(wxSystemSettings::GetFont(wxSYS_ANSI_FIXED_FONT));
    sizer->Add(page_, 1, wxEXPAND | wxALL, 6);
    auto* close = new wxButton(this, wxID_CANCEL, WxFromUtf8("閉じる"));
    sizer->Add(close, 0, wxALIGN_RIGHT | wxRIGHT | wxBOTTOM, 6);
    SetSizer(sizer);
    SetEscapeId(wxID_CANCEL);
}

bool CXmlPreview::Navigate() {
    // Binary mode hands the bytes over untranslated on every platform; XmlPreviewText does the
    // line ends.
    std::ifstream in(PageAddress, std::ios::binary);
    if (!in) {
        page_->Clear();
        return false;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    page_->ChangeValue(WxFromUtf8(XmlPreviewText(bytes)));
    page_->ShowPosition(0);
    return true;
}

int CXmlPreview::ShowModal() {
    // The result is ignored: an unreadable file still opens the dialog, with an empty page.
    Navigate();
    CentreOnParent();
    return wxDialog::ShowModal();
}

} // namespace dv
