// The field split dialog (processing 12).
#pragma once

#include <array>

#include "view/ShoriDlgFrame.h"

class wxCheckBox;
class wxRadioButton;
class wxSpinCtrl;
class wxTextCtrl;

namespace dv {

class CBunkatu : public CShoriDlgFrame {
public:
    explicit CBunkatu(wxWindow* parent);

protected:
    bool InitShori() override;
    void OnStart() override;

private:
    void SelectMethod(int method);

    // The ids beside the array stand in index order but do not ascend: method_[3] is 1008, between
    // 1013 and 1016. A method's index therefore has to come from its place in the array, not from
    // arithmetic on ids.
    std::array<wxRadioButton*, 7> method_{}; // 1003, 1005, 1013, 1008, 1016, 1021, 1011
    std::array<wxRadioButton*, 3> order_{};  // 1033, 1036, 1041
    std::array<wxCheckBox*, 3> option_{};    // 1024, 1037, 1050
    wxTextCtrl* splitText_ = nullptr;        // 1007
    wxSpinCtrl* position_ = nullptr;         // 1026 with its spin 1047
};

} // namespace dv
