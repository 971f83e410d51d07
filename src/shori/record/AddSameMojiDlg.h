// The same-key fill dialog (processing 89): target range, key and processing fields by
// spins, fill mode, conflict rule and its prefix text.
#pragma once

#include <array>

#include "view/ShoriDlgFrame.h"

class wxRadioButton;
class wxSpinCtrl;
class wxTextCtrl;

namespace dv {

class CAddSameMoji : public CShoriDlgFrame {
public:
    explicit CAddSameMoji(wxWindow* parent);

protected:
    bool InitShori() override;
    void OnStart() override;

private:
    wxSpinCtrl* keySpin_ = nullptr;
    wxSpinCtrl* fieldSpin_ = nullptr;
    std::array<wxRadioButton*, 2> kubun_{};
    std::array<wxRadioButton*, 4> shori_{};
    wxTextCtrl* prefix_ = nullptr;
};

} // namespace dv
