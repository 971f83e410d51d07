// The multi-condition (digit) delete dialog (processing 68).
#pragma once

#include <array>

#include "view/ShoriDlgFrame.h"

class wxCheckBox;
class wxRadioButton;
class wxSpinCtrl;

namespace dv {

class CLineDelMlt : public CShoriDlgFrame {
public:
    explicit CLineDelMlt(wxWindow* parent);

protected:
    bool InitShori() override;
    void OnStart() override;

private:
    // The control pointers stay null until they are assigned. No destructor is declared to delete
    // them, because in wxWidgets a parent window destroys its child controls along with itself.
    wxSpinCtrl* key_ = nullptr;
    std::array<wxCheckBox*, 3> condition_{};
    std::array<wxTextCtrl*, 10> excluded_{};
    wxSpinCtrl* digits_ = nullptr;
    std::array<wxRadioButton*, 2> mode_{};
};

} // namespace dv
