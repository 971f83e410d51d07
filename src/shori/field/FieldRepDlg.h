// The conditional field replacement dialog (processing 84).
#pragma once

#include <array>

#include "view/ShoriDlgFrame.h"

// Lets the user set a condition and a replacement for the target fields; InitShori loads the saved
// choices into the controls, and OnStart checks, saves and runs them.
class wxRadioButton;

namespace dv {

class CFieldRep : public CShoriDlgFrame {
public:
    explicit CFieldRep(wxWindow* parent);

protected:
    bool InitShori() override;
    void OnStart() override;

private:
    // The index is the value of Joken.
    std::array<wxRadioButton*, 5> condition_{}; // 1003, 1005, 1013, 1008, 1016
    wxTextCtrl* conditionText_ = nullptr;       // 1001
    wxTextCtrl* replacement_ = nullptr;         // 1007
    // The index is the value of Shori.
    std::array<wxRadioButton*, 3> action_{};    // 1068, 1010, 1012
    wxCheckBox* boxOrg_ = nullptr;              // 1024
    wxCheckBox* boxAdd_ = nullptr;              // 1037
};

} // namespace dv
