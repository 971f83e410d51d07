// The enclosed-strings dialog (processing 19).
#pragma once

#include <array>

#include "view/ShoriDlgFrame.h"

// Declares the dialog that collects the options for enclosed strings: InitShori loads them into
// the controls, and OnStart reads them back and runs the work.
class wxRadioButton;

namespace dv {

class CBoxDel : public CShoriDlgFrame {
public:
    explicit CBoxDel(wxWindow* parent);

protected:
    bool InitShori() override;
    void OnStart() override;

private:
    // An index here is the saved BoxMoji value. The parent windows own the controls; these
    // pointers only refer to them.
    std::array<wxRadioButton*, 9> bracket_{}; // 1010 .. 1018
    wxTextCtrl* userLeft_ = nullptr;          // 1001 "(左囲み文字)"
    wxTextCtrl* userRight_ = nullptr;         // 1002 "(右囲み文字)"
    std::array<wxRadioButton*, 4> action_{};  // 1020 .. 1023
    wxTextCtrl* repMoji_ = nullptr;           // 1003
    wxTextCtrl* boxL_ = nullptr;              // 1004 "(左)"
    wxTextCtrl* boxR_ = nullptr;              // 1005 "(右)"
    wxCheckBox* onlyNum_ = nullptr;           // 1030
    wxCheckBox* targetOwn_ = nullptr;         // 1031
};

} // namespace dv
