// The single-string replacement dialog (processing 17).
#pragma once

#include <array>

#include "view/ShoriDlgFrame.h"

class wxRadioButton;
class wxSpinButton;

namespace dv {

// The controls belong to their wxWidgets parent windows, which destroy them, so the raw pointers
// below are never deleted here.
class CCharOne : public CShoriDlgFrame {
public:
    explicit CCharOne(wxWindow* parent);

protected:
    bool InitShori() override;
    void OnStart() override;

private:
    void EnableRangeControls();

    wxTextCtrl* before_ = nullptr;        // 1001
    wxTextCtrl* after_ = nullptr;         // 1002
    wxCheckBox* jump_ = nullptr;          // 1003
    // The index is the option's Pos: id 1012, for example, is index 2, the last N bytes.
    std::array<wxRadioButton*, 4> pos_{}; // 1010 .. 1013
    wxTextCtrl* posByte_ = nullptr;       // 1014
    wxSpinButton* posSpin_ = nullptr;     // 1015
    wxTextCtrl* haniByte_ = nullptr;      // 1016
    wxSpinButton* haniSpin_ = nullptr;    // 1017
};

} // namespace dv
