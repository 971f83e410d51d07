// The closing-up dialog (processing 51).
#pragma once

#include <array>

#include "view/ShoriDlgFrame.h"

class wxRadioButton;

namespace dv {

class CFieldLeft : public CShoriDlgFrame {
public:
    explicit CFieldLeft(wxWindow* parent);

protected:
    bool InitShori() override;
    void OnStart() override;

private:
    // The index is the value of FieldLeftOptions::Shori.
    std::array<wxRadioButton*, 4> method_{}; // 1033, 1036, 1041, 1044
    // In the order of FieldLeftOptions::Opt.
    std::array<wxCheckBox*, 5> opt_{};       // 1024, 1037, 1050, 1058, 1066
    // The index is the value of EmpField; button 1 goes with fillText_.
    std::array<wxRadioButton*, 3> freed_{};  // 1003, 1005, 1013
    wxTextCtrl* fillText_ = nullptr;         // 1001
};

} // namespace dv
