// The consecutive-character deletion dialog (processing 47).
#pragma once

#include <array>

#include "view/ShoriDlgFrame.h"

class wxRadioButton;

namespace dv {

// Keeps pointers to the controls that InitShori fills and OnStart reads. Their wx parent windows
// own them, so the class deletes none of them.
class CFieldMojiDel : public CShoriDlgFrame {
public:
    explicit CFieldMojiDel(wxWindow* parent);

protected:
    bool InitShori() override;
    void OnStart() override;

private:
    wxTextCtrl* delMoji_ = nullptr;          // 1001 "(1バイト)"
    std::array<wxRadioButton*, 3> delPos_{}; // 1010 .. 1012
    wxCheckBox* setMoji_ = nullptr;          // 1020
    wxTextCtrl* moji_ = nullptr;             // 1002
};

} // namespace dv
