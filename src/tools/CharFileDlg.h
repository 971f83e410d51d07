// The multi-file string processing dialog (processing 18).
#pragma once

#include "view/ShoriDlgFrame.h"

class wxCheckBox;
class wxListCtrl;
class wxRadioButton;
class wxTextCtrl;

namespace dv {

class CCharFile : public CShoriDlgFrame {
public:
    explicit CCharFile(wxWindow* parent);
    wxListCtrl* List() const { return list_; }

protected:
    bool InitShori() override;
    void OnStart() override;

private:
    wxTextCtrl* AddEdit(wxSizer* row, const char* label, int id, long style = 0);

    wxListCtrl* list_ = nullptr;
    // The index is the Mode value of CharFileSettings, so modes_[2] stands for header and footer.
    wxRadioButton* modes_[4] = {};
    // The dialog is the parent of these controls and destroys them with itself; the pointers are
    // for access and need no delete.
    wxTextCtrl *term_ = nullptr, *replacement_ = nullptr, *left_ = nullptr, *enclosed_ = nullptr,
               *right_ = nullptr, *header_ = nullptr, *footer_ = nullptr;
    wxCheckBox* deleteEnclosing_ = nullptr;
};

} // namespace dv
