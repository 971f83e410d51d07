// "ファイル名のセット": asks for a replacement name when a file of the name exists
// (records to files). The name is a native file name with its extension.
#pragma once

#include <string>

#include <wx/dialog.h>

class wxTextCtrl;

namespace dv {

class CFileNameDlg : public wxDialog {
public:
    explicit CFileNameDlg(wxWindow* parent);

    int MaxLength = 260;     // the name's byte length must stay below it
    std::string EnteredName; // in: proposed; out: accepted

    int ShowModal() override;
    // "決定(&G)": checks the text; true closes the dialog with OK.
    bool Accept();
    wxTextCtrl* NameBox() const { return name_; }

private:
    wxTextCtrl* name_ = nullptr;
};

} // namespace dv
