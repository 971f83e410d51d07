// The field move dialog (processing 79).
#pragma once

#include <array>

#include "view/ShoriDlgFrame.h"

// Lets the user choose the fields, condition and options of a field move; InitShori loads them
// into the controls, and OnStart checks, saves and runs them.
class wxCheckBox;
class wxRadioButton;
class wxSpinCtrl;

namespace dv {

class CFieldMove : public CShoriDlgFrame {
public:
    explicit CFieldMove(wxWindow* parent);

protected:
    bool InitShori() override;
    void OnStart() override;

private:
    wxSpinCtrl* source_ = nullptr;          // 1001 (spin 1046)
    // Shown from 1, with 0 for a destination not used.
    std::array<wxSpinCtrl*, 10> targets_{}; // 1007 .. 1054 (spins 1047 .. 1051)
    // In the order of MoveCondition, whose value is the index.
    std::array<wxRadioButton*, 4> kind_{};  // 1003, 1005, 1013, 1008
    wxTextCtrl* text_ = nullptr;            // 1010
    wxTextCtrl* min_ = nullptr;             // 1011
    wxTextCtrl* max_ = nullptr;             // 1012
    wxCheckBox* blankSource_ = nullptr;     // 1024
    wxCheckBox* firstOnly_ = nullptr;       // 1037
};

} // namespace dv
