// The field length dialog (processing 15).
#pragma once

#include "view/ShoriDlgFrame.h"

// Lets the user set a length, a side and a fill character: InitShori loads the last choices into
// the controls, and OnStart checks them and runs the change.
class wxRadioButton;
class wxSpinCtrl;

namespace dv {

class CFieldLen : public CShoriDlgFrame {
public:
    explicit CFieldLen(wxWindow* parent);

protected:
    bool InitShori() override;
    void OnStart() override;

private:
    wxSpinCtrl* length_ = nullptr;   // 1026 with its spin 1047
    wxRadioButton* end_ = nullptr;   // 1003
    wxRadioButton* head_ = nullptr;  // 1005
    wxCheckBox* fill_ = nullptr;     // 1037
    wxTextCtrl* fillText_ = nullptr; // 1007
};

} // namespace dv
